// TAutorization: the login window and the effects of a login on the main window.
#include "app/loginwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/consoletab.h"
#include "app/loginanimation.h"
#include "app/mainform.h"
#include "common/dates.h"
#include "common/guard.h"
#include "net/ui/chattab.h"
#include "platform/adapter.h"

namespace app {

void setMainWindowUsable(TMainForm& main, bool usable)
{
    // centralWidget() can be null, hence the check; menuBar() creates a bar when there is none.
    if (QWidget* c = main.centralWidget())
        c->setEnabled(usable);
    main.menuBar()->setEnabled(usable);
}

TAutorization::TAutorization(TMainForm& main) : QDialog(&main), m_main(main), m_login(main.identity())
{
    setObjectName(QStringLiteral("TAutorization"));
    setWindowTitle(QStringLiteral("Приветствие"));
    adapterAddress = [] { return platform::adapterAddress(platform::kNoAdapterLogin); };
    adminMarkerPath = [] { return platform::adminMarkerPath(); };

    Image1 = new LoginAnimation(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont big = Label5->font();
    big.setBold(true);
    Label5->setFont(big);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setPlaceholderText(QStringLiteral("Напоминаний на ближайшие дни нет"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text never becomes a list item, so a name that is not in the list stays only in the
    // edit text, and chosenEntry gives -1 for it.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    CheckBox2 = new QCheckBox(QStringLiteral("Показать пароль"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1 = new QCheckBox(QStringLiteral("Помнить пароль"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox3 = new QCheckBox(QStringLiteral("Автовход"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // Автовход starts checked, so unless the user unchecks it, Timer1 presses Войти 5 s after each
    // showing of the window.
    CheckBox3->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("Войти"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Регистрация..."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(kAutoLoginMs);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Аккаунт:"), ComboBox1);
    form->addRow(QStringLiteral("Пароль:"), Password);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox2);
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox3);
    form->addRow(boxes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);

    auto* right = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("NORVANE сервент-терминал"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    right->addWidget(title);
    auto* version = new QHBoxLayout;
    version->addWidget(new QLabel(QStringLiteral("Версия:"), this));
    version->addWidget(Label1);
    version->addStretch(1);
    right->addLayout(version);
    right->addWidget(Label5);
    right->addWidget(new QLabel(QStringLiteral("Напоминания:"), this));
    right->addWidget(Memo2, 1);
    right->addLayout(form);
    right->addLayout(buttons);

    auto* root = new QHBoxLayout(this);
    root->addWidget(Image1, 1);
    root->addLayout(right, 1);
    resize(640, 360);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, common::guarded(this, &TAutorization::ComboBox1Change));
    // clicked, unlike toggled, fires only on the user's click and not on setChecked, so
    // ComboBox1Change calls showPassword itself after setting the box.
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { showPassword(on); });
    connect(Button1, &QPushButton::clicked, this, common::guarded(this, &TAutorization::Button1Click));
    connect(Button2, &QPushButton::clicked, this, common::guarded(this, &TAutorization::Button2Click));
    connect(Timer1, &QTimer::timeout, this, common::guarded(this, &TAutorization::Timer1Timer));
}

void TAutorization::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on every showing, after Qt's own handling, so the list, the reminders and the
    // autologin countdown are refreshed each time the window opens again.
    common::runGuarded([this] { FormShow(); });
}

void TAutorization::FormShow()
{
    Image1->reset();
    Memo2->clear();
    const common::Clock& clock = m_main.clock();
    Memo2->setPlainText(net::readReminders(clock.today()).join(QLatin1Char('\n')));
    Label5->setText(net::dayLabel(common::DayNumber(clock.now()) - common::DayOffset));
    Label1->setText(kVersionText);

    // The list is refilled only when the login file exists; otherwise the entries from the
    // previous showing stay as they were.
    m_login.load();
    if (m_login.file().exists) {
        const QStringList logins = m_login.logins();
        // Signals are blocked while the list is rebuilt, so ComboBox1Change does not run for the
        // cleared and added items; index 0, Гость, is chosen silently and the password is cleared.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItem(QStringLiteral("Гость"));
        ComboBox1->addItems(logins);
        ComboBox1->setCurrentIndex(0);
        Password->clear();
        m_main.chatTab()->setAccountList(logins);
    }
    // The autologin countdown restarts with each showing.
    Timer1->start();
}

