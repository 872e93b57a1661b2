// The document block of the knowledge-base tab: the pages "Читать", "Править" and "Лог загрузок"
// and the property panel beside them.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace html_viewer {
class HtmlViewer;
}
namespace knowledge {
class KnowledgeBase;
struct Document;
struct InfoblockProperties;
}  // namespace knowledge

namespace knowledge_ui {

class DocumentPanel : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentPanel(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);

    void showReadingPage();
    void showEditingPage();
    // The document in the viewer, and in the editor text box unless the box holds the
    // infoblock being edited; with a note when it is cut.
    void showDocument(const knowledge::Document& document);
    // The property panel from the table's current record; "Размер" from the viewer's text.
    // Fields being edited keep what the user typed.
    void showProperties();

    // ---- editing

    // Read-only or writable fields, enabled buttons: as the edit session stands.
    void applySession();
    // A new infoblock: the viewer and the text box emptied, the panel filled with `p`.
    void startNew(const knowledge::InfoblockProperties& p);
    // The editable fields as the user left them.
    knowledge::InfoblockProperties properties() const;
    // "Создано" and "Обновлено" after a save, as the table stores them.
    void showSavedDates(const QString& created, const QString& updated);
    void setSection(const QString& path);
    QString editorText() const;
    bool editorModified() const;
    void setEditorUnmodified();
    // A tag button: the selection (or, with none, the clipboard's text) wrapped as
    // <tag>...</tag>, through the clipboard, which keeps the wrapped text.
    void wrapSelection(const QString& tag);
    // "Добавить ссылку": the link line goes in at the caret's line.
    void insertLinkLine(const QString& link);
    // "Просмотр": the editor's HTML in the viewer, unsaved.
    void preview();

    html_viewer::HtmlViewer* viewer() const { return m_viewer; }
    QPlainTextEdit* downloadLog() const { return m_downloadLog; }
    QPlainTextEdit* editor() const { return m_currentText; }

signals:
    void saveClicked();  // BitBtn7
    void publishClicked();  // BitBtn12
    void chooseSectionClicked();  // "..."

private:
    QWidget* buildEditPage();
    QWidget* buildProperties();
    void linkClicked(const QString& link);
    void showSize();
    void setFontSize(int index);
    void setEditorColour(QComboBox* box, bool background);

    knowledge::KnowledgeBase& m_kb;
    QTabWidget* m_pages = nullptr;
    QWidget* m_readPage = nullptr;
    QWidget* m_editPage = nullptr;
    html_viewer::HtmlViewer* m_viewer = nullptr;
    QPlainTextEdit* m_currentText = nullptr;
    QPlainTextEdit* m_downloadLog = nullptr;
    QWidget* m_propPanel = nullptr;
    QWidget* m_propStrip = nullptr;
    QList<QWidget*> m_editTools;  // work only on a writable text
    QComboBox* m_fontSize = nullptr;
    QComboBox* m_textColour = nullptr;
    QComboBox* m_backColour = nullptr;

    QLineEdit* m_propDir = nullptr;
    QToolButton* m_chooseDir = nullptr;
    QLineEdit* m_propName = nullptr;
    QComboBox* m_propType = nullptr;
    QLineEdit* m_propPicture = nullptr;
    QLineEdit* m_propCreater = nullptr;
    QLineEdit* m_propEditor = nullptr;
    QLineEdit* m_propCopyright = nullptr;
    QLineEdit* m_propCreated = nullptr;
    QLineEdit* m_propUpdated = nullptr;
    QLineEdit* m_propVersion = nullptr;
    QLineEdit* m_propTags = nullptr;
    QLineEdit* m_propUrl = nullptr;
    QLineEdit* m_propAccess = nullptr;
    QLineEdit* m_propSize = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_publish = nullptr;
};

}  // namespace knowledge_ui
