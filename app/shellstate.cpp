// Caption rules of the main window.
#include "app/shellstate.h"

namespace app {

// The comparison is exact and case-sensitive, so "Work", an empty argument or any other word gives
// the testing text.
QString runModeText(const QString& firstArgument, bool adminMode)
{
    QString text = firstArgument == QLatin1String("work") ? QStringLiteral(" - Рабочий режим")
                                                          : QStringLiteral(" - Режим ТЕСТИРОВАНИЯ");
    if (adminMode)
        text += QStringLiteral(" [Режим Администратора]");
    return text;
}

QString mainCaption(const ShellState& s)
{
    // The day shown is counted from common::DayOffset, so a DayNumber equal to it shows 0.
    return QStringLiteral("NORVANE сервент-терминал, день работы:") + QString::number(s.DayNumber - common::DayOffset)
        + QLatin1Char(' ') + s.RunModeText;
}

void enterAdminMode(ShellState& s)
{
    s.AdminMode = true;
    const QString mark = QStringLiteral(" [Режим Администратора]");
    // The check keeps the mark from repeating, whether enterAdminMode runs twice or runModeText
    // already added it.
    if (!s.RunModeText.endsWith(mark))
        s.RunModeText += mark;
}

QString adminCaption(const ShellState& s)
{
    return QStringLiteral("NORVANE приложение, день работы:") + QString::number(s.DayNumber - common::DayOffset)
        + QStringLiteral(" [Режим Администратора]");
}

}  // namespace app
