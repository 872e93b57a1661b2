// Wiring the mining controller into the main window and the network.
#include "app/miningwiring.h"

#include "app/mainform.h"
#include "common/guard.h"
#include "common/texts.h"
#include "mining/miningcontroller.h"
#include "net/network.h"
#include "net/ui/chatlog.h"
#include "net/ui/chattab.h"

namespace app {

// Hands the tone to the network's player and returns without waiting for it to end; frequency,
// duration and volume pass through unchanged.
void QueuedTones::play(int frequency, int durationMs, int volume) { m_player.play(frequency, durationMs, volume); }

void wireMining(TMainForm& form, mining::MiningController& mc, net::Network& network)
{
    using MC = mining::MiningController;
    // The form's timers are fetched by name, and the controller receives them in this order:
    // Timer1, Timer5, TimerSendHashs, TimerPost, then CTQ_timer.
    mc.useTimers({form.timer(QStringLiteral("Timer1")), form.timer(QStringLiteral("Timer5")),
                  form.timer(QStringLiteral("TimerSendHashs")), form.timer(QStringLiteral("TimerPost")),
                  form.timer(QStringLiteral("CTQ_timer"))});

    // Each handler is wrapped in common::guarded, and the controller is the receiver, so Qt drops
    // the connection when the controller is destroyed and the by-reference capture of mc is never
    // used after that.
    QObject::connect(&form, &TMainForm::baseTick, &mc, common::guarded([&mc](quint16 tick) { mc.baseTick(tick); }));
    QObject::connect(&form, &TMainForm::generationToggleRequested, &mc,
                     common::guarded([&mc](bool on) { mc.SpeedButton43Click(on); }));
    // The controller's caption goes straight to the window title and replaces whatever the form
    // last set there.
    QObject::connect(&mc, &MC::captionRequested, &form, &QWidget::setWindowTitle);

    // The dispatcher's cluster, key and hash-block acceptances reach the controller, and the chat
    // sender's reset restarts its post index.
    net::Dispatcher& d = network.dispatcher();
    QObject::connect(&d, &net::Dispatcher::clusterAssigned, &mc,
                     common::guarded([&mc](quint32 n) { mc.clusterAssigned(n); }));
    QObject::connect(&d, &net::Dispatcher::keysAccepted, &mc, common::guarded([&mc] { mc.keysAccepted(); }));
    QObject::connect(&d, &net::Dispatcher::hashBlockAccepted, &mc, common::guarded([&mc] { mc.hashBlockAccepted(); }));
    QObject::connect(&network.sender(), &net::ChatSender::hashBlockPositionReset, &mc,
                     common::guarded([&mc] { mc.resetPostIndex(); }));
    net::Connection& c = network.connection();
    QObject::connect(&c, &net::Connection::reconnectAttempted, &mc,
                     common::guarded([&mc] { mc.reconnectAttempted(); }));
    QObject::connect(&c, &net::Connection::connectReleased, &mc, common::guarded([&mc] { mc.connectReleased(); }));
    // Only the pressed state is passed on. A release arrives separately through connectReleased,
    // so the toggle going up does nothing here.
    QObject::connect(&c, &net::Connection::connectToggled, &mc, common::guarded([&mc](bool down) {
        if (down)
            mc.connectPressed();
    }));

    // The network is the receiver, so the controller's outgoing chat text and raw bytes stop being
    // forwarded once the network object is gone.
    QObject::connect(
        &mc, &MC::chatMessageRequested, &network,
        common::guarded([&network](const QString& text, int mode) { network.sender().SendChatMessage(text, mode); }));
    QObject::connect(&mc, &MC::rawMessageRequested, &network,
                     common::guarded([&network](const QByteArray& bytes) { network.connection().send(bytes); }));
    // The chat log is linked only when the form has a chat tab. Without one, the controller's log
    // lines reach no log.
    if (net_ui::ChatTab* chat = form.chatTab())
        QObject::connect(&mc, &MC::chatLogLine, chat->chatLog(), &net_ui::ChatLog::appendLine);
}

}  // namespace app
