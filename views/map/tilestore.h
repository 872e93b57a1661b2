// The pixels of the tile cache: 128 slots of 384 x 384 pixels, 24-bit blue-green-red.
// Tile files are decoded on worker threads; a slot takes its pixels on the window's thread.
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QVector>
#include <QWaitCondition>
#include <array>
#include <cstdint>

#include "views/tilecache.h"

namespace views_map {

class TileStore : public QObject
{
    Q_OBJECT
public:
    enum class State : uint8_t { Empty, Pending, Ready };

    explicit TileStore(QObject* parent = nullptr);
    ~TileStore() override;

    // Starts decoding the file (a path of this system) into the slot. A missing file makes
    // a blue tile at once; a file that does not decode makes a blue tile too.
    void load(int slot, const QString& file);
    State state(int slot) const { return m_states.at(slot); }
    // Puts pixels into a slot directly (any format; stretched to the tile's square).
    void put(int slot, const QImage& image);
    // Ready slots only; 384 x 384, Format_BGR888.
    const QImage& pixels(int slot) const { return m_pixels.at(slot); }

    // Takes in what the workers have finished. Returns true when a slot changed.
    bool collect();
    // Waits up to `ms` for the loads in flight, then collects; true when none is left.
    bool waitForLoads(int ms);
    int pending() const;
    // Files that could not be decoded since the last call (for one notice, not a box each).
    QStringList takeBroken();

    // A blue tile, as a missing file shows.
    static QImage blueTile();

signals:
    // Slots took pixels outside a collect() the caller made (the picture wants composing again).
    void tilesArrived();

private:
    struct Done
    {
        int slot;
        quint64 ticket;
        QImage image;
        QString brokenFile;
    };
    void deliver(Done done);
    void fill(int slot, const QImage& image);

    std::array<QImage, views::TileCache::kSlots + 1> m_pixels;
    std::array<State, views::TileCache::kSlots + 1> m_states{};
    std::array<quint64, views::TileCache::kSlots + 1> m_tickets{};
    quint64 m_nextTicket = 0;
    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QWaitCondition m_doneCondition;
    QVector<Done> m_done;  // guarded by m_mutex
    int m_inFlight = 0;  // guarded by m_mutex
    bool m_collectQueued = false;  // guarded by m_mutex
    QStringList m_broken;
};

// Decodes a picture file whose size stays within the cap (pixels); an empty image and
// `error` otherwise. Never allocates for a picture beyond the cap.
QImage readPicture(const QString& path, qint64 maxPixels, QString* error = nullptr);

// The same for a picture the user asked for: raises common::Error naming the file
// (`shownName`, else the path) when it cannot be read or is too large.
QImage loadPicture(const QString& path, const QString& shownName = {});

inline constexpr qint64 kTileMaxPixels = 4096LL * 4096;
inline constexpr qint64 kPictureMaxPixels = 40LL * 1000 * 1000;

}  // namespace views_map