void TAutorization::showPassword(bool shown) { Password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); }

void TAutorization::ComboBox1Change(int index)
{
    // The combo index is used directly as an index into the file's accounts: index 0 (Гость), -1
    // and indexes past the end change nothing.
    if (index < 1 || index >= m_login.file().accounts.size())
        return;
    const net::Account& a = m_login.file().accounts[index];
    CheckBox1->setChecked(a.SavePass);
    // The saved password is filled in only when the account keeps it; otherwise the field is
    // emptied.
    Password->setText(a.SavePass ? a.PassCheck : QString());
    CheckBox2->setChecked(a.ShowPass);
    showPassword(a.ShowPass);
}

int TAutorization::chosenEntry() const
{
    const int i = ComboBox1->currentIndex();
    // An entry counts only while the edit text still equals its item: choosing item 2 and then
    // editing its text keeps currentIndex at 2 but gives -1.
    return i >= 0 && ComboBox1->currentText() == ComboBox1->itemText(i) ? i : -1;
}

void TAutorization::Button1Click()
{
    const QString marker = adminMarkerPath();
    // The administrator flag is true only for a non-empty marker path that names an existing file;
    // an empty path skips the file check.
    const net::LoginOutcome outcome = m_login.login(chosenEntry(), ComboBox1->currentText(), Password->text(),
                                                    adapterAddress(), !marker.isEmpty() && QFileInfo::exists(marker));
    apply(outcome);
}

void TAutorization::apply(net::LoginOutcome outcome)
{
    net_ui::ChatTab* chat = m_main.chatTab();
    QWidget* notes = m_main.console()->releaseNotesBox();
    const net::Identity& identity = m_main.identity();
    // Guest and Administrator return early. AccountAccepted and AccountRefused fall through to the
    // shared tail, which maximises the main window at the left edge and fills the nickname buttons
    // from m_login.logins(5).
    switch (outcome) {
    case net::LoginOutcome::None:
        return;
    case net::LoginOutcome::Guest:
        setMainWindowUsable(m_main, true);
        chat->setNickName(identity.Nickname);
        notes->hide();
        // close() on a dialog goes through reject() and so through done(), which stops the
        // autologin timer and shows the main window.
        close();
        mainToLeftEdge(true);
        return;
    case net::LoginOutcome::Administrator:
        notes->show();
        setMainWindowUsable(m_main, true);
        chat->setNickName(identity.Nickname);
        close();
        // The administrator keeps the window's size and gets the release-notes box; the shell
        // enters admin mode before the caption is built from it.
        mainToLeftEdge(false);
        enterAdminMode(m_main.shell());
        m_main.setWindowTitle(adminCaption(m_main.shell()));
        chat->setAdminMode(true);
        return;
    case net::LoginOutcome::AccountAccepted:
        notes->hide();
        chat->setNickName(identity.Nickname);
        setMainWindowUsable(m_main, true);
        close();
        break;
    case net::LoginOutcome::AccountRefused:
        // A refused account leaves the login window open for another try.
        notes->hide();
        break;
    }
    mainToLeftEdge(true);
    chat->setNicknameButtons(m_login.logins(5));
}

void TAutorization::mainToLeftEdge(bool maximised)
{
    // Only x moves; the window keeps its vertical position.
    m_main.move(0, m_main.y());
    if (maximised)
        m_main.showMaximized();
}

void TAutorization::Button2Click()
{
    // Closing first runs done(), so the main window is made usable before the registration window
    // takes over; without a registration window, only the close happens.
    close();
    if (m_registration) {
        m_registration->show();
        m_registration->raise();
    }
}

void TAutorization::Timer1Timer()
{
    Timer1->stop();
    // click() emits Button1's clicked signal, so Button1Click runs exactly as it does for a user's
    // press.
    if (CheckBox3->isChecked())
        Button1->click();
}

void TAutorization::done(int result)
{
    // Stopped first, so the autologin cannot fire after the window has closed, whether by a login,
    // by Button2 or by the window's own close button.
    Timer1->stop();
    QDialog::done(result);
    // Closing the window in any way hands the main window to the user.
    common::runGuarded([this] {
        setMainWindowUsable(m_main, true);
        m_main.show();
    });
}

}  // namespace app
