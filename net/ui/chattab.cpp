// ChatTab: lays out the chat sheet and forwards its controls to the network.
#include "net/ui/chattab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "net/network.h"
#include "net/protocol.h"
#include "net/ui/chatlog.h"
#include "net/ui/connectionbar.h"
#include "net/ui/peerpages.h"

namespace net_ui {
namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

ChatTab::ChatTab(net::Network& network, QWidget* parent) : QWidget(parent), m_network(network)
{
    setObjectName(QStringLiteral("ChatTab"));
    build();
    wire();
}

void ChatTab::build()
{
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("ChatSplitter"));

    // Left: the log, the input and its options.
    auto* left = new QWidget(split);
    auto* leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    m_chatLog = new ChatLog(left);
    leftLay->addWidget(m_chatLog, 1);
    auto* input = new QHBoxLayout;
    PostStr = new QPlainTextEdit(left);
    PostStr->setObjectName(QStringLiteral("PostStr"));
    PostStr->setFixedHeight(36);
    PostStr->setPlaceholderText(QStringLiteral("Сообщение в канал, Enter — отправить"));
    PostStr->installEventFilter(this);
    Label57 = new QLabel(QStringLiteral("255"), left);
    Label57->setObjectName(QStringLiteral("Label57"));
    Label57->setMinimumWidth(56);
    Label57->setAlignment(Qt::AlignCenter);
    input->addWidget(PostStr, 1);
    input->addWidget(Label57);
    leftLay->addLayout(input);
    auto* options = new QHBoxLayout;
    SpeedButton39 = new QToolButton(left);
    SpeedButton39->setObjectName(QStringLiteral("SpeedButton39"));
    SpeedButton39->setText(QStringLiteral("Шифрование"));
    SpeedButton39->setCheckable(true);
    ComboBox7 = new QComboBox(left);
    ComboBox7->setObjectName(QStringLiteral("ComboBox7"));
    for (const net::TtlChoice& c : net::ttlChoices())
        ComboBox7->addItem(net::ttlCaption(c), c.seconds);
    Button9 = button(QStringLiteral("Button9"), QStringLiteral("Вызов"), left);
    Button10 = button(QStringLiteral("Button10"), QStringLiteral("Вызооов"), left);
    Button11 = button(QStringLiteral("Button11"), QStringLiteral("Сохранить лог"), left);
    options->addWidget(SpeedButton39);
    options->addWidget(new QLabel(QStringLiteral("TTL"), left));
    options->addWidget(ComboBox7);
    options->addStretch(1);
    options->addWidget(Button9);
    options->addWidget(Button10);
    options->addWidget(Button11);
    leftLay->addLayout(options);

    // Right: connection, peers, the channel memo, counters and service buttons.
    auto* right = new QWidget(split);
    auto* rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    m_connectionBar = new ConnectionBar(m_network.connection(), right);
    rightLay->addWidget(m_connectionBar);
    m_peerPages = new PeerPages(m_network.peers(), right);
    rightLay->addWidget(m_peerPages, 3);
    Memo13 = new QPlainTextEdit(QStringLiteral("Канал 2"), right);
    Memo13->setObjectName(QStringLiteral("Memo13"));
    Memo13->setReadOnly(true);
    rightLay->addWidget(Memo13, 1);
    auto* counters = new QHBoxLayout;
    counters->addWidget(new QLabel(QStringLiteral("Сообщений сегодня / всего"), right));
    Panel86 = new QLabel(QStringLiteral("000 / 000"), right);
    Panel86->setObjectName(QStringLiteral("Panel86"));
    Panel86->setFrameShape(QFrame::Panel);
    Panel86->setFrameShadow(QFrame::Sunken);
    counters->addWidget(Panel86, 1);
    rightLay->addLayout(counters);
    auto* service = new QHBoxLayout;
    Button12 = button(QStringLiteral("Button12"), QStringLiteral("коннект"), right);
    Button6 = button(QStringLiteral("Button6"), QStringLiteral("Строка"), right);
    BitBtn2 = button(QStringLiteral("BitBtn2"), QStringLiteral("Загрузить НОВЫЙ EXE файл"), right);
    service->addWidget(Button12);
    service->addWidget(Button6);
    service->addStretch(1);
    service->addWidget(BitBtn2);
    rightLay->addLayout(service);

    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 3);
    split->setSizes({400, 300});
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(split);
}

