// MiningController: the window's side of mining, from the button to the uploaded keys.
#include "mining/miningcontroller.h"

#include "common/dates.h"
#include "common/guard.h"
#include "platform/runmarker.h"

#include <QTime>

namespace mining {
namespace {

// Text of a 128-bit value with every bit set, in the 32-digit form Hex128 produces; QuantumTick
// puts it back into BestOfQuantum after each logged quantum.
const QString kAllF = QString(32, QLatin1Char('F'));

}  // namespace

MiningController::MiningController(ToneSink& tones, const common::Clock& clock, platform::GlobalAtoms* atoms,
                                   QObject* parent)
    : QObject(parent), m_tones(tones), m_clock(clock), m_atoms(atoms), m_stats(m_state, tones, clock)
{
    // Until useTimers hands over the main window's timers, the controller runs on timers parented
    // to itself, so every handler has a timer from construction on.
    ensureOwnTimers();
}

MiningController::~MiningController()
{
    // The thread reads and writes m_state and m_stats, so it is stopped and waited for before any
    // member is destroyed.
    if (m_thread)
        m_thread->stop(-1);
}

void MiningController::ensureOwnTimers()
{
    auto make = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        return t;
    };
    // Intervals in ms: 5 s rate read-out, 5 ms sort slice, 100 ms key group upload, 400 ms key
    // packet, 144 s time quantum.
    m_timers = {make("Timer1", 5000), make("Timer5", 5), make("TimerSendHashs", 100), make("TimerPost", 400),
                make("CTQ_timer", 144000)};
    connectTimers();
}

void MiningController::useTimers(const Timers& timers)
{
    // Only timers this controller created (parent == this) are deleted, which also drops their
    // connections; timers passed in stay with their owner.
    for (QTimer* own :
         {m_timers.Timer1, m_timers.Timer5, m_timers.TimerSendHashs, m_timers.TimerPost, m_timers.CTQ_timer})
        if (own && own->parent() == this)
            delete own;
    m_timers = timers;
    connectTimers();
}

void MiningController::connectTimers()
{
    connect(m_timers.Timer1, &QTimer::timeout, this, common::guarded(this, &MiningController::Timer1Timer));
    connect(m_timers.Timer5, &QTimer::timeout, this, common::guarded(this, &MiningController::Timer5Timer));
    connect(m_timers.TimerSendHashs, &QTimer::timeout, this, common::guarded(this, &MiningController::SendKeyGroup));
    connect(m_timers.TimerPost, &QTimer::timeout, this, common::guarded(this, &MiningController::SendKeyPacket));
    connect(m_timers.CTQ_timer, &QTimer::timeout, this, common::guarded(this, &MiningController::QuantumTick));
}

// ---- generation on and off ----

void MiningController::SpeedButton43Click(bool down)
{
    m_buttonDown = down;
    if (down) {
        m_state.GenerationOn = true;
        // With no cluster yet, the thread is not started: NeedCluster makes baseTick send
        // "#getklaster", and clusterAssigned calls ApplyGeneration because m_buttonDown stays set.
        if (m_state.ClusterNo.load() == 0) {
            m_state.NeedCluster = true;  // generation starts when the servent assigns a cluster
            changed();
            return;
        }
    } else {
        m_state.GenerationOn = false;
    }
    ApplyGeneration();
}

void MiningController::ApplyGeneration()
{
    if (m_state.GenerationOn.load()) {
        m_pauseEnabled = true;
        m_state.HashesSinceTick = 0;
        // Timer5Timer pauses a running thread on every tick, so a sort timer left running would
        // halt the generation started here.
        m_timers.Timer5->stop();
        // The thread is created once and then reused; its signals come from another thread, hence
        // the queued connections.
        if (!m_thread) {
            m_thread = std::make_unique<TMyThread>(m_state, m_tones, m_sourceFactory ? m_sourceFactory() : nullptr);
            connect(m_thread.get(), &TMyThread::hashFound, this, common::guarded(this, &MiningController::onHashFound),
                    Qt::QueuedConnection);
            connect(
                m_thread.get(), &TMyThread::progressChanged, this,
                [this] {
                    emit tablePictureChanged(true);
                    emit clusterMapChanged();
                },
                Qt::QueuedConnection);
        }
        // A thread that is running and not asked to pause is left alone, so a repeated call never
        // restarts it.
        if (!m_thread->isRunning() || m_thread->pauseRequested())
            m_thread->startOrResume();
        m_state.NeedCluster = false;
    } else {
        m_pauseEnabled = false;
        if (m_thread)
            m_thread->pause();
        emit clusterMapChanged();
        m_state.NeedCluster = false;
    }
    emit tablePictureChanged(true);
    // Timer1 follows the button rather than GenerationOn, so the rate read-out keeps updating
    // while an upload holds the thread.
    if (m_buttonDown)
        m_timers.Timer1->start();
    else
        m_timers.Timer1->stop();
    changed();
}

