// servent_load: a measured load on norvane-servent: N terminals each send R chat lines a second for S seconds;
// every terminal checks that every other's lines arrive complete and in order, and the latency is taken
// from the send time written into each line. Reports lines/s, latency median and 99th percentile, and the
// servent's CPU time and memory (from /proc).
//   servent_load PATH-TO-norvane-servent [--terminals 10] [--rate 100] [--seconds 60]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

#include "net/protocol.h"
#include "net/streamframer.h"

namespace {

// One clock for all terminals in this process: each line carries the microseconds since start at
// sending, and the receiver subtracts that from the same clock.
QElapsedTimer clockSinceStart;

// One Stats is shared by every terminal, so its counts cover every delivery of every line to every
// terminal.
struct Stats
{
    std::vector<qint64> latencyUs;
    qint64 received = 0;
    // lost counts gaps in a sender's sequence numbers; reordered counts lines whose number is
    // below the next one expected.
    qint64 lost = 0;
    qint64 reordered = 0;
};

// One terminal: greets, sends its numbered lines, and checks what every sender's lines look like here.
class LoadTerminal : public net::FramerSink
{
public:
    // m_next holds, for each sender index, the next sequence number expected here, all starting at
    // 0; the framer reports the messages it finds back through the overrides below.
    LoadTerminal(int index, int terminals, Stats& stats)
        : m_index(index), m_next(static_cast<size_t>(terminals), 0), m_stats(stats), m_framer(*this)
    {
        // Each readyRead hands all bytes available so far to the framer, which may hold an
        // incomplete message until later bytes arrive.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { m_framer.feed(socket.readAll()); });
    }

    void greet()
    {
        socket.write(net::greetingLine(id(), QStringLiteral(" 1.00000000000000E+0003"),
                                       QStringLiteral("load%1").arg(m_index), m_index % 14));
    }
    void sendOne()
    {
        // The text is "L <index> <sequence> <microseconds since start>"; for example "L 3 17
        // 5012345" is terminal 3's eighteenth line, sent 5.01 s in.
        const QString text =
            QStringLiteral("L %1 %2 %3").arg(m_index).arg(m_sent++).arg(clockSinceStart.nsecsElapsed() / 1000);
        socket.write(net::buildChatLine(
            {QStringLiteral("Mx"), 3, 0, id(), QStringLiteral("load"), QStringLiteral(" 1.00000000000000E+0"), text}));
    }
    qint64 sent() const { return m_sent; }

    void frameMessage(QByteArrayView message) override
    {
        // A field is taken only when a tab ends it, so bytes after the last tab form no field;
        // eight tab-terminated fields give eight entries.
        const QList<QByteArrayView> fields = [&] {
            QList<QByteArrayView> f;
            qsizetype start = 0;
            for (qsizetype i = 0; i < message.size(); ++i)
                if (message[i] == '\t') {
                    f << message.sliced(start, i - start);
                    start = i + 1;
                }
            return f;
        }();
        // Only eight-field messages whose eighth field starts with "L " are measured; every other
        // message is ignored.
        if (fields.size() != 8 || !fields[7].startsWith("L "))
            return;  // the servent's own lines
        const QList<QByteArray> words = fields[7].toByteArray().split(' ');
        // A missing word gives an empty value, which converts to 0.
        const int from = words.value(1).toInt();
        const qint64 seq = words.value(2).toLongLong();
        const qint64 sentUs = words.value(3).toLongLong();
        // Sender indexes outside 0..terminals-1 are dropped before anything is counted, so the
        // m_next lookup stays in range.
        if (from < 0 || from >= static_cast<int>(m_next.size()))
            return;
        ++m_stats.received;
        m_stats.latencyUs.push_back(clockSinceStart.nsecsElapsed() / 1000 - sentUs);
        qint64& next = m_next[static_cast<size_t>(from)];
        // Example: next 5 and seq 8 add 3 to lost and make next 9; a later seq 6 then adds 1 to
        // reordered and leaves next at 9.
        if (seq > next)
            m_stats.lost += seq - next;
        else if (seq < next)
            ++m_stats.reordered;
        next = std::max(next, seq + 1);
    }
    // The transfer callbacks do nothing, because this load sends no files.
    void frameTransferStart(const net::TransferHeader&) override { }
    void frameTransferData(QByteArrayView) override { }
    void frameTransferEnd() override { }
    void frameHeaderRefused(const QByteArray&, const QString&) override { }

    QTcpSocket socket;

private:
    // For example, index 3 gives LOAD00000003.
    QString id() const { return QStringLiteral("LOAD%1").arg(m_index, 8, 10, QLatin1Char('0')); }

    int m_index;
    qint64 m_sent = 0;
    std::vector<qint64> m_next;
    Stats& m_stats;
    net::StreamFramer m_framer;
};

// utime + stime of a process in seconds, and its memory in kB.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    // Returns -1 when the stat file cannot be opened.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // The process name in parentheses may contain spaces, so splitting starts two bytes after the
    // last ')'; field 0 is then the state, and fields 11 and 12 are utime and stime in clock
    // ticks, divided here by ticks per second.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Returns the text after the key, such as "12345 kB", or "?" when the file or the key is not
// found.
QString memory(qint64 pid, const char* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed());
    return QStringLiteral("?");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument must be the servent's path; without one, or with an option in its place,
    // usage is printed and the exit code is 2.
    if (args.size() < 2 || args[1].startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: servent_load PATH-TO-norvane-servent [--terminals N] [--rate R] [--seconds S]\n");
        return 2;
    }
    // Returns the number that follows the named option, or the fallback when the option is absent
    // or last; i > 0 skips the program's own name.
    auto option = [&](const char* name, int fallback) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i > 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int terminals = option("--terminals", 10), rate = option("--rate", 100), seconds = option("--seconds", 60);

