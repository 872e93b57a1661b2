// ChatModeBar: the mode buttons of the chat tab.
#include "net/ui/chatmodebar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace net_ui {
namespace {

// `sticky` makes the button checkable, so it stays down. A non-sticky one, such as "Справка ",
// only emits clicked. The 72 px minimum keeps the labels from squeezing.
QToolButton* toolButton(const QString& name, const QString& text, bool sticky, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(sticky);
    b->setMinimumWidth(72);
    return b;
}

}  // namespace

ChatModeBar::ChatModeBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatModeBar"));
    SpeedButton54 = toolButton(QStringLiteral("SpeedButton54"), QStringLiteral("Каналы"), true, this);
    SpeedButton55 = toolButton(QStringLiteral("SpeedButton55"), QStringLiteral("Диалоги"), true, this);
    SpeedButton106 = toolButton(QStringLiteral("SpeedButton106"), QStringLiteral("Миниблоги"), true, this);
    SpeedButton108 = toolButton(QStringLiteral("SpeedButton108"), QStringLiteral("Дневник"), true, this);
    SpeedButtonTowns = toolButton(QStringLiteral("SpeedButtonTowns"), QStringLiteral("Города"), true, this);
    SpeedButton89 = toolButton(QStringLiteral("SpeedButton89"), QStringLiteral("Лог +"), true, this);
    SpeedButton97 = toolButton(QStringLiteral("SpeedButton97"), QStringLiteral("Звук"), true, this);
    SpeedButton105 = toolButton(QStringLiteral("SpeedButton105"), QStringLiteral("Справка "), false, this);
    // Start state: the channel mode is down, and "Лог +" and "Звук" are on.
    SpeedButton54->setChecked(true);
    SpeedButton89->setChecked(true);
    SpeedButton97->setChecked(true);

    // The exclusive group keeps exactly one of the five mode buttons down. Each button's id is its
    // ChatMode value, so idClicked converts straight back to the mode.
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const std::pair<QToolButton*, net::ChatMode> modes[] = {
        {SpeedButton54, net::ChatMode::Channels},   {SpeedButton55, net::ChatMode::Dialogues},
        {SpeedButton106, net::ChatMode::Miniblogs}, {SpeedButton108, net::ChatMode::Diary},
        {SpeedButtonTowns, net::ChatMode::Towns},
    };
    for (const auto& [button, mode] : modes)
        m_modes->addButton(button, static_cast<int>(mode));
    // A press on the mode that is already down applies it again, as the buttons always did.
    connect(m_modes, &QButtonGroup::idClicked, this,
            [this](int id) { emit modeChosen(static_cast<net::ChatMode>(id)); });
    // The two toggles are forwarded with their new state. QToolButton::toggled also fires on a
    // setChecked from code, not only on a click.
    connect(SpeedButton89, &QToolButton::toggled, this, &ChatModeBar::logPlusToggled);
    connect(SpeedButton97, &QToolButton::toggled, this, &ChatModeBar::soundToggled);
    connect(SpeedButton105, &QToolButton::clicked, this, &ChatModeBar::helpClicked);

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    for (QToolButton* b : {SpeedButton54, SpeedButton55, SpeedButton106, SpeedButton108, SpeedButtonTowns})
        lay->addWidget(b);
    lay->addSpacing(12);
    for (QToolButton* b : {SpeedButton89, SpeedButton97, SpeedButton105})
        lay->addWidget(b);
    lay->addStretch(1);
}

// Looks the button up by its id in the group. A mode with no button in the group gives nullptr,
// which chooseMode checks before using the result.
QToolButton* ChatModeBar::modeButton(net::ChatMode mode) const
{
    return qobject_cast<QToolButton*>(m_modes->button(static_cast<int>(mode)));
}

}  // namespace net_ui