void ChatTab::wire()
{
    net::Network& n = m_network;
    connect(&n, &net::Network::logLine, m_chatLog, &ChatLog::appendLine);
    connect(&n, &net::Network::localLine, m_chatLog, &ChatLog::appendLocalLine);
    connect(&n.sender(), &net::ChatSender::logClearRequested, m_chatLog, &QPlainTextEdit::clear);
    connect(&n.dispatcher(), &net::Dispatcher::showReceivedLine, this, &ChatTab::showReceived);
    connect(&n.dispatcher(), &net::Dispatcher::clusterList, this, [this](const QString& list) {
        Memo13->appendPlainText(list);
        QScrollBar* bar = Memo13->verticalScrollBar();
        bar->setValue(bar->value() + 1);
    });
    connect(&n.chat(), &net::ChatStore::counterText, Panel86, &QLabel::setText);
    // The local servent answers "#getlog" with this log and scrolls it after its banner.
    n.localServent().setLogSource([log = m_chatLog] { return log->toPlainText().split(QLatin1Char('\n')); });
    connect(&n.localServent(), &net::LocalServent::chatLogScrollRequested, m_chatLog,
            [log = m_chatLog] { log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum()); });
    connect(&n.transfers(), &net::TransferReceiver::programFileAnnounced, this, [this] {
        BitBtn2->setText(QStringLiteral("Новый EXE загружен, нужна перезагрузка"));
        BitBtn2->setEnabled(false);
    });
    // A program file that did not arrive leaves the old one in place: the button may ask again.
    connect(&n.transfers(), &net::TransferReceiver::abandoned, this, [this] {
        if (m_network.transfers().ReceiveFileName() == net::TransferReceiver::programFile()) {
            BitBtn2->setText(QStringLiteral("Загрузить НОВЫЙ EXE файл"));
            BitBtn2->setEnabled(true);
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, common::guarded([&n] { n.RequestProgramFile(); }));
    connect(Button12, &QPushButton::clicked, this, common::guarded([&n] { n.debugSender().Button12Click(); }));
    connect(Button6, &QPushButton::clicked, this, common::guarded([this] {
                m_network.debugSender().Button6Click(PostStr->document()->firstBlock().text());
            }));
    connect(Button9, &QPushButton::clicked, this, common::guarded([&n] { n.sender().Button9Click(); }));
    connect(Button10, &QPushButton::clicked, this, common::guarded([&n] { n.sender().Button10Click(); }));
    connect(Button11, &QPushButton::clicked, this, common::guarded(this, &ChatTab::saveLog));
    connect(SpeedButton39, &QToolButton::toggled, this, [&n](bool on) { n.sender().Encrypted = on; });
    connect(ComboBox7, &QComboBox::currentIndexChanged, this,
            [this](int) { m_network.sender().TtlSeconds = ComboBox7->currentData().toUInt(); });
    connect(PostStr, &QPlainTextEdit::textChanged, this, &ChatTab::updateLength);
}

bool ChatTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PostStr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            common::runGuarded([this] { postInput(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatTab::postInput()
{
    // The lines of the box are joined without separators.
    const QString text = PostStr->toPlainText().remove(QLatin1Char('\n'));
    PostStr->clear();
    m_network.chat().PostLength = 0;
    Label57->setText(QString::number(m_network.chat().PostLimit));
    if (!text.isEmpty())
        m_network.sender().post(text);
}

void ChatTab::updateLength()
{
    int length = 0;
    QTextBlock b = PostStr->document()->firstBlock();
    for (int i = 0; i < 13 && b.isValid(); ++i, b = b.next())
        length += b.text().size();
    m_network.chat().PostLength = static_cast<quint16>(std::min(length, 65535));
    Label57->setText(QString::number(length) + QLatin1Char('/') + QString::number(m_network.chat().PostLimit));
}

void ChatTab::showReceived(const net::ReceivedLine& line)
{
    m_chatLog->appendLine(QLatin1Char('[') + net::longTimeText(QTime::currentTime()) + QStringLiteral("] ")
                          + line.senderName + QStringLiteral(" | ") + line.text);
}

void ChatTab::saveLog()
{
    m_network.chat().SaveChatLog();
    const QString caption = m_network.chat().ListChatLogs();
    if (!caption.isEmpty())
        emit captionRequested(caption);
}

}  // namespace net_ui
