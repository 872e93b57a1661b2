// What a received chat line costs the window: framed, dispatched, stored and drawn in the chat tab's
// feed (lines of the current channel) or only counted and written to the memos (other channels).
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

#include "common/texts.h"
#include "net/network.h"
#include "net/ui/chatlog.h"
#include "net/ui/chattab.h"
#include "platform/sound.h"

namespace {

// Plays a wave in the time it lasts, as a sound device does, so the tone queue fills and drops
// the rest instead of keeping a core busy.
class PacedSoundOutput : public platform::SoundOutput
{
public:
    bool playWave(const QByteArray& wave) override
    {
        if (wave.size() < 44)
            return false;
        const quint32 rate = qFromLittleEndian<quint32>(wave.constData() + 28);  // bytes per second
        if (rate > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(qint64(wave.size() - 44) * 1000000 / rate));
        return true;
    }
};

// `count` relayed lines of various senders and lengths on `channel` (0: spread over all channels).
QByteArray relayedLines(int count, int channel)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const QString text = i % 5 == 0 ? QStringLiteral("Коротко")
                                        : QStringLiteral("Привет, чатлане! Как дела у всех сегодня? Строка %1").arg(i);
        const int ch = channel ? channel : 1 + i % 57;
        out += common::toCp1251(
            QString::number(1000 + i) + QStringLiteral("\tMx\t") + QString::number(ch)
            + QStringLiteral("\t0\tPEER%1\tUser%2\t%3\t").arg(i % 50, 8, 10, QLatin1Char('0')).arg(i % 50).arg(i) + text
            + QLatin1Char('\t'));
    }
    return out;
}

void run(benchmark::State& state, int channel)
{
    QTemporaryDir dir;
    PacedSoundOutput sound;
    net::Identity identity;
    net::Network network(sound, identity);
    network.connection().Timer4connect()->stop();
    net_ui::ChatTab tab(network);
    tab.resize(1280, 800);
    tab.show();
    const int lines = 1000;
    const QByteArray stream = relayedLines(lines, channel);
    const qsizetype read = 1460;  // what one segment brings
    for (auto _ : state) {
        for (qsizetype p = 0; p < stream.size(); p += read) {
            network.framer().feed(QByteArrayView(stream).sliced(p, std::min(read, stream.size() - p)));
            QCoreApplication::processEvents();  // the window paints between reads
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["log_lines"] = tab.chatLog()->blockCount();
}

void BM_LinesOfTheCurrentChannel(benchmark::State& state) { run(state, 1); }
void BM_LinesOfAllChannels(benchmark::State& state) { run(state, 0); }

BENCHMARK(BM_LinesOfTheCurrentChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesOfAllChannels)->Unit(benchmark::kMillisecond);

}  // namespace
