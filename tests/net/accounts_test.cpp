// Accounts without windows: the check number, the account file's blocks and reading, the reminders,
// the login's decisions, the registration's keys and request, the adapter address.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/errors.h"
#include "net/accounts.h"
#include "platform/adapter.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::cp;
using nettest::qs;

namespace {

// Builds one account block in the file's layout: eight labelled lines with a fixed TimeReg and a
// closing blank line, CRLF endings, passed through cp into file bytes.
QByteArray blockText(const char* nick, const char* login, const char* id, const char* pass, bool save, bool show,
                     const char* key = "KEY")
{
    return cp((QStringLiteral("TimeReg:01.02.25-10:00\r\nNickName:") + qs(nick) + QStringLiteral("\r\nLogin:")
               + qs(login) + QStringLiteral("\r\nIDpeer:") + qs(id) + QStringLiteral("\r\nPasshash:") + qs(pass)
               + QStringLiteral("\r\nSavePass:") + (save ? QStringLiteral("true") : QStringLiteral("false"))
               + QStringLiteral("\r\nShowPass:") + (show ? QStringLiteral("true") : QStringLiteral("false"))
               + QStringLiteral("\r\nOpenKey:") + qs(key) + QStringLiteral("\r\n\r\n"))
                  .toUtf8()
                  .constData());
}

}  // namespace

TEST(Accounts, PasswordCheckNumberIsTheSumOfTheWindows1251Bytes)
{
    // Order does not matter: a, b, c are bytes 97, 98, 99, summing to 294 either way; the empty
    // string sums to 0.
    EXPECT_EQ(net::PasswordCheckNumber(QStringLiteral("abc")), 294);
    EXPECT_EQ(net::PasswordCheckNumber(QStringLiteral("cba")), 294);
    EXPECT_EQ(net::PasswordCheckNumber(QString()), 0);
    // In Windows-1251, я is 0xFF and Ё is 0xA8.
    EXPECT_EQ(net::PasswordCheckNumber(qs("яЁ")), 255 + 0xA8);
}

TEST(Accounts, TheRegistrationBlockIsNineWindows1251LinesWithCrLf)
{
    net::RegistrationData d{QStringLiteral("vasya"), qs("Вася"), QStringLiteral("abc1"), false, true,
                            QStringLiteral("K3Y")};
    // TimeReg keeps day, month, two-digit year, hours and minutes; the 59 seconds are dropped.
    const QByteArray expected = cp("TimeReg:10.03.25-09:05\r\n"
                                   "NickName:Вася\r\n"
                                   "Login:vasya\r\n"
                                   "IDpeer:0123456789abcdef\r\n"
                                   "Passhash:343\r\n"
                                   "SavePass:false\r\n"
                                   "ShowPass:true\r\n"
                                   "OpenKey:K3Y\r\n"
                                   "\r\n");
    // With savePass false, Passhash holds the check number of abc1: 97 + 98 + 99 + 49 = 343.
    EXPECT_EQ(
        net::Registration::block(QDateTime(QDate(2025, 3, 10), QTime(9, 5, 59)), d, QStringLiteral("0123456789abcdef")),
        expected);
    // With savePass true, the password text itself is written instead.
    d.savePass = true;
    EXPECT_TRUE(net::Registration::block(QDateTime(QDate(2025, 3, 10), QTime(9, 5)), d, QStringLiteral("X"))
                    .contains("\r\nPasshash:abc1\r\nSavePass:true\r\n"));
}

TEST(Accounts, TheAccountFileIsTheOwnersAndOnlyGrows)
{
    testsupport::WorkDir dir;
    dir.makeDirs({QStringLiteral("pdata")});
    const QString path = net::accountFilePath();
    // The first append creates the file with owner read and write and no rights for group or
    // others.
    net::Registration::appendBlock(blockText("one", "first", "AAAAAAAAAAAAAAAA", "1", false, false));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(path).permissions() & others);
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
    net::Registration::appendBlock(blockText("two", "second", "BBBBBBBBBBBBBBBB", "2", false, false));
    const net::AccountFile f = net::readAccountFile();
    // Reading puts a Guest entry first, then each block in file order; lastNickname comes from the
    // last block.
    ASSERT_EQ(f.accounts.size(), 3);
    EXPECT_EQ(f.accounts[0].Login, QStringLiteral("Guest"));
    EXPECT_EQ(f.accounts[1].Login, QStringLiteral("first"));
    EXPECT_EQ(f.accounts[2].Login, QStringLiteral("second"));
    EXPECT_EQ(f.lastNickname, QStringLiteral("two"));

    // A file laid out readable by others is the owner's alone after the next registration.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Each append narrows the rights again, even after they were widened.
    net::Registration::appendBlock(blockText("three", "third", "C", "3", false, false));
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::ReadOther);
    EXPECT_EQ(net::readAccountFile().accounts.size(), 4);

    // A directory at the target path, or a missing parent folder, makes appendBlock throw
    // common::Error.
    dir.makeDirs({QStringLiteral("pdata/regfile.ini.d")});
    EXPECT_THROW(net::Registration::appendBlock("x", QStringLiteral("pdata/regfile.ini.d")), common::Error);
    EXPECT_THROW(net::Registration::appendBlock("x", QStringLiteral("nofolder/regfile.ini")), common::Error);
}

