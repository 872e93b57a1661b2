// MiningController: generation on and off, the hand-over, uploads, the table sort and the CTQ clock.
#pragma once

#include "common/clock.h"
#include "mining/hashstats.h"
#include "mining/minerthread.h"
#include "mining/miningstate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace platform {
class GlobalAtoms;
}

namespace mining {

// The read-out panels of the generation page, as texts.
struct Readouts
{
    QString Panel24;  // hashes per second
    QString Panel55;  // found hashes
    QString Panel29;  // key counter
    QString Panel37;  // current hash
    QString Panel26;  // found per minute in the last quantum
    QString Panel27;  // threshold
    QString Panel100;  // mining time
};

// The mining module's logic on the window's thread. It owns the shared state, the
// statistics and the generation thread; the tab shows its state and forwards the
// user's actions; the main window gives it its timers and wires its signals to the
// network, the caption and the charts.
class MiningController : public QObject
{
    Q_OBJECT
public:
    struct Timers
    {
        QTimer* Timer1 = nullptr;  // 5 s: rate read-out
        QTimer* Timer5 = nullptr;  // 5 ms: one slice of the table sort
        QTimer* TimerSendHashs = nullptr;  // 100 ms: the key group upload
        QTimer* TimerPost = nullptr;  // 400 ms: key packets after "#hashsblock_ok"
        QTimer* CTQ_timer = nullptr;  // 144 s: the time quantum
    };
    using SourceFactory = std::function<std::unique_ptr<HashSource>()>;

    MiningController(ToneSink& tones, const common::Clock& clock = common::systemClock(),
                     platform::GlobalAtoms* atoms = nullptr, QObject* parent = nullptr);
    ~MiningController() override;

    // The main window's timers; until called the controller runs timers of its own.
    void useTimers(const Timers& timers);
    const Timers& timers() const { return m_timers; }
    // Tests hash with something smaller than the miner's step.
    void setHashSourceFactory(SourceFactory factory) { m_sourceFactory = std::move(factory); }

    MiningState& state() { return m_state; }
    HashStats& stats() { return m_stats; }
    TMyThread* thread() const { return m_thread.get(); }
    const Readouts& readouts() const { return m_readouts; }

    // The controls of the generation page.
    bool generationButtonDown() const { return m_buttonDown; }
    bool generationButtonEnabled() const { return m_buttonEnabled; }
    bool pauseButtonsEnabled() const { return m_pauseEnabled; }
    bool ramDisk() const { return m_ramDisk; }
    bool soundOn() const { return m_stats.SoundOn; }

    // The user's actions.
    void SpeedButton43Click(bool down);
    void setPauseLevel(int level);
    void setShowRealtime(bool on);
    void setSoundOn(bool on);
    void Button16Click();  // "Diff 5"
    void Button17Click();  // "Diff 15"
    void ApplyGeneration();

    // The network's messages and connection events.
    void clusterAssigned(quint32 cluster);
    void keysAccepted();
    void hashBlockAccepted();
    void resetPostIndex() { PostIndex = 1; }
    void reconnectAttempted();
    void connectReleased();
    void connectPressed();

    // Timer handlers.
    void baseTick(quint16 tick);
    void Timer1Timer();
    void Timer5Timer();
    void SendKeyGroup();
    void SendKeyPacket();
    void QuantumTick();

    // Start-up steps and shutdown.
    void initialSettings();  // step 6
    void layOutPictures();  // step 7
    void computeCtq();  // step 10
    void resetLevel();  // step 23
    void checkRamDisk(const QString& currentDir);  // step 25
    void loadFiles();  // step 29
    // Stops the thread at a safe point and waits for it at most timeoutMs.
    bool stopGeneration(int timeoutMs);
    void saveUnsavedTable();
    void saveHashState() { m_stats.SaveHashState(); }
    void saveBlockState() { m_stats.SaveBlockState(); }

    uint32_t Ctq = 0;
    uint32_t QuantumOfDay = 0;
    uint32_t SecondsSinceUpload = 0;
    uint32_t LastQuantumFound = 0;
    uint16_t PostIndex = 1;

    // "NORVANE сервент-терминал, CTQ:" + Ctq + "/" + QuantumOfDay
    QString ctqCaption() const;
    // A key without its leading zeros ("" for zero).
    static QString keyText(const Words128& key);
    // "[d суток,h часов,m мин,s сек]"
    static QString miningTimeText(uint32_t seconds);
    // The quantum number of a day serial.
    static uint32_t quantumOf(double daySerial);

signals:
    void controlsChanged();
    void readoutsChanged();
    // A line for the hash log Memo7.
    void logLine(const QString& line);
    // A line for the chat log (the streamed key packets).
    void chatLogLine(const QString& line);
    void captionRequested(const QString& caption);
    // SendChatMessage: mode 1 a chat command, mode 2 a key group ("Hx" on channel 1).
    void chatMessageRequested(const QString& text, int mode);
    // Sent as it is, without the fields of a chat line.
    void rawMessageRequested(const QByteArray& bytes);
    // Pictures and grids.
    void tableCellChanged(int slot);
    void tablePictureChanged(bool withBlocks);
    void clusterMapChanged();
    void bestListChanged();
    void levelStatsChanged();
    // For the charts and the channel grid: a quantum passed; while generating also
    // a sample of the two rings is due. hashesFound counts each hand-over.
    void quantumTicked(quint32 ctq);
    void workSecondsAdded(int seconds);
    void ctqSampleDue();
    void hashesFound(int count);

private:
    void ensureOwnTimers();
    void connectTimers();
    void onHashFound();
    void startUpload();
    void finishSortedTable();
    void releaseThread();
    void setThresholdReadout();
    void changed() { emit controlsChanged(); }

    ToneSink& m_tones;
    const common::Clock& m_clock;
    platform::GlobalAtoms* m_atoms;
    MiningState m_state;
    HashStats m_stats;
    std::unique_ptr<TMyThread> m_thread;
    SourceFactory m_sourceFactory;
    Timers m_timers;
    Readouts m_readouts;
    bool m_buttonDown = false;
    bool m_buttonEnabled = true;
    bool m_pauseEnabled = false;
    bool m_ramDisk = false;
    int m_rateTicks = 0;
};

}  // namespace mining
