// The system console's logic and the version log; no widgets here.
#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <array>

namespace app {

class Console
{
public:
    // The command table; only the first five are recognised ("end" never matches).
    static const std::array<QString, 6>& commands();

    // Index of the first command word (in table order) found anywhere in the line, or -1.
    static int findCommand(const QString& line);

    struct Answer
    {
        QStringList lines;  // appended before the prompt
        bool exit = false;  // "exit": the application closes
    };
    static Answer answer(const QString& line);

    // "[" + time + "] > "
    static QString prompt(const QTime& t);
    static QString timeText(const QTime& t);
};

// Readiness text of a module: p, "% ", then 50 characters: '*' where 2*i < p.
QString readinessText(int percent);

// The version log kept in "versions.log": line 0 is the document's opening,
// lines 1..7 the modules' readiness, then the table of builds, newest first.
class VersionLog
{
public:
    static const std::array<QString, 7>& moduleLabels();

    struct Entry
    {
        QString build;
        QString version;
        QString updateKind;
        QStringList description;
        std::array<int, 7> readiness{};  // 0..255 each
    };

    // Returns the log with the new entry on top (readiness lines and table head rebuilt).
    // Throws common::RangeError for a readiness outside 0..255.
    static QStringList addEntry(const QStringList& lines, const Entry& e, const QString& dateTimeText);
};

}  // namespace app