void MiningController::setPauseLevel(int level)
{
    // Kept to 0..4, the range MiningState::pauseMs maps to milliseconds.
    m_state.PauseLevel = static_cast<uint8_t>(std::clamp(level, 0, 4));
    changed();
}

void MiningController::setShowRealtime(bool on)
{
    m_state.ShowRealtime = on;
    changed();
}

void MiningController::setSoundOn(bool on)
{
    m_stats.SoundOn = on;
    changed();
}

void MiningController::Button16Click()
{
    m_stats.setThreshold(5);
    setThresholdReadout();
}

void MiningController::Button17Click()
{
    m_stats.setThreshold(15);
    setThresholdReadout();
}

void MiningController::setThresholdReadout()
{
    m_readouts.Panel27 = ThresholdText(m_stats.threshold());
    emit readoutsChanged();
    emit levelStatsChanged();
}

// ---- the network ----

void MiningController::clusterAssigned(quint32 cluster)
{
    // Clusters index ClusterBlocks, which has kMaxCluster + 1 slots, so a larger number is refused
    // before it reaches the state.
    if (cluster > uint32_t(kMaxCluster)) {
        emit logLine(QStringLiteral("Сервер назначил кластер %1 вне 0..%2: отклонено").arg(cluster).arg(kMaxCluster));
        return;
    }
    m_state.ClusterNo = cluster;
    if (m_thread)
        m_thread->requestCluster(cluster);
    else
        m_state.setKeyCounter(clusterStart(m_state.keyCounter(), cluster));
    emit clusterMapChanged();
    // Generation goes on on the new cluster when the user has it switched on; an
    // answer to the start-up request only positions the counter.
    if (m_buttonDown) {
        m_state.GenerationOn = true;
        ApplyGeneration();
    }
}

void MiningController::keysAccepted() { emit logLine(QStringLiteral("Server: Keys set ok")); }

void MiningController::hashBlockAccepted()
{
    // The first packet goes out at once; TimerPost sends the rest every 400 ms until SendKeyPacket
    // stops it.
    m_timers.TimerPost->start();
    SendKeyPacket();
}

void MiningController::reconnectAttempted()
{
    if (m_buttonDown)
        ApplyGeneration();
}

void MiningController::connectReleased()
{
    // Switching off through the button path pauses the thread and stops Timer1 before the button
    // is disabled.
    if (m_buttonDown)
        SpeedButton43Click(false);
    m_buttonEnabled = false;
    changed();
}

void MiningController::connectPressed()
{
    // Released Connect disabled the button; connecting again gives it back.
    if (!m_buttonEnabled && !m_timers.TimerSendHashs->isActive() && !m_timers.Timer5->isActive()) {
        m_buttonEnabled = true;
        changed();
    }
}

// ---- the hand-over ----

void MiningController::onHashFound()
{
    if (!m_thread)
        return;
    FoundHash found;
    // False when nothing waits, for example when the thread was stopped after the signal was
    // queued.
    if (!m_thread->takeFound(found))
        return;
    emit hashesFound(1);
    HashStats::Recorded recorded = HashStats::Recorded::Continue;
    try {
        if (m_stats.countFound(found.level))
            setThresholdReadout();
        recorded = m_stats.RecordFound(found, SecondsSinceUpload);
    } catch (...) {
        // Acknowledging before rethrowing keeps the thread from waiting forever on a hash that was
        // never recorded.
        m_thread->setFoundAck();  // the thread must never stay held by a failure here
        throw;
    }
    // A duplicate is acknowledged without touching the read-outs or the table picture.
    if (recorded == HashStats::Recorded::Duplicate) {
        m_thread->setFoundAck();
        return;
    }
    m_readouts.Panel29 = common::Hex128(found.key);
    m_readouts.Panel37 = common::Hex128(found.hash);
    emit readoutsChanged();
    emit tableCellChanged(m_stats.FoundCount - 1);
    // Continue releases the thread at once; any other result keeps it waiting until releaseThread,
    // after the upload and any table sort.
    if (recorded == HashStats::Recorded::Continue)
        m_thread->setFoundAck();
    else
        startUpload();
}

