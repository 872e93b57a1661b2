// The mining module's place in the main window: its tones, timers and connections to the network.
#pragma once

#include "mining/miningstate.h"

namespace mining {
class MiningController;
}
namespace mining_ui {
class MiningTab;
}
namespace net {
class Network;
class TonePlayer;
}  // namespace net

namespace app {

class TMainForm;

// Mining tones go through the network's tone queue, so neither the window's thread
// nor the generation thread waits for a tone to end.
class QueuedTones : public mining::ToneSink
{
public:
    explicit QueuedTones(net::TonePlayer& player) : m_player(player) { }
    void play(int frequency, int durationMs, int volume) override;

private:
    net::TonePlayer& m_player;
};

// Gives the controller the window's timers and connects it to the network, the chat
// log, the caption and the base timer. Every connected handler is guarded.
void wireMining(TMainForm& form, mining::MiningController& mining, net::Network& network);

}  // namespace app
