// The editing session: creating, editing, saving and publishing infoblocks.
#include "knowledge/editsession.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

#include "common/dates.h"
#include "common/errors.h"
#include "common/guard.h"
#include "common/texts.h"
#include "knowledge/knowledgebase.h"

namespace knowledge {
namespace {

// Widest record number the 4-digit ID field holds.
constexpr int kLargestId = 9999;

// Only record numbers 1..9999 fit the ID text; 0, negatives and 10000 give an empty string.
QString idText(int recNo) { return recNo > 0 && recNo <= kLargestId ? QString::number(recNo) : QString(); }

QString saveFailure(const QString& why) { return QStringLiteral("Инфоблок не сохранён: ") + why; }

}  // namespace

EditSession::EditSession(KnowledgeBase& kb, QObject* parent) : QObject(parent), m_kb(kb) { }

void EditSession::setState(EditState s)
{
    // changed() fires even when the state is unchanged, since flags and targets may have changed
    // with it.
    m_state = s;
    emit changed();
}

// ---------------------------------------------------------------- states

InfoblockProperties EditSession::startNew()
{
    m_newMode = true;
    m_editDown = false;
    m_targetRecNo = 0;
    m_targetInib.clear();
    m_questionRow = {};
    // Forgetting the text box's source makes a later startEdit open its document again.
    m_textInib.clear();
    m_textCut = false;
    // EditId is preset to the table's current record count; a save overwrites it with the record
    // actually written.
    m_edited.EditId = m_kb.table().recordCount();
    m_kb.list().setNewRow(true);

    InfoblockProperties p;
    p.dir = m_kb.currentSectionPath();
    p.name = QStringLiteral("Новый_Инфоблок");
    p.copyright = QStringLiteral("no copyright");
    p.created = p.updated = panelTime(m_kb.clock().now());
    p.creater = p.editor = p.version = QStringLiteral("1");
    setState(EditState::Creating);
    return p;
}

bool EditSession::startEdit(const ListRow& row)
{
    const QString inib = row.inib.trimmed().left(kInibParseLimit);
    // A row without an identifier or record number changes nothing and returns false.
    if (inib.isEmpty() || row.recNo <= 0)
        return false;
    m_newMode = false;
    m_editDown = true;
    m_kb.list().setNewRow(false);
    m_targetRecNo = row.recNo;
    m_targetInib = inib;
    m_questionRow = row;
    // A question that comes from startEdit resumes into Editing, not into the state that held
    // before it.
    m_resume = EditState::Editing;
    // The text box must hold this infoblock before it is edited: open it unless it is
    // there already or on its way.
    const bool onItsWay = m_kb.documentPending() && m_kb.openedRecNo() == row.recNo && m_kb.openedInib() == inib;
    if (m_textInib != inib && !onItsWay)
        m_kb.openListed(row);
    else
        m_kb.table().goTo(row.recNo);
    setState(EditState::Question);
    return true;
}

bool EditSession::asksBeforeLeaving(bool textModified) const { return m_editDown || (saveEnabled() && textModified); }

void EditSession::ask(const ListRow& clicked)
{
    // A second question must not overwrite m_resume with Question, or continueEditing would return
    // to the question itself.
    if (m_state == EditState::Question)
        return;
    m_questionRow = clicked;
    m_resume = m_state;
    setState(EditState::Question);
}

void EditSession::continueEditing()
{
    if (m_state != EditState::Question)
        return;
    // A question asked while viewing resumes as Editing, so the edit fields open.
    setState(m_resume == EditState::Viewing ? EditState::Editing : m_resume);
}

void EditSession::leave()
{
    m_newMode = false;
    m_editDown = false;
    m_targetRecNo = 0;
    m_targetInib.clear();
    // m_textInib stays, so the box's source is still known if the same infoblock is edited again.
    m_kb.list().setNewRow(false);
    setState(EditState::Viewing);
}

// ---------------------------------------------------------------- the text box

bool EditSession::takesDocument(const Document& document, bool textModified) const
{
    switch (m_state) {
    case EditState::Viewing:
        return true;
    case EditState::Creating:
        return false;
    case EditState::Editing:
    case EditState::Question:
        // A document is accepted only when it is the target's own and the text is untouched. While
        // creating, none is accepted, so typed text is never replaced.
        return !m_targetInib.isEmpty() && document.inib == m_targetInib && !textModified;
    }
    return false;
}

void EditSession::documentTaken(const Document& document)
{
    m_textInib = document.inib;
    m_textCut = document.cut;
    // The shown and total byte counts are kept so that save can report how much of a cut document
    // is in the box.
    m_textShown = document.shownBytes;
    m_textTotal = document.totalBytes;
}

// ---------------------------------------------------------------- save and publish

int EditSession::targetRecord()
{
    InfoblockTable& t = m_kb.table();
    // The record may have moved (a pack) since editing began; the identifier is the key.
    if (m_targetRecNo >= 1 && m_targetRecNo <= t.recordCount()) {
        t.goTo(m_targetRecNo);
        if (!t.dbf().IsDeleted() && t.current().inib.trimmed() == m_targetInib)
            return m_targetRecNo;
    }
    const int recNo = t.findInib(m_targetInib);
    if (recNo <= 0)
        throw common::Error(
            saveFailure(QStringLiteral("инфоблока ") + m_targetInib + QStringLiteral(" больше нет в таблице")));
    // The table is left positioned on the record, because save reads table.current() right after
    // this returns.
    t.goTo(recNo);
    return recNo;
}

void EditSession::save(const QString& text, const InfoblockProperties& fields)
{
    if (!saveEnabled())
        throw common::Error(saveFailure(QStringLiteral("нет инфоблока в работе")));
    InfoblockTable& table = m_kb.table();
    if (!table.isOpen())
        throw common::Error(saveFailure(QStringLiteral("таблица инфоблоков не открыта")));
    if (m_textCut)
        throw common::Error(saveFailure(
            QStringLiteral("в редакторе только начало документа (%1 из %2 байт); сохранение заменило бы файл "
                           "этим началом")
                .arg(m_textShown)
                .arg(m_textTotal)));
    if (!m_newMode && m_textInib != m_targetInib)
        throw common::Error(
            saveFailure(QStringLiteral("текст инфоблока ") + m_targetInib + QStringLiteral(" ещё не загружен")));

    // Changes go into a copy, so m_edited keeps the last saved values whenever this save throws.
    EditedInfoblock e = m_edited;
    e.EditType = static_cast<quint8>(std::clamp(fields.type, 0, 5));
    e.EditCreater = 1;
    e.EditEditor = 1;
    e.EditDir = common::bounded(fields.dir, EditedInfoblock::kDirCapacity);
    e.EditName = common::bounded(fields.name, EditedInfoblock::kNameCapacity);
    e.EditPicture = common::bounded(fields.picture, EditedInfoblock::kPictureCapacity);
    e.EditCopyright = common::bounded(fields.copyright, EditedInfoblock::kCopyrightCapacity);
    e.EditVersion = 1;
    e.EditUrl = common::bounded(fields.url, EditedInfoblock::kUrlCapacity);
    e.EditTags = common::bounded(fields.tags, EditedInfoblock::kTagsCapacity);
    e.EditAccess = common::bounded(fields.access, EditedInfoblock::kAccessCapacity);
    const double now = common::toDaySerial(m_kb.clock().now());
    const QString nowText = InfoblockTable::timeText(now);
    e.EditUpdated = now;

    InfoblockRecord rec;
    InfoblockRecord before;
    int recNo = 0;
    QString inib;
    if (m_newMode) {
        inib = makeInib(m_kb.random());
        // A new record's ID text is derived from the next record number. store() is given 0 and
        // returns the number actually used.
        recNo = table.recordCount() + 1;
        e.EditCreated = now;
        rec.dateTimeCr = nowText;
    } else {
        recNo = targetRecord();
        // The old record is kept both as the base for the new one and to restore it if the file
        // cannot be replaced.
        before = table.current();
        rec = before;
        inib = m_targetInib;
        // An existing infoblock keeps its creation time from the table: a "45638,52083" stamp
        // reads as 45638.52083.
        e.EditCreated = storedSerial(before.dateTimeCr);
    }
    rec.id = idText(recNo);
    rec.inib = inib;
    rec.typeIB = QString::number(e.EditType);
    rec.creater = QString::number(e.EditCreater);
    rec.editor = QString::number(e.EditEditor);
    rec.dir = e.EditDir;
    rec.name = e.EditName;
    rec.copyright = e.EditCopyright;
    rec.dateTimeUpd = nowText;
    // The record is checked before any file or table write, so a misfit leaves both untouched.
    const QString misfit = InfoblockTable::misfit(rec);
    if (!misfit.isEmpty())
        throw common::Error(saveFailure(misfit));

    // The new text goes to a temporary file first; the old file is replaced only once the
    // record is written, and the record goes back when the replacement fails.
    const QString path = infoblockFile(inib);
    if (path.isEmpty())
        throw common::Error(saveFailure(QStringLiteral("недопустимый идентификатор ") + inib));
    const QByteArray bytes = fileBytes(text);
    QSaveFile file(path);
    // Without direct-write fallback, QSaveFile never writes straight into the old file. A failed
    // commit therefore leaves that file whole.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw common::Error(saveFailure(QStringLiteral("файл ") + path + QStringLiteral(": ") + file.errorString()));
    try {
        recNo = table.store(m_newMode ? 0 : recNo, rec);
    } catch (const std::exception& failure) {
        throw common::Error(saveFailure(common::errorText(failure)));
    }
    // The record is already stored here, so a failed commit undoes it. A new record is marked
    // deleted and an existing one gets its old contents back; if that undo fails too, both reasons
    // are thrown.
    if (!file.commit()) {
        const QString why = saveFailure(QStringLiteral("файл ") + path + QStringLiteral(": ") + file.errorString());
        try {
            if (m_newMode)
                table.markDeleted(recNo);
            else
                table.store(recNo, before);
        } catch (const std::exception& undo) {
            throw common::Error(why + QStringLiteral("; запись таблицы не возвращена: ") + common::errorText(undo));
        }
        throw common::Error(why);
    }

    e.EditId = recNo;
    e.EditInib = inib;
    // Session fields change only after both the file and the record are written.
    m_edited = e;
    m_targetRecNo = recNo;
    m_targetInib = inib;
    m_textInib = inib;
    m_textCut = false;
    m_newMode = false;
    m_editDown = false;
    m_kb.list().setNewRow(false);
    setState(EditState::Editing);
    // The save stands even when the list cannot be filled again; that failure is reported apart.
    common::runGuarded([this] { m_kb.fillList(); });
    emit saved(recNo);
}

QByteArray EditSession::publish(const QString& text, const InfoblockProperties& fields)
{
    save(text, fields);
    const QString path = infoblockFile(m_edited.EditInib);
    QFile file(path);
    // The file is read back so that the bytes sent, and the size in the header, are exactly what
    // was saved.
    if (!file.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("Инфоблок не опубликован: файл ") + path + QStringLiteral(": ")
                            + file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw common::Error(QStringLiteral("Инфоблок не опубликован: файл ") + path + QStringLiteral(": ")
                            + file.errorString());
    // The header is encoded as Windows-1251 and placed directly before the file's bytes.
    return common::toCp1251(publishHeader(m_edited, bytes.size())) + bytes;
}

QByteArray EditSession::fileBytes(const QString& text)
{
    QString t = text;
    // Line ends are normalised to LF first, so mixed CR LF and LF input is treated the same.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.isEmpty())
        return {};
    // One trailing newline is dropped before the final CR LF is added, so "a\nb\n" and "a\r\nb"
    // both give "a\r\nb\r\n". A lone "\n" gives "\r\n", and an empty text gives no bytes at all.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return common::toCp1251(t + QStringLiteral("\r\n"));
}

QString EditSession::publishHeader(const EditedInfoblock& e, qint64 fileSize)
{
    // Pieces are cut at "#" on arrival: a "#" inside a text would shift every field after it.
    const auto text = [](const QString& s) {
        QString t = s;
        // Only the text fields are escaped. Numbers and the ID are written as they are.
        t.replace(QLatin1Char('#'), QLatin1Char('?'));
        return t;
    };
    const QStringList items = {
        QStringLiteral("infoblock"),
        idText(e.EditId),
        text(e.EditInib),
        QString::number(fileSize),
        QString::number(e.EditCreater),
        QString::number(e.EditEditor),
        text(e.EditDir),
        text(e.EditName),
        text(e.EditCopyright),
        InfoblockTable::timeText(e.EditCreated),
        InfoblockTable::timeText(e.EditUpdated),
        text(e.EditUrl),
        text(e.EditTags),
        text(e.EditAccess),
        text(e.EditMarks),
        text(e.EditHash),
    };
    QString header;
    // Every item, including the last, is followed by "#", so the header ends with "#".
    for (const QString& item : items)
        header += item + QLatin1Char('#');
    return header;
}

// The year has two digits, so a timestamp in 2024 is shown as "24".
QString EditSession::panelTime(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yy-hh:mm")); }

double EditSession::storedSerial(const QString& stored)
{
    QString t = stored.trimmed();
    // A comma is accepted as the decimal separator, so either form of the stored stamp parses.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

QString EditSession::linkToLastRead()
{
    const QString inib = m_kb.document().inib;
    if (inib.isEmpty())
        return {};
    const QString name = m_kb.table().nameOf(inib);
    // Both the address and the link text are HTML-escaped. The text falls back to the INIB when
    // the table has no name for it.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(infoblockAddress(inib, m_kb.currentSectionPath()).toHtmlEscaped(),
             (name.isEmpty() ? inib : name).toHtmlEscaped());
}

}  // namespace knowledge
