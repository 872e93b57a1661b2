// TDBF: the program's own reader and writer of dBase III tables, and its error ED.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <QVector>
#include <functional>

#include <vector>

#include "common/clock.h"
#include "common/errors.h"

namespace dbf {

// Every failure of a table operation. The text is Russian and starts with the
// name of the operation ("Open: Не найден файл base/baseib.dbf").
class ED : public common::Error
{
public:
    using common::Error::Error;
};

// Field type codes passed to AddFieldDefs.
enum FieldTypeCode : int {
    ftLogical = 0,  // "L", one byte: "T", "F" or " "
    ftDate = 1,  // "D", eight bytes "yyyymmdd"
    ftFloat = 2,  // "F", fixed-point text
    ftNumeric = 3,  // "N", fixed-point text
    ftCharacter = 4,  // "C", text padded with spaces
};

// The largest record (deletion flag included) a table may have.
constexpr int MaxRecordLength = 4000;
// The most fields a table may have: more would overflow the 16-bit header length.
constexpr int MaxFieldCount = 2046;

// One dBase III table held open through a file, with a one-record buffer.
//
// Field values cross this interface as QString; the bytes on disk are
// Windows-1251 (or OEM 866 in tables whose language driver byte is 0x26).
// Record and field numbers are 1-based. Every failure throws ED; a failed
// Open leaves the table closed, a failed write leaves it open with the change
// still pending.
//
// A table whose header counts more records than the file holds (cut short by
// a crash or a copy) still opens: the records that are there read as usual,
// reaching a missing one is reported, and nothing is written past the cut.
//
// Exclusive tables are guarded by an advisory lock: while one TDBF holds a
// table exclusively no other (in any process) can open it, and an exclusive
// open fails while anyone else has the table open.
class TDBF
{
public:
    // `decimalSeparator` is what numbers read from "N"/"F" fields use, and what
    // SetFieldData accepts besides "."; by default the system locale's.
    explicit TDBF(QChar decimalSeparator = systemDecimalSeparator());
    // Closes an open table; a pending change is discarded, as with Close.
    ~TDBF();
    TDBF(const TDBF&) = delete;
    TDBF& operator=(const TDBF&) = delete;

    // The system locale's decimal separator ("." under C.UTF-8).
    static QChar systemDecimalSeparator();

    // Path of the table file. Only while closed; the extension must be ".DBF"
    // in any letter case.
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& name);

