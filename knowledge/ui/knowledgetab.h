// The knowledge-base tab "F1 База знаний": catalogue, infoblock list, viewer, journal and properties.
#pragma once

#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;

namespace html_viewer {
class HtmlViewer;
}
namespace knowledge {
class KnowledgeBase;
struct OpenResult;
}  // namespace knowledge

namespace knowledge_ui {

class KnowledgeTab : public QWidget
{
    Q_OBJECT
public:
    explicit KnowledgeTab(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);

    // Start-up steps, in the order the main window calls them.
    void fillTypeList();  // the type list StringGrid5
    void setupGrids();  // widths of the journal's columns; also on every resize
    void loadCategoryCaptions();  // two-line captions of the category buttons
    bool openTable();  // opens or creates base/baseib.dbf; a failure is reported once
    void fillList();  // StringGrid1 for the selected section
    void activateFirstPage();  // first page of PageControl1
    void setListProportions();  // columns of StringGrid1 for the view; also on every resize
    void loadCatalogue();  // the one-shot catalogue timer's work

    // Menu and shutdown.
    void packDatabase();
    void closeTables();

    // Toggles that live on this tab but act on the main window.
    QAbstractButton* frameToggle() const;  // SpeedButton21, down at start
    QAbstractButton* saveToggle() const;  // SpeedButton76, down at start
    bool saveOnExit() const;  // SpeedButton76 is down

    // Actions, also reachable through the widgets.
    void selectSection();  // from the tree's current node
    void openAddress();  // the address bar's text
    void openListCell(int row, int column);
    void deleteSelected();
    void journalForward();
    void journalBack();
    void showProperties();

    // The page "Лог загрузок", written by the infoblock transfers.
    QPlainTextEdit* downloadLog() const { return m_downloadLog; }
    html_viewer::HtmlViewer* viewer() const { return m_viewer; }

signals:
    void logIB(const QString& line);
    void errorReported(const QString& text);
    void frameToggled(bool down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    QWidget* buildCatalogueBlock();
    QWidget* buildListBlock();
    QWidget* buildDocumentBlock();
    void categoryClicked(QToolButton* button, const QString& code);
    void rebuildTree();
    // Shows the document, or reports why it could not be read.
    void showDocument(const knowledge::OpenResult& r);
    // The journal row reached by back or forward: its address and document, no new entry.
    void showJournalRow(const knowledge::OpenResult& r);
    void refreshJournal();
    void applyArrangement();
    void applyToolsHidden();
    bool compact() const;
    int recNoOfCell(int row, int column) const;
    void report(const QString& text);

    knowledge::KnowledgeBase& m_kb;

    QTreeWidget* m_tree = nullptr;
    QTabWidget* m_pageControl1 = nullptr;
    QTableWidget* m_journal = nullptr;
    QTableWidget* m_list = nullptr;
    QTableWidget* m_typeList = nullptr;
    QTableWidget* m_rating = nullptr;
    QLineEdit* m_url = nullptr;
    html_viewer::HtmlViewer* m_viewer = nullptr;
    QPlainTextEdit* m_currentText = nullptr;
    QPlainTextEdit* m_downloadLog = nullptr;
    QTabWidget* m_docPages = nullptr;
    QWidget* m_readPage = nullptr;
    QWidget* m_catalogueBlock = nullptr;
    QWidget* m_listBlock = nullptr;
    QWidget* m_listStrip = nullptr;
    QWidget* m_typeColumn = nullptr;
    QWidget* m_propPanel = nullptr;
    QWidget* m_propStrip = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QSplitter* m_rightSplitter = nullptr;
    QToolButton* m_compactButton = nullptr;  // SpeedButton4
    QToolButton* m_listButton = nullptr;  // SpeedButton13
    QToolButton* m_toolsButton = nullptr;  // SpeedButton36
    QToolButton* m_arrangeButton = nullptr;  // SpeedButton93
    QToolButton* m_frameButton = nullptr;  // SpeedButton21
    QToolButton* m_saveButton = nullptr;  // SpeedButton76
    QList<QToolButton*> m_categoryButtons;

    // Property panel.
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

    bool m_tableReported = false;
    bool m_arranged = false;  // splitter sizes need the tab's real size, known when first shown
};

}  // namespace knowledge_ui