void MiningController::startUpload()
{
    SecondsSinceUpload = 0;
    m_timers.Timer1->stop();
    // GenerationOn false stops baseTick from adding mining time while the thread waits; the key
    // group is sent 100 ms later by SendKeyGroup.
    m_state.GenerationOn = false;
    m_buttonEnabled = false;
    m_timers.TimerSendHashs->start();
    changed();
}

void MiningController::releaseThread()
{
    m_buttonDown = true;
    m_buttonEnabled = true;
    m_state.GenerationOn = true;
    if (m_thread)
        m_thread->setFoundAck();
    ApplyGeneration();
}

QString MiningController::keyText(const Words128& key)
{
    QString t = common::Hex128(key);
    qsizetype zeros = 0;
    // Counts leading '0' digits: "000…0A3F" becomes "A3F", and a zero key becomes "".
    while (zeros < t.size() && t[zeros] == QLatin1Char('0'))
        ++zeros;
    return t.mid(zeros);
}

void MiningController::SendKeyGroup()
{
    const int n = m_stats.NewSinceUpload;
    const int start = m_stats.UploadStart;
    QString group;
    // Sends the NewSinceUpload keys from UploadStart on, stopping at the table's end; e.g.
    // UploadStart 10 and 3 new keys send slots 10, 11 and 12.
    for (int k = 0; k < n && start + k < HashStats::kSlots; ++k)
        group += keyText(m_stats.Table[size_t(start + k)].Key) + QLatin1Char(' ');
    m_stats.NewSinceUpload = 0;
    // The timer is stopped so each upload sends its group once.
    m_timers.TimerSendHashs->stop();
    group += QLatin1Char('\t');
    emit logLine(QStringLiteral("CTQ:") + QString::number(Ctq) + QStringLiteral(", Upload keys: ") + group);
    emit chatMessageRequested(group, 2);
    // Below slot 239 the table still has room and the thread is released; otherwise it is sorted
    // first, with UploadStart set back to 0 for the emptied table.
    if (m_stats.UploadStart < 239) {
        releaseThread();
        return;
    }
    // The table is full: sort it in slices, then merge, save and go on.
    m_stats.startSort();
    m_timers.Timer5->start();
    m_stats.UploadStart = 0;
}

void MiningController::Timer5Timer()
{
    if (m_thread && m_thread->isRunning() && !m_thread->pauseRequested())
        m_thread->pause();
    // The timer is stopped while a slice runs and started again after it, so the next slice begins
    // 5 ms after this one ends; SortTableSlice returns true once the sort is done.
    m_timers.Timer5->stop();
    if (!m_stats.SortTableSlice()) {
        m_timers.Timer5->start();
        return;
    }
    finishSortedTable();
}

void MiningController::finishSortedTable()
{
    m_buttonEnabled = true;
    m_stats.MergeIntoBest();
    if (m_stats.BestChanged)
        emit bestListChanged();
    if (m_stats.thresholdFound())
        setThresholdReadout();
    // A table that cannot be written is reported; mining goes on with an empty table
    // (its keys have been uploaded already).
    common::runGuarded([this] {
        m_stats.SaveTable(m_stats.TablesSaved == 0);
        // The hash state is also saved when TablesSaved is a multiple of 32, zero included.
        if (m_stats.TablesSaved % 32 == 0)
            m_stats.SaveHashState();
    });
    m_timers.Timer1->stop();
    emit tablePictureChanged(false);
    emit levelStatsChanged();
    if (m_stats.SoundOn) {
        // Three rising tones of 20 ms each; ToneSink plays them on its own worker, so the window
        // does not wait.
        m_tones.play(1000, 20, 60);
        m_tones.play(1500, 20, 50);
        m_tones.play(2000, 20, 40);
    }
    // The table is emptied before the thread is released, so the next found hash goes into a fresh
    // table.
    m_stats.ResetTable();
    releaseThread();
}

