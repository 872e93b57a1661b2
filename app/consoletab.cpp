// The tab "F7 Консоль": console, version log and infoblock log.
#include "app/consoletab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/console.h"
#include "common/errors.h"
#include "common/guard.h"
#include "common/textfile.h"
#include "html_viewer/htmlviewer.h"

namespace app {
namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

int readinessValue(const QLineEdit* e)
{
    // Surrounding spaces are allowed; text that is not an integer throws ConvertError, and a
    // number outside 0..255 throws RangeError.
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    if (!ok)
        throw common::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(e->text()));
    if (v < 0 || v > 255)
        throw common::RangeError();
    return v;
}

}  // namespace

ConsoleTab::ConsoleTab(const common::Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock)
{
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl8"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages);

    // Console page: a black text field and the command buttons.
    auto* conPage = new QWidget;
    conPage->setObjectName(QStringLiteral("TS_Console"));
    // The event filter installed below makes the release of Enter in this field run a command.
    CON = new QPlainTextEdit(conPage);
    CON->setObjectName(QStringLiteral("CON"));
    CON->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: #c0ffc0; }"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    CON->setFont(mono);
    CON->installEventFilter(this);
    auto* buttons = new QVBoxLayout;
    auto* b1 = button(QStringLiteral("Button1"), QStringLiteral("Help"), conPage);
    auto* b2 = button(QStringLiteral("Button2"), QStringLiteral("Info"), conPage);
    auto* b3 = button(QStringLiteral("Button3"), QStringLiteral("Base"), conPage);
    auto* b7 = button(QStringLiteral("Button7"), QStringLiteral("Cancel"), conPage);
    auto* b5 = button(QStringLiteral("Button5"), QStringLiteral("Exit"), conPage);
    for (QPushButton* b : {b1, b2, b3, b7, b5})
        buttons->addWidget(b);
    buttons->addStretch();
    const std::pair<QPushButton*, QString> words[] = {{b1, QStringLiteral("help")},
                                                      {b2, QStringLiteral("info")},
                                                      {b3, QStringLiteral("base")},
                                                      {b7, QStringLiteral("exit")}};
    // These buttons only add their word as a new console line; an answer comes only when Enter is
    // released in the console.
    for (const auto& [b, word] : words)
        connect(b, &QPushButton::clicked, this, common::guarded([this, word] { appendLine(word); }));
    // Button5, labelled "Exit", starts the local-address lookup rather than sending a console
    // command.
    connect(b5, &QPushButton::clicked, this, common::guarded(this, &ConsoleTab::lookUpLocalAddress));
    auto* conLayout = new QHBoxLayout(conPage);
    conLayout->addWidget(CON, 1);
    conLayout->addLayout(buttons);
    pages->addTab(conPage, QStringLiteral("Консоль"));

    // Version-log page: the log as text and as a page, and the new-entry form.
    auto* verPage = new QWidget;
    verPage->setObjectName(QStringLiteral("TS_VersionsLog"));
    auto* split = new QSplitter(Qt::Vertical, verPage);
    VersionsLog = new QPlainTextEdit(split);
    VersionsLog->setObjectName(QStringLiteral("VersionsLog"));
    VersionsLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    htmlLite2 = new html_viewer::HtmlViewer(split);
    htmlLite2->setObjectName(QStringLiteral("htmlLite2"));
    // The page view gets twice the stretch of the plain-text log.
    split->setStretchFactor(1, 2);

    auto* form = new QFormLayout;
    Edit4 = new QLineEdit(verPage);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit1 = new QLineEdit(verPage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit3 = new QLineEdit(verPage);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // Read-only, filled only through setBuildText.
    Edit3->setReadOnly(true);
    ComboBox11 = new QComboBox(verPage);
    ComboBox11->setObjectName(QStringLiteral("ComboBox11"));
    ComboBox11->setEditable(true);
    ComboBox11->addItems({QStringLiteral("Плановое"), QStringLiteral("Исправление"), QStringLiteral("Критическое")});
    Memo9 = new QPlainTextEdit(verPage);
    Memo9->setObjectName(QStringLiteral("Memo9"));
    Memo9->setMaximumHeight(90);
    form->addRow(QStringLiteral("Номер сборки"), Edit4);
    form->addRow(QStringLiteral("Версия"), Edit1);
    form->addRow(QStringLiteral("Сборка"), Edit3);
    form->addRow(QStringLiteral("Обновление"), ComboBox11);
    form->addRow(QStringLiteral("Описание"), Memo9);
    const QStringList modules = {QStringLiteral("База знаний"), QStringLiteral("Контакты"),   QStringLiteral("Карты"),
                                 QStringLiteral("Чат"),         QStringLiteral("Транзакции"), QStringLiteral("Графики"),
                                 QStringLiteral("Консоль")};
    // The seven readiness fields are named Edit5 to Edit11, start at "0", and are kept in module
    // order, which is the order of VersionLog's module labels.
    for (int i = 0; i < 7; ++i) {
        auto* e = new QLineEdit(QStringLiteral("0"), verPage);
        e->setObjectName(QStringLiteral("Edit%1").arg(5 + i));
        e->setMaximumWidth(60);
        m_readiness[static_cast<size_t>(i)] = e;
        form->addRow(modules[i] + QStringLiteral(", %"), e);
    }
    auto* save = button(QStringLiteral("BitBtn8"), QStringLiteral("Сохранить"), verPage);
    form->addRow(save);
    connect(save, &QPushButton::clicked, this, common::guarded(this, &ConsoleTab::BitBtn8Click));
    // The new-entry form is the administrator's: the login shows or hides it.
    GroupBox25 = new QGroupBox(QStringLiteral(" Описание изменений в новой версии "), verPage);
    GroupBox25->setObjectName(QStringLiteral("GroupBox25"));
    GroupBox25->setLayout(form);
    auto* verLayout = new QHBoxLayout(verPage);
    verLayout->addWidget(split, 1);
    verLayout->addWidget(GroupBox25);
    pages->addTab(verPage, QStringLiteral("Лог версий системы"));

    // Infoblock log page.
    LogIBs = new QPlainTextEdit;
    LogIBs->setObjectName(QStringLiteral("LogIBs"));
    LogIBs->setReadOnly(true);
    pages->addTab(LogIBs, QStringLiteral("Лог инфоблоков"));
}

void ConsoleTab::appendLine(const QString& line) { CON->appendPlainText(line); }

void ConsoleTab::appendInfoblockLog(const QString& line) { LogIBs->appendPlainText(line); }

void ConsoleTab::setVersionText(const QString& text) { Edit1->setText(text); }

void ConsoleTab::setBuildText(const QString& text) { Edit3->setText(text); }

void ConsoleTab::lookUpLocalAddress()
{
    // The computer's own address: host name, then its first IPv4 address. The
    // resolver may wait on the network, so the answer comes back later.
    QHostInfo::lookupHost(QHostInfo::localHostName(), this, common::guarded([this](const QHostInfo& info) {
                              QString address;
                              // Takes only the first IPv4 address in the order the resolver lists
                              // them.
                              for (const QHostAddress& a : info.addresses())
                                  if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                                      address = a.toString();
                                      break;
                                  }
                              // With no IPv4 address the stored address keeps its last value, but
                              // the signal still goes out, carrying the empty text.
                              if (!address.isEmpty())
                                  m_localAddress = address;
                              emit localAddressFound(address);
                          }));
}

