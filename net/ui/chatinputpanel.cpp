// ChatInputPanel: the input box and the chat options.
#include "net/ui/chatinputpanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "net/chatdata.h"
#include "net/ui/widgetkit.h"

namespace net_ui {
// Each Enter and key release in the box goes to the ChatInput object, and what it returns is
// applied here. The panel's children are built first, then the option strip and the outer layout.
ChatInputPanel::ChatInputPanel(net::ChatInput& input, QWidget* parent) : QWidget(parent), m_input(input)
{
    setObjectName(QStringLiteral("ChatInputPanel"));
    Panel16 = new QFrame(this);
    Panel16->setObjectName(QStringLiteral("Panel16"));
    auto* inputRow = new QHBoxLayout(Panel16);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(4);
    lbNickName = new QLabel(QStringLiteral("NickName "), Panel16);
    lbNickName->setObjectName(QStringLiteral("lbNickName"));
    lbNickName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont nick = lbNickName->font();
    nick.setBold(true);
    lbNickName->setFont(nick);
    PostStr = new QPlainTextEdit(Panel16);
    PostStr->setObjectName(QStringLiteral("PostStr"));
    PostStr->setPlaceholderText(QStringLiteral("Сообщение в канал, Enter — отправить"));
    PostStr->setTabChangesFocus(true);
    // Key events arrive at the box itself and mouse presses at its viewport, so both need the
    // filter.
    PostStr->installEventFilter(this);
    PostStr->viewport()->installEventFilter(this);
    // The counter shows 255 until the first measure() or applyMode() replaces it.
    Label57 = new QLabel(QStringLiteral("255"), Panel16);
    Label57->setObjectName(QStringLiteral("Label57"));
    Label57->setMinimumWidth(64);
    Label57->setAlignment(Qt::AlignCenter);
    inputRow->addWidget(lbNickName, 0, Qt::AlignTop);
    inputRow->addWidget(PostStr, 1);
    inputRow->addWidget(Label57, 0, Qt::AlignTop);

    // The strip is kept so addToOptionStrip() can insert into it later.
    auto* options = m_options = new QHBoxLayout;
    options->setSpacing(4);
    SpeedButton39 = new QToolButton(this);
    SpeedButton39->setObjectName(QStringLiteral("SpeedButton39"));
    SpeedButton39->setText(QStringLiteral("Шифрование"));
    SpeedButton39->setCheckable(true);
    ComboBox7 = new QComboBox(this);
    ComboBox7->setObjectName(QStringLiteral("ComboBox7"));
    // Each entry carries its seconds as item data, so the chosen TTL can be read back from
    // currentData().
    for (const net::TtlChoice& c : net::ttlChoices())
        ComboBox7->addItem(net::ttlCaption(c), c.seconds);
    Button9 = pushButton(QStringLiteral("Button9"), QStringLiteral("Вызов"), this);
    Button10 = pushButton(QStringLiteral("Button10"), QStringLiteral("Вызооов"), this);
    Button11 = pushButton(QStringLiteral("Button11"), QStringLiteral("Сохранить лог"), this);
    options->addWidget(SpeedButton39);
    options->addWidget(new QLabel(QStringLiteral("TTL"), this));
    options->addWidget(ComboBox7);
    options->addStretch(1);
    options->addWidget(Button9);
    options->addWidget(Button10);
    options->addWidget(Button11);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(Panel16);
    lay->addLayout(options);

    // Every edit, including typed text and the newline inserted by keyReleased(), recounts and may
    // resize the box.
    connect(PostStr, &QPlainTextEdit::textChanged, this, common::guarded([this] { measure(); }));
}

QStringList ChatInputPanel::lines() const
{
    QStringList out;
    // One entry per paragraph; soft wraps do not split it. An empty box still yields one empty
    // string, because the document always has a block.
    for (QTextBlock b = PostStr->document()->firstBlock(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

int ChatInputPanel::displayedLines() const
{
    int n = 0;
    for (QTextBlock b = PostStr->document()->firstBlock(); b.isValid(); b = b.next())
        n += std::max(1, b.lineCount());
    return n;
}

void ChatInputPanel::applyGeometry(const net::InputGeometry& g)
{
    Panel16->setFixedHeight(g.panel);
    PostStr->setFixedHeight(g.box);
}

void ChatInputPanel::addToOptionStrip(QWidget* widget)
{
    // Each widget goes directly after the TTL combo, before the stretch, so a widget added later
    // sits left of one added earlier.
    m_options->insertWidget(m_options->indexOf(ComboBox7) + 1, widget);
}

void ChatInputPanel::setFontSize(int points)
{
    QFont f = PostStr->font();
    f.setPointSize(points);
    PostStr->setFont(f);
}

void ChatInputPanel::applyMode(const net::ModeEffect& e)
{
    // Only the parts the effect sets are applied. A postLimit of 0 leaves the counter as it is.
    if (e.fontSize)
        setFontSize(*e.fontSize);
    if (e.geometry)
        applyGeometry(*e.geometry);
    if (e.nickLabel)
        lbNickName->setVisible(*e.nickLabel);
    if (e.postLimit)
        Label57->setText(QString::number(e.postLimit));
}

void ChatInputPanel::measure()
{
    const net::ChatInput::Measure m = m_input.measure(lines(), displayedLines());
    Label57->setText(m.label);
    if (m.geometry)
        applyGeometry(*m.geometry);
}

void ChatInputPanel::enter(bool ctrl)
{
    const net::ChatInput::Enter e = m_input.enter(lines(), ctrl);
    if (e.clear) {
        // Blocking signals keeps the clear from running measure() on an empty box; the label and
        // geometry come from the Enter result instead.
        const QSignalBlocker block(PostStr);
        PostStr->clear();
    }
    if (!e.label.isEmpty())
        Label57->setText(e.label);
    if (e.geometry)
        applyGeometry(*e.geometry);
    if (e.action == net::ChatInput::Enter::Post)
        emit postRequested(e.text);
    else if (e.action == net::ChatInput::Enter::SaveDiary)
        emit diaryEntryRequested(e.lines);
}

void ChatInputPanel::keyReleased(int key)
{
    const QTextCursor c = PostStr->textCursor();
    // The cursor's column within its paragraph and whether Space was released decide the wrap; the
    // inserted newline triggers measure() through textChanged.
    if (m_input.wrapsAt(c.positionInBlock(), key == Qt::Key_Space))
        PostStr->insertPlainText(QStringLiteral("\n"));
}

void ChatInputPanel::logPressed()
{
    if (const auto g = m_input.logPressed())
        applyGeometry(*g);
}

bool ChatInputPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PostStr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enterKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Shift+Enter is not handled here and reaches the box, which inserts a newline.
        if (enterKey && !(key->modifiers() & Qt::ShiftModifier)) {
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            // A plain Enter in the diary modes is a new line of the entry.
            if (m_input.writesDiary() && !ctrl)
                return false;
            common::runGuarded([&] { enter(ctrl); });
            // Handled Enters are consumed, so the box never sees them and no newline is added.
            return true;
        }
    } else if (watched == PostStr && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key releases are not consumed; the box has already handled the key.
        common::runGuarded([&] { keyReleased(key); });
    } else if (watched == PostStr->viewport() && event->type() == QEvent::MouseButtonPress) {
        common::runGuarded([this] {
            // The geometry change comes before the press reaches the box, since the event is
            // passed on below.
            if (const auto g = m_input.clicked())
                applyGeometry(*g);
        });
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace net_ui
