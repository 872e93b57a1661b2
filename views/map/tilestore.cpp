// Tile pixels and their decoding.
#include "views/map/tilestore.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImageReader>
#include <QMutexLocker>

#include "common/errors.h"
#include "views/tiles.h"

namespace views_map {

QImage readPicture(const QString& path, qint64 maxPixels, QString* error)
{
    QImageReader reader(path);
    // With auto-transform off, the pixels come as stored, whatever orientation the file records.
    reader.setAutoTransform(false);
    // size() reads only the file's header, so the pixel cap is checked before any decoding; the
    // product is formed in 64 bits.
    const QSize size = reader.size();
    if (!size.isValid()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    if (qint64(size.width()) * size.height() > maxPixels) {
        if (error)
            *error = QStringLiteral("рисунок %1 x %2 точек больше допустимого").arg(size.width()).arg(size.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage loadPicture(const QString& path, const QString& shownName)
{
    QString error;
    QImage img = readPicture(path, kPictureMaxPixels, &error);
    if (img.isNull())
        throw common::Error(
            QStringLiteral("Не удалось загрузить рисунок %1: %2").arg(shownName.isEmpty() ? path : shownName, error));
    return img;
}

QImage TileStore::blueTile()
{
    // The tile is built once, on first use; each call returns a QImage that shares these pixels.
    static const QImage blue = [] {
        QImage img(views::kTilePixels, views::kTilePixels, QImage::Format_BGR888);
        img.fill(QColor(0, 0, 255));
        return img;
    }();
    return blue;
}

TileStore::TileStore(QObject* parent) : QObject(parent)
{
    // There is at least one worker, even when the ideal thread count is unknown.
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

// Workers capture this, so the pool is drained before the members they use go away.
TileStore::~TileStore() { m_pool.waitForDone(); }

void TileStore::load(int slot, const QString& file)
{
    // Each load gets a fresh ticket; in collect, a result whose ticket no longer matches its slot
    // is dropped.
    const quint64 ticket = ++m_nextTicket;
    m_tickets.at(slot) = ticket;
    m_states.at(slot) = State::Pending;
    if (!QFile::exists(file)) {
        // A missing file becomes a ready blue tile at once, with no worker and no change to
        // m_inFlight.
        fill(slot, blueTile());
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // The load is counted before the task starts, so waitForLoads cannot miss it.
        ++m_inFlight;
    }
    m_pool.start([this, slot, ticket, file] {
        Done done{slot, ticket, {}, {}};
        QImage image = readPicture(file, kTileMaxPixels);
        if (image.isNull()) {
            done.brokenFile = file;
        } else {
            // Drawn stretched into the tile's square, whatever the file's size.
            if (image.size() != QSize(views::kTilePixels, views::kTilePixels))
                image = image.scaled(views::kTilePixels, views::kTilePixels, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
            done.image = image.convertToFormat(QImage::Format_BGR888);
        }
        // deliver runs on the worker thread.
        deliver(std::move(done));
    });
}

void TileStore::deliver(Done done)
{
    QMutexLocker lock(&m_mutex);
    m_done.append(std::move(done));
    --m_inFlight;
    m_doneCondition.wakeAll();
    // Only one collect is queued at a time; later results join m_done until that collect runs on
    // this object's thread.
    if (!m_collectQueued) {
        m_collectQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // tilesArrived is emitted only when at least one result still matched its slot.
                if (collect())
                    emit tilesArrived();
            },
            Qt::QueuedConnection);
    }
}

bool TileStore::collect()
{
    QVector<Done> done;
    {
        QMutexLocker lock(&m_mutex);
        // Results are taken under the lock and applied outside it.
        done.swap(m_done);
        m_collectQueued = false;
    }
    bool changed = false;
    for (Done& d : done) {
        if (m_tickets.at(d.slot) != d.ticket)
            continue;  // the slot went to another tile meanwhile
        if (!d.brokenFile.isEmpty())
            m_broken << d.brokenFile;
        fill(d.slot, d.image.isNull() ? blueTile() : d.image);
        changed = true;
    }
    return changed;
}

bool TileStore::waitForLoads(int ms)
{
    const QDeadlineTimer deadline(ms);
    {
        QMutexLocker lock(&m_mutex);
        // wait returns false at the deadline, which ends the loop with loads still in flight.
        while (m_inFlight > 0)
            if (!m_doneCondition.wait(&m_mutex, deadline))
                break;
    }
    collect();
    return pending() == 0;
}

int TileStore::pending() const
{
    QMutexLocker lock(&m_mutex);
    return m_inFlight;
}

QStringList TileStore::takeBroken()
{
    QStringList out;
    out.swap(m_broken);
    return out;
}

void TileStore::put(int slot, const QImage& image)
{
    // A new ticket makes any decode still running for this slot stale.
    m_tickets.at(slot) = ++m_nextTicket;
    QImage img = image.size() == QSize(views::kTilePixels, views::kTilePixels)
        ? image
        : image.scaled(views::kTilePixels, views::kTilePixels);
    fill(slot, img.convertToFormat(QImage::Format_BGR888));
}

void TileStore::fill(int slot, const QImage& image)
{
    m_pixels.at(slot) = image;
    m_states.at(slot) = State::Ready;
}

}  // namespace views_map
