// Accounts: the account file, reminders, login and registration.
#include "net/accounts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errors.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "common/texts.h"
#include "net/protocol.h"

namespace net {
namespace {

// The value after `key` on a line that starts with it; empty otherwise.
QString valueOf(const QString& line, const char* key)
{
    // The key must match case-sensitively at the very start of the line. Any other line gives a
    // null QString, so a missing or misspelled key reads as empty.
    const QLatin1String k(key);
    return line.startsWith(k) ? line.mid(k.size()) : QString();
}

// A null generator falls back to Qt's shared global generator, so callers may omit one.
QRandomGenerator* orGlobal(QRandomGenerator* random) { return random ? random : QRandomGenerator::global(); }

}  // namespace

// Adds the unsigned byte values of the Windows-1251 encoding. Order does not matter: "ab" gives
// 97+98 = 195, and so does "ba".
int PasswordCheckNumber(const QString& password)
{
    int sum = 0;
    for (char c : common::toCp1251(password))
        sum += static_cast<unsigned char>(c);
    return sum;
}

QString accountFilePath() { return common::dataPath(QStringLiteral("pdata/regfile.ini")); }

QString remindersPath() { return common::dataPath(QStringLiteral("base\\dates.txt")); }

AccountFile readAccountFile(const QString& path)
{
    AccountFile file;
    QStringList lines;
    // An unreadable file leaves exists false and the list empty, without even the guest entry.
    if (!common::readTextLines(path, lines))
        return file;
    file.exists = true;
    // The guest takes entry 0, so the size test below stops once 32 file accounts have been added
    // (size 33).
    file.accounts.push_back(Account{QStringLiteral("Guest")});
    // Steps nine lines at a time. A short final block still parses, because block.value returns
    // empty strings for missing lines.
    for (qsizetype at = 0; at < lines.size() && file.accounts.size() <= kMaxAccounts; at += 9) {
        const QStringList block = lines.mid(at, 9);
        bool blank = true;
        for (const QString& l : block)
            blank = blank && l.trimmed().isEmpty();
        if (blank)
            continue;  // a stray empty line is no account
        const auto line = [&block](int n) { return block.value(n - 1); };
        // Overwritten for every non-blank block, so the nickname of the last one wins.
        file.lastNickname = common::bounded(valueOf(line(2), "NickName:"), 32);
        Account a;
        a.Login = common::bounded(valueOf(line(3), "Login:"), 20);
        a.PeerId = valueOf(line(4), "IDpeer:").left(12);
        a.PassCheck = common::bounded(valueOf(line(5), "Passhash:"), 32);
        // Only the exact text "true" sets a flag; "True" or "1" leave it false.
        a.SavePass = valueOf(line(6), "SavePass:") == QLatin1String("true");
        a.ShowPass = valueOf(line(7), "ShowPass:") == QLatin1String("true");
        a.OpenKey = common::bounded(valueOf(line(8), "OpenKey:"), 128);
        file.accounts.push_back(a);
    }
    return file;
}

QStringList reminderLines(const QStringList& fileLines, const QDate& today)
{
    QStringList out;
    // Only the first 250 lines are examined, and each is cut to 100 characters before it is parsed
    // and shown.
    for (const QString& full : fileLines.mid(0, 250)) {
        const QString line = full.left(100);
        // Skips lines whose first eight characters are blank.
        if (line.left(8).trimmed().isEmpty())
            continue;
        bool dayOk = false, monthOk = false;
        const int day = line.mid(0, 2).toInt(&dayOk);
        const int month = line.mid(3, 2).toInt(&monthOk);
        // An unparsable day or month becomes 0, which QDate rejects, as "31.02" is rejected. The
        // date is always placed in today's year.
        const QDate date(today.year(), monthOk ? month : 0, dayOk ? day : 0);
        if (!date.isValid())
            continue;  // a line without a date of this year reminds of nothing
        // daysTo is negative for past dates. On 10 March, "15.03 ..." gives 5, which yields "Через
        // 5 дней:" and then "    15.03 ..."; "20.03" gives 10 and is dropped.
        const qint64 ahead = today.daysTo(date);
        if (ahead == 0)
            out << QStringLiteral("Сегодня ") + line;
        else if (ahead > 0 && ahead < 10)
            out << QStringLiteral("Через %1 дней:").arg(ahead) << QStringLiteral("    ") + line;
    }
    return out;
}

QStringList readReminders(const QDate& today, const QString& path)
{
    QStringList lines;
    if (!common::readTextLines(path, lines))
        return {};
    return reminderLines(lines, today);
}

QString dayLabel(int dayOfOperation)
{
    // Day 0 already counts as a working day; -3 gives "Дней до старта системы: 3".
    return dayOfOperation >= 0 ? QStringLiteral("День работы системы: ") + QString::number(dayOfOperation)
                               : QStringLiteral("Дней до старта системы: ") + QString::number(-dayOfOperation);
}

Login::Login(Identity& identity, QRandomGenerator* random) : m_identity(identity), m_random(orGlobal(random)) { }

void Login::load(const QString& path)
{
    // Replaces the whole account list, so a reload drops accounts no longer in the file.
    m_file = readAccountFile(path);
    // Once someone has logged in, the window opened again leaves their nickname alone.
    if (!m_file.lastNickname.isEmpty() && !m_loggedIn)
        m_identity.Nickname = m_file.lastNickname;
}

QStringList Login::logins(int count) const
{
    QStringList out;
    // Starts at 1 to leave out the guest; count caps how many logins are returned.
    for (qsizetype i = 1; i < m_file.accounts.size() && out.size() < count; ++i)
        out << m_file.accounts[i].Login;
    return out;
}

QString Login::anonymousName()
{
    QString letters;
    for (int i = 0; i < 3; ++i)
        letters += QChar(u'A' + m_random->bounded(25));
    return QStringLiteral("Anonymous[") + letters + QLatin1Char(']');
}

LoginOutcome Login::login(int index, const QString& listText, const QString& password, const QString& adapterAddress,
                          bool adminMarkerExists)
{
    // Recorded before any check, so even a refused login leaves its index here.
    AccountIndex = index;
    // With no list entry, only the administrator password together with the marker file admits,
    // and the adapter address becomes the user id.
    if (index < 0) {
        if (password != kAdminPassword || !adminMarkerExists)
            return LoginOutcome::None;
        m_identity.Nickname = QStringLiteral("admin");
        m_identity.UserId = adapterAddress;
        m_loggedIn = true;
        return LoginOutcome::Administrator;
    }
    // An index past the list gives None instead of reading out of range.
    if (index >= m_file.accounts.size())
        return LoginOutcome::None;
    if (index == 0) {
        m_identity.Nickname = anonymousName();
        m_identity.UserId = adapterAddress;
        m_loggedIn = true;
        return LoginOutcome::Guest;
    }
    const Account& a = m_file.accounts[index];
    bool accepted = listText == a.Login;
    // With SavePass the file holds the password itself and is compared directly. Otherwise the
    // stored text is parsed as a number and compared with the byte sum of the typed password. A
    // stored value that does not parse refuses the login.
    if (a.SavePass) {
        accepted = accepted && password == a.PassCheck;
    } else {
        bool ok = false;
        const int stored = a.PassCheck.trimmed().toInt(&ok);
        accepted = accepted && ok && PasswordCheckNumber(password) == stored;
    }
    if (!accepted)
        return LoginOutcome::AccountRefused;
    m_identity.Nickname = a.Login;
    m_identity.UserId = a.PeerId;
    // SenderName is cut to 24 characters, while Nickname keeps the full login.
    m_identity.SenderName = a.Login.left(24);
    m_loggedIn = true;
    return LoginOutcome::AccountAccepted;
}

Registration::Registration(QRandomGenerator* random) : m_random(orGlobal(random)) { }

// Takes characters from the first alphabetSize characters of kAlphabet; 16 gives 0-9 and A-F.
QString Registration::draw(int count, int alphabetSize)
{
    QString out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out += kAlphabet[m_random->bounded(alphabetSize)];
    return out;
}

QString Registration::generateOpenKey()
{
    draw(64, kKeyAlphabet);  // the first draw is not the key: the window shows the second
    return draw(64, kKeyAlphabet);
}

QString Registration::generateUserId() { return draw(16, 16); }

QString Registration::generateNodeId() { return draw(16, kKeyAlphabet); }

bool Registration::writable(const RegistrationData& d) { return !d.login.isEmpty() && d.password.size() > 3; }

QByteArray Registration::block(const QDateTime& time, const RegistrationData& d, const QString& nodeId)
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // The ninth, empty line ends the block with a bare CR LF, giving the nine-line stride that
    // readAccountFile steps by. Passhash follows the same SavePass rule that the login checks.
    const QStringList lines = {
        QStringLiteral("TimeReg:") + time.toString(QStringLiteral("dd.MM.yy-hh:mm")),
        QStringLiteral("NickName:") + d.nickname,
        QStringLiteral("Login:") + d.login,
        QStringLiteral("IDpeer:") + nodeId,
        QStringLiteral("Passhash:") + (d.savePass ? d.password : QString::number(PasswordCheckNumber(d.password))),
        QStringLiteral("SavePass:") + flag(d.savePass),
        QStringLiteral("ShowPass:") + flag(d.showPass),
        QStringLiteral("OpenKey:") + d.openKey,
        QString(),
    };
    QByteArray out;
    for (const QString& l : lines)
        out += common::toCp1251(l) + "\r\n";
    return out;
}

