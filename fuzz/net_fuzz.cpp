// libFuzzer target: arbitrary bytes from a servent, cut into reads, through the framer and the dispatcher
// into the chat store, the peer tables, the transfers and the infoblock table of a scratch working folder.
#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "common/guard.h"
#include "knowledge/infoblocktable.h"
#include "net/chatstore.h"
#include "net/dispatcher.h"
#include "net/peertables.h"
#include "net/streamframer.h"
#include "net/transfer.h"

namespace {

// One scratch working folder per fuzzing process, entered once.
void enterScratch()
{
    static const bool done = [] {
        static int argc = 1;
        static char name[] = "net_fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        const char* base = std::getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/net_fuzz_XXXXXX";
        if (!::mkdtemp(dir.data()) || ::chdir(dir.c_str()) != 0)
            std::abort();
        QDir().mkpath(QStringLiteral("base"));
        QDir().mkpath(QStringLiteral("baseib"));
        // Errors reach the log, not a box; the fuzzer only cares that nothing crashes.
        common::setErrorHandler([](const QString&) {});
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterScratch();
    if (size == 0)
        return 0;
    // The first byte picks the connection mode and how the stream is cut into reads.
    const uint8_t control = data[0];
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    knowledge::InfoblockTable table;
    table.openOrCreate(QStringLiteral("base/baseib.dbf"));
    net::ChatStore chat;
    net::PeerTables peers;
    net::TransferReceiver transfers;
    transfers.setInfoblockTable(&table);
    net::Identity identity;
    net::ConnectionSettings settings;
    settings.ConnectionMode = static_cast<quint8>(1 + control % 4);
    net::Dispatcher dispatcher(chat, peers, transfers, identity, settings);
    net::StreamFramer framer(dispatcher);
    QObject::connect(&transfers, &net::TransferReceiver::abandoned, [&] { framer.abandonTransfer(); });

    uint32_t cut = 2166136261u ^ control;
    for (qsizetype p = 0; p < stream.size();) {
        cut = cut * 16777619u + 1;
        const qsizetype n = (control & 0x80) ? stream.size() : 1 + static_cast<qsizetype>(cut % 97);
        framer.feed(stream.sliced(p, std::min(n, stream.size() - p)));
        p += n;
    }
    framer.flushTail();
    transfers.idleTimeout();
    dispatcher.flushErrorSummary();

    // Whatever arrived, the ring index stays in range and the table stays readable.
    if (chat.ring().index() < 1 || chat.ring().index() > net::kChatRingSize)
        std::abort();
    (void)table.recordCount();
    table.close();
    QFile::remove(QStringLiteral("base/baseib.dbf"));
    for (const QString& f : QDir(QStringLiteral("baseib")).entryList(QDir::Files))
        QFile::remove(QStringLiteral("baseib/") + f);
    for (const QString& f : QDir().entryList(QDir::Files))
        QFile::remove(f);
    return 0;
}
