// What the screenshot tools share: their arguments, the working folder, the look and the saving.
// The tools run by hand under Xvfb; they are not part of the suite.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <optional>

namespace testsupport {

// Checks for `count` arguments after the program's name, enters the working folder given first and
// sets the pictures' font.  Returns the absolute path of the argument `outArg` (a folder or a file,
// named relative to where the tool was started), or nothing after saying what went wrong.
inline std::optional<QString> startScreenshots(int argc, char** argv, int count, int outArg, const char* usage)
{
    if (argc != count + 1) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return std::nullopt;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[outArg])).absolutePath();
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return std::nullopt;
    }
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
    return out;
}

// Lets the window settle and saves its picture, saying so when the file cannot be written.
inline bool saveShot(QWidget& window, const QString& file, int settleMs = 400)
{
    QTest::qWait(settleMs);
    if (window.grab().save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace testsupport