void Registration::appendBlock(const QByteArray& block, const QString& path)
{
    // Never returns: it throws with the errno text appended.
    auto fail = [&path](int error) {
        throw common::Error(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ")
                            + QString::fromLocal8Bit(std::strerror(error)));
    };
    // Passwords: the file is the owner's alone, whether it is new or was laid out wider.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(errno);
    // open's mode applies only when the file is created, so fchmod also narrows an existing file.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    // write may take fewer bytes than asked, so the loop repeats until the whole block is written.
    // EINTR retries the same write, and a zero-byte write counts as EIO so the loop cannot spin.
    for (qsizetype written = 0; written < block.size();) {
        const ssize_t n = ::write(fd, block.constData() + written, size_t(block.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            fail(error);
        }
        written += n;
    }
    // close can report a deferred write error, so its failure also throws.
    if (::close(fd) != 0)
        fail(errno);
}

QByteArray Registration::request(const QString& nodeId, const QString& time20, const QString& nickname,
                                 const QString& openKey)
{
    return buildChatLine({QStringLiteral("Mx"), 20, 0, nodeId, nodeId, time20,
                          QStringLiteral("#regstr ") + nickname + QLatin1Char(' ') + nodeId + QLatin1Char(' ') + openKey
                              + QLatin1Char(' ')});
}

QString Registration::busyCaption(int step)
{
    static const QChar marks[] = {u'|', u'/', u'-', u'\\'};
    // The double modulo keeps negative steps in range: -1 gives ((-1 % 4) + 4) % 4 = 3, the
    // backslash.
    const QChar c = marks[((step % 4) + 4) % 4];
    return c + QStringLiteral(" Регистрация ") + c;
}

}  // namespace net
