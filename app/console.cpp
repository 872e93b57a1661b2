// The system console's command table, answers, prompt and the version log.
#include "app/console.h"

#include "common/errors.h"

namespace app {

const std::array<QString, 6>& Console::commands()
{
    static const std::array<QString, 6> table = {QStringLiteral("help"),  QStringLiteral("info"),
                                                 QStringLiteral("peers"), QStringLiteral("base"),
                                                 QStringLiteral("exit"),  QStringLiteral("end")};
    return table;
}

int Console::findCommand(const QString& line)
{
    // Only indexes 0 to 4 are tried, and in table order, so "info help" gives 0. The match is by
    // containment, so the prompt the user's line starts with does not stop a match.
    for (int i = 0; i < 5; ++i)
        if (line.contains(commands()[static_cast<size_t>(i)]))
            return i;
    return -1;
}

Console::Answer Console::answer(const QString& line)
{
    Answer a;
    // Indexes follow the command table. An unknown line, -1, gives no lines and no exit.
    switch (findCommand(line)) {
    case 0:
        // The help page: a banner, the servent's version line and the list of commands, framed by
        // empty lines.
        a.lines = QStringList{
            QString(),
            QStringLiteral(" N   N  OOO  RRRR  V   V  AAA  N   N EEEEE"),
            QStringLiteral(" NN  N O   O R   R V   V A   A NN  N E    "),
            QStringLiteral(" N N N O   O RRRR  V   V AAAAA N N N EEEE "),
            QStringLiteral(" N  NN O   O R  R   V V  A   A N  NN E    "),
            QStringLiteral(" N   N  OOO  R   R   V   A   A N   N EEEEE"),
            QString(),
            QStringLiteral(" p2p Сеть \"NORVANE\" Версия Сервента 1.0"),
            QString(),
            QStringLiteral(" Список команд системной консоли:"),
            QString(),
            QStringLiteral(" help - вызов справки по командам"),
            QStringLiteral(" info - Текущая информация о статусе сети"),
            QStringLiteral(" peers - Информация о известных узлах"),
            QStringLiteral(" base - Информация о статусе базы данных"),
            QStringLiteral(" exit - Выход из информационной системы"),
            QString(),
        };
        break;
    case 1:
        a.lines << QStringLiteral("Команда info не реализована");
        break;
    case 2:
        a.lines << QStringLiteral("Команда peers не реализована");
        break;
    case 3:
        a.lines << QStringLiteral("Команда base не реализована");
        break;
    case 4:
        a.exit = true;
        break;
    default:
        break;
    }
    return a;
}

QString Console::timeText(const QTime& t) { return t.toString(QStringLiteral("H:mm:ss")); }

QString Console::prompt(const QTime& t)
{
    // For example, 9:05:03 gives "[9:05:03] >  ", and dropping the last character leaves
    // "[9:05:03] > ". The hour has no leading zero.
    const QString withTwoSpaces = QLatin1Char('[') + timeText(t) + QStringLiteral("] >  ");
    return withTwoSpaces.left(withTwoSpaces.size() - 1);
}

QString readinessText(int p)
{
    // Each of the 50 cells stands for 2 percent. For p = 7, cells 0 to 3 satisfy 2*i < 7, so the
    // text is "7% " followed by 4 stars and 46 underscores. Any p of 100 or more fills all 50
    // cells.
    QString bar(50, QLatin1Char('_'));
    for (int i = 0; i < 50; ++i)
        if (2 * i < p)
            bar[i] = QLatin1Char('*');
    return QString::number(p) + QStringLiteral("% ") + bar;
}

const std::array<QString, 7>& VersionLog::moduleLabels()
{
    // All labels are 12 characters after "<tt>", padded with underscores, so the bars line up in
    // the fixed-width font.
    static const std::array<QString, 7> labels = {
        QStringLiteral("<tt>База знаний:"), QStringLiteral("<tt>___Контакты:"), QStringLiteral("<tt>______Карты:"),
        QStringLiteral("<tt>________Чат:"), QStringLiteral("<tt>_Транзакции:"), QStringLiteral("<tt>____Графики:"),
        QStringLiteral("<tt>____Консоль:")};
    return labels;
}

QStringList VersionLog::addEntry(const QStringList& lines, const Entry& e, const QString& dateTimeText)
{
    // All readiness values are checked before anything is built, so a bad one throws with nothing
    // changed.
    for (int p : e.readiness)
        if (p < 0 || p > 255)
            throw common::RangeError();

    QStringList old = lines;
    if (old.isEmpty())
        old << QString();
    // A log whose opening line is empty has no readiness block yet.
    if (!old[0].isEmpty())
        old.remove(1, qMin<qsizetype>(9, old.size() - 1));

    QStringList fresh;
    for (size_t i = 0; i < 7; ++i)
        fresh << moduleLabels()[i] + readinessText(e.readiness[i]) + QStringLiteral("</tt><br>");
    fresh << QStringLiteral("<table border=\"1\">")
          << QStringLiteral(
                 "<tr><td>Номер сборки</td><td>Версия</td><td>Дата</td><td>Обновление</td><td>Описание</td></tr>")
          << QStringLiteral("<tr><td>") + e.build + QStringLiteral("</td>")
          << QStringLiteral("<td>[") + dateTimeText + QStringLiteral("]</td>")
          << QStringLiteral("<td>") + e.version + QStringLiteral("</td>")
          << QStringLiteral("<td>") + e.updateKind + QStringLiteral("</td>") << QStringLiteral("<td>");
    // Each description line stays a line of its own inside the cell, followed by an empty line.
    fresh << e.description << QString() << QStringLiteral("</td>") << QStringLiteral("</tr>");
    // Only build "1" closes the table. Later entries go above the older rows, so that closing tag
    // stays after the oldest row.
    if (e.build == QLatin1String("1"))
        fresh << QStringLiteral("</table>");

    QStringList out;
    out << old[0] << fresh << old.mid(1);
    return out;
}

}  // namespace app
