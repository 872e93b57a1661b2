// Relayed chat lines framed and dispatched per second (no widgets), and file transfer bytes per
// second through a loopback socket into a file in place.
#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "common/texts.h"
#include "net/network.h"
#include "platform/sound.h"

namespace {

// Sockets and timers want an application object; one for the whole run.
void app()
{
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life, so they must outlive this function.
    static int argc = 1;
    static char name[] = "net_bench";
    static char* argv[] = {name, nullptr};
    // Every benchmark calls app(); only the first call creates the object, which is never deleted
    // and lives until the process ends.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A stream of lines as a busy servent relays them: various channels, senders and lengths.
QByteArray relayedLines(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        // Every seventh line (i = 0, 7, 14, …) is the same short text; the others carry their
        // index, so their lengths vary.
        const QString text = i % 7 == 0 ? QStringLiteral("/me смотрит на карту")
                                        : QStringLiteral("Привет, чатлане! Строка номер %1").arg(i);
        out += common::toCp1251(
            QString::number(1000 + i) + QStringLiteral("\tMx\t") + QString::number(1 + i % 57)
            + QStringLiteral("\t0\tPEER%1\tUser%2\t%3\t").arg(i % 50, 8, 10, QLatin1Char('0')).arg(i % 50).arg(i) + text
            + QLatin1Char('\t'));
    }
    return out;
}

void BM_RelayedLinesFramedAndDispatched(benchmark::State& state)
{
    app();
    platform::SilentSoundOutput sound;
    net::Identity identity;
    net::Network network(sound, identity);
    network.connection().Timer4connect()->stop();
    const int lines = 10000;
    const QByteArray stream = relayedLines(lines);
    // The argument is the size of one read: 1460 bytes is one segment, 65536 a large read.
    const qsizetype read = state.range(0);
    for (auto _ : state) {
        // Fixed offsets cut lines anywhere, even mid-field, so the framer has to carry a partial
        // line from one feed to the next; std::min trims the last slice to the bytes left.
        for (qsizetype p = 0; p < stream.size(); p += read)
            network.framer().feed(QByteArrayView(stream).sliced(p, std::min(read, stream.size() - p)));
    }
    // Items are lines and bytes are the whole stream per iteration, so the report gives both lines
    // per second and bytes per second.
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_RelayedLinesFramedAndDispatched)->Arg(1460)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_FileTransferThroughLoopback(benchmark::State& state)
{
    app();
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Paths relative to the working folder now point into the temporary directory; the previous
    // folder is restored at the end.
    QDir::setCurrent(dir.path());
    platform::SilentSoundOutput sound;
    net::Identity identity;
    net::Network network(sound, identity);
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() then reports.
    server.listen(QHostAddress::LocalHost, 0);
    network.applyDefaults(QStringLiteral("127.0.0.1"), server.serverPort());
    network.connection().ReconnectCountdown = 1;
    network.connection().Timer4connectTimer();
    // Waits in 50 ms slices until both ends see the connection: the server has it pending and the
    // client side reports it active.
    while (!server.hasPendingConnections() || !network.connection().isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QTcpSocket* peer = server.nextPendingConnection();
    // The argument is in mebibytes: 32 << 20 = 33,554,432 bytes.
    const qint64 size = state.range(0) << 20;
    const QByteArray payload(size, 'x');
    for (auto _ : state) {
        QByteArray got;
        // Drops whatever the client sent earlier, so the "end" check below sees only replies to
        // this transfer.
        peer->readAll();
        peer->write("file#bench.bin#" + QByteArray::number(size) + '#');
        peer->write(payload);
        // Replies are gathered across reads, since "end" can arrive split over two of them.
        while (!got.endsWith("end")) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            got += peer->readAll();
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    network.connection().closeForShutdown();
    QDir::setCurrent(previous);
}
// Real time is used because most of the work happens while the main thread waits in processEvents,
// which CPU time of this thread would not count.
BENCHMARK(BM_FileTransferThroughLoopback)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
