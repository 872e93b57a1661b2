// Accounts: the account file "pdata/regfile.ini" (read by the login, appended by the
// registration), the password check number, the reminders of the login window, the login's
// decisions on the identity, and the registration's keys, block and request.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>

#include "net/settings.h"

namespace net {

inline constexpr int kMaxAccounts = 32;

// One account of the login list; entry 0 is the guest.
struct Account
{
    QString Login;  // up to 20
    QString PassCheck;  // up to 32: the password itself with SavePass, else its check number
    QString PeerId;  // the first 12 of the node identifier's 16 characters
    bool SavePass = false;
    bool ShowPass = false;
    QString OpenKey;  // up to 128
};

// The sum of the Windows-1251 byte values of the text; 0 for an empty text.
int PasswordCheckNumber(const QString& password);

// "pdata/regfile.ini"
QString accountFilePath();
// "base\dates.txt"
QString remindersPath();

// The account file as the login window reads it.
struct AccountFile
{
    bool exists = false;
    // Entry 0 "Guest" and up to 32 accounts in file order; empty when the file is missing.
    QVector<Account> accounts;
    // The pseudonym of the last block read (empty when there is none).
    QString lastNickname;
};
// Reads blocks of nine lines (Windows-1251, CR LF or LF); lines 2..8 carry "NickName:",
// "Login:", "IDpeer:", "Passhash:", "SavePass:", "ShowPass:", "OpenKey:". A missing key reads
// as an empty value, "true" alone sets a flag, blocks after the 32nd and blank blocks are left out.
AccountFile readAccountFile(const QString& path = accountFilePath());

// The login window's reminders for today from the lines of "base\dates.txt" (at most 250 lines,
// each cut to 100): a line dated today (its day and month, characters 1-2 and 4-5) gives
// "Сегодня " + line; one dated 1..9 days ahead gives "Через n дней:" and the line after four blanks.
QStringList reminderLines(const QStringList& fileLines, const QDate& today);
QStringList readReminders(const QDate& today, const QString& path = remindersPath());
// "День работы системы: n", or before day 0 "Дней до старта системы: n".
QString dayLabel(int dayOfOperation);

// What a press of "Войти" decided.
enum class LoginOutcome {
    None,  // nothing happens (no entry chosen and no administrator)
    Guest,
    Administrator,
    AccountAccepted,
    AccountRefused,  // silent: the window stays open
};

// The login: the accounts read at the window's start and the identity each login sets.
class Login
{
public:
    explicit Login(Identity& identity, QRandomGenerator* random = nullptr);

    static inline const QString kAdminPassword = QStringLiteral("wkelmsrq!!!");

    // The window's start: the accounts of the file; until someone logs in, the last pseudonym
    // becomes the nickname.
    void load(const QString& path = accountFilePath());
    const AccountFile& file() const { return m_file; }
    // The logins of accounts 1.. (for the lists and the nickname buttons).
    QStringList logins(int count = kMaxAccounts) const;
    int AccountIndex = -1;

    // "Войти" with the list's chosen entry (-1 none, 0 guest), its text, and the password.
    // A refused password changes nothing of the identity.
    LoginOutcome login(int index, const QString& listText, const QString& password, const QString& adapterAddress,
                       bool adminMarkerExists);

    // "Anonymous[" + three letters A..Y + "]".
    QString anonymousName();

private:
    Identity& m_identity;
    QRandomGenerator* m_random;
    AccountFile m_file;
    bool m_loggedIn = false;
};

// A town of the registration window's lists.
struct RegTown
{
    QString name;
    double latitude = 0;
    double longitude = 0;
};

// What the registration window hands over.
struct RegistrationData
{
    QString login;
    QString nickname;
    QString password;
    bool savePass = false;
    bool showPass = false;
    QString openKey;
};

class Registration
{
public:
    explicit Registration(QRandomGenerator* random = nullptr);

    // Keys are drawn from the first 61 characters of this alphabet, user identifiers from hex digits.
    static inline const QString kAlphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    static constexpr int kKeyAlphabet = 61;

    QString generateOpenKey();  // 64 characters
    QString generateUserId();  // 16 hexadecimal digits
    QString generateNodeId();  // 16 characters

    // The login is not empty and the password has more than 3 characters.
    static bool writable(const RegistrationData& d);
    // The nine lines of one account, Windows-1251 with CR LF.
    static QByteArray block(const QDateTime& time, const RegistrationData& d, const QString& nodeId);
    // Appends to the account file, created owner-only (it holds passwords) and never cut.
    // Throws common::Error naming the file when it cannot be written.
    static void appendBlock(const QByteArray& block, const QString& path = accountFilePath());
    // The request to the servent: "Mx", channel 20, TTL 0, the node identifier twice, the
    // 20-character time stamp and "#regstr " + pseudonym + " " + node id + " " + key + " ".
    static QByteArray request(const QString& nodeId, const QString& time20, const QString& nickname,
                              const QString& openKey);
    // "c Регистрация c" for the busy indicator's step (| / - \).
    static QString busyCaption(int step);

private:
    QString draw(int count, int alphabetSize);
    QRandomGenerator* m_random;
};

}  // namespace net