    QTemporaryDir data;
    QProcess servent;
    servent.setProcessChannelMode(QProcess::SeparateChannels);
    servent.setReadChannel(QProcess::StandardError);
    servent.start(args[1], {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()});
    quint16 port = 0;
    QByteArray serventLog;
    // Reads stderr until "listening on port N" appears, waiting up to 30 s for each chunk; the
    // text is accumulated so a message split across reads still matches.
    while (port == 0 && servent.waitForReadyRead(30000)) {
        serventLog += servent.readAllStandardError();
        const auto m =
            QRegularExpression(QStringLiteral("listening on port (\\d+)")).match(QString::fromUtf8(serventLog));
        if (m.hasMatch())
            port = static_cast<quint16>(m.captured(1).toUInt());
    }
    if (port == 0) {
        std::fprintf(stderr, "the servent did not start: %s\n", serventLog.constData());
        return 1;
    }
    // From here on, stderr is read and discarded so that its output does not pile up.
    QObject::connect(&servent, &QProcess::readyReadStandardError, [&] { servent.readAllStandardError(); });

    clockSinceStart.start();
    Stats stats;
    std::vector<std::unique_ptr<LoadTerminal>> all;
    for (int i = 0; i < terminals; ++i) {
        all.push_back(std::make_unique<LoadTerminal>(i, terminals, stats));
        all.back()->socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!all.back()->socket.waitForConnected(30000))
            return 1;
        // LowDelayOption turns off Nagle's algorithm, so each short line leaves at once instead of
        // waiting to be batched, which would inflate latency.
        all.back()->socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        all.back()->greet();
    }
    const double cpuBefore = cpuSeconds(servent.processId());
    QElapsedTimer run;
    run.start();
    // Every tick sends what each terminal is due by now, so a late tick catches up.
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Example: rate 100 at 2.5 s gives 250 lines due; the cap of seconds × rate (6000 for 60
        // s) stops sending once the period is over.
        const qint64 due = std::min<qint64>(run.elapsed() * rate / 1000, static_cast<qint64>(seconds) * rate);
        for (auto& t : all)
            while (t->sent() < due)
                t->sendOne();
    });
    tick.start();
    // Each terminal also receives its own lines, so the expected count is terminals² × rate ×
    // seconds: 10 × 10 × 100 × 60 = 600,000.
    const qint64 expected = static_cast<qint64>(terminals) * terminals * rate * seconds;
    // The wait ends once every expected delivery has arrived or been counted lost, or 30 s after
    // the sending period.
    while (run.elapsed() < seconds * 1000LL + 30000 && stats.received + stats.lost < expected)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double elapsed = run.elapsed() / 1000.0;
    const double cpu = cpuSeconds(servent.processId()) - cpuBefore;
    const QString rss = memory(servent.processId(), "VmRSS:"), peak = memory(servent.processId(), "VmHWM:");
    servent.terminate();
    servent.waitForFinished(10000);

    std::sort(stats.latencyUs.begin(), stats.latencyUs.end());
    // The index p × (n − 1) is truncated: with 1000 samples, 0.99 gives 989, and 1.0 gives the
    // maximum; an empty list gives 0.
    auto pct = [&](double p) {
        return stats.latencyUs.empty()
            ? 0.0
            : stats.latencyUs[static_cast<size_t>(p * (stats.latencyUs.size() - 1))] / 1000.0;
    };
    const qint64 sentTotal = static_cast<qint64>(terminals) * rate * seconds;
    std::printf("terminals %d x %d lines/s for %d s: %lld lines sent, %lld deliveries expected\n", terminals, rate,
                seconds, static_cast<long long>(sentTotal), static_cast<long long>(expected));
    // Lines never seen at all are added to lost: expected 600,000, received 599,990 and lost 4
    // print 10.
    std::printf("delivered %lld, lost %lld, out of order %lld\n", static_cast<long long>(stats.received),
                static_cast<long long>(stats.lost + (expected - stats.received - stats.lost)),
                static_cast<long long>(stats.reordered));
    std::printf("relayed lines/s in: %.0f, delivered lines/s out: %.0f\n", sentTotal / elapsed,
                stats.received / elapsed);
    std::printf("latency ms: median %.2f, 99th percentile %.2f, max %.2f\n", pct(0.5), pct(0.99), pct(1.0));
    std::printf("servent CPU: %.2f s over %.1f s (%.1f %% of one core); memory: VmRSS %s, peak %s\n", cpu, elapsed,
                100.0 * cpu / elapsed, qPrintable(rss), qPrintable(peak));
    // The exit code is 0 only when every expected delivery arrived and none came out of order.
    return stats.received == expected && stats.reordered == 0 ? 0 : 1;
}