TEST(Accounts, ReadingBlocksValuesFlagsAndTheLimitOf32)
{
    testsupport::WorkDir dir;
    // With no file, exists is false and there is not even the Guest entry.
    EXPECT_FALSE(net::readAccountFile().exists);
    EXPECT_TRUE(net::readAccountFile().accounts.isEmpty());

    QByteArray bytes = blockText("Ник", "alice", "0123456789ABCDEF", "secret", true, true, "OPENKEY");
    bytes += cp("TimeReg:x\r\nNickName:bob\r\nLogin:bob\r\nno id here\r\nPasshash:294\r\nSavePass:TRUE\r\n"
                "ShowPass:yes\r\nOpenKey:\r\n\r\n");
    // Blocks 3 through 34 follow alice and bob, 34 blocks in all; only the first 32 are read,
    // giving 33 accounts with Guest.
    for (int i = 3; i <= 34; ++i)
        bytes += blockText("n", qPrintable(QStringLiteral("user%1").arg(i)), "ID", "1", false, false);
    bytes += "\r\n";  // a stray blank line at the end is no account
    dir.writeFile(QStringLiteral("pdata/regfile.ini"), bytes);
    const net::AccountFile f = net::readAccountFile();
    ASSERT_TRUE(f.exists);
    ASSERT_EQ(f.accounts.size(), 33);
    const net::Account& alice = f.accounts[1];
    EXPECT_EQ(alice.Login, QStringLiteral("alice"));
    // PeerId keeps only the first 12 characters of IDpeer.
    EXPECT_EQ(alice.PeerId, QStringLiteral("0123456789AB"));
    // PassCheck holds Passhash as text, here the saved password.
    EXPECT_EQ(alice.PassCheck, QStringLiteral("secret"));
    EXPECT_TRUE(alice.SavePass);
    EXPECT_TRUE(alice.ShowPass);
    EXPECT_EQ(alice.OpenKey, QStringLiteral("OPENKEY"));
    const net::Account& bob = f.accounts[2];
    // Bob's block has no IDpeer line, so PeerId stays empty.
    EXPECT_EQ(bob.PeerId, QString());
    EXPECT_FALSE(bob.SavePass);  // only "true" sets a flag
    EXPECT_FALSE(bob.ShowPass);
    EXPECT_EQ(f.accounts[32].Login, QStringLiteral("user32"));  // the 33rd block is not read
    // Every user block carries nickname n, so lastNickname reads n.
    EXPECT_EQ(f.lastNickname, QStringLiteral("n"));
}

TEST(Accounts, RemindersForTodayAndTheNextNineDays)
{
    const QDate today(2025, 3, 10);
    // Relative to 10.03: today, 3 and 9 days ahead are kept; yesterday, 10 days ahead, blanks, a
    // non-date and the impossible 31.02 are dropped.
    const QStringList file = {
        qs("10.03 День рождения Пети"), qs("13.03 Встреча выпускников"), qs("09.03 вчера было"),
        qs("19.03 через девять"),       qs("20.03 через десять"),        QStringLiteral("        "),
        qs("xx.yy без даты"),           qs("31.02 нет такого дня"),      QString(),
    };
    // A today line gets the prefix Сегодня; each later one gets a Через N дней: header and a
    // four-space indent.
    EXPECT_EQ(net::reminderLines(file, today),
              (QStringList{qs("Сегодня 10.03 День рождения Пети"), qs("Через 3 дней:"),
                           qs("    13.03 Встреча выпускников"), qs("Через 9 дней:"), qs("    19.03 через девять")}));
    // The text is cut to 100 characters before the eight-character today prefix is added.
    EXPECT_EQ(net::reminderLines({QString(120, QLatin1Char('x')).prepend(QStringLiteral("10.03 "))}, today)[0].size(),
              8 + 100);  // each line cut to 100

    testsupport::WorkDir dir;
    EXPECT_TRUE(net::readReminders(today).isEmpty());  // no file, no reminders
    // The file is read from base/dates.txt; its one CRLF line yields one reminder.
    dir.writeFile(QStringLiteral("base/dates.txt"), cp("10.03 сегодня\r\n"));
    EXPECT_EQ(net::readReminders(today), QStringList{qs("Сегодня 10.03 сегодня")});

    EXPECT_EQ(net::dayLabel(5), qs("День работы системы: 5"));
    EXPECT_EQ(net::dayLabel(0), qs("День работы системы: 0"));
    // Negative day numbers switch to days until the start, shown without the sign.
    EXPECT_EQ(net::dayLabel(-12), qs("Дней до старта системы: 12"));
}

