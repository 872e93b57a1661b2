// TDBF: the program's own reader and writer of dBase III tables, and its error ED.
#include "dbf/tdbf.h"

#include <QDate>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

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

// Whole-buffer positional I/O (`io` is ::pread or ::pwrite); a short transfer is a failure.
template<class Io, class Buffer>
bool transferAt(Io io, int fd, Buffer data, qint64 size, qint64 pos)
{
    if (fd < 0)
        return false;
    while (size > 0) {
        const ssize_t n = io(fd, data, static_cast<size_t>(size), pos);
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

bool readAt(int fd, char* data, qint64 size, qint64 pos) { return transferAt(::pread, fd, data, size, pos); }

bool writeAt(int fd, const char* data, qint64 size, qint64 pos) { return transferAt(::pwrite, fd, data, size, pos); }

bool writeAt(int fd, const QByteArray& bytes, qint64 pos) { return writeAt(fd, bytes.constData(), bytes.size(), pos); }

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

ED opError(const char* operation, const char* text)
{
    return ED(QString::fromLatin1(operation) + QStringLiteral(": ") + QString::fromUtf8(text));
}

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

QByteArray trimmedBytes(const char* p, int len)
{
    int b = 0, e = len;
    while (b < e && isBlank(p[b]))
        ++b;
    while (e > b && isBlank(p[e - 1]))
        --e;
    return QByteArray(p + b, e - b);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A number as dBase stores it: [sign] digits [. digits] [exponent], nothing else.
// from_chars reads exactly that grammar, except that it takes no leading '+'
// and also reads "inf" and "nan", which are no numbers here.
bool parseNumber(const QString& text, double& out)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= ' ')
        ++i;
    const QByteArray s = text.mid(i).toLatin1();  // anything beyond Latin-1 becomes '?' and fails
    const char* begin = s.constData();
    const char* end = begin + s.size();
    if (begin != end && *begin == '+' && ++begin != end && *begin == '-')
        return false;
    const auto [stop, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && stop == end && std::isfinite(out);
}

// Fixed-point text with `decimals` decimals and "." as the point. The value is
// first taken to 15 significant digits (what a double holds reliably) and then
// rounded half away from zero, so 2.675 gives 2.68 as a user expects.
QByteArray fixedText(double value, int decimals)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    // "d.dddddddddddddde+XX": fifteen digits and the exponent.
    const QByteArray sci(buf, res.ptr - buf);
    const qsizetype ePos = sci.indexOf('e');
    QByteArray digits = sci.left(1) + sci.mid(2, ePos - 2);
    int point = sci.mid(ePos + 1).toInt() + 1;  // digits before the decimal point

    const int keep = point + decimals;  // digits that stay
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        int i = keep - 1;
        for (; up && i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
        if (up && i < 0) {
            digits.prepend('1');
            ++point;
        }
    }
    // The value is now 0.digits × 10^point.
    auto digitAt = [&](int pos) { return pos >= 0 && pos < digits.size() ? digits[pos] : '0'; };
    QByteArray out;
    if (value < 0 && digits.count('0') != digits.size())
        out.append('-');
    if (point <= 0)
        out.append('0');
    for (int pos = 0; pos < point; ++pos)
        out.append(digitAt(pos));
    if (decimals > 0) {
        out.append('.');
        for (int d = 0; d < decimals; ++d)
            out.append(digitAt(point + d));
    }
    return out;
}

}  // namespace

TDBF::TDBF(QChar decimalSeparator)
    : m_decimalSeparator(decimalSeparator),
      m_clock(&common::systemClock()),
      m_header(kHeaderSize, '\0'),
      m_record(MaxRecordLength, ' ')
{ }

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
int TDBF::FieldCount() const { return m_active ? static_cast<int>(m_fields.size()) : 0; }

qint64 TDBF::recordPos(int recNo) const { return HeaderLength() + qint64(recNo - 1) * RecordLength(); }

const TDBF::Field& TDBF::field(int field, const char* operation) const
{
    if (field <= 0 || field > FieldCount())
        throw ED(QString::fromLatin1(operation) + QStringLiteral(": Неверный номер поля: ") + QString::number(field));
    return m_fields[field - 1];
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
    const QDate today = m_clock->now().date();
    m_header[1] = static_cast<char>(today.year() - 1900);
    m_header[2] = static_cast<char>(today.month());
    m_header[3] = static_cast<char>(today.day());
    QByteArray image = m_header;
    for (const Field& f : m_fields)
        image.append(f.descriptor);
    image.append(kHeaderEnd);
    if (!writeAt(m_fd, image, 0))
        throw ED(QStringLiteral("WriteHeader: Ошибка сохранения заголовка файла"));
}