    // Open mode (default false). Only while closed.
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool exclusive);

    QChar DecimalSeparator() const { return m_decimalSeparator; }
    void SetDecimalSeparator(QChar separator) { m_decimalSeparator = separator; }

    // The clock whose date goes into the header on every write (the system's
    // by default); it must outlive the table.
    void SetClock(const common::Clock& clock) { m_clock = &clock; }

    // State.
    bool Active() const { return m_active; }
    // The record buffer holds a change not yet written.
    bool Modified() const { return m_modified; }
    // Current record, 0 when the table has no records.
    int RecNo() const { return m_recNo; }
    int RecordCount() const;
    int FieldCount() const { return m_active ? static_cast<int>(m_fields.size()) : 0; }
    int HeaderLength() const;
    int RecordLength() const;

    // Descriptor of field `field` (1..FieldCount, else ED "...: Неверный номер поля: n").
    QString FieldName(int field) const;
    QChar FieldType(int field) const;  // 'C', 'N', 'F', 'D', 'L' or whatever the file says
    int FieldSize(int field) const;  // length in bytes
    int FieldDecimals(int field) const;
    // Number of the field with this name (case-insensitive), 0 when there is none.
    int FieldNo(const QString& name) const;

    // Appends a field definition for CreateTable; only while closed.
    // `type` is a FieldTypeCode; `size` is ignored for "L" (1) and "D" (8);
    // `FldPrecision` is the number of decimals of "N" and "F".
    void AddFieldDefs(const QString& name, int type, int size, int FldPrecision);
    // Writes a new empty table at TableName (replacing any file there) from the
    // field definitions, then opens it.
    void CreateTable();
    // Opens TableName and reads record 1 when there is one. A file that cannot
    // be opened for reading and writing is refused with the reason: missing,
    // a folder, no access, a read-only disk, or in use by another program.
    void Open();
    // Closes the file and forgets the field list; a pending change is lost.
    void Close();
    // Close when open, then Open.
    void Reopen();

    // Navigation: each writes a pending change first, then moves and reads.
    // Next on the last record and Prior on the first do nothing at all.
    void First();
    void Last();
    void Next();
    void Prior();
    void GoToRecord(int recNo);
    // True on the last record and on an empty table.
    bool AtLastRecord() const { return m_recNo == RecordCount(); }

    // Field of the buffered record as text: "C" trimmed, "D" as "dd.mm.yy",
    // "N"/"F" with the decimal separator, "L" as "True", "False", " " or "".
    QString GetFieldData(int field) const;
    // Whole-table scans: every record in order, read many at a time, handed to `visit`
    // with its number and raw bytes (the deletion flag first). A pending change is written
    // first; the current record and the buffer stay as they are.
    void ScanRecords(const std::function<void(int recNo, const char* record)>& visit);
    // The same for records first..last (cut to the table).
    void ScanRange(int first, int last, const std::function<void(int recNo, const char* record)>& visit);
    // Field `field` of a record's raw bytes, read as GetFieldData reads the buffer.
    QString FieldData(const char* record, int field) const;
    static bool IsDeletedRecord(const char* record) { return record[0] == '*'; }
    // Puts the value into the buffer (not yet into the file) and sets Modified.
    // "D" takes "dd.mm.yy" (years 00..50 are 2000..2050), "L" takes
    // TRUE/YES/FALSE/NO in any case, "N"/"F" take "." or the decimal separator.
    void SetFieldData(int field, const QString& value);
    // Writes the buffered record (when the table has records).
    void Post();
    // Forgets a pending change: the buffer is read again from the current record, so a
    // write that failed is not retried by the next navigation.
    void Cancel();
    // Adds a blank record at the end and makes it current.
    void Append();
    bool IsDeleted() const;
    // Marks or unmarks the current record as deleted and writes it at once.
    void SetDeleted(bool deleted);
    // Removes the records marked deleted, keeping the order of the others,
    // and shortens the file. Record 1 becomes current.
    // These three replace the file, so they refuse (with the same text as a
    // refused Open) while any other TDBF or process has the table open.
    void PackTable();
    // Removes all records and shortens the file.
    void EmptyTable();
    // Cuts the file to header + records + end byte, by way of "~~Zezo~~.tmp"
    // in the current working folder, and reopens the table.
    // A failure of any of these three before the file is replaced leaves the
    // table open, shared again when it was shared, with its records intact and
    // no temporary file behind.
    void RewriteTable();

private:
    class SoleUse;

    struct Field
    {
        QByteArray descriptor;  // the 32 bytes as on disk
        int offset = 0;  // first byte within the record
        int length = 0;
        int decimals = 0;
        char type = 0;
    };

    void readHeader(qint64 fileSize);
    void readRecord();
    void writeRecord();
    void writeHeader();
    void writeDbfDate();
    void writePending();
    void setCount(int count);
    void writeEof(qint64 at, const QString& failure);
    void checkRecords(const char* operation) const;
    void closeFile();
    const Field& field(int field, const char* operation) const
    {
        if (field <= 0 || field > FieldCount()) [[unlikely]]
            throwFieldNumber(field, operation);
        return m_fields[field - 1];
    }
    [[noreturn]] static void throwFieldNumber(int field, const char* operation);
    void storeNumber(const Field& f, QStringView value, int fieldNo);
    void storeDate(const Field& f, QStringView value, int fieldNo);
    void storeText(const Field& f, const QByteArray& bytes, int fieldNo);
    [[noreturn]] void throwDataError(int fieldNo) const;
    [[noreturn]] void throwSizeError(int fieldNo) const;
    bool oem() const;
    qint64 recordPos(int recNo) const;

    QString m_tableName;
    bool m_exclusive = false;
    QChar m_decimalSeparator;
    const common::Clock* m_clock;

    bool m_active = false;
    bool m_modified = false;
    int m_recNo = 0;
    int m_fd = -1;
    bool m_soleUse = false;  // a shared table held exclusively for the moment
    QByteArray m_header;  // 32-byte header image, the record count included
    QVector<Field> m_fields;  // definitions before CreateTable, the file's after Open
    std::vector<char> m_record;  // MaxRecordLength bytes
    bool m_recordUnread = false;  // the buffer holds no record: its read failed
    int m_recordsInFile = 0;  // complete records the file holds, at most RecordCount
    std::vector<char> m_io;  // scratch for writes of more than one record
};

}  // namespace dbf