TEST(Accounts, LoginsOfGuestAccountsAndTheAdministrator)
{
    testsupport::WorkDir dir;
    dir.writeFile(QStringLiteral("pdata/regfile.ini"),
                  blockText("Alice A.", "alice", "AAAABBBBCCCCDDDD", "secret", true, false)
                      + blockText("bob", "bob", "1111222233334444", "294", false, false));
    net::Identity identity;
    QRandomGenerator random(42);
    net::Login login(identity, &random);
    // load reads the account file: identity takes the last block's nickname and logins lists the
    // blocks without Guest.
    login.load();
    EXPECT_EQ(identity.Nickname, QStringLiteral("bob"));  // the last pseudonym of the file
    EXPECT_EQ(login.logins(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));

    // Index 0 is the guest: the nickname becomes Anonymous with three letters A to Y in brackets,
    // drawn from the seeded generator, and UserId takes the adapter text given.
    EXPECT_EQ(login.login(0, qs("Гость"), QString(), QStringLiteral("00AABBCCDDEE"), false), net::LoginOutcome::Guest);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Anonymous\\[[A-Y]{3}\\]$")).match(identity.Nickname).hasMatch())
        << identity.Nickname.toStdString();
    EXPECT_EQ(identity.UserId, QStringLiteral("00AABBCCDDEE"));

    // A wrong password leaves the identity as it was.
    const net::Identity before = identity;
    // The password must match exactly, case included, and so must the login.
    EXPECT_EQ(login.login(1, QStringLiteral("alice"), QStringLiteral("Secret"), {}, false),
              net::LoginOutcome::AccountRefused);
    EXPECT_EQ(login.login(1, QStringLiteral("alicia"), QStringLiteral("secret"), {}, false),
              net::LoginOutcome::AccountRefused);
    EXPECT_EQ(identity.Nickname, before.Nickname);
    EXPECT_EQ(identity.UserId, before.UserId);

    // Acceptance sets Nickname and SenderName to the login and UserId to the account's
    // 12-character PeerId.
    EXPECT_EQ(login.login(1, QStringLiteral("alice"), QStringLiteral("secret"), {}, false),
              net::LoginOutcome::AccountAccepted);
    EXPECT_EQ(identity.Nickname, QStringLiteral("alice"));
    login.load();  // the window opened again keeps the nickname of the login
    EXPECT_EQ(identity.Nickname, QStringLiteral("alice"));
    EXPECT_EQ(identity.UserId, QStringLiteral("AAAABBBBCCCC"));
    EXPECT_EQ(identity.SenderName, QStringLiteral("alice"));
    // Without a saved password any text of the same check number passes.
    for (const char* p : {"abc", "cba", "bca"})
        EXPECT_EQ(login.login(2, QStringLiteral("bob"), qs(p), {}, false), net::LoginOutcome::AccountAccepted) << p;
    // abd sums to 295, one above bob's 294, so it is refused.
    EXPECT_EQ(login.login(2, QStringLiteral("bob"), QStringLiteral("abd"), {}, false),
              net::LoginOutcome::AccountRefused);
    // AccountIndex matches the index of bob's accepted logins after the refusal.
    EXPECT_EQ(login.AccountIndex, 2);

    // Index -1 reaches the administrator only with the exact administrator text and the last
    // argument true; either alone gives None.
    EXPECT_EQ(login.login(-1, QStringLiteral("x"), QStringLiteral("wkelmsrq!!!"), QStringLiteral("00AA"), false),
              net::LoginOutcome::None);
    EXPECT_EQ(login.login(-1, QStringLiteral("x"), QStringLiteral("wkelmsrq!!"), QStringLiteral("00AA"), true),
              net::LoginOutcome::None);
    EXPECT_EQ(login.login(-1, QStringLiteral("x"), QStringLiteral("wkelmsrq!!!"), QStringLiteral("00AA"), true),
              net::LoginOutcome::Administrator);
    // The administrator's nickname is admin and UserId is the adapter text given.
    EXPECT_EQ(identity.Nickname, QStringLiteral("admin"));
    EXPECT_EQ(identity.UserId, QStringLiteral("00AA"));
}

