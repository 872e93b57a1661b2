// ChatModeBar: the chat tab's mode buttons "Каналы", "Диалоги", "Миниблоги", "Дневник",
// "Города" (one of them down), and "Лог +", "Звук", "Справка ".
#pragma once

#include <QWidget>

#include "net/chatinput.h"

class QButtonGroup;
class QToolButton;

namespace net_ui {

class ChatModeBar : public QWidget
{
    Q_OBJECT
public:
    explicit ChatModeBar(QWidget* parent = nullptr);

    QToolButton* SpeedButton54 = nullptr;  // "Каналы"
    QToolButton* SpeedButton55 = nullptr;  // "Диалоги"
    QToolButton* SpeedButton106 = nullptr;  // "Миниблоги"
    QToolButton* SpeedButton108 = nullptr;  // "Дневник"
    QToolButton* SpeedButtonTowns = nullptr;  // "Города"
    QToolButton* SpeedButton89 = nullptr;  // "Лог +", sticky
    QToolButton* SpeedButton97 = nullptr;  // "Звук", sticky
    QToolButton* SpeedButton105 = nullptr;  // "Справка "

    QToolButton* modeButton(net::ChatMode mode) const;

signals:
    void modeChosen(net::ChatMode mode);
    void logPlusToggled(bool down);
    void soundToggled(bool down);
    void helpClicked();

private:
    QButtonGroup* m_modes = nullptr;
};

}  // namespace net_ui
