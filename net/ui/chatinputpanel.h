// ChatInputPanel: the input panel Panel16 (lbNickName, the input box PostStr, the counter
// Label57) and the row of chat options under it ("Шифрование", TTL, "Вызов", "Вызооов",
// "Сохранить лог"); it applies the input box's rules and hands on what is to be sent.
#pragma once

#include <QFrame>

#include "net/chatinput.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace net_ui {

class ChatInputPanel : public QWidget
{
    Q_OBJECT
public:
    ChatInputPanel(net::ChatInput& input, QWidget* parent = nullptr);

    QFrame* Panel16 = nullptr;
    QLabel* lbNickName = nullptr;
    QPlainTextEdit* PostStr = nullptr;
    QLabel* Label57 = nullptr;
    QToolButton* SpeedButton39 = nullptr;  // "Шифрование"
    QComboBox* ComboBox7 = nullptr;  // TTL
    QPushButton* Button9 = nullptr;  // "Вызов"
    QPushButton* Button10 = nullptr;  // "Вызооов"
    QPushButton* Button11 = nullptr;  // "Сохранить лог"

    // The box's lines (paragraphs) and how many lines it shows.
    QStringList lines() const;
    int displayedLines() const;

    void applyGeometry(const net::InputGeometry& g);
    void applyMode(const net::ModeEffect& effect);
    void setFontSize(int points);
    // A widget in the free room of the strip under the input, after the TTL choice.
    void addToOptionStrip(QWidget* widget);
    // Counter and growth after any change of the box.
    void measure();
    // The log was pressed: the diary modes give the log its room back.
    void logPressed();

signals:
    // Enter in a chat mode: the line to post (joined lines).
    void postRequested(const QString& text);
    // Ctrl+Enter in the miniblog or diary mode: the lines of a diary entry.
    void diaryEntryRequested(const QStringList& lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* m_options = nullptr;
    void enter(bool ctrl);
    void keyReleased(int key);

    net::ChatInput& m_input;
};

}  // namespace net_ui
