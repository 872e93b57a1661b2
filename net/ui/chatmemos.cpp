// ChatMemos: the four channel memos and their layout.
#include "net/ui/chatmemos.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "net/chatview.h"

namespace net_ui {
namespace {

// Each memo starts with `firstLine` as its text, is read-only, and keeps at most kMaxLines blocks,
// so Qt drops the oldest blocks from the top once that count is passed. Undo is switched off so
// that appended text does not pile up a second time in an undo stack. With no wrapping, each line
// takes exactly one row.
QPlainTextEdit* memoEdit(const QString& name, const QString& firstLine, QWidget* parent)
{
    auto* m = new QPlainTextEdit(firstLine, parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setMaximumBlockCount(ChatMemos::kMaxLines);
    m->document()->setUndoRedoEnabled(false);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setMinimumHeight(1);
    QFont f(QStringLiteral("Courier New"), 9);
    f.setStyleHint(QFont::Monospace);
    m->setFont(f);
    QPalette p = m->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(192, 192, 192));
    m->setPalette(p);
    return m;
}

// Every button starts checked, so the first relayout shows all four memos until the user unchecks
// one.
QToolButton* layoutButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(true);
    b->setChecked(true);
    return b;
}

}  // namespace

ChatMemos::ChatMemos(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemoPanel"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    SpeedButton110 = layoutButton(QStringLiteral("SpeedButton110"), QStringLiteral("канал 1"), this);
    SpeedButton111 = layoutButton(QStringLiteral("SpeedButton111"), QStringLiteral("канал 2"), this);
    SpeedButton112 = layoutButton(QStringLiteral("SpeedButton112"), QStringLiteral("канал 3"), this);
    SpeedButton113 = layoutButton(QStringLiteral("SpeedButton113"), QStringLiteral("все каналы"), this);
    // A toggle of any one button recomputes the visibility and stretch of all four memos together.
    for (QToolButton* b : {SpeedButton110, SpeedButton111, SpeedButton112, SpeedButton113}) {
        buttons->addWidget(b);
        connect(b, &QToolButton::toggled, this, common::guarded([this] { relayout(); }));
    }
    buttons->addStretch(1);
    root->addLayout(buttons);

    Memo11 = memoEdit(QStringLiteral("Memo11"), QStringLiteral("Канал 1"), this);
    Memo13 = memoEdit(QStringLiteral("Memo13"), QStringLiteral("Канал 2"), this);
    Memo14 = memoEdit(QStringLiteral("Memo14"), QStringLiteral("Канал 3"), this);
    Memo15 = memoEdit(QStringLiteral("Memo15"), QStringLiteral("Все каналы"), this);
    m_memoLayout = new QVBoxLayout;
    m_memoLayout->setSpacing(1);
    // The filter goes on the viewport and not on the edit, because mouse presses land on the
    // viewport; eventFilter maps the viewport back to its memo number.
    for (QPlainTextEdit* m : {Memo11, Memo13, Memo14, Memo15}) {
        m_memoLayout->addWidget(m);
        m->viewport()->installEventFilter(this);
    }
    root->addLayout(m_memoLayout, 1);
    // This runs once here so that the buttons' starting state applies before the first resize
    // arrives.
    relayout();
}

// Any number other than 1..3, 0 and out-of-range values included, gives Memo15, so the result is
// never null.
QPlainTextEdit* ChatMemos::memo(int memo) const
{
    switch (memo) {
    case 1:
        return Memo11;
    case 2:
        return Memo13;
    case 3:
        return Memo14;
    default:
        return Memo15;
    }
}

void ChatMemos::addLines(int memo, const QStringList& lines)
{
    // Example: with 1500 lines, mid(500) writes only the last 1000, joined by newlines, in one
    // appendPlainText call. With 3 lines, mid(0) writes all of them.
    QPlainTextEdit* m = this->memo(memo);
    // Only the lines the memo keeps are written.
    m->appendPlainText(lines.mid(std::max<qsizetype>(0, lines.size() - kMaxLines)).join(QLatin1Char('\n')));
    if (m == Memo15) {
        // The memo of all channels moves on by one line for each line it gets.
        QScrollBar* bar = m->verticalScrollBar();
        bar->setValue(bar->value() + int(lines.size()));
    }
}

void ChatMemos::showSelected(int memo)
{
    // Index 0 here is Memo15, so the loop covers all four memos. For example, showSelected(2)
    // paints Memo13 in kSelected and the other three black.
    for (int i = 0; i <= 3; ++i) {
        QPlainTextEdit* m = this->memo(i);
        QPalette p = m->palette();
        p.setColor(QPalette::Base, i == memo ? kSelected : QColor(Qt::black));
        m->setPalette(p);
    }
}

void ChatMemos::relayout()
{
    // Before the layout has been given a geometry its height is 0; the max keeps the free height
    // at least 1.
    const int free = std::max(1, m_memoLayout->geometry().height());
    const auto heights = net::memoHeights(free, SpeedButton110->isChecked(), SpeedButton111->isChecked(),
                                          SpeedButton112->isChecked(), SpeedButton113->isChecked());
    const std::array<QPlainTextEdit*, 4> memos{Memo11, Memo13, Memo14, Memo15};
    const std::array<QToolButton*, 4> buttons{SpeedButton110, SpeedButton111, SpeedButton112, SpeedButton113};
    // The heights are shares of the free height: the layout keeps them in proportion.
    for (size_t i = 0; i < memos.size(); ++i) {
        memos[i]->setVisible(buttons[i]->isChecked());
        // A hidden memo takes no room. A visible memo whose share is 0 still gets stretch 1, so it
        // keeps some height.
        m_memoLayout->setStretchFactor(memos[i], std::max(1, heights[i]));
    }
}

bool ChatMemos::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The press is not consumed: the base filter's result is returned, so the memo still gets
        // the click for selecting and scrolling.
        for (int i = 0; i <= 3; ++i) {
            if (watched == memo(i)->viewport()) {
                common::runGuarded([&] { emit memoClicked(i); });
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatMemos::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, then relayout recomputes the shares.
    common::runGuarded([this] { relayout(); });
}

}  // namespace net_ui
