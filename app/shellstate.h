// The shell's own state: run mode, administrator flag, day counter, base tick.
#pragma once

#include <QString>
#include <cstdint>

#include "common/dates.h"

namespace app {

struct ShellState
{
    QString RunModeText;
    bool AdminMode = false;
    int32_t DayNumber = 0;
    uint16_t BaseTick = 0;
};

// " - Рабочий режим" for exactly "work", otherwise " - Режим ТЕСТИРОВАНИЯ";
// an administrator gets " [Режим Администратора]" after it.
QString runModeText(const QString& firstArgument, bool adminMode);

// "NORVANE сервент-терминал, день работы:" + (DayNumber - DayOffset) + " " + RunModeText.
QString mainCaption(const ShellState& s);

// The administrator's login: AdminMode set, RunModeText marked, and the caption it shows:
// "NORVANE приложение, день работы:" + (DayNumber - DayOffset) + " [Режим Администратора]".
void enterAdminMode(ShellState& s);
QString adminCaption(const ShellState& s);

// One base-timer step: 0..599, wrapping to 0 at 600.
inline uint16_t nextBaseTick(uint16_t tick) { return tick + 1 >= 600 ? 0 : static_cast<uint16_t>(tick + 1); }

inline const QString kAppTitle = QStringLiteral(
    "NORVANE c\u0435\u0440\u0432\u0435\u043d\u0442-\u0442\u0435\u0440\u043c\u0438\u043d\u0430\u043b");  // Latin "c" first
inline const QString kMainFormCaption = QStringLiteral("NORVANE сервент-терминал");
inline const QString kVersionText = QStringLiteral("2.02 Beta");

}  // namespace app
