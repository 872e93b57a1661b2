// The infoblock table baseib.dbf: its sixteen fields, the section list and the record's properties.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "dbf/tdbf.h"
#include "knowledge/sections.h"

namespace knowledge {

// Field numbers of baseib.dbf.
enum InfoblockField : int {
    fID = 1,
    fINIB,
    fTypeIB,
    fCreater,
    fEditor,
    fDir,
    fName,
    fCopyright,
    fDateTimeCr,
    fDateTimeUpd,
    fVersion,
    fURL,
    fTags,
    fAccess,
    fMarks,
    fHash,
};

// The sixteen fields as text, as TDBF reads and writes them.
struct InfoblockRecord
{
    QString id, inib, typeIB, creater, editor, dir, name, copyright;
    QString dateTimeCr, dateTimeUpd, version, url, tags, access, marks, hash;
};

// One row of the list: what the normal view shows in columns 0..5. The dates are kept as
// stored and shown through dateText, so a long list is not formatted row by row.
struct ListRow
{
    QString name;
    QString inib;
    QString created;  // DateTimeCr as stored ("45393.50000")
    QString updated;  // DateTimeUpd as stored
    QString id;
    int recNo = 0;
    QString fragment;  // a search hit's words around the match, the match between \x02 and \x03
    bool operator==(const ListRow&) const = default;
};

struct ListFill
{
    bool hasRecords = false;  // an empty table leaves the grid as it was
    std::vector<ListRow> rows;
    // Why the scan stopped early (a torn table): the rows before the fault are kept.
    QString error;
};

class InfoblockTable
{
public:
    InfoblockTable();
    ~InfoblockTable();

    static QString defaultPath();  // "base/baseib.dbf"
    // Declares the sixteen fields on a closed table.
    static void defineFields(dbf::TDBF& table);

    // Opens the file when it exists, else creates it; throws dbf::ED.
    void openOrCreate(const QString& path = defaultPath());
    bool isOpen() const;
    void close();

    int recordCount() const;
    int recNo() const;
    // Live records of the selected section, in record order. The table stays on its current
    // record, so whatever is opened or being edited keeps its place.
    ListFill list(const SectionLevels& selected);
    void goTo(int recNo);
    // The list row of a record's raw bytes, as a scan hands them over.
    ListRow rowOf(int recNo, const char* record) const;
    // The fields of the record the table stands on (empty when there is none).
    InfoblockRecord current() const;
    // Marks record `recNo` deleted (written at once); false when there is no such record.
    bool markDeleted(int recNo);
    void pack();
    // Appends a record with these fields; returns its number.
    int append(const InfoblockRecord& r);
    // Number of the first live record with this identifier, 0 when there is none. The table
    // stays on its current record.
    int findInib(const QString& inib);
    // Writes these fields over record `recNo`.
    void replace(int recNo, const InfoblockRecord& r);
    // Writes the fields over record `recNo`, or appends them as a new record when `recNo` is 0,
    // and returns the record's number. All or nothing: fields that do not fit are refused before
    // anything is written, a failed write leaves no change pending for the next navigation, and
    // a record appended for a write that failed is marked deleted. Throws dbf::ED or common::Error.
    int store(int recNo, const InfoblockRecord& r);
    // Why these fields would not go into the table (a text too long, a number that is not
    // one or is too wide); empty when they fit.
    static QString misfit(const InfoblockRecord& r);
    // The name of the first live record with this identifier, read without moving the table;
    // empty when there is none.
    QString nameOf(const QString& inib);
    // Width in bytes of field 1..16, and whether it holds a number.
    static int fieldSize(int field);
    static bool isNumberField(int field);

    dbf::TDBF& dbf() { return *m_table; }

    // A day serial as stored ("45638.52083" or "45638,52083") shown as a short date
    // "dd/mm/yy", with `separator` or else the locale's date separator.
    static QString dateText(const QString& stored, QChar separator = {});
    static QChar dateSeparator();
    // Day serial with five decimals, leading spaces removed ("45638.52083").
    static QString timeText(double daySerial);

private:
    void writeFields(const InfoblockRecord& r);

    std::unique_ptr<dbf::TDBF> m_table;
};

}  // namespace knowledge