void TDBF::writeDbfDate()
{
    const QDate today = m_clock->now().date();
    QByteArray date(3, '\0');
    date[0] = static_cast<char>(today.year() - 1900);
    date[1] = static_cast<char>(today.month());
    date[2] = static_cast<char>(today.day());
    // The header image mirrors the file's: the same date again need not go to
    // disk on every record.
    if (m_header.mid(1, 3) == date)
        return;
    if (!writeAt(m_fd, date, 1))
        throw ED(QStringLiteral("WriteRecord: Ошибка сохранения записи"));
    m_header.replace(1, 3, date);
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
    const QByteArray path = fsPath(m_tableName);
    struct stat st
    { };
    if (m_tableName.isEmpty() || (::stat(path.constData(), &st) != 0 && errno == ENOENT))
        throw ED(QStringLiteral("Open: Не найден файл ") + m_tableName);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw cannotOpen(m_tableName);
    if (::flock(fd, (m_exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        throw cannotOpen(m_tableName);
    }
    m_fd = fd;
    try {
        readHeader();
        m_active = true;
        if (m_recNo == 1)
            readRecord();
    } catch (...) {
        closeFile();
        throw;
    }
    m_modified = false;
}

void TDBF::readHeader()
{
    const ED readError(QStringLiteral("ReadHeader: Ошибка чтения заголовка файла"));
    struct stat st
    { };
    if (::fstat(m_fd, &st) != 0)
        throw readError;
    if (!readAt(m_fd, m_header.data(), kHeaderSize, 0))
        throw readError;
    const int headerLength = HeaderLength();
    const int recordLength = RecordLength();
    const qint32 count = readI32(m_header, 4);
    if (headerLength % kDescriptorSize != 1 || headerLength < 2 * kDescriptorSize + 1)
        throw ED(QStringLiteral("ReadHeader: Недопустимая длина заголовка файла"));
    if (recordLength > MaxRecordLength)
        throw ED(QStringLiteral("ReadHeader: Длина записи больше %1 байт").arg(MaxRecordLength));

    const int fieldCount = headerLength / kDescriptorSize - 1;
    QByteArray descriptors(fieldCount * kDescriptorSize, '\0');
    if (!readAt(m_fd, descriptors.data(), descriptors.size(), kHeaderSize))
        throw readError;
    QVector<Field> fields;
    fields.reserve(fieldCount);
    int offset = 1;
    for (int i = 0; i < fieldCount; ++i) {
        Field f;
        f.descriptor = descriptors.mid(i * kDescriptorSize, kDescriptorSize);
        f.type = f.descriptor[11];
        f.length = static_cast<unsigned char>(f.descriptor[16]);
        f.decimals = static_cast<unsigned char>(f.descriptor[17]);
        f.offset = offset;
        offset += f.length;
        fields.append(f);
    }
    if (offset > recordLength)
        throw ED(QStringLiteral("ReadHeader: Описания полей не соответствуют длине записи"));
    if (count < 0 || headerLength + qint64(count) * recordLength > st.st_size)
        throw ED(QStringLiteral("ReadHeader: Число записей не соответствует размеру файла"));

    m_fields = fields;
    m_recNo = count > 0 ? 1 : 0;
    m_record.fill(' ');
}

void TDBF::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);  // also drops the lock
    m_fd = -1;
    m_active = false;
    m_modified = false;
    m_recNo = 0;
    m_header.fill('\0');
    m_fields.clear();
    m_record.fill(' ');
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
    if (!readAt(m_fd, m_record.data(), RecordLength(), recordPos(m_recNo))) {
        m_record.fill(' ');
        throw ED(QStringLiteral("ReadRecord: Ошибка чтения записи"));
    }
}

