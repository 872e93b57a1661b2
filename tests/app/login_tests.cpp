// The login window and the registration window among the program's windows: the start over a main
// window that waits, guest, account, failed and administrator logins and what they change, the
// autologin, registrations written to the account file and answered by a servent on loopback.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/consoletab.h"
#include "app/loginanimation.h"
#include "app/program.h"
#include "common/dates.h"
#include "common/guard.h"
#include "common/texts.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "platform/runmarker.h"
#include "tests/app/program_fixture.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using namespace app;
using nettest::cp;
using nettest::qs;

namespace {

// Builds one account record as key:value lines ending in CRLF plus a blank line, with the login
// used as both NickName and Login. It goes through cp like the other file contents in these tests.
QByteArray block(const char* login, const char* id, const char* pass, bool save, bool show = false)
{
    return cp(qPrintable(QStringLiteral("TimeReg:01.02.25-10:00\r\nNickName:%1\r\nLogin:%1\r\nIDpeer:%2\r\n"
                                        "Passhash:%3\r\nSavePass:%4\r\nShowPass:%5\r\nOpenKey:K\r\n\r\n")
                             .arg(qs(login), qs(id), qs(pass), save ? QStringLiteral("true") : QStringLiteral("false"),
                                  show ? QStringLiteral("true") : QStringLiteral("false"))));
}

class LoginTest : public apptest::ProgramFixture
{
protected:
    // Both adapter lookups are stubbed before showAtStart. The login's twelve-character value
    // becomes the guest UserId, and the registration form's text shows up later in LabeledEdit6.
    void start()
    {
        makeWindows();
        login().adapterAddress = [] { return QStringLiteral("00AABBCCDDEE"); };
        windows->regForm().adapterAddress = [] { return QStringLiteral("mac not found"); };
        windows->showAtStart();
    }
    TMainForm& main() { return windows->main(); }
    TAutorization& login() { return windows->autorization(); }
    const net::Identity& identity() { return main().identity(); }
    template<typename W>
    W* child(QObject* parent, const char* name)
    {
        // The EXPECT only records a missing child, and nullptr is still returned.
        W* w = parent->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // While the login window waits, the main window's central widget and menu bar are both
    // disabled; usable means both are enabled again.
    bool mainUsable() { return main().centralWidget()->isEnabled() && main().menuBar()->isEnabled(); }
    void choose(int entry) { login().ComboBox1->setCurrentIndex(entry); }
    void press() { QTest::mouseClick(login().Button1, Qt::LeftButton); }
};

}  // namespace

TEST_F(LoginTest, TheWindowOpensOverAWaitingMainWindowAndLogsInAsGuestAfterFiveSeconds)
{
    wd.writeFile(QStringLiteral("base/dates.txt"), cp("13.04 Сегодня праздник\r\n15.04 Скоро\r\n"));
    start();
    EXPECT_TRUE(login().isVisible());
    EXPECT_FALSE(login().isModal());
    EXPECT_FALSE(mainUsable());
    EXPECT_EQ(login().windowTitle(), qs("Приветствие"));
    EXPECT_EQ(login().Label1->text(), QStringLiteral("2.02 Beta"));
    // The day line and the memo come from the dates file. Its first line matches the fixture
    // clock's day and is shown as today, and its second line is listed as two days ahead.
    EXPECT_EQ(login().Label5->text(), qs("День работы системы: 1"));
    EXPECT_EQ(login().Memo2->toPlainText(), qs("Сегодня 13.04 Сегодня праздник\nЧерез 2 дней:\n    15.04 Скоро"));
    ASSERT_EQ(login().ComboBox1->count(), 1);  // the shipped account file has no account yet
    EXPECT_EQ(login().ComboBox1->currentText(), qs("Гость"));
    // With CheckBox3 checked, Timer1 logs in as guest after 5000 ms, while Image1's 20 ms timer
    // drives the picture.
    EXPECT_TRUE(login().CheckBox3->isChecked());
    EXPECT_TRUE(login().Image1->Timer2->isActive());
    EXPECT_EQ(login().Image1->Timer2->interval(), 20);
    EXPECT_TRUE(login().Timer1->isActive());
    EXPECT_EQ(login().Timer1->interval(), 5000);

    // Nothing is touched: the autologin comes on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login().isVisible(); }, 30000));
    // The guest nickname is "Anonymous" plus three letters from A to Y in brackets, and its UserId
    // is the stubbed adapter value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Anonymous\\[[A-Y]{3}\\]$")).match(identity().Nickname).hasMatch());
    EXPECT_EQ(identity().UserId, QStringLiteral("00AABBCCDDEE"));
    EXPECT_EQ(child<QLabel>(&main(), "lbNickName")->text(), identity().Nickname);
    EXPECT_TRUE(mainUsable());
    EXPECT_TRUE(main().isMaximized());
    EXPECT_TRUE(main().console()->releaseNotesBox()->isHidden());
    EXPECT_FALSE(login().Image1->Timer2->isActive());  // the picture stops with the window
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}

// Six records give seven login entries, guest first, so bob sits at index 2. The chat's list holds
// only the six accounts.
TEST_F(LoginTest, AccountsWithASavedPasswordOrACheckNumberAndASilentFailure)
{
    wd.writeFile(QStringLiteral("pdata/regfile.ini"),
                 block("alice", "AAAABBBBCCCCDDDD", "s3cret", true, true)
                     + block("bob", "1111222233334444", "294", false) + block("carol", "C", "1", false)
                     + block("dave", "D", "1", false) + block("erin", "E", "1", false)
                     + block("frank", "F", "1", false));
    start();
    // The autologin box is cleared before the choices below are made by hand.
    login().CheckBox3->setChecked(false);
    ASSERT_EQ(login().ComboBox1->count(), 7);
    EXPECT_EQ(login().ComboBox1->itemText(2), QStringLiteral("bob"));
    EXPECT_EQ(main().chatTab()->ComboBox19->count(), 6);

    // The first account has SavePass and ShowPass set, so its password fills in as plain text with
    // both boxes checked. The second has neither, so the field stays empty and masked.
    choose(1);  // the saved password fills in, shown as the account wants
    EXPECT_EQ(login().Password->text(), QStringLiteral("s3cret"));
    EXPECT_TRUE(login().CheckBox1->isChecked());
    EXPECT_TRUE(login().CheckBox2->isChecked());
    EXPECT_EQ(login().Password->echoMode(), QLineEdit::Normal);
    choose(2);
    EXPECT_TRUE(login().Password->text().isEmpty());
    EXPECT_FALSE(login().CheckBox1->isChecked());
    EXPECT_EQ(login().Password->echoMode(), QLineEdit::Password);

    // A wrong password: no message, the window stays, the identity is the start's.
    login().Password->setText(QStringLiteral("abd"));
    press();
    EXPECT_TRUE(login().isVisible());
    EXPECT_FALSE(mainUsable());
    EXPECT_EQ(identity().UserId, QStringLiteral("0000000000000001"));
    EXPECT_EQ(main().chatTab()->nicknameButtons[4]->text(), QStringLiteral("erin"));
    EXPECT_TRUE(errors.isEmpty());

    // "cba" has the check number of "abc".
    login().Password->setText(QStringLiteral("cba"));
    press();
    EXPECT_FALSE(login().isVisible());
    EXPECT_TRUE(mainUsable());
    EXPECT_EQ(identity().Nickname, QStringLiteral("bob"));
    // UserId keeps the first 12 characters of IDpeer: "1111222233334444" becomes "111122223333".
    EXPECT_EQ(identity().UserId, QStringLiteral("111122223333"));
    EXPECT_EQ(identity().SenderName, QStringLiteral("bob"));
    EXPECT_EQ(child<QLabel>(&main(), "lbNickName")->text(), QStringLiteral("bob"));
    EXPECT_EQ(main().chatTab()->nicknameButtons[0]->text(), QStringLiteral("alice"));

    // Again from the menu, modally, with the saved password.
    QTimer::singleShot(0, &login(), [&] {
        choose(1);
        press();
    });
    child<QAction>(&main(), "N8")->trigger();
    EXPECT_EQ(identity().Nickname, QStringLiteral("alice"));
    EXPECT_EQ(identity().UserId, QStringLiteral("AAAABBBBCCCC"));
    // An ordinary account never switches on AdminMode.
    EXPECT_FALSE(main().shell().AdminMode);
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}

// With no entry chosen, the administrator password does nothing until the empty marker file exists
// under the config path. The press after that switches on admin mode, the admin nickname, the
// caption mark and the release notes box.
TEST_F(LoginTest, TheAdministratorNeedsTheMarkerFile)
{
    start();
    login().CheckBox3->setChecked(false);
    const QString caption = main().windowTitle();
    login().ComboBox1->setEditText(QString());  // no entry chosen
    ASSERT_EQ(login().chosenEntry(), -1);
    login().Password->setText(QStringLiteral("wkelmsrq!!!"));
    press();
    EXPECT_TRUE(login().isVisible());  // no marker: nothing happens
    EXPECT_EQ(main().windowTitle(), caption);

    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/norvane")));
    QFile marker(config.path() + QStringLiteral("/norvane/nrvxadm.bin"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    press();
    EXPECT_FALSE(login().isVisible());
    EXPECT_TRUE(main().shell().AdminMode);
    EXPECT_EQ(main().windowTitle(), qs("NORVANE приложение, день работы:1 [Режим Администратора]"));
    EXPECT_TRUE(main().shell().RunModeText.endsWith(qs(" [Режим Администратора]")));
    EXPECT_EQ(identity().Nickname, QStringLiteral("admin"));
    EXPECT_EQ(child<QLabel>(&main(), "lbNickName")->text(), QStringLiteral("admin"));
    // The admin login leaves 57 rows in the channel grid.
    EXPECT_EQ(child<QTableView>(&main(), "StringGrid8")->model()->rowCount(), 57);
    EXPECT_FALSE(main().console()->releaseNotesBox()->isHidden());
    EXPECT_TRUE(mainUsable());
    // The caption's own rule keeps the mark at the next rebuild.
    main().updateCaption();
    EXPECT_TRUE(main().windowTitle().endsWith(qs(" - Режим ТЕСТИРОВАНИЯ [Режим Администратора]")));
}

// Without an account file the combo is empty, so even a direct Timer1Timer call finds no guest.
// Closing the login window still frees the main window and leaves the default UserId.
TEST_F(LoginTest, WithoutAnAccountFileOnlyTheAdministratorCanLogInAndClosingFreesTheMainWindow)
{
    QFile::remove(QStringLiteral("pdata/regfile.ini"));
    start();
    EXPECT_EQ(login().ComboBox1->count(), 0);
    login().Timer1Timer();  // the autologin finds no guest
    EXPECT_TRUE(login().isVisible());
    login().close();
    EXPECT_TRUE(mainUsable());
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(identity().UserId, QStringLiteral("0000000000000001"));
}

TEST_F(LoginTest, RegistrationWritesItsBlockSendsItsRequestAndFinishesWithTheServentsCode)
{
    nettest::ScriptedServent servent;
    start();
    login().CheckBox3->setChecked(false);
    nettest::connectNetwork(main().network(), servent);

    // Button2 swaps the login window for the registration form.
    QTest::mouseClick(login().Button2, Qt::LeftButton);
    TRegForm& reg = windows->regForm();
    EXPECT_FALSE(login().isVisible());
    ASSERT_TRUE(reg.isVisible());
    EXPECT_EQ(reg.windowTitle(), qs("Регистрация нового Аккаунта"));
    EXPECT_EQ(reg.LabeledEdit6->text(), QStringLiteral("mac not found"));
    EXPECT_EQ(reg.Button1->text(), qs("Регистрация"));

    // The registration form's Button2 fills a 64-character key into Edit1 and a 16-character value
    // into LabeledEdit1.
    QTest::mouseClick(reg.Button2, Qt::LeftButton);
    const QString key = reg.Edit1->text();
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(reg.LabeledEdit1->text().size(), 16);
    reg.LabeledEdit3->setText(QStringLiteral("vasya"));
    reg.LabeledEdit4->setText(qs("Вася"));
    reg.LabeledEdit5->setText(QStringLiteral("abc1"));
    // Clicking CheckBox3 makes the password visible, and the record written below has ShowPass
    // true.
    QTest::mouseClick(reg.CheckBox3, Qt::LeftButton);
    EXPECT_EQ(reg.LabeledEdit5->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(reg.Button1, Qt::LeftButton);

    // After registering, LabeledEdit6 holds a 16-character node id instead of the stub text. That
    // id becomes IDpeer in the file and appears twice in the request.
    const QString node = reg.LabeledEdit6->text();
    ASSERT_EQ(node.size(), 16);
    EXPECT_EQ(wd.readFile(QStringLiteral("pdata/regfile.ini")),
              cp(qPrintable(QStringLiteral("TimeReg:13.04.25-14:00\r\nNickName:Вася\r\nLogin:vasya\r\nIDpeer:%1\r\n"
                                           "Passhash:343\r\nSavePass:false\r\nShowPass:true\r\nOpenKey:%2\r\n\r\n")
                                .arg(node, key))));
    // The request is a tab-separated frame: the node id twice, the first 20 characters of the
    // timestamp in Windows-1251, then the regstr command with the nickname, node id and key.
    const QByteArray request = cp(qPrintable(QStringLiteral("Mx\t20\t0\t%1\t%1\t").arg(node)))
        + common::toCp1251(common::timeStampText(clock.now()).left(20))
        + cp(qPrintable(QStringLiteral("\t#regstr Вася %1 %2 \t").arg(node, key)));
    // The main window's own traffic (a cluster request on the base timer) may come first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return servent.received().contains(request); }, 30000))
        << servent.received().toStdString();
    ASSERT_TRUE(reg.Timer1->isActive());
    // Each Timer1 tick redraws the button text, first framed by bars, then by slashes.
    reg.Timer1Timer();
    EXPECT_EQ(reg.Button1->text(), qs("| Регистрация |"));
    reg.Timer1Timer();
    EXPECT_EQ(reg.Button1->text(), qs("/ Регистрация /"));

    // The servent's regkey answer fills LabeledEdit2 and sets the button text. The next tick then
    // stops the timer, and clicking the button closes the form and frees the main window.
    servent.write(cp("5\tSx\t20\t0\tSERVENT\tservent\t0\t#regkey R3G-C0D3\t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reg.LabeledEdit2->text() == QLatin1String("R3G-C0D3"); }, 30000));
    EXPECT_EQ(reg.Button1->text(), qs("Готово"));
    reg.Timer1Timer();
    EXPECT_FALSE(reg.Timer1->isActive());
    QTest::mouseClick(reg.Button1, Qt::LeftButton);
    EXPECT_FALSE(reg.isVisible());
    EXPECT_TRUE(mainUsable());

    // A second account comes after the first in the login list.
    reg.show();
    reg.LabeledEdit3->setText(QStringLiteral("petya"));
    reg.LabeledEdit5->setText(QStringLiteral("12345"));
    QTest::mouseClick(reg.CheckBox2, Qt::LeftButton);
    QTest::mouseClick(reg.Button1, Qt::LeftButton);
    reg.close();
    login().show();
    ASSERT_EQ(login().ComboBox1->count(), 3);
    EXPECT_EQ(login().ComboBox1->itemText(1), QStringLiteral("vasya"));
    EXPECT_EQ(login().ComboBox1->itemText(2), QStringLiteral("petya"));
    choose(2);
    EXPECT_EQ(login().Password->text(), QStringLiteral("12345"));
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}

// With the login window closed and no login name, registration writes nothing to the account file.
// The status still reports that the request could not reach a servent.
TEST_F(LoginTest, RegistrationWithoutLoginWritesNothingButStillAsksTheServent)
{
    start();
    login().close();
    TRegForm& reg = windows->regForm();
    reg.setTownLists({{qs("Москва"), 55.755826, 37.6173}, {qs("Тверь"), 56.8587, 35.9176}},
                     {{QStringLiteral("Paris"), 48.856614, 2.3522219}});
    reg.show();
    reg.LabeledEdit5->setText(QStringLiteral("longpassword"));
    QTest::mouseClick(reg.Button1, Qt::LeftButton);
    EXPECT_TRUE(wd.readFile(QStringLiteral("pdata/regfile.ini")).isEmpty());
    EXPECT_EQ(reg.LabelStatus->text(), qs("Нет связи с сервентом: запрос регистрации не отправлен"));

    // Picking a town on the second list fills its name and its coordinates cut to four decimals:
    // 48.856614 becomes "48.8566" and 2.3522219 becomes "2.3522".
    const QModelIndex paris = reg.ListBox2->model()->index(0, 0);
    reg.TownPages->setCurrentIndex(1);
    QTest::mouseClick(reg.ListBox2->viewport(), Qt::LeftButton, {}, reg.ListBox2->visualRect(paris).center());
    EXPECT_EQ(reg.LabeledEdit7->text(), QStringLiteral("Paris"));
    EXPECT_EQ(reg.LabeledEdit8->text(), QStringLiteral("48.8566"));
    EXPECT_EQ(reg.LabeledEdit9->text(), QStringLiteral("2.3522"));
    // Enter looks the typed name up ignoring case, so the lowercase name finds its town. An
    // unknown name leaves the coordinates as they were.
    reg.LabeledEdit7->setText(qs("тверь"));
    reg.LabeledEdit7->setFocus();
    QTest::keyClick(reg.LabeledEdit7, Qt::Key_Return);
    EXPECT_EQ(reg.LabeledEdit8->text(), QStringLiteral("56.8587"));
    reg.LabeledEdit7->setText(QStringLiteral("Atlantis"));
    QTest::keyClick(reg.LabeledEdit7, Qt::Key_Return);
    EXPECT_EQ(reg.LabeledEdit8->text(), QStringLiteral("56.8587"));  // not found: as it was
}
