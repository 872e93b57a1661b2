// ChatMemos: the memo panel of the chat tab: Memo11, Memo13, Memo14 (the channels of
// the memo channels) and Memo15 (all channels), with the layout buttons SpeedButton110..113.
#pragma once

#include <QWidget>
#include <array>

class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace net_ui {

class ChatMemos : public QWidget
{
    Q_OBJECT
public:
    explicit ChatMemos(QWidget* parent = nullptr);

    // A memo keeps this many lines; older ones leave from the top.
    static constexpr int kMaxLines = 1000;
    static inline const QColor kSelected{20, 20, 40};

    // Memo 1..3 is Memo11, Memo13, Memo14; 0 is Memo15.
    QPlainTextEdit* memo(int memo) const;
    void addLine(int memo, const QString& line) { addLines(memo, {line}); }
    // Lines in one go (the lines a burst brought).
    void addLines(int memo, const QStringList& lines);
    // Paints memo `memo` as the selected one and the others black.
    void showSelected(int memo);
    // Heights of the memos from the layout buttons.
    void relayout();

    QPlainTextEdit* Memo11 = nullptr;
    QPlainTextEdit* Memo13 = nullptr;
    QPlainTextEdit* Memo14 = nullptr;
    QPlainTextEdit* Memo15 = nullptr;
    QToolButton* SpeedButton110 = nullptr;  // "канал 1"
    QToolButton* SpeedButton111 = nullptr;  // "канал 2"
    QToolButton* SpeedButton112 = nullptr;  // "канал 3"
    QToolButton* SpeedButton113 = nullptr;  // "все каналы"

signals:
    // A memo was clicked: 1..3 or 0.
    void memoClicked(int memo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* m_memoLayout = nullptr;
};

}  // namespace net_ui
