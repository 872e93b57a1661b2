// TDBF: the program's own reader and writer of dBase III tables, and its error ED.
#include "dbf/tdbf.h"

#include <QDate>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/texts.h"

namespace dbf {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr unsigned char kOemDriver = 0x26;
const QByteArray kEofByte(1, kFileEnd);

quint16 readU16(const QByteArray& b, int at)
{
    return static_cast<quint16>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

qint32 readI32(const QByteArray& b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return static_cast<qint32>(v);
}

void writeU16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void writeI32(QByteArray& b, int at, qint32 v)
{
    const auto u = static_cast<quint32>(v);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Whole-buffer positional writing; a short write is a failure.
bool writeAt(int fd, const char* data, qint64 size, qint64 pos)
{
    if (fd < 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        pos += n;
    }
    return true;
}

bool writeAt(int fd, const QByteArray& bytes, qint64 pos) { return writeAt(fd, bytes.constData(), bytes.size(), pos); }

// Positional reading up to the end of the file: the number of bytes read
// (fewer than `size` only at the end of the file), or -1 on an error.
qint64 readAt(int fd, char* data, qint64 size, qint64 pos)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, static_cast<size_t>(size - done), pos + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool readAllAt(int fd, char* data, qint64 size, qint64 pos) { return readAt(fd, data, size, pos) == size; }

// Table names may carry the program's "\" separators.
QByteArray fsPath(const QString& name)
{
    QString p = name;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFile::encodeName(p);
}

QString fileNameOnly(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

ED cannotOpen(const QString& tableName)
{
    return ED(
        QStringLiteral("Файл ") + fileNameOnly(tableName)
        + QStringLiteral(" невозможно открыть в монопольном\rрежиме, т.к. он уже используется другой программой"));
}

// Why Open could not open or lock the table file, from errno.
ED openFailure(const QString& tableName, int error)
{
    const QString op = QStringLiteral("Open: ");
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ED(op + QStringLiteral("Не найден файл ") + tableName);
    case EISDIR:
        return ED(op + QStringLiteral("Вместо файла найдена папка ") + tableName);
    case EACCES:
    case EPERM:
        return ED(op + QStringLiteral("Нет прав на чтение и запись файла ") + tableName);
    case EROFS:
        return ED(op + QStringLiteral("Файл ") + tableName + QStringLiteral(" лежит на диске только для чтения"));
    case EWOULDBLOCK:
    case ETXTBSY:
    case EBUSY:
        return cannotOpen(tableName);
    default:
        return ED(op + QStringLiteral("Невозможно открыть файл ") + tableName
                  + QStringLiteral(" (системная ошибка %1)").arg(error));
    }
}

ED opError(const char* operation, const char* text)
{
    return ED(QString::fromLatin1(operation) + QStringLiteral(": ") + QString::fromUtf8(text));
}

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The bytes of a field without the blanks (spaces, zero bytes, controls) around them.
std::pair<const char*, int> trimmed(const char* p, int len)
{
    int b = 0, e = len;
    while (b < e && isBlank(p[b]))
        ++b;
    // Text fields are mostly padding: step back over it four words at a time,
    // then a word at a time; in the word where it ends, the bytes above the
    // last other byte are the rest of it.
    constexpr quint64 kSpaces = 0x2020202020202020ULL;
    for (quint64 w[4]; e - b >= 32; e -= 32) {
        std::memcpy(w, p + e - 32, 32);
        if (((w[0] ^ kSpaces) | (w[1] ^ kSpaces) | (w[2] ^ kSpaces) | (w[3] ^ kSpaces)) != 0)
            break;
    }
    for (quint64 word; e - b >= 8; e -= 8) {
        std::memcpy(&word, p + e - 8, 8);
        if (const quint64 other = word ^ kSpaces) {
            if constexpr (std::endian::native == std::endian::little)
                e -= std::countl_zero(other) / 8;
            else
                e -= std::countr_zero(other) / 8;
            break;
        }
    }
    while (e > b && isBlank(p[e - 1]))
        --e;
    return {p + b, e - b};
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A number as dBase stores it: [sign] digits [. digits] [exponent], nothing else.
// from_chars reads exactly that grammar, except that it takes no leading '+'
// and also reads "inf" and "nan", which are no numbers here.
bool parseNumber(const char* begin, const char* end, double& out)
{
    while (begin != end && static_cast<unsigned char>(*begin) <= ' ')
        ++begin;
    if (begin != end && *begin == '+' && ++begin != end && *begin == '-')
        return false;
    const auto [stop, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && stop == end && std::isfinite(out);
}

// Fixed-point text with `decimals` decimals and "." as the point, written to
// `out`; its length, or -1 when it needs more than `capacity` characters. The
// value is first taken to 15 significant digits (what a double holds reliably)
// and then rounded half away from zero, so 2.675 gives 2.68 as a user expects.
int fixedText(double value, int decimals, char* out, int capacity)
{
    char sci[32];
    const char* sciEnd = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14).ptr;
    // "d.dddddddddddddde+XX": fifteen digits and the exponent.
    char digits[16];
    int count = 0;
    digits[count++] = sci[0];
    const char* e = std::find(static_cast<const char*>(sci), sciEnd, 'e');
    for (const char* p = sci + 2; p < e; ++p)
        digits[count++] = *p;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), sciEnd, exponent);
    int point = exponent + 1;  // digits before the decimal point

    const int keep = point + decimals;  // digits that stay
    if (keep < 0) {
        count = 0;
    } else if (keep < count) {
        const bool up = digits[keep] >= '5';
        count = keep;
        int i = keep - 1;
        for (; up && i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
        if (up && i < 0) {
            std::memmove(digits + 1, digits, static_cast<size_t>(count));
            digits[0] = '1';
            ++count;
            ++point;
        }
    }
    // The value is now 0.digits × 10^point.
    const bool negative = value < 0 && std::any_of(digits, digits + count, [](char d) { return d != '0'; });
    const int length = int(negative) + std::max(point, 1) + (decimals > 0 ? decimals + 1 : 0);
    if (length > capacity)
        return -1;
    auto digitAt = [&](int pos) { return pos >= 0 && pos < count ? digits[pos] : '0'; };
    char* o = out;
    if (negative)
        *o++ = '-';
    if (point <= 0)
        *o++ = '0';
    for (int pos = 0; pos < point; ++pos)
        *o++ = digitAt(pos);
    if (decimals > 0) {
        *o++ = '.';
        for (int d = 0; d < decimals; ++d)
            *o++ = digitAt(point + d);
    }
    return length;
}

// Two decimal digits.
char* putTwoDigits(char* out, int v)
{
    *out++ = static_cast<char>('0' + v / 10);
    *out++ = static_cast<char>('0' + v % 10);
    return out;
}

}  // namespace

// Holds a shared table exclusively while an operation replaces its file, and
// gives it back to shared use when the operation ends, however it ends (a
// table reopened on the way is shared again already).
class TDBF::SoleUse
{
public:
    explicit SoleUse(TDBF& t) : m_table(t)
    {
        if (t.m_exclusive || t.m_soleUse)
            return;
        if (::flock(t.m_fd, LOCK_EX | LOCK_NB) != 0) {
            // A failed conversion may have dropped our shared lock; take it again.
            ::flock(t.m_fd, LOCK_SH | LOCK_NB);
            throw cannotOpen(t.m_tableName);
        }
        t.m_soleUse = m_claimed = true;
    }
    ~SoleUse()
    {
        if (m_claimed && m_table.m_soleUse) {
            ::flock(m_table.m_fd, LOCK_SH | LOCK_NB);
            m_table.m_soleUse = false;
        }
    }
    SoleUse(const SoleUse&) = delete;
    SoleUse& operator=(const SoleUse&) = delete;

private:
    TDBF& m_table;
    bool m_claimed = false;
};

TDBF::TDBF(QChar decimalSeparator)
    : m_decimalSeparator(decimalSeparator),
      m_clock(&common::systemClock()),
      m_header(kHeaderSize, '\0'),
      m_record(MaxRecordLength, ' ')
{
    m_io.reserve(2 * MaxRecordLength + 1);
}

TDBF::~TDBF() { closeFile(); }

QChar TDBF::systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

void TDBF::SetTableName(const QString& name)
{
    if (m_active)
        throw ED(QStringLiteral("TableName: Это свойство нельзя изменять, если файл открыт"));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool dbfExtension = dot >= 0 && name.indexOf(QLatin1Char('/'), dot) < 0
        && name.indexOf(QLatin1Char('\\'), dot) < 0
        && name.mid(dot).compare(QLatin1String(".DBF"), Qt::CaseInsensitive) == 0;
    if (!dbfExtension)
        throw ED(QStringLiteral("TableName: Недопустимый тип файла"));
    m_tableName = name;
}

void TDBF::SetExclusive(bool exclusive)
{
    if (m_active)
        throw ED(QStringLiteral("Exclusive: Это свойство нельзя изменять, если файл открыт"));
    m_exclusive = exclusive;
}

int TDBF::HeaderLength() const { return readU16(m_header, 8); }
int TDBF::RecordLength() const { return readU16(m_header, 10); }
int TDBF::RecordCount() const { return readI32(m_header, 4); }

bool TDBF::oem() const { return static_cast<unsigned char>(m_header[29]) == kOemDriver; }

qint64 TDBF::recordPos(int recNo) const { return HeaderLength() + qint64(recNo - 1) * RecordLength(); }

void TDBF::throwFieldNumber(int field, const char* operation)
{
    throw ED(QString::fromLatin1(operation) + QStringLiteral(": Неверный номер поля: ") + QString::number(field));
}

QString TDBF::FieldName(int n) const
{
    const QByteArray& d = field(n, "FieldName").descriptor;
    const qsizetype end = d.indexOf('\0');
    return common::fromCp1251(d.constData(), std::min<qsizetype>(end < 0 ? 11 : end, 11));
}

QChar TDBF::FieldType(int n) const { return QChar::fromLatin1(field(n, "FieldType").type); }
int TDBF::FieldSize(int n) const { return field(n, "FieldSize").length; }
int TDBF::FieldDecimals(int n) const { return field(n, "FieldDecimals").decimals; }

int TDBF::FieldNo(const QString& name) const
{
    for (int i = 1; i <= FieldCount(); ++i)
        if (FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

void TDBF::AddFieldDefs(const QString& name, int type, int size, int FldPrecision)
{
    if (m_active)
        throw ED(QStringLiteral("AddFieldDefs: В открытом файле нельзя изменять описания полей"));
    static const char kLetters[] = {'L', 'D', 'F', 'N', 'C'};
    if (type < ftLogical || type > ftCharacter)
        throw ED(QStringLiteral("AddFieldDefs: Недопустимый тип поля"));
    const char letter = kLetters[type];

    Field f;
    f.descriptor = QByteArray(kDescriptorSize, '\0');
    QString upper = name.left(10);
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    const QByteArray nameBytes = common::toCp1251(upper);
    std::memcpy(f.descriptor.data(), nameBytes.constData(), static_cast<size_t>(nameBytes.size()));
    f.descriptor[11] = letter;

    // Only the low byte reaches the file; a width that would wrap is refused
    // rather than silently shrunk.
    const bool variableWidth = letter == 'C' || letter == 'N' || letter == 'F';
    if ((size & 0xFF) == 0 || (variableWidth && (size < 1 || size > 255)))
        throw ED(QStringLiteral("AddFieldDefs: Недопустимый размер поля"));
    f.length = letter == 'L' ? 1 : letter == 'D' ? 8 : (size & 0xFF);
    f.descriptor[16] = static_cast<char>(f.length);

    if (letter == 'F' || letter == 'N') {
        if (FldPrecision < 0 || (FldPrecision != 0 && FldPrecision > size - 2))
            throw ED(QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision"));
        f.decimals = FldPrecision;
        f.descriptor[17] = static_cast<char>(FldPrecision);
    }
    f.type = letter;
    m_fields.append(f);
}

void TDBF::writeHeader()
{
    const QDate today = m_clock->today();
    m_header[1] = static_cast<char>(today.year() - 1900);
    m_header[2] = static_cast<char>(today.month());
    m_header[3] = static_cast<char>(today.day());
    QByteArray image = m_header;
    for (const Field& f : m_fields)
        image.append(f.descriptor);
    // A foreign header may end right after its descriptors; the terminator
    // then has no room and must not land on the first record.
    if (image.size() < HeaderLength())
        image.append(kHeaderEnd);
    if (!writeAt(m_fd, image, 0))
        throw ED(QStringLiteral("WriteHeader: Ошибка сохранения заголовка файла"));
}

void TDBF::writeDbfDate()
{
    const QDate today = m_clock->today();
    const char date[3] = {static_cast<char>(today.year() - 1900), static_cast<char>(today.month()),
                          static_cast<char>(today.day())};
    // The header image mirrors the file's: the same date again need not go to
    // disk on every record.
    if (std::memcmp(m_header.constData() + 1, date, 3) == 0)
        return;
    if (!writeAt(m_fd, date, 3, 1))
        throw ED(QStringLiteral("WriteRecord: Ошибка сохранения записи"));
    m_header.replace(1, 3, date, 3);
}

void TDBF::writeEof(qint64 at, const QString& failure)
{
    if (!writeAt(m_fd, kEofByte, at))
        throw ED(failure);
}

void TDBF::CreateTable()
{
    if (m_active)
        throw ED(QStringLiteral("CreateTable: Необходимо закрыть открытый файл"));
    if (m_tableName.isEmpty())
        throw ED(QStringLiteral("CreateTable: Необходимо указать имя файла"));
    if (m_fields.isEmpty())
        throw ED(QStringLiteral("CreateTable: Не заданы описания полей"));
    // The header length is a 16-bit number: 32 × (n + 1) + 1 fits up to n = 2046.
    if (m_fields.size() > MaxFieldCount)
        throw ED(QStringLiteral("CreateTable: Слишком много полей: %1, допустимо не больше %2")
                     .arg(m_fields.size())
                     .arg(MaxFieldCount));
    int recordLength = 1;
    for (Field& f : m_fields) {
        f.offset = recordLength;
        recordLength += f.length;
    }
    if (recordLength > MaxRecordLength)
        throw ED(QStringLiteral("CreateTable: Длина записи больше %1 байт").arg(MaxRecordLength));

    // Replace the file in place, but never under someone who has it open.
    const int fd = ::open(fsPath(m_tableName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ED(QStringLiteral("CreateTable: Ошибка создания файла ") + m_tableName);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw cannotOpen(m_tableName);
    }
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        throw ED(QStringLiteral("CreateTable: Ошибка создания файла ") + m_tableName);
    }
    m_fd = fd;
    m_active = true;
    m_header.fill('\0');
    m_header[0] = 3;
    writeU16(m_header, 8, kHeaderSize * (static_cast<int>(m_fields.size()) + 1) + 1);
    writeU16(m_header, 10, recordLength);
    writeI32(m_header, 4, 0);
    m_recNo = 0;
    try {
        writeHeader();
        writeEof(HeaderLength(), QStringLiteral("CreateTable: Ошибка записи EOF"));
    } catch (...) {
        Close();
        throw;
    }
    Reopen();
}

void TDBF::Open()
{
    if (m_active)
        throw ED(QStringLiteral("Open: Необходимо закрыть открытый файл"));
    if (m_tableName.isEmpty())
        throw ED(QStringLiteral("Open: Не найден файл ") + m_tableName);
    const int fd = ::open(fsPath(m_tableName).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw openFailure(m_tableName, errno);
    if (::flock(fd, (m_exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        throw openFailure(m_tableName, error);
    }
    m_fd = fd;
    try {
        struct stat st
        { };
        if (::fstat(fd, &st) != 0)
            throw ED(QStringLiteral("ReadHeader: Ошибка чтения заголовка файла"));
        readHeader(st.st_size);
        m_active = true;
        if (m_recNo == 1)
            readRecord();
    } catch (...) {
        closeFile();
        throw;
    }
    m_modified = false;
}

void TDBF::readHeader(qint64 fileSize)
{
    const ED readError(QStringLiteral("ReadHeader: Ошибка чтения заголовка файла"));
    if (!readAllAt(m_fd, m_header.data(), kHeaderSize, 0))
        throw readError;
    const int headerLength = HeaderLength();
    const int recordLength = RecordLength();
    const qint32 count = readI32(m_header, 4);
    // Descriptors fill the header in 32-byte steps after its first 32 bytes;
    // whatever is left over (the terminator, padding some writers add) is
    // skipped, and the records start at the header length.
    const int descriptorSlots = headerLength / kDescriptorSize - 1;
    if (descriptorSlots < 1)
        throw ED(QStringLiteral("ReadHeader: Недопустимая длина заголовка файла"));
    if (recordLength > MaxRecordLength)
        throw ED(QStringLiteral("ReadHeader: Длина записи больше %1 байт").arg(MaxRecordLength));

    QByteArray descriptors(descriptorSlots * kDescriptorSize, '\0');
    if (!readAllAt(m_fd, descriptors.data(), descriptors.size(), kHeaderSize))
        throw readError;
    QVector<Field> fields;
    fields.reserve(descriptorSlots);
    int offset = 1;
    for (int i = 0; i < descriptorSlots; ++i) {
        const char* d = descriptors.constData() + i * kDescriptorSize;
        // The terminator ends the list early in headers with a longer tail.
        if (*d == kHeaderEnd)
            break;
        Field f;
        f.descriptor = QByteArray(d, kDescriptorSize);
        f.type = d[11];
        f.length = static_cast<unsigned char>(d[16]);
        f.decimals = static_cast<unsigned char>(d[17]);
        f.offset = offset;
        offset += f.length;
        fields.append(f);
    }
    if (fields.isEmpty())
        throw ED(QStringLiteral("ReadHeader: Недопустимая длина заголовка файла"));
    if (offset > recordLength)
        throw ED(QStringLiteral("ReadHeader: Описания полей не соответствуют длине записи"));
    if (count < 0)
        throw ED(QStringLiteral("ReadHeader: Число записей не соответствует размеру файла"));

    m_fields = fields;
    m_recordsInFile = static_cast<int>(std::clamp<qint64>((fileSize - headerLength) / recordLength, 0, count));
    m_recNo = count > 0 ? 1 : 0;
    std::fill(m_record.begin(), m_record.end(), ' ');
    m_recordUnread = false;
}

void TDBF::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);  // also drops the lock
    m_fd = -1;
    m_soleUse = false;
    m_active = false;
    m_modified = false;
    m_recNo = 0;
    m_header.fill('\0');
    m_fields.clear();
    std::fill(m_record.begin(), m_record.end(), ' ');
    m_recordUnread = false;
    m_recordsInFile = 0;
}

void TDBF::Close()
{
    if (!m_active)
        throw ED(QStringLiteral("Close: Файл не открыт"));
    closeFile();
}

void TDBF::Reopen()
{
    if (m_active)
        Close();
    Open();
}

void TDBF::readRecord()
{
    const int length = RecordLength();
    const qint64 got = readAt(m_fd, m_record.data(), length, recordPos(m_recNo));
    if (got == length) [[likely]] {
        m_recordUnread = false;
        return;
    }
    std::fill(m_record.begin(), m_record.end(), ' ');
    m_recordUnread = true;
    struct stat st
    { };
    if (got < 0 || ::fstat(m_fd, &st) != 0)
        throw ED(QStringLiteral("ReadRecord: Ошибка чтения записи"));
    const qint64 present = std::clamp<qint64>((st.st_size - HeaderLength()) / length, 0, RecordCount());
    throw ED(
        QStringLiteral("ReadRecord: Запись %1 отсутствует, файл обрывается после записи %2").arg(m_recNo).arg(present));
}

void TDBF::writeRecord()
{
    if (m_recordUnread) {
        // Writing the blank buffer would overwrite a record that could not be
        // read, or leave a gap past the end of the file: the change is dropped.
        m_modified = false;
        throw ED(QStringLiteral("WriteRecord: Запись %1 не прочитана из файла, сохранить её нельзя").arg(m_recNo));
    }
    writeDbfDate();
    if (!writeAt(m_fd, m_record.data(), RecordLength(), recordPos(m_recNo)))
        throw ED(QStringLiteral("WriteRecord: Ошибка сохранения записи"));
    m_modified = false;
}

void TDBF::writePending()
{
    if (!m_modified)
        return;
    // On an empty table the buffer belongs to no record; writing it at
    // record 0 would land on the header.
    if (m_recNo < 1 || m_recNo > RecordCount()) {
        m_modified = false;
        return;
    }
    writeRecord();
}

void TDBF::checkRecords(const char* operation) const
{
    if (RecordCount() <= 0)
        throw opError(operation, "В файле нет записей");
}

void TDBF::First()
{
    checkRecords("First");
    writePending();
    m_recNo = 1;
    readRecord();
}

void TDBF::Last()
{
    checkRecords("Last");
    writePending();
    m_recNo = RecordCount();
    readRecord();
}

void TDBF::Next()
{
    checkRecords("Next");
    if (m_recNo >= RecordCount())
        return;
    writePending();
    ++m_recNo;
    readRecord();
}

void TDBF::Prior()
{
    checkRecords("Prior");
    if (m_recNo <= 1)
        return;
    writePending();
    --m_recNo;
    readRecord();
}

void TDBF::GoToRecord(int recNo)
{
    checkRecords("GoToRecord");
    if (recNo <= 0 || recNo > RecordCount())
        throw ED(QStringLiteral("GoToRecord: Неверный номер записи"));
    writePending();
    m_recNo = recNo;
    readRecord();
}

void TDBF::ScanRecords(const std::function<void(int recNo, const char* record)>& visit)
{
    ScanRange(1, RecordCount(), visit);
}

void TDBF::ScanRange(int first, int last, const std::function<void(int recNo, const char* record)>& visit)
{
    if (!m_active)
        return;
    writePending();
    first = std::max(first, 1);
    last = std::min(last, RecordCount());
    if (first > last)
        return;
    const int length = RecordLength();
    // A few hundred records a read: one read each would spend the scan in system calls.
    constexpr int kBatch = 256;
    QByteArray chunk(qint64(std::min(kBatch, last - first + 1)) * length, Qt::Uninitialized);
    for (int at = first; at <= last; at += kBatch) {
        const int n = std::min(kBatch, last - at + 1);
        const qint64 got = readAt(m_fd, chunk.data(), qint64(n) * length, recordPos(at));
        if (got < 0)
            throw ED(QStringLiteral("ReadRecord: Ошибка чтения записи"));
        // A torn table: the records that exist are visited, the first missing one is reported.
        const int complete = static_cast<int>(got / length);
        for (int i = 0; i < complete; ++i)
            visit(at + i, chunk.constData() + qint64(i) * length);
        if (complete < n)
            throw ED(QStringLiteral("ReadRecord: Запись %1 отсутствует, файл обрывается после записи %2")
                         .arg(at + complete)
                         .arg(at + complete - 1));
    }
}

QString TDBF::GetFieldData(int n) const { return FieldData(m_record.data(), n); }

QString TDBF::FieldData(const char* record, int n) const
{
    const Field& f = field(n, "GetFieldData");
    const auto text = trimmed(record + f.offset, f.length);
    const char* const p = text.first;
    const int len = text.second;
    switch (f.type) {
    case 'C':
        if (oem())
            return common::fromCp866(QByteArray::fromRawData(p, len));
        return common::fromCp1251(p, len);
    case 'D': {
        if (len == 0)
            return {};
        // "yyyymmdd" -> "dd.mm.yy"; a shorter text gives what it has of those parts.
        QChar out[8];
        int k = 0;
        auto part = [&](int at) {
            for (int i = at; i < at + 2 && i < len; ++i)
                out[k++] = common::fromCp1251Char(static_cast<unsigned char>(p[i]));
        };
        part(6);
        out[k++] = QLatin1Char('.');
        part(4);
        out[k++] = QLatin1Char('.');
        part(2);
        return QString(out, k);
    }
    case 'N':
    case 'F': {
        QString s = common::fromCp1251(p, len);
        if (m_decimalSeparator != QLatin1Char('.')) {
            const qsizetype dot = s.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                s[dot] = m_decimalSeparator;
        }
        return s;
    }
    case 'L':
        if (len == 0)
            return {};
        switch (*p) {
        case 'F':
        case 'N':
        case 'f':
        case 'n':
            return QStringLiteral("False");
        case 'T':
        case 'Y':
        case 't':
        case 'y':
            return QStringLiteral("True");
        default:
            return QStringLiteral(" ");
        }
    default:
        return common::fromCp1251(p, len);
    }
}

void TDBF::throwDataError(int fieldNo) const
{
    throw ED(QStringLiteral("SetFieldData: Ошибка данных - Ряд: %1, Поле: %2").arg(m_recNo).arg(fieldNo));
}

void TDBF::throwSizeError(int fieldNo) const
{
    throw ED(QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: %1, Поле: %2").arg(m_recNo).arg(fieldNo));
}

void TDBF::storeText(const Field& f, const QByteArray& bytes, int fieldNo)
{
    if (bytes.size() > f.length)  // a date or logical in a foreign field narrower than its text
        throwSizeError(fieldNo);
    char* dst = m_record.data() + f.offset;
    const auto pad = static_cast<size_t>(f.length - bytes.size());
    if (f.type == 'N' || f.type == 'F') {
        std::memset(dst, ' ', pad);
        std::memcpy(dst + pad, bytes.constData(), static_cast<size_t>(bytes.size()));
    } else {
        std::memcpy(dst, bytes.constData(), static_cast<size_t>(bytes.size()));
        std::memset(dst + bytes.size(), ' ', pad);
    }
}

void TDBF::storeDate(const Field& f, QStringView value, int fieldNo)
{
    auto number = [&](int at) { return (value[at].unicode() - '0') * 10 + (value[at + 1].unicode() - '0'); };
    const bool layout = value.size() == 8 && isDigit(value[0]) && isDigit(value[1]) && isDigit(value[3])
        && isDigit(value[4]) && isDigit(value[6]) && isDigit(value[7]);
    if (!layout)
        throwDataError(fieldNo);
    const int yy = number(6);
    const int year = 1900 + yy <= 1950 ? 2000 + yy : 1900 + yy;
    const QDate date(year, number(3), number(0));
    if (!date.isValid())
        throwDataError(fieldNo);
    char text[8];
    putTwoDigits(putTwoDigits(putTwoDigits(putTwoDigits(text, year / 100), year % 100), date.month()), date.day());
    storeText(f, QByteArray::fromRawData(text, 8), fieldNo);
}

void TDBF::storeNumber(const Field& f, QStringView value, int fieldNo)
{
    // value is no longer than its field, so at most 255 characters.
    const auto len = static_cast<int>(value.size());
    QChar t[256];
    std::copy(value.begin(), value.end(), t);
    // "." is taken for the decimal separator whatever the locale says.
    if (m_decimalSeparator != QLatin1Char('.')) {
        QChar* const end = t + len;
        QChar* dot = std::find(t, end, QLatin1Char('.'));
        if (dot != end)
            *dot = m_decimalSeparator;
        if (std::find(t, end, QLatin1Char('.')) == end) {
            QChar* sep = std::find(t, end, m_decimalSeparator);
            if (sep != end)
                *sep = QLatin1Char('.');
        }
    }
    char text[256];
    for (int i = 0; i < len; ++i)  // anything beyond Latin-1 becomes '?' and fails
        text[i] = t[i].unicode() <= 0xFF ? static_cast<char>(t[i].unicode()) : '?';
    double v = 0;
    if (!parseNumber(text, text + len, v))
        throwDataError(fieldNo);
    // A number too wide for its field is refused: it must not run into the next one.
    char fixed[256];
    const int n = fixedText(v, f.decimals, fixed, f.length);
    if (n < 0)
        throwSizeError(fieldNo);
    char* dst = m_record.data() + f.offset;
    std::memset(dst, ' ', static_cast<size_t>(f.length - n));
    std::memcpy(dst + f.length - n, fixed, static_cast<size_t>(n));
}

void TDBF::SetFieldData(int n, const QString& value)
{
    const Field& f = field(n, "SetFieldData");
    qsizetype end = value.size();
    while (end > 0 && value[end - 1].unicode() <= ' ')
        --end;
    const QStringView v = QStringView(value).left(end);
    const int allowed = f.type == 'L' ? std::max(5, f.length) : f.length;
    if (v.size() > allowed)
        throwSizeError(n);

    if (v.isEmpty()) {
        storeText(f, {}, n);
    } else if (f.type == 'D') {
        storeDate(f, v, n);
    } else if (f.type == 'N' || f.type == 'F') {
        storeNumber(f, v, n);
    } else if (f.type == 'L') {
        const QString u = v.toString().toUpper();
        const bool yes = u == QLatin1String("TRUE") || u == QLatin1String("YES");
        const bool no = u == QLatin1String("FALSE") || u == QLatin1String("NO");
        storeText(f, QByteArray(1, yes ? 'T' : no ? 'F' : ' '), n);
    } else if (f.type == 'C' && oem()) {
        // An OEM table gets OEM text, so that what is written reads back the same.
        storeText(f, common::toCp866(v.toString()), n);
    } else {
        // No conversion but the code page: one byte a character, which fits as checked.
        char* dst = m_record.data() + f.offset;
        for (qsizetype i = 0; i < v.size(); ++i)
            dst[i] = common::toCp1251Char(v[i]);
        std::memset(dst + v.size(), ' ', static_cast<size_t>(f.length - v.size()));
    }
    m_modified = true;
}

void TDBF::Post()
{
    if (RecordCount() > 0 && m_recNo >= 1 && m_recNo <= RecordCount())
        writeRecord();
}

void TDBF::Cancel()
{
    m_modified = false;
    if (m_active && m_recNo >= 1 && m_recNo <= RecordCount())
        readRecord();
}

void TDBF::Append()
{
    const ED failure(QStringLiteral("Append: Ошибка сохранения записи"));
    if (!m_active)
        throw failure;
    const int count = RecordCount();
    if (m_recordsInFile < count)
        throw ED(QStringLiteral("Append: Файл обрывается после записи %1 из %2, дописывать в него нельзя")
                     .arg(m_recordsInFile)
                     .arg(count));
    if (count == std::numeric_limits<qint32>::max())
        throw failure;
    const int length = RecordLength();

    // A pending change of the current record is written first, as Last would
    // write it; when that record is the last one, in the same write as the
    // new blank record and the end byte after it.
    const bool joined = m_modified && m_recNo == count && count > 0 && !m_recordUnread;
    if (!joined)
        writePending();
    QByteArray header = m_header;
    writeI32(header, 4, count + 1);
    m_io.clear();
    if (joined) {
        const QDate today = m_clock->today();  // a record write dates the header
        header[1] = static_cast<char>(today.year() - 1900);
        header[2] = static_cast<char>(today.month());
        header[3] = static_cast<char>(today.day());
        m_io.insert(m_io.end(), m_record.begin(), m_record.begin() + length);
    }
    m_io.insert(m_io.end(), static_cast<size_t>(length), ' ');
    m_io.push_back(kFileEnd);
    // The records go first: the header never counts a record the file lacks.
    if (!writeAt(m_fd, m_io.data(), static_cast<qint64>(m_io.size()), recordPos(joined ? count : count + 1))
        || !writeAt(m_fd, header, 0))
        throw failure;
    m_header = header;
    m_recordsInFile = count + 1;
    m_modified = false;
    m_recNo = count + 1;
    std::fill(m_record.begin(), m_record.begin() + length, ' ');
    m_recordUnread = false;
}

bool TDBF::IsDeleted() const { return m_record[0] == '*'; }

void TDBF::SetDeleted(bool deleted)
{
    if (m_recNo < 1 || m_recNo > RecordCount())
        throw ED(QStringLiteral("SetDeleted: В файле нет записей"));
    m_record[0] = deleted ? '*' : ' ';
    writeRecord();
}

void TDBF::PackTable()
{
    checkRecords("PackTable");
    // The file is replaced at the end; anyone else holding it open would go on
    // writing into the old one and lose their changes, so refuse up front.
    SoleUse sole(*this);
    writePending();
    // One forward pass: each live record moves down to the next free slot and
    // its old copy is marked deleted at once, so an interrupted pack leaves at
    // worst a duplicate, never a lost record.
    int kept = 0;
    for (int j = 1; j <= RecordCount(); ++j) {
        m_recNo = j;
        readRecord();
        if (IsDeleted())
            continue;
        ++kept;
        if (kept == j)
            continue;
        m_recNo = kept;
        writeRecord();
        m_recNo = j;
        SetDeleted(true);
    }
    if (kept == 0) {
        EmptyTable();  // which rewrites the file itself
        return;
    }
    setCount(kept);
    writeEof(recordPos(kept + 1), QStringLiteral("PackTable: Ошибка записи EOF"));
    RewriteTable();
}

void TDBF::EmptyTable()
{
    if (!m_active)
        throw ED(QStringLiteral("EmptyTable: Файл не открыт"));
    SoleUse sole(*this);
    setCount(0);
    m_modified = false;
    writeEof(HeaderLength(), QStringLiteral("EmptyTable: Ошибка записи EOF"));
    RewriteTable();
}

void TDBF::setCount(int count)
{
    const QByteArray header = m_header;
    writeI32(m_header, 4, count);
    try {
        writeHeader();
    } catch (...) {
        m_header = header;
        throw;
    }
    m_recordsInFile = std::min(m_recordsInFile, count);
    m_recNo = count > 0 ? 1 : 0;
}

void TDBF::RewriteTable()
{
    const ED failure(QStringLiteral("RewriteTable: Ошибка при перезаписи файла"));
    if (!m_active)
        throw failure;
    SoleUse sole(*this);
    const QString name = m_tableName;
    const char* const tmpPath = "~~Zezo~~.tmp";
    const qint64 used = HeaderLength() + qint64(RecordCount()) * RecordLength();

    // The used part of the table, then the end byte, into the temporary file.
    ::unlink(tmpPath);
    const int tmp = ::open(tmpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (tmp < 0)
        throw failure;
    bool ok = true;
    std::vector<char> chunk(1 << 16);
    for (qint64 pos = 0; ok && pos < used; pos += static_cast<qint64>(chunk.size())) {
        const qint64 n = std::min<qint64>(static_cast<qint64>(chunk.size()), used - pos);
        ok = readAllAt(m_fd, chunk.data(), n, pos) && writeAt(tmp, chunk.data(), n, pos);
    }
    ok = ok && writeAt(tmp, kEofByte, used) && ::fsync(tmp) == 0;
    ok = ::close(tmp) == 0 && ok;
    // rename() replaces the table in one step. Across file systems it cannot;
    // then the table itself is cut, since its start holds exactly what the
    // temporary file does.
    if (ok && ::rename(tmpPath, fsPath(name).constData()) != 0)
        ok = errno == EXDEV && writeAt(m_fd, kEofByte, used) && ::ftruncate(m_fd, used + 1) == 0;
    ::unlink(tmpPath);  // gone already after a rename
    if (!ok)
        throw failure;

    Close();
    m_tableName = name;
    Open();
}

}  // namespace dbf