void ConsoleTab::greet()
{
    const QString t = Console::timeText(m_clock.now().time());
    // Both lines use the same time; the second one is the first prompt.
    appendLine(QLatin1Char('[') + t + QStringLiteral("] > Старт приложения-сервента НОРВАНЕ."));
    appendLine(QLatin1Char('[') + t + QStringLiteral("] >"));
}

QWidget* ConsoleTab::releaseNotesBox() const { return GroupBox25; }

bool ConsoleTab::loadVersionsLog()
{
    QStringList lines;
    // On a read failure the memo and the page stay as they were.
    if (!common::readTextLines(QStringLiteral("versions.log"), lines))
        return false;
    VersionsLog->setPlainText(lines.join(QLatin1Char('\n')));
    showLog();
    return true;
}

void ConsoleTab::showLog()
{
    // The page view is rebuilt from the memo's current text, so it always follows the memo.
    htmlLite2->loadFromStrings(VersionsLog->toPlainText().split(QLatin1Char('\n')), QStringLiteral("hygf"));
}

bool ConsoleTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CON && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            common::runGuarded([this] { CONKeyUp(); });
    }
    // Returns the base class's answer, so the key release still reaches the console field.
    return QWidget::eventFilter(watched, event);
}

void ConsoleTab::CONKeyUp()
{
    // Enter has already begun a new, empty line: the command is the line before it.
    const QTextDocument* doc = CON->document();
    const int count = doc->blockCount();
    // With fewer than two lines there is no previous line; the empty command gets the empty answer
    // and a new prompt.
    const QString line = count >= 2 ? doc->findBlockByNumber(count - 2).text() : QString();
    const Console::Answer a = Console::answer(line);
    if (a.exit) {
        // On "exit" no prompt is written: only the signal is sent.
        emit exitRequested();
        return;
    }
    QTextCursor c(CON->document());
    c.movePosition(QTextCursor::End);
    // The answer goes at the end of the text, whatever the cursor's position, and the prompt comes
    // after it on the line the user types on next.
    for (const QString& l : a.lines)
        c.insertText(l + QLatin1Char('\n'));
    c.insertText(Console::prompt(m_clock.now().time()));
    // Moves the visible cursor to the end, after the prompt, and scrolls it into view.
    CON->setTextCursor(c);
    CON->ensureCursorVisible();
}

void ConsoleTab::BitBtn8Click()
{
    VersionLog::Entry e;
    e.build = Edit4->text();
    e.version = Edit1->text();
    e.updateKind = ComboBox11->currentText();
    e.description = Memo9->toPlainText().split(QLatin1Char('\n'));
    for (size_t i = 0; i < 7; ++i)
        e.readiness[i] = readinessValue(m_readiness[i]);
    // Day.month.year, then the time with an hour that has no leading zero.
    const QString stamp = m_clock.now().toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    QStringList old = VersionsLog->toPlainText().split(QLatin1Char('\n'));
    // An empty memo splits into one empty string; clearing it lets addEntry treat the log as
    // empty.
    if (VersionsLog->document()->isEmpty())
        old.clear();
    const QStringList lines = VersionLog::addEntry(old, e, stamp);
    // The file first: a failed write leaves the memo and the page as they were.
    common::writeTextLines(QStringLiteral("versions.log"), lines);
    VersionsLog->setPlainText(lines.join(QLatin1Char('\n')));
    showLog();
}

}  // namespace app
