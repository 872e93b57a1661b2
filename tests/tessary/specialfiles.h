// FIFOs, devices and names that are not UTF-8 in the table folder, and a sound
// output that holds the worker, for the coin generator's tests.
#pragma once

#include "platform/sound.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessarytest {

// A FIFO that nothing writes to. Code that opens it the blocking way waits for a
// writer for ever; after `bound` the guard becomes that writer itself, so such a
// fault fails its test (fired()) instead of hanging the suite.
class GuardedFifo
{
public:
    explicit GuardedFifo(const QString& path, std::chrono::seconds bound = std::chrono::seconds(30))
        : m_path(QFile::encodeName(path))
    {
        if (::mkfifo(m_path.constData(), 0600) != 0)
            throw std::runtime_error("cannot make a FIFO");
        m_watch = std::thread([this, bound] {
            std::unique_lock lock(m_mutex);
            if (m_cv.wait_for(lock, bound, [this] { return m_released; }))
                return;
            m_fired = true;
            // The writing end opens once a reader waits; closing it gives the reader an empty read.
            while (!m_cv.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_released; })) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~GuardedFifo()
    {
        release();
        m_watch.join();
    }
    GuardedFifo(const GuardedFifo&) = delete;
    GuardedFifo& operator=(const GuardedFifo&) = delete;

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }
    // Whether something waited on the FIFO until the guard had to step in.
    bool fired() const
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    QByteArray m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
    bool m_fired = false;
    std::thread m_watch;
};

// A file under a name given as bytes, which need not be UTF-8; removed again by
// the test, since Qt's listing (and so QTemporaryDir's clean-up) cannot see it.
class RawNamedFile
{
public:
    RawNamedFile(const QByteArray& nativePath, const QByteArray& bytes) : m_path(nativePath)
    {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create a file");
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        if (!written)
            throw std::runtime_error("cannot write a file");
    }
    ~RawNamedFile() { ::unlink(m_path.constData()); }
    RawNamedFile(const RawNamedFile&) = delete;
    RawNamedFile& operator=(const RawNamedFile&) = delete;

private:
    QByteArray m_path;
};

// Holds whoever plays a tone until open() (or destruction): a test can stop the
// worker between two files and act while the operation is certainly running.
class GateSound : public platform::SoundOutput
{
public:
    ~GateSound() override { open(); }

    bool playWave(const QByteArray&) override
    {
        std::unique_lock lock(m_mutex);
        ++m_tones;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
        return true;
    }
    // Waits, within a generous bound, until a tone holds the player.
    bool waitHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(30), [this] { return m_tones > 0; });
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    int tones() const
    {
        std::lock_guard lock(m_mutex);
        return m_tones;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_tones = 0;
    bool m_open = false;
};

}  // namespace tessarytest
