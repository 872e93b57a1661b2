// The coin generator's operations as the window drives them: each runs on a worker
// thread and reports progress, counts, captions and memo lines through signals.
#pragma once

#include "common/clock.h"
#include "tessary/core/hashbase.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace platform {
class SoundOutput;
}

namespace tessary {

inline const QString kWindowCaption = QStringLiteral("Генератор монет");

class TessaryController : public QObject
{
    Q_OBJECT

public:
    // folder: the table folder; sound: where the tones go; toneGapMs: the least time
    // between two progress tones, so a load of thousands of files does not stall on
    // sound (the tones mark progress, at most a few per second), measured on clock.
    TessaryController(QString folder, platform::SoundOutput& sound, int toneGapMs = 300,
                      const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);
    ~TessaryController() override;

    // Each starts the operation unless one is running (then it does nothing).
    void LoadHashBase();
    void SortEntries();
    void ListByLevel();

    bool isBusy() const { return m_busy; }
    // Asks a running load to stop after the current file; returns at once. The
    // operation then ends as usual, with "Загрузка прервана" in the memo.
    void cancel();
    // cancel(), then waits for the worker: a sort or listing is let finish.
    void cancelAndWait();

    // Read these only while not busy: the worker owns the base while it runs.
    const HashBase& base() const { return m_base; }
    std::shared_ptr<const Listing> listing() const { return m_listing; }
    qint64 passes() const { return m_passes; }

signals:
    void busyChanged(bool busy);
    // maximum 0 means an operation of unknown length.
    void progressChanged(int value, int maximum, const QString& text);
    void captionChanged(const QString& caption);
    void entryCountChanged(qint64 entries);
    void passesChanged(qint64 passes);
    void memoLine(const QString& line);
    // The grids show a new listing (or none while the base changes under them).
    void listingChanged();

private:
    template<typename Work, typename Done>
    void run(const QString& what, Work work, Done done);
    void playProgressTone(bool always);
    void reportLoadProgress(const LoadProgress& p);
    // Whether `gapMs` has passed since `last` (which then becomes now); a clock
    // set back counts as a passed gap.
    bool gapPassed(QDateTime& last, int gapMs) const;
    void setBusy(bool busy);

    QString m_folder;
    platform::SoundOutput& m_sound;
    int m_toneGapMs;
    const common::Clock& m_clock;
    // Touched by the worker only while it runs.
    QDateTime m_lastTone;
    QDateTime m_lastProgress;

    HashBase m_base;
    std::shared_ptr<const Listing> m_listing;
    qint64 m_passes = 0;
    bool m_busy = false;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
};

}  // namespace tessary
