// The infoblock table baseib.dbf.
#include "knowledge/infoblocktable.h"

#include <QFile>
#include <QLocale>
#include <cmath>

#include "common/errors.h"
#include "common/paths.h"

namespace knowledge {
namespace {

// Wraps a dbf::TDBF table holding the infoblock records. kFields lists the sixteen field layouts
// in record order; it is used to create a new file, to recognise an existing one and to check
// values before they are written. list, findInib and nameOf scan the raw records through
// ScanRecords and read fields from the bytes with FieldData. Writers position the table with
// GoToRecord or Append and then write all sixteen fields through writeFields. Stored dates are day
// serials counted from kSerialEpoch, and dateText turns them into short dates.
struct FieldDef
{
    const char* name;
    int type;
    int size;
    int decimals;
};

// Entry i describes field number i+1, in the order of InfoblockField and of the InfoblockRecord
// members used by the pointer arrays below.
constexpr FieldDef kFields[] = {
    {"ID", dbf::ftNumeric, 4, 0},         {"INIB", dbf::ftCharacter, 16, 0},      {"TypeIB", dbf::ftNumeric, 1, 0},
    {"Creater", dbf::ftNumeric, 4, 0},    {"Editor", dbf::ftNumeric, 4, 0},       {"Dir", dbf::ftCharacter, 64, 0},
    {"Name", dbf::ftCharacter, 128, 0},   {"Copyright", dbf::ftCharacter, 64, 0}, {"DateTimeCr", dbf::ftFloat, 13, 5},
    {"DateTimeUpd", dbf::ftFloat, 13, 5}, {"Version", dbf::ftNumeric, 2, 0},      {"URL", dbf::ftCharacter, 128, 0},
    {"Tags", dbf::ftCharacter, 128, 0},   {"Access", dbf::ftCharacter, 16, 0},    {"Marks", dbf::ftCharacter, 32, 0},
    {"Hash", dbf::ftCharacter, 64, 0},
};

// Day serial 0 is this date, so serial 1.0 is 31 December 1899.
const QDate kSerialEpoch(1899, 12, 30);

}  // namespace

InfoblockTable::InfoblockTable() : m_table(std::make_unique<dbf::TDBF>()) { }
InfoblockTable::~InfoblockTable() = default;

QString InfoblockTable::defaultPath() { return common::dataPath(common::folders::Base + QStringLiteral("baseib.dbf")); }

void InfoblockTable::defineFields(dbf::TDBF& table)
{
    // Fields are added in kFields order so their numbers match InfoblockField.
    for (const FieldDef& f : kFields)
        table.AddFieldDefs(QLatin1String(f.name), f.type, f.size, f.decimals);
}

void InfoblockTable::openOrCreate(const QString& path)
{
    // Opening again closes the previous table first.
    if (m_table->Active())
        m_table->Close();
    m_table->SetTableName(path);
    m_table->SetExclusive(false);
    if (QFile::exists(path)) {
        m_table->Open();
        // Another table under this name would fail on every field read; refuse it once here.
        bool ours = m_table->FieldCount() >= static_cast<int>(std::size(kFields));
        for (int i = 0; ours && i < static_cast<int>(std::size(kFields)); ++i)
            ours = m_table->FieldName(i + 1).compare(QLatin1String(kFields[i].name).left(10), Qt::CaseInsensitive) == 0
                && m_table->FieldSize(i + 1) == kFields[i].size;
        if (!ours) {
            // Closes before throwing, so a refused file leaves the object closed.
            m_table->Close();
            throw dbf::ED(QStringLiteral("Open: ") + path + QStringLiteral(" - не таблица инфоблоков (другие поля)"));
        }
        return;
    }
    // A missing file is created with the sixteen fields defined first.
    defineFields(*m_table);
    m_table->CreateTable();
}

bool InfoblockTable::isOpen() const { return m_table->Active(); }

void InfoblockTable::close()
{
    if (m_table->Active())
        m_table->Close();
}

// A closed table reports 0 here and in recNo.
int InfoblockTable::recordCount() const { return m_table->Active() ? m_table->RecordCount() : 0; }

int InfoblockTable::recNo() const { return m_table->Active() ? m_table->RecNo() : 0; }

ListFill InfoblockTable::list(const SectionLevels& selected)
{
    ListFill fill;
    // hasRecords stays false, so the caller leaves the grid as it was.
    if (!m_table->Active() || m_table->RecordCount() <= 0)
        return fill;
    fill.hasRecords = true;
    const dbf::TDBF& t = *m_table;
    // "root" as the first level selects every section and skips the section test.
    const bool all = selected[0] == QLatin1String("root");
    try {
        m_table->ScanRecords([&](int recNo, const char* rec) {
            // Deleted records are skipped.
            if (dbf::TDBF::IsDeletedRecord(rec) || (!all && !belongsTo(selected, t.FieldData(rec, fDir))))
                return;
            fill.rows.push_back(rowOf(recNo, rec));
        });
    } catch (const dbf::ED& e) {
        // The rows collected before the fault are returned along with the error text.
        fill.error = e.text();
    }
    return fill;
}

void InfoblockTable::goTo(int recNo) { m_table->GoToRecord(recNo); }

ListRow InfoblockTable::rowOf(int recNo, const char* record) const
{
    const dbf::TDBF& t = *m_table;
    // The order follows the ListRow members: name, inib, created, updated, id, recNo. The fragment
    // is left empty.
    return ListRow{t.FieldData(record, fName),        t.FieldData(record, fINIB), t.FieldData(record, fDateTimeCr),
                   t.FieldData(record, fDateTimeUpd), t.FieldData(record, fID),   recNo};
}

InfoblockRecord InfoblockTable::current() const
{
    InfoblockRecord r;
    // With no current record, every field comes back empty.
    if (!m_table->Active() || m_table->RecNo() <= 0)
        return r;
    QString* fields[] = {&r.id,   &r.inib,      &r.typeIB,     &r.creater,     &r.editor,  &r.dir,
                         &r.name, &r.copyright, &r.dateTimeCr, &r.dateTimeUpd, &r.version, &r.url,
                         &r.tags, &r.access,    &r.marks,      &r.hash};
    // Reads at most sixteen fields and no more than the table has, mapping field i+1 to the i-th
    // pointer.
    const int n = std::min(m_table->FieldCount(), static_cast<int>(std::size(fields)));
    for (int i = 0; i < n; ++i)
        *fields[i] = m_table->GetFieldData(i + 1);
    return r;
}

bool InfoblockTable::markDeleted(int recNo)
{
    // Valid record numbers run from 1 to RecordCount.
    if (!m_table->Active() || recNo < 1 || recNo > m_table->RecordCount())
        return false;
    m_table->GoToRecord(recNo);
    m_table->SetDeleted(true);
    return true;
}

void InfoblockTable::pack()
{
    if (m_table->Active() && m_table->RecordCount() > 0)
        m_table->PackTable();
}

int InfoblockTable::append(const InfoblockRecord& r)
{
    m_table->Append();
    // The record number is read after writeFields has posted the new record.
    writeFields(r);
    return m_table->RecNo();
}

void InfoblockTable::writeFields(const InfoblockRecord& r)
{
    const QString* fields[] = {&r.id,   &r.inib,      &r.typeIB,     &r.creater,     &r.editor,  &r.dir,
                               &r.name, &r.copyright, &r.dateTimeCr, &r.dateTimeUpd, &r.version, &r.url,
                               &r.tags, &r.access,    &r.marks,      &r.hash};
    // All sixteen fields are written, then a single Post commits them.
    for (int i = 0; i < 16; ++i)
        m_table->SetFieldData(i + 1, *fields[i]);
    m_table->Post();
}

int InfoblockTable::findInib(const QString& inib)
{
    int found = 0;
    if (!m_table->Active())
        return found;
    const dbf::TDBF& t = *m_table;
    m_table->ScanRecords([&](int recNo, const char* rec) {
        // The first live match is kept; later matches are ignored although the scan continues.
        if (!found && !dbf::TDBF::IsDeletedRecord(rec) && t.FieldData(rec, fINIB) == inib)
            found = recNo;
    });
    return found;
}

void InfoblockTable::replace(int recNo, const InfoblockRecord& r)
{
    m_table->GoToRecord(recNo);
    writeFields(r);
}

QString InfoblockTable::misfit(const InfoblockRecord& r)
{
    const QString* fields[] = {&r.id,   &r.inib,      &r.typeIB,     &r.creater,     &r.editor,  &r.dir,
                               &r.name, &r.copyright, &r.dateTimeCr, &r.dateTimeUpd, &r.version, &r.url,
                               &r.tags, &r.access,    &r.marks,      &r.hash};
    // kFields[i] is paired with fields[i], so the array order must match the field order.
    for (int i = 0; i < static_cast<int>(std::size(kFields)); ++i) {
        const FieldDef& f = kFields[i];
        const QString value = fields[i]->trimmed();
        const auto refusal = [&] {
            return QStringLiteral("поле %1: '%2' не помещается в %3 знаков")
                .arg(QLatin1String(f.name), value.left(32))
                .arg(f.size);
        };
        if (f.type == dbf::ftCharacter) {
            // Text fields are checked by character count against the field width.
            if (value.size() > f.size)
                return refusal();
            continue;
        }
        // An empty number passes.
        if (value.isEmpty())
            continue;
        QString dotted = value;
        // A comma is accepted as the decimal separator.
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = dotted.toDouble(&ok);
        // Width is checked after formatting with the field's decimals: "45393,5" in DateTimeCr
        // (13, 5) becomes "45393.50000", 11 characters, which fits; an ID of "12345" is 5
        // characters against a width of 4, so it is refused.
        if (!ok || QString::number(v, 'f', f.decimals).size() > f.size)
            return refusal();
    }
    return {};
}

int InfoblockTable::store(int recNo, const InfoblockRecord& r)
{
    if (!m_table->Active())
        throw common::Error(QStringLiteral("Таблица инфоблоков не открыта"));
    // Refusal happens before the table moves or appends, so nothing changes.
    const QString why = misfit(r);
    if (!why.isEmpty())
        throw common::Error(QStringLiteral("Запись инфоблока не помещается в таблицу: ") + why);
    // Record number 0 means a new record.
    const bool appending = recNo == 0;
    if (appending) {
        m_table->Append();
    } else {
        m_table->GoToRecord(recNo);
    }
    try {
        writeFields(r);
    } catch (...) {
        // Cancel drops the pending edit before the rethrow.
        m_table->Cancel();
        if (appending) {
            try {
                // The appended blank is marked deleted so list, findInib and nameOf skip it; a
                // second failure here is swallowed.
                m_table->SetDeleted(true);
            } catch (...) {
                // The first failure is the one to report; the blank record stays visible.
            }
        }
        // Rethrows the original write failure.
        throw;
    }
    return m_table->RecNo();
}

QString InfoblockTable::nameOf(const QString& inib)
{
    QString name;
    bool found = false;
    if (!m_table->Active())
        return name;
    const dbf::TDBF& t = *m_table;
    m_table->ScanRecords([&](int, const char* rec) {
        // The first live match gives the name; later matches are ignored.
        if (!found && !dbf::TDBF::IsDeletedRecord(rec) && t.FieldData(rec, fINIB) == inib) {
            found = true;
            name = t.FieldData(rec, fName);
        }
    });
    return name;
}

int InfoblockTable::fieldSize(int field)
{
    // Field numbers are 1-based; anything outside 1..16 gives 0.
    return field >= 1 && field <= static_cast<int>(std::size(kFields)) ? kFields[field - 1].size : 0;
}

bool InfoblockTable::isNumberField(int field)
{
    return field >= 1 && field <= static_cast<int>(std::size(kFields))
        && (kFields[field - 1].type == dbf::ftNumeric || kFields[field - 1].type == dbf::ftFloat);
}

QChar InfoblockTable::dateSeparator()
{
    // The first character of the short date format that is neither a letter nor a space.
    for (QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace())
            return c;
    // Falls back to '.' when the format has no such character.
    return QLatin1Char('.');
}

QString InfoblockTable::dateText(const QString& stored, QChar separator)
{
    QString t = stored.trimmed();
    // A comma decimal separator is accepted, as in misfit.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double serial = t.toDouble(&ok);
    // Far outside any calendar the program meets: no date rather than an overflow.
    if (!ok || !(std::abs(serial) < 3e6))
        return {};
    // The date part of the serial; a time that rounds up to midnight belongs to the next day.
    double whole = std::floor(serial);
    // The fraction is measured in milliseconds: 45393.999999999 gives 86399999.9, which rounds to
    // 86400000, so the date becomes day 45394.
    if (std::llround((serial - whole) * 86400000.0) >= 86400000)
        whole += 1;
    const QDate d = kSerialEpoch.addDays(static_cast<qint64>(whole));
    const auto two = [](int v) {
        // Keeps the last two digits, so the year 2024 shows as "24".
        v = std::abs(v) % 100;
        const QChar digits[2] = {QChar(u'0' + v / 10), QChar(u'0' + v % 10)};
        return QString(digits, 2);
    };
    const QChar sep = separator.isNull() ? dateSeparator() : separator;
    // Day, month, year order is fixed whatever the locale's order.
    return two(d.day()) + sep + two(d.month()) + sep + two(d.year());
}

// Five decimals, with leading spaces removed and cut to 14 characters: 45638.520833 gives
// "45638.52083".
QString InfoblockTable::timeText(double daySerial) { return QString::number(daySerial, 'f', 5).trimmed().left(14); }

}  // namespace knowledge
