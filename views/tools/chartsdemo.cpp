// norvane-chartsdemo: the "F6 Графики" tab alone over a working folder, for looking at
// it without the main window. --seed fills a folder that has no day table yet with
// four months of example days and diary entries; --shots DIR writes pictures of the
// tab's pages and scale modes there and quits.
//   norvane-chartsdemo [--seed] [--shots DIR]   (run inside the working folder)
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

#include "common/clock.h"
#include "common/dates.h"
#include "common/errors.h"
#include "dbf/tdbf.h"
#include "views/daystats.h"
#include "views/diary.h"
#include "views/ui/chartpage.h"
#include "views/ui/chartstab.h"
#include "views/ui/diarypage.h"
#include "views/ui/gallerypage.h"
#include "views/ui/timescaleview.h"

namespace {

// Example diary texts, which seed uses in turn and starts over once all seven are used.
const char* const kNotes[] = {
    "Утром пробежка пять километров, после обеда разбирал инфоблоки раздела новостей.",
    "Весь день шла генерация хешей, к вечеру кластер закрыт, ключи отправлены на сервент.",
    "Переписывался в чате с узлами из Новосибирска, договорились о тестовом обмене.",
    "Взвесился после бассейна, талия понемногу уходит.",
    "Дописал инфоблок про шкалу времени и опубликовал его.",
    "Сервент перезапускали, связь была с перерывами, но чат не потерялся.",
    "Вечер без компьютера: прогулка по набережной и книга.",
};

// Splits a note into two lines at a blank near its middle.
QStringList twoLines(const QString& note)
{
    // The search for a blank starts at the middle, so a 40-character note is searched from index
    // 20. The blank itself is dropped between the two halves.
    const qsizetype at = note.indexOf(QLatin1Char(' '), note.size() / 2);
    // A note with no blank after its middle stays whole and gets a fixed second line.
    if (at < 0)
        return {note, QStringLiteral("Итог дня: хорошо.")};
    return {note.left(at), note.mid(at + 1)};
}

// Four months of days before today with a few days missing, and diary entries on some.
void seed(const common::Clock& realClock)
{
    // Refuses to write over an existing day table. The thrown error reaches main's handler, and
    // the program exits with 1.
    if (QFileInfo::exists(views::DayStatistics::tablePath()))
        throw common::Error(QStringLiteral("Таблица дней уже есть: пример не записан"));
    const QDateTime now = realClock.now();
    const int today = common::DayNumber(now);
    // A fixed seed makes every run write the same example data.
    QRandomGenerator r(20240411);

    // The diary first: each entry is saved on its own day, which leaves a day record
    // behind; the day table is then written afresh.
    {
        // The diary stamps entries with the clock it was given, so moving this FixedClock puts
        // each entry on its own past day.
        common::FixedClock clock(now);
        views::DayStatistics days(clock);
        views::Diary diary(days, clock);
        diary.OpenDiaryTables();
        int n = 0;
        // Steps back 1 to 4 days at a time, starting 40 days ago and ending before today.
        for (int back = 40; back >= 1; back -= 1 + int(r.bounded(4))) {
            // Each entry gets a time between 8:00 and 20:59. The day table is then closed and
            // reloaded for that day, so the save goes to the matching day's record.
            clock.set(QDateTime(now.date().addDays(-back), QTime(8 + int(r.bounded(13)), int(r.bounded(60)))));
            days.closeTable();
            days.LoadDayStats(today - back);
            diary.SaveDiaryEntry({twoLines(QString::fromUtf8(kNotes[n++ % std::size(kNotes)])), {}, {}});
        }
        days.closeTable();
    }
    // The day records left behind by the diary are deleted together with the day counts, and the
    // day table is rebuilt from scratch below.
    QFile::remove(views::DayStatistics::tablePath());
    QFile::remove(views::DayStatistics::dayCountsPath());

    dbf::TDBF t(QLatin1Char('.'));
    t.SetTableName(views::DayStatistics::tablePath());
    views::DayStatistics::defineFields(t);
    t.CreateTable();
    double pounds = 196.0;
    // Covers the 120 days ending yesterday. Days where back mod 17 is 5, and the third day back,
    // get no record, leaving gaps.
    for (int back = 120; back >= 1; --back) {
        // A random walk: generateDouble is in [0, 1), so each day moves by −0.896 to +0.704, about
        // −0.096 on average. A draw of 0.5 gives exactly −0.096.
        pounds += (r.generateDouble() - 0.56) * 1.6;
        if (back % 17 == 5 || back == 3)
            continue;  // the program did not run that day
        t.Append();
        t.SetFieldData(1, QString::number(today - back));
        // Every third day has 0 in fields 2 and 3. Otherwise field 3 drops by one every 20 days,
        // from 92 on the oldest day.
        t.SetFieldData(2, back % 3 == 0 ? QStringLiteral("0") : QString::number(pounds, 'f', 3));
        t.SetFieldData(3, QString::number(back % 3 == 0 ? 0 : 92 - (120 - back) / 20));
        const bool weekend = now.date().addDays(-back).dayOfWeek() >= 6;
        // Field 4 is 20..199 on weekdays and 20..79 on weekends, since bounded(n) draws from 0 to
        // n − 1.
        t.SetFieldData(4, QString::number(20 + r.bounded(weekend ? 60 : 180)));
        t.SetFieldData(5, QString::number(r.bounded(9)));
        t.SetFieldData(6, QString::number(1 + r.bounded(6)));
        t.SetFieldData(7, QString::number(r.bounded(70)));
        t.SetFieldData(8, QString::number(3600 + r.bounded(8 * 3600)));
        t.Post();
    }
}

// Buttons are looked up by object name, and a name that matches nothing is skipped without error.
void click(QWidget* root, const char* name)
{
    if (auto* b = root->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        b->click();
}

bool shoot(QWidget* w, const QString& dir, const char* name)
{
    // Pending events are handled first, so the latest clicks and text changes are laid out and
    // painted before the grab.
    QApplication::processEvents();
    return w->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString shots;
    try {
        // Options act in the order given: --seed runs as soon as it is read. A --shots with no
        // folder after it counts as unknown, prints the usage and exits with 1.
        for (int i = 1; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--seed"))
                seed(common::systemClock());
            else if (args[i] == QLatin1String("--shots") && i + 1 < args.size())
                shots = args[++i];
            else
                throw common::Error(QStringLiteral("usage: norvane-chartsdemo [--seed] [--shots DIR]"));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norvane-chartsdemo: %s\n", qPrintable(common::errorText(e)));
        return 1;
    }

    views::DayStatistics days;
    views::Diary diary(days);
    views_ui::ChartsTab tab(days, diary);
    tab.setWindowTitle(QStringLiteral("F6 Графики"));
    tab.resize(1280, 800);
    tab.setInitialChartSettings();
    try {
        // A failure to load today's stats is only reported; the tab is still shown.
        tab.LoadDayStats(common::DayNumber(common::systemClock().now()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norvane-chartsdemo: %s\n", qPrintable(common::errorText(e)));
    }
    tab.show();
    tab.setupGrids();
    // Without --shots, the tab stays open as a normal window until it is closed.
    if (shots.isEmpty())
        return app.exec();

    QDir().mkpath(shots);
    // ok stays true only when every picture was saved; otherwise the exit code is 1.
    bool ok = true;
    QApplication::processEvents();
    ok &= shoot(&tab, shots, "chart-chat.png");
    click(&tab, "SeriesWeight");
    click(&tab, "DataColumnButton");
    ok &= shoot(&tab, shots, "chart-weight-kg.png");
    click(&tab, "DataColumnButton");
    click(&tab, "PoundsButton");
    click(&tab, "CompactBox");
    ok &= shoot(&tab, shots, "chart-weight-lb-compact.png");
    // Cell kTodayCell + 9 is k 111, to which buildDays gives the date nine days before today.
    const auto& l = tab.timeScale()->layout();
    for (const auto& c : l.cells)
        if (c.index == views::scale::kTodayCell + 9)
            tab.timeScale()->clickAt(c.rect.center());
    ok &= shoot(&tab, shots, "diary-and-days.png");
    for (const auto& c : l.cells)
        if (c.index == views::scale::kTodayCell)
            tab.timeScale()->clickAt(c.rect.center());
    tab.diaryPage()->entryBox()->setPlainText(
        QStringLiteral("Сегодня закрыл кластер и разобрал почту.\nВечером бассейн."));
    if (auto* kg = tab.findChild<QLineEdit*>(QStringLiteral("KilogramsEdit"))) {
        kg->setText(QStringLiteral("84.2"));
        // setText does not emit textEdited, so the signal is emitted by hand to run what typing
        // the value would run.
        emit kg->textEdited(kg->text());
    }
    ok &= shoot(&tab, shots, "diary-today.png");
    tab.PageControl12->setCurrentIndex(0);
    tab.timeScale()->setMode(views::ScaleMode::Months);
    ok &= shoot(&tab, shots, "scale-months.png");
    tab.timeScale()->setMode(views::ScaleMode::Minutes);
    ok &= shoot(&tab, shots, "scale-minutes.png");
    const std::pair<views::ScaleMode, const char*> others[] = {{views::ScaleMode::Ctq, "scale-ctq.png"},
                                                               {views::ScaleMode::Hours, "scale-hours.png"},
                                                               {views::ScaleMode::Weeks, "scale-weeks.png"},
                                                               {views::ScaleMode::Years, "scale-years.png"},
                                                               {views::ScaleMode::FiveYears, "scale-fiveyears.png"}};
    // These modes are captured from the scale widget alone, not from the whole tab.
    for (const auto& [mode, file] : others) {
        tab.timeScale()->setMode(mode);
        ok &= shoot(tab.timeScale(), shots, file);
    }
    tab.timeScale()->setMode(views::ScaleMode::Days);
    click(&tab, "NumberingBox");
    tab.PageControl12->setCurrentIndex(2);
    if (auto* grid = tab.findChild<QTableView*>(QStringLiteral("StringGrid14")))
        grid->setCurrentIndex(grid->model()->index(2, 1));
    ok &= shoot(&tab, shots, "gallery.png");
    // The tables are closed before the program returns.
    tab.closeTables();
    return ok ? 0 : 1;
}
