// TRegForm: the registration window.
#include "app/regform.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/loginwindow.h"
#include "app/mainform.h"
#include "common/dates.h"
#include "common/guard.h"
#include "net/network.h"
#include "platform/adapter.h"

namespace app {
namespace {

// The line edit is owned by `parent` and named, so it can be looked up by object name later.
QLineEdit* edit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The view is read-only and uses a string model. Uniform item sizes let the view skip measuring
// each row, which matters for a list of up to kWorldShown (8000) towns.
QListView* townList(const QString& name, QStringListModel* model, QWidget* parent)
{
    auto* v = new QListView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setUniformItemSizes(true);
    return v;
}

// A line of the window's key events: Enter in the city field looks the town up.
class EnterFilter : public QObject
{
public:
    EnterFilter(std::function<void()> onEnter, QObject* parent) : QObject(parent), m_onEnter(std::move(onEnter)) { }

protected:
    // The filter acts on key release, so the edit already holds the typed text when the lookup
    // runs. It returns the base result, so the event is not consumed and the edit handles it as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                common::runGuarded(m_onEnter);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

}  // namespace

// The constructor creates the widgets, lays them out and connects the signals. `adapterAddress` is
// a public std::function, so it can be replaced before the window is shown; it is set here to the
// platform lookup, and FormShow calls it each time the window appears.
TRegForm::TRegForm(TMainForm& main) : QDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("TRegForm"));
    setWindowTitle(QStringLiteral("Регистрация нового Аккаунта"));
    adapterAddress = [] { return platform::adapterAddress(platform::kNoAdapterRegistration); };