void MiningController::SendKeyPacket()
{
    QString packet;
    for (int k = 0; k < 64; ++k) {
        // PostIndex starts at 1 (resetPostIndex), so four calls send slots 1–64, 65–128, 129–192
        // and 193–256; the fifth finds PostIndex 257 and stops the timer without sending anything.
        if (PostIndex > 256) {
            m_timers.TimerPost->stop();
            return;
        }
        // Full 32-digit keys here, unlike the zero-stripped keyText of the key group.
        packet += common::Hex128(m_stats.Table[PostIndex].Key) + QLatin1Char(' ');
        ++PostIndex;
    }
    emit chatLogLine(packet);
    emit rawMessageRequested(packet.toLatin1());
}

// ---- timers ----

void MiningController::baseTick(quint16 tick)
{
    // exchange clears the flag, so each request sends one "#getklaster".
    if (m_state.NeedCluster.exchange(false))
        emit chatMessageRequested(QStringLiteral("#getklaster"), 1);
    // With no cluster, the ClusterFinished flag set by initialSettings makes the first tick ask
    // for one.
    if (m_state.ClusterNo.load() == 0 && m_state.ClusterFinished.exchange(false))
        emit chatMessageRequested(QStringLiteral("#getklaster"), 1);
    // The realtime hash is refreshed with the base timer rather than per batch of
    // the thread, which would post thousands of updates a second.
    if (m_state.ShowRealtime.load() && m_thread && m_thread->isRunning()) {
        const QString h = common::Hex128(m_state.currentHash());
        if (h != m_readouts.Panel37) {
            m_readouts.Panel37 = h;
            emit readoutsChanged();
        }
    }
    // Every 80th tick adds 8 seconds, that is 0.1 s per tick.
    if (tick % 80 == 0 && m_state.GenerationOn.load()) {
        m_stats.GeneratorSeconds += 8;
        m_readouts.Panel100 = miningTimeText(m_stats.GeneratorSeconds);
        emit readoutsChanged();
    }
}

QString MiningController::miningTimeText(uint32_t s)
{
    // For example, 90061 s gives 1 day, 1 hour, 1 minute and 1 second.
    return QStringLiteral("[%1 суток,%2 часов,%3 мин,%4 сек]")
        .arg(s / 86400)
        .arg(s % 86400 / 3600)
        .arg(s % 3600 / 60)
        .arg(s % 60);
}

void MiningController::Timer1Timer()
{
    m_rateTicks += 5;
    // Counts in steps of 5 and is reset at 20, so level statistics are emitted on every fourth
    // call.
    if (m_rateTicks > 60)
        m_rateTicks = 0;
    // The count since the last call, divided by the 5-second interval: 250000 hashes read as 50000
    // hash/sec.
    m_readouts.Panel24 = QString::number(m_state.HashesSinceTick.exchange(0) / 5) + QStringLiteral("\t hash/sec");
    m_readouts.Panel55 = QString::number(m_state.FoundCounter.load());
    m_readouts.Panel29 = common::Hex128(m_state.keyCounter());
    emit readoutsChanged();
    if (m_rateTicks == 20) {
        m_rateTicks = 0;
        emit levelStatsChanged();
    }
    // Once both atoms exist, the ready marker is taken away.
    if (m_atoms && m_atoms->find(QStringLiteral("HashsTableIsGet"))
        && m_atoms->find(QStringLiteral("HashsTableIsReady")))
        m_atoms->remove(QStringLiteral("HashsTableIsReady"));
}

uint32_t MiningController::quantumOf(double daySerial)
{
    // A day has 600 quanta of 144 s; half a day past the epoch gives quantum 300, rounded half to
    // even.
    return static_cast<uint32_t>(common::roundHalfEvenInt((daySerial - common::kNetEpochSerial) * 600.0));
}

QString MiningController::ctqCaption() const
{
    return QStringLiteral("NORVANE сервент-терминал, CTQ:") + QString::number(Ctq) + QLatin1Char('/')
        + QString::number(QuantumOfDay);
}

