// Typing into widgets key by key in the widget tests.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Typed key by key; QTest names keys for ASCII only, so other letters go as the text of an
// unnamed key. A line feed is Return.
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(w, Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClick(w, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace testsupport
