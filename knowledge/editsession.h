// The editing session of the knowledge base: the infoblock being created or edited, the edit flags and
// the question before leaving, saving into the table and the file, and the bytes that publish it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "knowledge/infoblocktable.h"

class QDateTime;

namespace knowledge {

class KnowledgeBase;
struct Document;

// What the last save collected, and what a publish sends.
struct EditedInfoblock
{
    static constexpr int kInibCapacity = 10;
    static constexpr int kDirCapacity = 64;
    static constexpr int kNameCapacity = 128;
    static constexpr int kPictureCapacity = 14;
    static constexpr int kCopyrightCapacity = 64;
    static constexpr int kUrlCapacity = 128;
    static constexpr int kTagsCapacity = 128;
    static constexpr int kAccessCapacity = 16;

    qint32 EditId = 0;  // the record the last save wrote
    QString EditInib;
    quint8 EditType = 0;
    qint32 EditCreater = 1;
    qint32 EditEditor = 1;
    QString EditDir;
    QString EditName;
    QString EditPicture;
    QString EditCopyright;
    double EditCreated = 0;  // day serials
    double EditUpdated = 0;
    quint16 EditVersion = 1;
    QString EditUrl;
    QString EditTags;
    QString EditAccess;
    QString EditMarks = QStringLiteral("none");
    QString EditHash = QStringLiteral("none");
};

// The property panel's fields: the editable ones that a save reads, and the ones only shown.
struct InfoblockProperties
{
    QString dir, name, picture, copyright, url, tags, access;
    int type = 0;
    QString creater, editor, created, updated, version;
};

enum class EditState {
    Viewing,  // the editor follows what is read; save and publish are off
    Creating,  // a new infoblock not yet saved (NewMode)
    Editing,  // an infoblock of the table, or the new one after its first save
    Question,  // TEditSel asks whether to leave; the main window waits for the answer
};

class EditSession : public QObject
{
    Q_OBJECT
public:
    explicit EditSession(KnowledgeBase& kb, QObject* parent = nullptr);

    EditState state() const { return m_state; }
    bool NewMode() const { return m_newMode; }
    // SpeedButton18 "Редактировать ИнфоБлок" is down.
    bool editDown() const { return m_editDown; }
    // BitBtn7 "Сохранить" and BitBtn12 "Опубликовать".
    bool saveEnabled() const { return m_state != EditState::Viewing; }
    // The text box and the property fields take input.
    bool writable() const { return m_state == EditState::Creating || m_state == EditState::Editing; }
    const EditedInfoblock& edited() const { return m_edited; }
    // The record and identifier a save writes; 0 and empty while a new infoblock is unsaved.
    int targetRecNo() const { return m_targetRecNo; }
    QString targetInib() const { return m_targetInib; }
    // The row the question was asked for: opened by "Перейти БЕЗ СОХРАНЕНИЯ".
    const ListRow& questionRow() const { return m_questionRow; }

    // SpeedButton3: a new infoblock in the selected section; returns the property panel's
    // fields for it. The list shows a blank row for it.
    InfoblockProperties startNew();
    // SpeedButton18 or a double click: edit the row's infoblock, after the question. A row that
    // names no infoblock starts nothing (false). Asks for the row's document when the text box
    // does not hold it yet.
    bool startEdit(const ListRow& row);
    // A click on a row leaves the session without asking only with the edit button up and
    // nothing typed since the text was loaded or saved.
    bool asksBeforeLeaving(bool textModified) const;
    void ask(const ListRow& clicked);
    // "Продолжить редактирование": back to creating or editing.
    void continueEditing();
    // "Перейти БЕЗ СОХРАНЕНИЯ", and a click that needs no question: viewing again.
    void leave();

    // Whether a document that arrived replaces the text box's content: always while viewing;
    // while editing only the edited infoblock's own document, and only over untouched text.
    bool takesDocument(const Document& document, bool textModified) const;
    void documentTaken(const Document& document);

    // "Сохранить": the file "base/p2p/" + INIB + ".iba" from `text` and the record from the
    // fields, both or neither. Throws common::Error (or dbf::ED) with the reason; then the old
    // file and record are as they were.
    void save(const QString& text, const InfoblockProperties& fields);
    // "Опубликовать": saves, then returns the "infoblock#...#" header followed by the file's
    // bytes. Throws as save does; nothing is to be sent then.
    QByteArray publish(const QString& text, const InfoblockProperties& fields);

    // The text box's lines as the file holds them: Windows-1251, each line ending in CR LF.
    static QByteArray fileBytes(const QString& text);
    // The publish header, each item followed by "#": "infoblock", ID, INIB, the file size, author,
    // editor, section, name, copyright, created, updated, URL, tags, access, marks, hash. The
    // servent hands it on to the other terminals in their receiving order.
    static QString publishHeader(const EditedInfoblock& e, qint64 fileSize);
    // "dd.mm.yy-hh:nn", the dates shown for a new infoblock.
    static QString panelTime(const QDateTime& t);
    // A day serial as stored ("45638.52083" or "45638,52083"); 0 when it does not read.
    static double storedSerial(const QString& stored);

    // "Добавить ссылку": a link to the infoblock last shown for reading, as
    // <a href="htap://INIB#section">name</a>; empty when nothing has been shown.
    QString linkToLastRead();

signals:
    // The state, a flag or the target changed; the widgets show it again.
    void changed();
    // A save went through: the record `recNo` holds it and the list is filled again.
    void saved(int recNo);

private:
    void setState(EditState s);
    int targetRecord();

    KnowledgeBase& m_kb;
    EditState m_state = EditState::Viewing;
    EditState m_resume = EditState::Viewing;  // what "Продолжить редактирование" returns to
    bool m_newMode = false;
    bool m_editDown = false;
    EditedInfoblock m_edited;
    int m_targetRecNo = 0;
    QString m_targetInib;
    ListRow m_questionRow;
    // The text box's content came from this infoblock's document, cut or whole.
    QString m_textInib;
    bool m_textCut = false;
    qint64 m_textShown = 0;
    qint64 m_textTotal = 0;
};

}  // namespace knowledge