void MiningController::computeCtq()
{
    const QDateTime now = m_clock.now();
    Ctq = common::ctqNumber(now);
    QuantumOfDay = common::quantumOfDay(now);
}

void MiningController::QuantumTick()
{
    // 144 is the CTQ_timer interval in seconds.
    SecondsSinceUpload += 144;
    emit workSecondsAdded(144);
    computeCtq();
    emit captionRequested(ctqCaption());
    emit quantumTicked(Ctq);
    if (!m_buttonDown)
        return;
    // Reached only while the button is down; otherwise FoundInQuantum keeps counting into the next
    // quantum.
    LastQuantumFound = m_state.FoundInQuantum.exchange(0);
    QString line = QLatin1Char('[') + m_clock.now().time().toString(QStringLiteral("hh:mm:ss"))
        + QStringLiteral(", CTQ:") + QString::number(Ctq) + QStringLiteral("] ");
    if (LastQuantumFound > 0)
        line += QLatin1Char(' ') + QString::number(LastQuantumFound) + QStringLiteral(" hash, best:")
            + m_stats.BestOfQuantum;
    m_stats.BestOfQuantum = kAllF;
    emit logLine(line);
    // Found hashes per minute over the 144-second quantum: 12 found gives 5 Hash/Min.
    m_readouts.Panel26 =
        QString::number(common::roundHalfEvenInt(LastQuantumFound / 144.0 * 60.0)) + QStringLiteral(" Hash/Min");
    emit readoutsChanged();
    m_stats.RollLevelCounts();
    emit levelStatsChanged();
    emit ctqSampleDue();
}

// ---- start-up and shutdown ----

void MiningController::initialSettings()
{
    m_state.PauseLevel = 1;
    m_state.ShowRealtime = false;
    m_state.GenerationOn = false;
    m_state.NeedCluster = false;
    // Set so that the first baseTick with ClusterNo 0 requests a cluster.
    m_state.ClusterFinished = true;
    changed();
}

void MiningController::layOutPictures()
{
    // The first best entry starts at the largest possible hash.
    m_stats.Best[0].Hash = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    m_state.HashesPerBlock = kHashesPerBlock;
    m_state.BlocksPerCluster = kBlocksPerCluster;
    emit tablePictureChanged(true);
    emit clusterMapChanged();
}

void MiningController::resetLevel()
{
    m_stats.setThreshold(kStartThreshold);
    m_state.HashesSinceTick = 0;
    m_state.FoundCounter = 0;
    m_state.FoundInQuantum = 0;
    m_state.FoundForChart = 0;
    m_state.BlockHashCount = 0;
    m_state.BlockIndex = 0;
    // The same starting value as MiningState's default.
    m_state.ClustersDone = 1;
    m_stats.FoundCount = 0;
    m_stats.NewSinceUpload = 0;
    m_stats.UploadStart = 0;
    m_stats.TablesSaved = 0;
    // Marked saved, so saveUnsavedTable writes nothing until the table changes.
    m_stats.TableSaved = true;
    setThresholdReadout();
}

void MiningController::checkRamDisk(const QString& currentDir)
{
    // A current directory starting with "r" or "R" counts as the RAM disk.
    m_ramDisk = !currentDir.isEmpty() && currentDir[0].toLower() == QLatin1Char('r');
    changed();
}

void MiningController::loadFiles()
{
    QStringList notices = m_stats.LoadHashState();
    notices += m_stats.LoadBlockState();
    for (const QString& n : notices)
        emit logLine(n);
    setThresholdReadout();
    m_readouts.Panel29 = common::Hex128(m_state.keyCounter());
    m_readouts.Panel100 = miningTimeText(m_stats.GeneratorSeconds);
    emit readoutsChanged();
    emit bestListChanged();
    emit tablePictureChanged(true);
    emit clusterMapChanged();
}

bool MiningController::stopGeneration(int timeoutMs)
{
    // Stops the timers that could pause, release or resume the thread, then stops the thread; true
    // when there is none.
    m_timers.TimerSendHashs->stop();
    m_timers.Timer5->stop();
    m_timers.Timer1->stop();
    return !m_thread || m_thread->stop(timeoutMs);
}

void MiningController::saveUnsavedTable()
{
    if (!m_stats.TableSaved)
        m_stats.SaveTable(true);
}

}  // namespace mining
