// The knowledge-base tab "F1 База знаний": the address bar and the layout of the catalogue, the
// infoblock list and the document; the knowledge base holds the state, the panels show it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTimer;
class QModelIndex;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace html_viewer {
class HtmlViewer;
}
namespace knowledge {
class KnowledgeBase;
}

namespace knowledge_ui {

class CataloguePanel;
class DocumentPanel;
class ListPanel;
class TEditSel;
class TSelEcho;

class KnowledgeTab : public QWidget
{
    Q_OBJECT
public:
    explicit KnowledgeTab(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);

    // Start-up steps, in the order the main window calls them. None throws: a failure is
    // reported and the program runs on without what failed.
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
    QAbstractButton* dayNightToggle() const;  // SpeedButton71: down the night scheme, up the day scheme
    bool saveOnExit() const;  // SpeedButton76 is down

    // The address bar's text is opened (on focus and on Enter).
    void openAddress();

    // How "Опубликовать" and "LdIBизСервера" reach the servent: true when the bytes went out
    // on the connection. Without one the tab says it is offline.
    using Sender = std::function<bool(const QByteArray& bytes)>;
    void setSender(Sender send) { m_send = std::move(send); }
    // The section chooser and the question window the program entry creates; until they are
    // given the tab uses its own.
    void setEditWindows(TSelEcho* selEcho, TEditSel* editSel);
    TSelEcho* selEcho() const;
    TEditSel* editSel() const;

    // The left page control PageControl1 ("Каталог", "Журнал"), where further pages of
    // the knowledge base join.
    QTabWidget* pageControl1() const;

    // The page "Лог загрузок", written by the infoblock transfers.
    QPlainTextEdit* downloadLog() const;
    html_viewer::HtmlViewer* viewer() const;

signals:
    void logIB(const QString& line);
    void frameToggled(bool down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLayout* buildAddressBar();
    QLineEdit* buildSearchField();
    // The search field's text is searched for; no words end the search.
    void searchTyped();
    // The search state: the field, the status, the marks in the document.
    void showSearch();
    void listCellClicked(const QModelIndex& index);
    void newInfoblock();
    void editSelected();
    void editRow(const QModelIndex& index);
    void applySession();
    void continueEditing();
    void leaveEditing();
    void saveInfoblock();
    void publishInfoblock();
    void afterSave(int recNo);
    void loadFromServer();
    void chooseSection();
    // A line of the infoblock log, with the time.
    void logLine(const QString& text);
    void applyArrangement();
    void applyToolsHidden();

    knowledge::KnowledgeBase& m_kb;
    CataloguePanel* m_catalogue = nullptr;
    ListPanel* m_listPanel = nullptr;
    DocumentPanel* m_document = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_searchEdit = nullptr;  // SearchIB
    QLabel* m_searchStatus = nullptr;
    QTimer* m_searchPause = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    QSplitter* m_rightSplitter = nullptr;
    QToolButton* m_listButton = nullptr;  // SpeedButton13
    QToolButton* m_toolsButton = nullptr;  // SpeedButton36
    QToolButton* m_arrangeButton = nullptr;  // SpeedButton93
    QToolButton* m_frameButton = nullptr;  // SpeedButton21
    QToolButton* m_saveButton = nullptr;  // SpeedButton76
    QToolButton* m_dayNightButton = nullptr;  // SpeedButton71

    Sender m_send;
    QPointer<TSelEcho> m_selEcho;
    QPointer<TEditSel> m_editSel;
    QList<QMetaObject::Connection> m_windowLinks;

    bool m_tableReported = false;
    bool m_arranged = false;  // splitter sizes need the tab's real size, known when first shown
};

}  // namespace knowledge_ui
