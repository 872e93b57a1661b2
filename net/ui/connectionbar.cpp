// ConnectionBar: shows the connection's state and forwards the toggle.
#include "net/ui/connectionbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "common/guard.h"
#include "net/connection.h"

namespace net_ui {

ConnectionBar::ConnectionBar(net::Connection& connection, QWidget* parent) : QWidget(parent), m_connection(connection)
{
    SpeedButton90 = new QToolButton(this);
    SpeedButton90->setObjectName(QStringLiteral("SpeedButton90"));
    SpeedButton90->setCheckable(true);
    SpeedButton90->setMinimumWidth(96);
    Panel40 = new QLabel(this);
    Panel40->setObjectName(QStringLiteral("Panel40"));
    Panel40->setFrameShape(QFrame::Panel);
    Panel40->setFrameShadow(QFrame::Sunken);
    Panel40->setAlignment(Qt::AlignCenter);
    Panel40->setMinimumWidth(140);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(SpeedButton90);
    lay->addWidget(Panel40, 1);

    // The button and the indicator take the connection's current state before the signals are
    // connected, so a bar created after the connection has changed still starts out right; later
    // changes come in through indicatorChanged and connectToggled.
    showToggle(m_connection.connectDown());
    showIndicator(m_connection.indicator());
    connect(&m_connection, &net::Connection::indicatorChanged, this, &ConnectionBar::showIndicator);
    connect(&m_connection, &net::Connection::connectToggled, this, &ConnectionBar::showToggle);
    // A click only passes the new down state to the connection; the button's caption and boldness
    // are redrawn by showToggle only when the connection emits connectToggled.
    connect(SpeedButton90, &QToolButton::clicked, this,
            common::guarded([this](bool down) { m_connection.setConnectDown(down); }));
}

// Caption, point size and boldness all come from the indicator; the label's font is copied,
// changed and set back as a whole.
void ConnectionBar::showIndicator(const net::Indicator& indicator)
{
    Panel40->setText(indicator.caption);
    QFont f = Panel40->font();
    f.setPointSize(indicator.fontSize);
    f.setBold(indicator.bold);
    Panel40->setFont(f);
}

void ConnectionBar::showToggle(bool down)
{
    SpeedButton90->setChecked(down);
    // The caption is read from the connection, not derived from `down`.
    SpeedButton90->setText(m_connection.connectCaption());
    QFont f = SpeedButton90->font();
    f.setBold(down);
    SpeedButton90->setFont(f);
}

}  // namespace net_ui