    LabeledEdit3 = edit(QStringLiteral("LabeledEdit3"), this);
    // The limits 20, 32 and 16 match the caption lengths on the form; the password stays hidden
    // until CheckBox3 is ticked.
    LabeledEdit3->setMaxLength(20);
    LabeledEdit4 = edit(QStringLiteral("LabeledEdit4"), this);
    LabeledEdit4->setMaxLength(32);
    LabeledEdit5 = edit(QStringLiteral("LabeledEdit5"), this);
    LabeledEdit5->setMaxLength(16);
    LabeledEdit5->setEchoMode(QLineEdit::Password);
    CheckBox2 = new QCheckBox(QStringLiteral("Запоминать пароль"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("Показывать пароль"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    LabeledEdit6 = edit(QStringLiteral("LabeledEdit6"), this);
    // The node id, user id, registration code and public key fields are filled only by code:
    // FormShow, Button1Click, Button2Click and setRegistrationKey.
    LabeledEdit6->setReadOnly(true);
    LabeledEdit1 = edit(QStringLiteral("LabeledEdit1"), this);
    LabeledEdit1->setReadOnly(true);
    LabeledEdit2 = edit(QStringLiteral("LabeledEdit2"), this);
    LabeledEdit2->setReadOnly(true);
    Edit1 = edit(QStringLiteral("Edit1"), this);
    Edit1->setReadOnly(true);
    Button2 = new QPushButton(QStringLiteral("Сгенерировать открытый ключ"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    LabeledEdit7 = edit(QStringLiteral("LabeledEdit7"), this);
    LabeledEdit8 = edit(QStringLiteral("LabeledEdit8"), this);
    LabeledEdit9 = edit(QStringLiteral("LabeledEdit9"), this);
    // Row i of each model is the name of element i of m_postSoviet or m_world. townChosen relies
    // on this when it turns a clicked row back into a town.
    m_postSovietModel = new QStringListModel(this);
    m_worldModel = new QStringListModel(this);
    TownPages = new QTabWidget(this);
    TownPages->setObjectName(QStringLiteral("TownPages"));
    ListBox1 = townList(QStringLiteral("ListBox1"), m_postSovietModel, TownPages);
    ListBox2 = townList(QStringLiteral("ListBox2"), m_worldModel, TownPages);
    TownPages->addTab(ListBox1, QStringLiteral("Постсоветские"));
    TownPages->addTab(ListBox2, QStringLiteral("Города мира"));
    Button1 = new QPushButton(QStringLiteral("Регистрация"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(180);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setWordWrap(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // While running, the timer calls Timer1Timer every 200 ms to step the busy caption on Button1.
    Timer1->setInterval(200);

    auto* account = new QGroupBox(QStringLiteral(" Аккаунт "), this);
    auto* af = new QFormLayout(account);
    af->addRow(QStringLiteral("Логин (до 20 латинских букв и цифр)"), LabeledEdit3);
    af->addRow(QStringLiteral("Псевдоним (до 32 латинских букв и цифр)"), LabeledEdit4);
    af->addRow(QStringLiteral("Пароль (от 8 до 16 латинских букв и цифр)"), LabeledEdit5);
    auto* passBoxes = new QHBoxLayout;
    passBoxes->addWidget(CheckBox2);
    passBoxes->addWidget(CheckBox3);
    passBoxes->addStretch(1);
    af->addRow(passBoxes);

    auto* keys = new QGroupBox(QStringLiteral(" Ключи "), this);
    auto* kf = new QFormLayout(keys);
    kf->addRow(QStringLiteral("Идентификатор узла"), LabeledEdit6);
    kf->addRow(QStringLiteral("Идентификатор пользователя"), LabeledEdit1);
    kf->addRow(QStringLiteral("Код регистрации"), LabeledEdit2);
    kf->addRow(QStringLiteral("Открытый ключ"), Edit1);
    kf->addRow(Button2);

    auto* place = new QGroupBox(QStringLiteral(" Местонахождение "), this);
    auto* pl = new QVBoxLayout(place);
    auto* pf = new QFormLayout;
    pf->addRow(QStringLiteral("Город проживания"), LabeledEdit7);
    auto* coords = new QHBoxLayout;
    coords->addWidget(new QLabel(QStringLiteral("Широта"), place));
    coords->addWidget(LabeledEdit8);
    coords->addWidget(new QLabel(QStringLiteral("Долгота"), place));
    coords->addWidget(LabeledEdit9);
    pf->addRow(coords);
    pl->addLayout(pf);
    pl->addWidget(TownPages, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(account);
    left->addWidget(keys);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(place, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelStatus, 1);
    bottom->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(columns, 1);
    root->addLayout(bottom);
    resize(860, 480);

    connect(Button1, &QPushButton::clicked, this, common::guarded(this, &TRegForm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, common::guarded(this, &TRegForm::Button2Click));
    connect(Timer1, &QTimer::timeout, this, common::guarded(this, &TRegForm::Timer1Timer));
    connect(CheckBox3, &QCheckBox::clicked, this,
            [this](bool on) { LabeledEdit5->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    // Each list passes its own vector, so a row of ListBox2 indexes m_world and never
    // m_postSoviet.
    connect(ListBox1, &QListView::clicked, this,
            common::guarded([this](const QModelIndex& i) { townChosen(m_postSoviet, i.row()); }));
    connect(ListBox2, &QListView::clicked, this,
            common::guarded([this](const QModelIndex& i) { townChosen(m_world, i.row()); }));
    // The filter is parented to the window, so it is destroyed with it.
    LabeledEdit7->installEventFilter(new EnterFilter([this] { LabeledEdit7KeyUp(); }, this));
    // The dispatcher's registrationKey signal stays connected for the window's whole life, hidden
    // or not.
    connect(&main.network().dispatcher(), &net::Dispatcher::registrationKey, this,
            common::guarded(this, &TRegForm::setRegistrationKey));
}

// `mid(0, n)` with n past the end returns the whole vector: 300 towns with a limit of 459 keeps
// all 300. Both the string lists and the vectors are built in the same order, which the row
// mapping depends on.
void TRegForm::setTownLists(const QVector<net::RegTown>& postSoviet, const QVector<net::RegTown>& world)
{
    m_postSoviet = postSoviet.mid(0, kPostSovietShown);
    m_world = world.mid(0, kWorldShown);
    QStringList a, b;
    for (const net::RegTown& t : m_postSoviet)
        a << t.name;
    for (const net::RegTown& t : m_world)
        b << t.name;
    m_postSovietModel->setStringList(a);
    m_worldModel->setStringList(b);
}

void TRegForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    common::runGuarded([this] { FormShow(); });
}

// The caption is reset to "Регистрация" so a "Готово" from an earlier run does not make
// Button1Click close at once. The node field goes back to the adapter address.
void TRegForm::FormShow()
{
    Button1->setText(QStringLiteral("Регистрация"));
    LabeledEdit6->setText(adapterAddress());
    LabelStatus->clear();
}

// Accept, reject and close all pass through done, so the busy timer is stopped on every way out.
void TRegForm::done(int result)
{
    // A closed window has nothing to show busy.
    Timer1->stop();
    QDialog::done(result);
}

void TRegForm::Button2Click()
{
    Edit1->setText(m_registration.generateOpenKey());
    LabeledEdit1->setText(m_registration.generateUserId());
}

// Button1 has two roles, chosen by its caption. After setRegistrationKey has set "Готово", a click
// makes the main window usable again and closes. Otherwise the click collects the fields as login,
// nickname, password, two flags and public key, appends a block if the data is writable, and sends
// the request. The timer keeps running until the answer arrives.
void TRegForm::Button1Click()
{
    Timer1->start();
    if (Button1->text() == QStringLiteral("Готово")) {
        setMainWindowUsable(m_main, true);
        Timer1->stop();
        close();
        return;
    }
    const net::RegistrationData d{LabeledEdit3->text(),   LabeledEdit4->text(),   LabeledEdit5->text(),
                                  CheckBox2->isChecked(), CheckBox3->isChecked(), Edit1->text()};
    // The time is read once, so the appended block and the request carry the same moment.
    const QDateTime now = m_main.clock().now();
    if (net::Registration::writable(d)) {
        const QString nodeId = m_registration.generateNodeId();
        LabeledEdit6->setText(nodeId);
        try {
            net::Registration::appendBlock(net::Registration::block(now, d, nodeId));
        } catch (...) {
            // Nothing was registered: the button is itself again and the error is shown.
            Timer1->stop();
            Button1->setText(QStringLiteral("Регистрация"));
            // Rethrowing passes the failure on to the caller after the caption is restored; no
            // request is sent.
            throw;
        }
    }
    // The request is built whether or not a block was written. It uses whatever the node field
    // holds: the generated node id, or the adapter address put there by FormShow. Only the first
    // 20 characters of the timestamp text are sent.
    const QByteArray request =
        net::Registration::request(LabeledEdit6->text(), common::timeStampText(now).left(20), d.nickname, d.openKey);
    if (m_main.network().connection().send(request))
        LabelStatus->setText(QStringLiteral("Запрос регистрации отправлен, ждём код от сервента..."));
    else
        LabelStatus->setText(QStringLiteral("Нет связи с сервентом: запрос регистрации не отправлен"));
}

// Once the caption is "Готово" the timer stops itself, so the busy caption never overwrites it.
// m_busyStep is never reset, so a new run continues the caption cycle where the last one left off.
void TRegForm::Timer1Timer()
{
    if (Button1->text() == QStringLiteral("Готово")) {
        Timer1->stop();
        return;
    }
    Button1->setText(net::Registration::busyCaption(m_busyStep++));
}

// Setting the caption to "Готово" switches Button1Click into its closing role and stops the timer
// on its next tick.
void TRegForm::setRegistrationKey(const QString& code)
{
    LabeledEdit2->setText(code);
    Button1->setText(QStringLiteral("Готово"));
    LabelStatus->setText(QStringLiteral("Сервент выдал код регистрации"));
}

// An out-of-range row, such as -1 for an invalid index, is ignored. Coordinates are written with
// four decimals, so 55.75222 becomes "55.7522".
void TRegForm::townChosen(const QVector<net::RegTown>& towns, int row)
{
    if (row < 0 || row >= towns.size())
        return;
    const net::RegTown& t = towns[row];
    LabeledEdit7->setText(t.name);
    LabeledEdit8->setText(QString::number(t.latitude, 'f', 4));
    LabeledEdit9->setText(QString::number(t.longitude, 'f', 4));
}

// Enter searches only the post-Soviet towns for a case-insensitive exact match of the trimmed
// text, and the first match wins. Without a match the city text stays and the coordinates are left
// unchanged.
void TRegForm::LabeledEdit7KeyUp()
{
    const QString typed = LabeledEdit7->text().trimmed();
    for (int i = 0; i < m_postSoviet.size(); ++i) {
        if (m_postSoviet[i].name.compare(typed, Qt::CaseInsensitive) == 0) {
            townChosen(m_postSoviet, i);
            return;
        }
    }
}

}  // namespace app
