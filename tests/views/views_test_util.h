// Helpers shared by the views tests: a working folder with "pdata/logs", a fixed
// clock, day tables written row by row, and readable QString failures.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <ostream>

#include "common/clock.h"
#include "common/dates.h"
#include "common/guard.h"
#include "dbf/tdbf.h"
#include "tests/support/workdir.h"
#include "views/daystats.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

inline QString qs(const char* s) { return QString::fromUtf8(s); }

// One row of a day table as the tests write it: day, weight text, waist and counters.
struct DayRow
{
    int day;
    QString ves = QStringLiteral("0");
    int talia = 0;
    int chat = 0;
    int ib = 0;
    int peers = 0;
    int hashes = 0;
    int work = 0;
};

class ViewsTest : public ::testing::Test
{
protected:
    // Sunday 13 April 2025, before midday: DayNumber 367, day of operation 0.
    static QDateTime morning() { return QDateTime(QDate(2025, 4, 13), QTime(10, 0)); }

    testsupport::WorkDir wd;
    common::FixedClock clock{morning()};
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};

    void SetUp() override { wd.makeDirs({QStringLiteral("pdata/logs"), QStringLiteral("base/histphotos")}); }

    int32_t dayNumber() const { return common::DayNumber(clock.now()); }

    // A day table at pdata/daysvar.dbf with these rows, in order.
    static void writeDayTable(const QVector<DayRow>& rows, bool narrowCounters = false)
    {
        dbf::TDBF t(QLatin1Char('.'));
        t.SetTableName(views::DayStatistics::tablePath());
        if (narrowCounters) {  // the four-digit counters of older tables
            t.AddFieldDefs(QStringLiteral("Day"), dbf::ftNumeric, 4, 0);
            t.AddFieldDefs(QStringLiteral("Ves"), dbf::ftFloat, 10, 3);
            t.AddFieldDefs(QStringLiteral("Talia"), dbf::ftNumeric, 4, 0);
            for (const char* name : {"ChatMessages", "IBCounter", "PeersCount", "HashsCount", "TimeWork"})
                t.AddFieldDefs(QString::fromLatin1(name), dbf::ftNumeric, 4, 0);
            t.AddFieldDefs(QStringLiteral("Posts"), dbf::ftLogical, 1, 0);
        } else {
            views::DayStatistics::defineFields(t);
        }
        t.CreateTable();
        for (const DayRow& r : rows) {
            t.Append();
            t.SetFieldData(1, QString::number(r.day));
            t.SetFieldData(2, r.ves);
            t.SetFieldData(3, QString::number(r.talia));
            const int counters[] = {r.chat, r.ib, r.peers, r.hashes, r.work};
            for (int f = 0; f < 5; ++f)
                t.SetFieldData(4 + f, QString::number(counters[f]));
            t.Post();
        }
        t.Close();
    }

    // Every record of the day table as its field texts.
    static QVector<QStringList> readDayTable()
    {
        dbf::TDBF t(QLatin1Char('.'));
        t.SetTableName(views::DayStatistics::tablePath());
        t.Open();
        QVector<QStringList> rows;
        for (int i = 1; i <= t.RecordCount(); ++i) {
            t.GoToRecord(i);
            QStringList row;
            for (int f = 1; f <= t.FieldCount(); ++f)
                row << t.GetFieldData(f);
            rows << row;
        }
        return rows;
    }
};
