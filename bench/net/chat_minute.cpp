// A measured run of the chat tab under a steady flood: a servent thread relays RATE lines a second
// on the channel the tab shows, for SECONDS, over loopback; the window's thread reports how late a
// 10 ms timer fires (how responsive the window stays), the lines shown, the log's length and the
// process's resident memory every five seconds.
//   chat_minute [RATE [SECONDS]]     (default 1000 lines a second for 60 seconds)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/texts.h"
#include "net/network.h"
#include "net/ui/chatlog.h"
#include "net/ui/chattab.h"
#include "platform/sound.h"

namespace {

// Reads this process's resident set from the kernel's status file; -1 when the file cannot be
// opened or has no VmRSS line.
long residentKilobytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   48212 kB" loses its six-character label, is trimmed to "48212 kB",
    // and its first space-separated field gives 48212.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One tab-separated relay line in CP1251. The user fields cycle over 50 values: i = 57 gives
// PEER00000007 and User7. Every fifth line carries the short text, so lines vary in length.
QByteArray relayedLine(int number, int channel, int i)
{
    const QString text = i % 5 == 0 ? QStringLiteral("Коротко")
                                    : QStringLiteral("Привет, чатлане! Как дела у всех сегодня? Строка %1").arg(i);
    return common::toCp1251(
        QString::number(number) + QStringLiteral("\tMx\t") + QString::number(channel)
        + QStringLiteral("\t0\tPEER%1\tUser%2\t%3\t").arg(i % 50, 8, 10, QLatin1Char('0')).arg(i % 50).arg(i) + text
        + QLatin1Char('\t'));
}

// The servent: accepts the terminal, waits for its greeting, then writes `rate` lines a second in
// 10 ms steps for `seconds`.
void servent(int listener, int rate, int seconds, std::atomic<bool>& done)
{
    // Blocks until the terminal connects. On failure, done is still set, so the window's report
    // does not wait on a sender that never started.
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) {
        done = true;
        return;
    }
    char buffer[4096];
    (void)::recv(client, buffer, sizeof buffer, 0);  // the greeting
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    int sent = 0;
    const int total = rate * seconds;
    for (int step = 1; sent < total; ++step) {
        // Sleeping to an absolute deadline from start keeps the pace fixed even when one step runs
        // late.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * step));
        // Lines owed so far, capped at total. At rate 150, steps 1, 2 and 3 owe 1, 3 and 4 lines,
        // so uneven batches still add up to rate per hundred steps. The qint64 keeps rate times
        // step from overflowing.
        const int due = std::min(total, int(qint64(rate) * step / 100));
        QByteArray batch;
        for (; sent < due; ++sent)
            batch += relayedLine(100 + sent, 3, sent);
        // send may take only part of the batch, so the rest is written in a loop. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of SIGPIPE, and that error ends the
        // sending.
        for (qsizetype off = 0; off < batch.size();) {
            const ssize_t n = ::send(client, batch.constData() + off, size_t(batch.size() - off), MSG_NOSIGNAL);
            if (n <= 0) {
                done = true;
                ::close(client);
                return;
            }
            off += n;
        }
    }
    // done is set before the three-second hold, so the socket stays open while the terminal drains
    // the last lines.
    done = true;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::close(client);
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless the caller has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Non-numeric arguments give 0 from atoi and are raised to 1.
    const int rate = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("pdata/logs"));

    // The zeroed port binds the loopback listener to a port the kernel chooses; getsockname reads
    // that port back for applyDefaults. Any failure exits with code 2.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen");
        return 2;
    }
    std::atomic<bool> sendingDone{false};
    std::thread sender(servent, listener, rate, seconds, std::ref(sendingDone));

    platform::SilentSoundOutput sound;
    net::Identity identity;
    net::Network network(sound, identity);
    net_ui::ChatTab tab(network);
    tab.resize(1280, 800);
    tab.show();
    // Quiet: a thousand bells a second would only fill the tone queue.
    tab.view().SoundOn = false;
    network.applyDefaults(QStringLiteral("127.0.0.1"), ntohs(address.sin_port));
    network.connection().ReconnectCountdown = 1;
    network.connection().Timer4connectTimer();

    const int total = rate * seconds;
    int shown = 0;
    // Counts every line the dispatcher hands to the display.
    QObject::connect(&network.dispatcher(), &net::Dispatcher::showReceivedLine, [&shown] { ++shown; });

    // The window's pulse: a 10 ms timer and how late each of its ticks comes.
    std::vector<qint64> lateness;
    // Room for a hundred ticks a second plus ten seconds of slack.
    lateness.reserve(size_t(seconds + 10) * 100);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed() / 1000;
        // The first tick has no predecessor and is skipped. A gap of 10,450 µs records 450, and
        // early ticks clamp to 0.
        if (last)
            lateness.push_back(std::max<qint64>(0, now - last - 10000));
        last = now;
    });
    pulse.start(10);

    std::printf("chat_minute: %d lines a second for %d s\n", rate, seconds);
    std::printf("%6s %10s %10s %10s\n", "second", "shown", "log lines", "RSS kB");
    const long rssStart = residentKilobytes();
    long rssMax = rssStart;
    QTimer report;
    int second = 0;
    QObject::connect(&report, &QTimer::timeout, [&] {
        second += 5;
        const long rss = residentKilobytes();
        rssMax = std::max(rssMax, rss);
        std::printf("%6d %10d %10d %10ld\n", second, shown, tab.chatLog()->blockCount(), rss);
        std::fflush(stdout);
        // Quits once the sender is done and every line is shown. Otherwise it quits sixty seconds
        // past the planned length.
        if ((sendingDone && shown >= total) || second > seconds + 60)
            application.quit();
    });
    report.start(5000);
    application.exec();
    sender.join();
    ::close(listener);

    std::sort(lateness.begin(), lateness.end());
    // Indexes at q·(n−1): with 6,000 samples the 99th percentile is element 5,939.
    auto at = [&](double q) { return lateness.empty() ? 0 : lateness[size_t(q * double(lateness.size() - 1))]; };
    std::printf("shown %d of %d lines; RSS %ld kB at start, %ld kB at most, %ld kB at the end\n", shown, total,
                rssStart, rssMax, residentKilobytes());
    std::printf("10 ms timer lateness: median %lld us, 99th percentile %lld us, worst %lld us (%zu ticks)\n",
                static_cast<long long>(at(0.5)), static_cast<long long>(at(0.99)),
                static_cast<long long>(lateness.empty() ? 0 : lateness.back()), lateness.size());
    // Exit status 0 only when every sent line was shown.
    return shown >= total ? 0 : 1;
}