void TDBF::writeRecord()
{
    writeDbfDate();
    if (!writeAt(m_fd, m_record.constData(), RecordLength(), recordPos(m_recNo)))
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
    if (!m_active)
        return;
    writePending();
    const int count = RecordCount();
    const int length = RecordLength();
    // A few hundred records a read: one read each would spend the scan in system calls.
    constexpr int kBatch = 256;
    QByteArray chunk(qint64(std::min(kBatch, std::max(count, 1))) * length, Qt::Uninitialized);
    for (int first = 1; first <= count; first += kBatch) {
        const int n = std::min(kBatch, count - first + 1);
        if (!readAt(m_fd, chunk.data(), qint64(n) * length, recordPos(first)))
            throw ED(QStringLiteral("ReadRecord: Ошибка чтения записи"));
        for (int i = 0; i < n; ++i)
            visit(first + i, chunk.constData() + qint64(i) * length);
    }
}

QString TDBF::GetFieldData(int n) const { return FieldData(m_record.constData(), n); }

QString TDBF::FieldData(const char* record, int n) const
{
    const Field& f = field(n, "GetFieldData");
    const QByteArray bytes = trimmedBytes(record + f.offset, f.length);
    switch (f.type) {
    case 'C':
        if (static_cast<unsigned char>(m_header[29]) == kOemDriver)
            return common::fromCp866(bytes);
        return common::fromCp1251(bytes);
    case 'D': {
        if (bytes.isEmpty())
            return {};
        const QString s = common::fromCp1251(bytes);
        return s.mid(6, 2) + QLatin1Char('.') + s.mid(4, 2) + QLatin1Char('.') + s.mid(2, 2);
    }
    case 'N':
    case 'F': {
        QString s = common::fromCp1251(bytes);
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            s[dot] = m_decimalSeparator;
        return s;
    }
    case 'L':
        if (bytes.isEmpty())
            return {};
        switch (bytes[0]) {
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
        return common::fromCp1251(bytes);
    }
}

QString TDBF::formatDate(const QString& value, int fieldNo) const
{
    auto number = [&](int at) { return (value[at].unicode() - '0') * 10 + (value[at + 1].unicode() - '0'); };
    const bool layout = value.size() == 8 && isDigit(value[0]) && isDigit(value[1]) && isDigit(value[3])
        && isDigit(value[4]) && isDigit(value[6]) && isDigit(value[7]);
    if (layout) {
        const int yy = number(6);
        const int year = 1900 + yy <= 1950 ? 2000 + yy : 1900 + yy;
        const QDate date(year, number(3), number(0));
        if (date.isValid())
            return date.toString(QStringLiteral("yyyyMMdd"));
    }
    throw ED(QStringLiteral("SetFieldData: Ошибка данных - Ряд: %1, Поле: %2").arg(m_recNo).arg(fieldNo));
}

QString TDBF::formatNumber(const Field& f, const QString& value, int fieldNo) const
{
    // "." is taken for the decimal separator whatever the locale says.
    QString text = value;
    if (m_decimalSeparator != QLatin1Char('.')) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = m_decimalSeparator;
        if (!text.contains(QLatin1Char('.'))) {
            const qsizetype sep = text.indexOf(m_decimalSeparator);
            if (sep >= 0)
                text[sep] = QLatin1Char('.');
        }
    }
    double v = 0;
    if (!parseNumber(text, v))
        throw ED(QStringLiteral("SetFieldData: Ошибка данных - Ряд: %1, Поле: %2").arg(m_recNo).arg(fieldNo));
    // A number too wide for its field is refused: it must not run into the next one.
    const QByteArray fixed = fixedText(v, f.decimals);
    if (fixed.size() > f.length)
        throw ED(
            QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: %1, Поле: %2").arg(m_recNo).arg(fieldNo));
    return QString::fromLatin1(fixed);
}

void TDBF::SetFieldData(int n, const QString& value)
{
    const Field& f = field(n, "SetFieldData");
    qsizetype end = value.size();
    while (end > 0 && value[end - 1].unicode() <= ' ')
        --end;
    QString v = value.left(end);
    const int allowed = f.type == 'L' ? std::max(5, f.length) : f.length;
    if (v.size() > allowed)
        throw ED(QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: %1, Поле: %2").arg(m_recNo).arg(n));

    if (!v.isEmpty()) {
        switch (f.type) {
        case 'D':
            v = formatDate(v, n);
            break;
        case 'N':
        case 'F':
            v = formatNumber(f, v, n);
            break;
        case 'L': {
            const QString u = v.toUpper();
            if (u == QLatin1String("TRUE") || u == QLatin1String("YES"))
                v = QStringLiteral("T");
            else if (u == QLatin1String("FALSE") || u == QLatin1String("NO"))
                v = QStringLiteral("F");
            else
                v = QStringLiteral(" ");
            break;
        }
        default:
            break;
        }
    }
    // An OEM table gets OEM text, so that what is written reads back the same.
    QByteArray bytes = static_cast<unsigned char>(m_header[29]) == kOemDriver && f.type == 'C' ? common::toCp866(v)
                                                                                               : common::toCp1251(v);
    if (bytes.size() > f.length)  // a date or logical in a foreign field narrower than its text
        throw ED(QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: %1, Поле: %2").arg(m_recNo).arg(n));
    const QByteArray pad(f.length - bytes.size(), ' ');
    if (f.type == 'N' || f.type == 'F')
        bytes.prepend(pad);
    else
        bytes.append(pad);
    std::memcpy(m_record.data() + f.offset, bytes.constData(), static_cast<size_t>(f.length));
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
    const int count = RecordCount() + 1;
    const int length = RecordLength();
    QByteArray blank(length, ' ');
    blank.append(kFileEnd);
    if (!m_active || !writeAt(m_fd, blank, HeaderLength() + qint64(count - 1) * length))
        throw ED(QStringLiteral("Append: Ошибка сохранения записи"));
    QByteArray header = m_header;
    writeI32(header, 4, count);
    if (!writeAt(m_fd, header, 0))
        throw ED(QStringLiteral("Append: Ошибка сохранения записи"));
    m_header = header;
    Last();
}

bool TDBF::IsDeleted() const { return m_record[0] == '*'; }

void TDBF::SetDeleted(bool deleted)
{
    if (m_recNo < 1 || m_recNo > RecordCount())
        throw ED(QStringLiteral("SetDeleted: В файле нет записей"));
    m_record[0] = deleted ? '*' : ' ';
    writeRecord();
}

void TDBF::claimSoleUse()
{
    if (m_exclusive)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // A failed conversion may have dropped our shared lock; take it again.
        ::flock(m_fd, LOCK_SH | LOCK_NB);
        throw cannotOpen(m_tableName);
    }
}

void TDBF::PackTable()
{
    checkRecords("PackTable");
    // The file is replaced at the end; anyone else holding it open would go on
    // writing into the old one and lose their changes, so refuse up front.
    claimSoleUse();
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
    claimSoleUse();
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
    m_recNo = count > 0 ? 1 : 0;
}

void TDBF::RewriteTable()
{
    const ED failure(QStringLiteral("RewriteTable: Ошибка при перезаписи файла"));
    if (!m_active)
        throw failure;
    claimSoleUse();
    const QString name = m_tableName;
    const QByteArray tmpPath("~~Zezo~~.tmp");
    const qint64 used = HeaderLength() + qint64(RecordCount()) * RecordLength();

    // The used part of the table, then the end byte, into the temporary file.
    ::unlink(tmpPath.constData());
    const int tmp = ::open(tmpPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (tmp < 0)
        throw failure;
    bool ok = true;
    QByteArray chunk(1 << 16, '\0');
    for (qint64 pos = 0; ok && pos < used; pos += chunk.size()) {
        const qint64 n = std::min<qint64>(chunk.size(), used - pos);
        ok = readAt(m_fd, chunk.data(), n, pos) && writeAt(tmp, chunk.constData(), n, pos);
    }
    ok = ok && writeAt(tmp, kEofByte, used) && ::fsync(tmp) == 0;
    ok = ::close(tmp) == 0 && ok;
    if (!ok) {
        ::unlink(tmpPath.constData());
        throw failure;
    }

    Close();
    // rename() replaces the table in one step; across file systems the bytes are copied.
    const QByteArray target = fsPath(name);
    bool moved = ::rename(tmpPath.constData(), target.constData()) == 0;
    if (!moved && errno == EXDEV) {
        QFile src(QString::fromLatin1(tmpPath));
        QFile dst(QFile::decodeName(target));
        if (src.open(QIODevice::ReadOnly) && dst.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QByteArray all = src.readAll();
            moved = dst.write(all) == all.size() && dst.flush();
        }
        dst.close();
        if (moved)
            ::unlink(tmpPath.constData());
    }
    m_tableName = name;
    Open();
    if (!moved)
        throw failure;
}

}  // namespace dbf
