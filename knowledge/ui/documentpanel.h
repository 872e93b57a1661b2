// The document block of the knowledge-base tab: the pages "Читать", "Править" and "Лог загрузок"
// and the property panel beside them.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace html_viewer {
class HtmlViewer;
}
namespace knowledge {
class KnowledgeBase;
struct Document;
}  // namespace knowledge

namespace knowledge_ui {

class DocumentPanel : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentPanel(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);

    void showReadingPage();
    // The document in the editor text box and the viewer, with a note when it is cut.
    void showDocument(const knowledge::Document& document);
    // The property panel from the table's current record; "Размер" from the viewer's text.
    void showProperties();

    html_viewer::HtmlViewer* viewer() const { return m_viewer; }
    QPlainTextEdit* downloadLog() const { return m_downloadLog; }

private:
    QWidget* buildProperties();
    void linkClicked(const QString& link);
    void showSize();

    knowledge::KnowledgeBase& m_kb;
    QTabWidget* m_pages = nullptr;
    QWidget* m_readPage = nullptr;
    html_viewer::HtmlViewer* m_viewer = nullptr;
    QPlainTextEdit* m_currentText = nullptr;
    QPlainTextEdit* m_downloadLog = nullptr;
    QWidget* m_propPanel = nullptr;
    QWidget* m_propStrip = nullptr;

    QLineEdit* m_propDir = nullptr;
    QLineEdit* m_propName = nullptr;
    QComboBox* m_propType = nullptr;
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
};

}  // namespace knowledge_ui