TEST(Accounts, KeysRequestAndBusyIndicator)
{
    // A seeded generator; the test checks only the form of each value.
    QRandomGenerator random(7);
    net::Registration r(&random);
    const QString key = r.generateOpenKey();
    EXPECT_EQ(key.size(), 64);
    // Open keys are 64 characters of digits, upper case and lower case a to y; user ids are 16
    // upper-case hex digits; node ids are 16 of the open-key alphabet.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Za-y]{64}$")).match(key).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(r.generateUserId()).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Za-y]{16}$")).match(r.generateNodeId()).hasMatch());
    EXPECT_NE(r.generateOpenKey(), key);

    // Tab-separated fields ending in a tab: Mx, 20, 0, the node id twice, the second argument,
    // then the #regstr line with nickname, node id and key.
    EXPECT_EQ(net::Registration::request(QStringLiteral("NODE000000000001"), QStringLiteral("12345678901234567890"),
                                         qs("Вася"), QStringLiteral("KEY")),
              cp("Mx\t20\t0\tNODE000000000001\tNODE000000000001\t12345678901234567890\t"
                 "#regstr Вася NODE000000000001 KEY \t"));
    // The caption cycles with period 4, so 4 gives the same frame as 0.
    EXPECT_EQ(net::Registration::busyCaption(0), qs("| Регистрация |"));
    EXPECT_EQ(net::Registration::busyCaption(1), qs("/ Регистрация /"));
    EXPECT_EQ(net::Registration::busyCaption(3), qs("\\ Регистрация \\"));
    EXPECT_EQ(net::Registration::busyCaption(4), qs("| Регистрация |"));
    // The first field must be non-empty and the third at least four characters long.
    EXPECT_FALSE(net::Registration::writable({QString(), QString(), QStringLiteral("12345")}));
    EXPECT_FALSE(net::Registration::writable({QStringLiteral("a"), QString(), QStringLiteral("123")}));
    EXPECT_TRUE(net::Registration::writable({QStringLiteral("a"), QString(), QStringLiteral("1234")}));
}

TEST(Accounts, AdapterAddressIsTheFirstRealAdaptersHardwareAddress)
{
    const QString fail = platform::kNoAdapterLogin;
    // An empty list gives the fallback, as does a list whose only entry is flagged true.
    EXPECT_EQ(platform::adapterAddressOf({}, fail), fail);
    EXPECT_EQ(platform::adapterAddressOf({{true, QStringLiteral("00:00:00:00:00:00")}}, fail), fail);
    // Entries flagged true, empty and all-zero addresses are skipped; the first remaining one is
    // returned in upper case without colons, later ones ignored.
    EXPECT_EQ(platform::adapterAddressOf({{true, QStringLiteral("00:11:22:33:44:55")},
                                          {false, QString()},
                                          {false, QStringLiteral("00:00:00:00:00:00")},
                                          {false, QStringLiteral("0a:1b:2c:3d:4e:5f")},
                                          {false, QStringLiteral("66:77:88:99:AA:BB")}},
                                         fail),
              QStringLiteral("0A1B2C3D4E5F"));
    // An address longer than six bytes counts as none; kNoAdapterRegistration's fallback is the
    // text mac not found.
    EXPECT_EQ(platform::adapterAddressOf({{false, QStringLiteral("80:00:02:08:FE:80:00:00:00:00")}},
                                         platform::kNoAdapterRegistration),
              QStringLiteral("mac not found"));
    // On the real machine either the fallback or twelve upper-case hex digits is accepted.
    const QString here = platform::adapterAddress(fail);
    EXPECT_TRUE(here == fail || QRegularExpression(QStringLiteral("^[0-9A-F]{12}$")).match(here).hasMatch());
}
