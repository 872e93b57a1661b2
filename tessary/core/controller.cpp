// Running the coin generator's operations off the window's thread.
#include "tessary/core/controller.h"

#include "mining/tone.h"

#include <QThread>

namespace tessary {
namespace {

// The window hears of load progress at most once per 100 ms, except for the last file.
constexpr int kProgressGapMs = 100;

// Tab 0 gives "A", tab 1 gives "B", and so on.
QString tabLetter(int tab) { return QString(QChar(u'A' + tab)); }

}  // namespace

TessaryController::TessaryController(QString folder, platform::SoundOutput& sound, int toneGapMs,
                                     const common::Clock& clock, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_sound(sound), m_toneGapMs(toneGapMs), m_clock(clock)
{ }

// Waiting first is required because destroying a QThread that is still running is an error.
TessaryController::~TessaryController()
{
    // The completion call queued for this object dies with it; the thread object not.
    cancelAndWait();
    delete m_thread;
}

void TessaryController::cancel() { m_cancel = true; }

// Only the load is handed the flag, so a sort or listing runs to its end. With no worker, the call
// returns at once.
void TessaryController::cancelAndWait()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

// With a 300 ms gap: a call 120 ms after the last gives false and leaves `last` alone, and a call
// at 300 ms gives true and moves `last`. The first call, with `last` invalid, always passes.
bool TessaryController::gapPassed(QDateTime& last, int gapMs) const
{
    const QDateTime now = m_clock.now();
    if (last.isValid()) {
        const qint64 elapsed = last.msecsTo(now);
        if (elapsed >= 0 && elapsed < gapMs)
            return false;
    }
    last = now;
    return true;
}

void TessaryController::setBusy(bool busy)
{
    // busyChanged is emitted only on a real change, so repeated calls stay silent.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

// always=true plays the tone even inside the gap, as the sort does when it ends. A played tone
// moves m_lastTone only when the gap had passed.
void TessaryController::playProgressTone(bool always)
{
    // Runs on the worker; the tone blocks it for its 10 ms.
    const bool due = gapPassed(m_lastTone, m_toneGapMs);
    if (!due && !always)
        return;
    mining::PlayTone(m_sound, 500, 10, 100);
}

void TessaryController::reportLoadProgress(const LoadProgress& p)
{
    // Runs on the worker: every file read plays its tone (within the gap), while
    // the window hears of progress at most every kProgressGapMs, and of the last file.
    if (!p.counting)
        playProgressTone(false);
    // The last file, where fileNumber equals fileTotal, skips the gap so the window always sees
    // the load reach its end.
    if (p.fileNumber != p.fileTotal && !gapPassed(m_lastProgress, kProgressGapMs))
        return;
    const QString caption = p.counting
        ? QString()
        : QStringLiteral("Загружен файл:") + p.fileName + QStringLiteral(" номер:") + QString::number(p.fileNumber);
    const QString text = p.counting
        ? QStringLiteral("Подсчёт записей: файл %1 из %2").arg(p.fileNumber).arg(p.fileTotal)
        : QStringLiteral("Загрузка: файл %1 из %2, записей %3").arg(p.fileNumber).arg(p.fileTotal).arg(p.entries);
    // The lambda captures copies of caption, text and p, so the queued call does not depend on the
    // worker's data after this returns.
    QMetaObject::invokeMethod(
        this,
        [this, caption, text, p] {
            if (!caption.isEmpty())
                emit captionChanged(caption);
            emit progressChanged(p.fileNumber, p.fileTotal, text);
        },
        Qt::QueuedConnection);
}

// Busy is set and the cancel flag cleared on the calling thread before the worker starts. The
// result of work() is copied into the report run on this object's thread. On an exception, the
// memo shows the message and done is not called.
template<typename Work, typename Done>
void TessaryController::run(const QString& what, Work work, Done done)
{
    if (m_busy)
        return;
    setBusy(true);
    m_cancel = false;
    emit progressChanged(0, 0, what);
    // The worker reports back through queued calls, so everything the window sees
    // changes on the window's thread; the base belongs to the worker meanwhile.
    m_thread = QThread::create([this, work, done]() mutable {
        auto finish = [this](auto&& report) {
            QMetaObject::invokeMethod(
                this,
                [this, report]() mutable {
                    // The worker queues this just before returning, so the wait is short. The
                    // report's signals come before progressChanged(1, 1) and busyChanged(false).
                    m_thread->wait();
                    m_thread->deleteLater();
                    m_thread = nullptr;
                    report();
                    emit progressChanged(1, 1, QString());
                    setBusy(false);
                },
                Qt::QueuedConnection);
        };
        try {
            auto result = work();
            finish([done, result]() mutable { done(result); });
        } catch (const std::exception& e) {
            // Nothing may escape the worker; the window says what went wrong.
            const QString text = QString::fromLocal8Bit(e.what());
            finish([this, text] { emit memoLine(QStringLiteral("Ошибка: ") + text); });
        }
    });
    m_thread->start();
}

// The busy check comes before the listing is cleared, so a running operation's listing is not
// taken away. Resetting both timestamps lets the first file play its tone and show progress at
// once.
void TessaryController::LoadHashBase()
{
    if (m_busy)
        return;
    // The grids point into the entry list, which the load replaces.
    m_listing.reset();
    emit listingChanged();
    m_lastTone = QDateTime();
    m_lastProgress = QDateTime();
    emit memoLine(QStringLiteral("Загрузка базы хешей из папки %1").arg(m_folder));
    run(
        QStringLiteral("Загрузка базы хешей"),
        [this] {
            auto progress = [this](const LoadProgress& p) { reportLoadProgress(p); };
            // The base checks m_cancel between files, as the cancel() comment describes.
            return m_base.LoadHashBase(m_folder, progress, &m_cancel);
        },
        [this](const LoadResult& r) {
            for (const QString& note : r.notes)
                emit memoLine(note);
            if (r.cancelled)
                emit memoLine(QStringLiteral("Загрузка прервана"));
            emit memoLine(QStringLiteral("Загружено записей: %1 из файлов: %2").arg(r.entries).arg(r.files));
            emit entryCountChanged(r.entries);
        });
}

void TessaryController::SortEntries()
{
    if (m_busy)
        return;
    // The sort reorders the entries the listing points into, so the listing is dropped first.
    m_listing.reset();
    emit listingChanged();
    run(
        QStringLiteral("Сортировка"),
        [this] {
            const qint64 passes = m_base.SortEntries();
            playProgressTone(true);
            return passes;
        },
        [this](qint64 passes) {
            m_passes = passes;
            emit passesChanged(passes);
            emit memoLine(QStringLiteral("Сортировка: записей %1, проходов %2").arg(m_base.entryCount()).arg(passes));
        });
}

void TessaryController::ListByLevel()
{
    if (m_busy)
        return;
    // The listing is built on the worker and handed over as a shared pointer to a const Listing,
    // so the grids only read it.
    run(
        QStringLiteral("Вывод списка"), [this] { return std::make_shared<const Listing>(m_base.ListByLevel()); },
        [this](const std::shared_ptr<const Listing>& listing) {
            m_listing = listing;
            emit listingChanged();
            // A negative top means the listing is empty; it is still shown so the grids clear.
            if (listing->top < 0) {
                emit memoLine(QStringLiteral("Нет записей уровней 1..127 для вывода"));
                return;
            }
            for (int tab = 0; tab < kListedLevels; ++tab) {
                const int level = listing->levelOfTab(tab);
                // A negative level marks the first unused tab, and none after it are reported.
                if (level < 0)
                    break;
                emit memoLine(QStringLiteral("Уровень %1 (вкладка %2): записей %3")
                                  .arg(level)
                                  .arg(tabLetter(tab))
                                  .arg(listing->rows[static_cast<size_t>(tab)].size()));
            }
        });
}

}  // namespace tessary
