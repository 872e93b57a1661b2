// The knowledge-base tab: the address bar, the arrangement of its three blocks, and the wiring
// between the knowledge base and the panels that show it.
#include "knowledge/ui/knowledgetab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/guard.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/searchtext.h"
#include "knowledge/ui/cataloguepanel.h"
#include "knowledge/ui/documentpanel.h"
#include "knowledge/ui/editsel.h"
#include "knowledge/ui/listpanel.h"
#include "knowledge/ui/selecho.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {

// "^<^": the catalogue block's height when on top and its width when on the left, and the
// list's width beside the document and height above it.
constexpr int kCatalogueExtent = 540;
constexpr int kListWidth = 540;
constexpr int kListHeight = 300;
// The search field's width, and the pause in typing after which it searches.
constexpr int kSearchWidth = 150;
constexpr int kSearchPauseMs = 350;

// The request for the infoblocks the servent holds.
const QByteArray kLoadRequest = QByteArrayLiteral("LoadIB");

// Gives the splitter's first widget `first` pixels and the second the rest.
void setFirstSize(QSplitter* s, int first)
{
    // The size is measured along the split axis, and the second widget gets the rest after the
    // handle but never less than 100. A width of 1000 with a 5-pixel handle and first = 540 gives
    // {540, 455}. Before the first layout the extent is small, so the second widget gets 100;
    // showEvent therefore arranges again.
    const int extent = s->orientation() == Qt::Horizontal ? s->width() : s->height();
    s->setSizes({first, std::max(100, extent - s->handleWidth() - first)});
}

}  // namespace

// The catalogue sits beside a splitter holding the list and the document, under the address bar.
// The knowledge base's signals reach the panels that show documents, properties and searches. The
// edit session's changed and saved signals drive applySession and afterSave. The tab ends by
// creating its own section chooser and question window.
KnowledgeTab::KnowledgeTab(knowledge::KnowledgeBase& kb, QWidget* parent) : QWidget(parent), m_kb(kb)
{
    setObjectName(QStringLiteral("KnowledgeTab"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);
    root->addLayout(buildAddressBar());

    m_catalogue = new CataloguePanel(m_kb);
    m_listPanel = new ListPanel(m_kb);
    m_document = new DocumentPanel(m_kb);
    m_rightSplitter = new QSplitter(Qt::Vertical);
    m_rightSplitter->setObjectName(QStringLiteral("SplitterList"));
    m_rightSplitter->addWidget(m_listPanel);
    m_rightSplitter->addWidget(m_document);
    m_rightSplitter->setChildrenCollapsible(false);
    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->setObjectName(QStringLiteral("SplitterMain"));
    m_mainSplitter->addWidget(m_catalogue);
    m_mainSplitter->addWidget(m_rightSplitter);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setStretchFactor(1, 1);
    root->addWidget(m_mainSplitter, 1);
    applyArrangement();

    connect(m_catalogue, &CataloguePanel::logIB, this, &KnowledgeTab::logIB);
    connect(m_listPanel, &ListPanel::cellClicked, this, common::guarded(this, &KnowledgeTab::listCellClicked));
    // Only a different address is written back. Rewriting the same text would reset the caret
    // while the user types into the field, and that typing itself sets the address.
    connect(&m_kb, &knowledge::KnowledgeBase::addressChanged, this, [this](const QString& address) {
        if (m_url->text() != address)
            m_url->setText(address);
    });
    connect(&m_kb, &knowledge::KnowledgeBase::documentArrived, m_document,
            common::guarded(m_document, &DocumentPanel::showDocument));
    connect(&m_kb, &knowledge::KnowledgeBase::propertiesRequested, m_document,
            common::guarded(m_document, &DocumentPanel::showProperties));
    connect(&m_kb, &knowledge::KnowledgeBase::searchChanged, this, common::guarded(this, &KnowledgeTab::showSearch));
    connect(&m_kb.searchIndex(), &knowledge::KnowledgeSearch::failed, this,
            common::guarded([this](const QString& why) { logLine(QStringLiteral("Поиск: ") + why); }));
    // Ctrl+F anywhere in the tab or its children focuses the search field and selects its text.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_searchEdit->setFocus(Qt::ShortcutFocusReason);
        m_searchEdit->selectAll();
    });

    // Editing: the session holds the state, the panels show it.
    knowledge::EditSession& session = m_kb.editor();
    connect(&session, &knowledge::EditSession::changed, this, common::guarded(this, &KnowledgeTab::applySession));
    connect(&session, &knowledge::EditSession::saved, this, common::guarded(this, &KnowledgeTab::afterSave));
    connect(m_listPanel, &ListPanel::newClicked, this, common::guarded(this, &KnowledgeTab::newInfoblock));
    connect(m_listPanel, &ListPanel::editClicked, this, common::guarded(this, &KnowledgeTab::editSelected));
    connect(m_listPanel, &ListPanel::cellDoubleClicked, this, common::guarded(this, &KnowledgeTab::editRow));
    connect(m_document, &DocumentPanel::saveClicked, this, common::guarded(this, &KnowledgeTab::saveInfoblock));
    connect(m_document, &DocumentPanel::publishClicked, this, common::guarded(this, &KnowledgeTab::publishInfoblock));
    connect(m_document, &DocumentPanel::chooseSectionClicked, this,
            common::guarded(this, &KnowledgeTab::chooseSection));
    // Until the program entry hands over its windows.
    setEditWindows(new TSelEcho(m_kb, this), new TEditSel(this));
}

// Drops the old windows' connections before linking the new ones. Either window may be null;
// chooseSection and applySession then skip it. The closing applySession shows a pending question
// in the new window.
void KnowledgeTab::setEditWindows(TSelEcho* selEcho, TEditSel* editSel)
{
    for (const QMetaObject::Connection& c : std::as_const(m_windowLinks))
        disconnect(c);
    m_windowLinks.clear();
    // The tab's own windows go when others take their place.
    if (m_selEcho && m_selEcho != selEcho && m_selEcho->parent() == this)
        m_selEcho->deleteLater();
    if (m_editSel && m_editSel != editSel && m_editSel->parent() == this)
        m_editSel->deleteLater();
    m_selEcho = selEcho;
    m_editSel = editSel;
    if (m_selEcho)
        m_windowLinks << connect(m_selEcho, &TSelEcho::sectionChosen, this,
                                 common::guarded(m_document, &DocumentPanel::setSection));
    if (m_editSel) {
        m_windowLinks << connect(m_editSel, &TEditSel::continueChosen, this,
                                 common::guarded(this, &KnowledgeTab::continueEditing));
        m_windowLinks << connect(m_editSel, &TEditSel::leaveChosen, this,
                                 common::guarded(this, &KnowledgeTab::leaveEditing));
    }
    applySession();
}

QLayout* KnowledgeTab::buildAddressBar()
{
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto* back = toolButton(QStringLiteral("SpeedButton9"), QStringLiteral("◀"), QStringLiteral("Назад по журналу"));
    auto* forward =
        toolButton(QStringLiteral("SpeedButton8"), QStringLiteral("▶"), QStringLiteral("Вперёд по журналу"));
    connect(back, &QToolButton::clicked, this, common::guarded([this] { m_kb.journalBack(); }));
    connect(forward, &QToolButton::clicked, this, common::guarded([this] { m_kb.journalForward(); }));
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("URLadr"));
    // The event filter opens the address when the field gains focus; see eventFilter.
    m_url->installEventFilter(this);
    // textEdited fires only on the user's typing, not on setText from addressChanged, so this does
    // not echo back.
    connect(m_url, &QLineEdit::textEdited, this, common::guarded([this](const QString& t) { m_kb.setAddress(t); }));
    connect(m_url, &QLineEdit::returnPressed, this, common::guarded(this, &KnowledgeTab::openAddress));
    m_listButton = toolButton(QStringLiteral("SpeedButton13"), QStringLiteral("Список"),
                              QStringLiteral("Показать или скрыть список инфоблоков"), true);
    m_listButton->setChecked(true);
    m_toolsButton = toolButton(QStringLiteral("SpeedButton36"), QStringLiteral("Только документ"),
                               QStringLiteral("Скрыть каталог, типы и кнопки списка"), true);
    m_arrangeButton = toolButton(QStringLiteral("SpeedButton93"), QStringLiteral("^<^"),
                                 QStringLiteral("Переставить каталог и список"), true);
    m_frameButton = toolButton(QStringLiteral("SpeedButton21"), QStringLiteral("Рамка"),
                               QStringLiteral("Меню, вкладки и рамка окна"), true);
    m_frameButton->setChecked(true);
    m_saveButton = toolButton(QStringLiteral("SpeedButton76"), QStringLiteral("Сохранять"),
                              QStringLiteral("Сохранять данные при выходе"), true);
    m_saveButton->setChecked(true);
    // Day or night colours for the browser; the settings hold the schemes.
    m_dayNightButton = toolButton(QStringLiteral("SpeedButton71"), QStringLiteral("◐"),
                                  QStringLiteral("Ночная схема (нажата) или дневная"), true);
    // Showing or hiding the list changes how the space divides, so the proportions are set again.
    connect(m_listButton, &QToolButton::toggled, this, common::guarded([this](bool down) {
                m_listPanel->setVisible(down);
                setListProportions();
            }));
    connect(m_toolsButton, &QToolButton::toggled, this, common::guarded(this, &KnowledgeTab::applyToolsHidden));
    connect(m_arrangeButton, &QToolButton::toggled, this, common::guarded(this, &KnowledgeTab::applyArrangement));
    // The toggle is forwarded as the tab's own frameToggled signal; the tab itself does nothing
    // with it.
    connect(m_frameButton, &QToolButton::toggled, this, &KnowledgeTab::frameToggled);
    auto* load = toolButton(QStringLiteral("BitBtnLoadIB"), QStringLiteral("LdIBизСервера"),
                            QStringLiteral("Запросить инфоблоки с сервера"));
    connect(load, &QToolButton::clicked, this, common::guarded(this, &KnowledgeTab::loadFromServer));
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(new QLabel(QStringLiteral("Адрес:")));
    bar->addWidget(m_url, 1);
    // buildSearchField creates m_searchStatus, so it has to run before the next line adds that
    // label.
    bar->addWidget(buildSearchField());
    bar->addWidget(m_searchStatus);
    bar->addWidget(load);
    bar->addWidget(m_dayNightButton);
    for (QToolButton* b : {m_listButton, m_toolsButton, m_arrangeButton, m_frameButton, m_saveButton})
        bar->addWidget(b);
    return bar;
}

QLineEdit* KnowledgeTab::buildSearchField()
{
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("SearchIB"));
    m_searchEdit->setPlaceholderText(QStringLiteral("Поиск (Ctrl+F)"));
    m_searchEdit->setToolTip(QStringLiteral("Поиск по названиям, меткам, разделам и тексту инфоблоков.\n"
                                            "Enter ищет; Esc возвращает к списку раздела.\n"
                                            "В строке адреса: ? и слова для поиска"));
    m_searchEdit->setClearButtonEnabled(true);
    m_searchEdit->setFixedWidth(kSearchWidth);
    m_searchEdit->installEventFilter(this);
    m_searchStatus = new QLabel;
    m_searchStatus->setObjectName(QStringLiteral("SearchStatus"));
    m_searchStatus->hide();
    // Typing searches after a pause; Enter at once.
    m_searchPause = new QTimer(this);
    m_searchPause->setSingleShot(true);
    m_searchPause->setInterval(kSearchPauseMs);
    connect(m_searchPause, &QTimer::timeout, this, common::guarded(this, &KnowledgeTab::searchTyped));
    // Each keystroke restarts the single-shot timer, so the search runs 350 ms after the last key,
    // and four quick letters start one search.
    connect(m_searchEdit, &QLineEdit::textEdited, m_searchPause, qOverload<>(&QTimer::start));
    connect(m_searchEdit, &QLineEdit::returnPressed, this, common::guarded(this, &KnowledgeTab::searchTyped));
    // The clear button ends the search as Esc does.
    connect(m_searchEdit, &QLineEdit::textChanged, this, common::guarded([this](const QString& text) {
                if (text.isEmpty() && m_kb.isSearching())
                    searchTyped();
            }));
    return m_searchEdit;
}

void KnowledgeTab::searchTyped()
{
    // The pending timer is stopped, so Enter and the pause do not both search.
    m_searchPause->stop();
    const QString query = m_searchEdit->text();
    // A query with no search terms ends the search. A trimmed query equal to the current one is
    // not searched again.
    if (knowledge::searchTerms(query).isEmpty())
        m_kb.endSearch();
    else if (query.trimmed() != m_kb.searchQuery())
        m_kb.search(query);
}

void KnowledgeTab::showSearch()
{
    const bool on = m_kb.isSearching();
    // A search typed into the address bar shows in the field too.
    if (on && knowledge::searchTerms(m_searchEdit->text()) != m_kb.searchTerms())
        m_searchEdit->setText(m_kb.searchQuery());
    m_searchStatus->setText(m_kb.searchStatus());
    m_searchStatus->setVisible(on);
    // An empty expression clears the viewer's highlighting once the search ends.
    m_document->viewer()->setHighlight(on ? knowledge::matchPattern(m_kb.searchTerms()) : QRegularExpression());
    m_listPanel->setListProportions();
    if (on)
        m_listPanel->selectIndex({});
}

// ---------------------------------------------------------------- start-up steps

void KnowledgeTab::fillTypeList() { m_listPanel->fillTypeList(); }

void KnowledgeTab::setupGrids() { m_catalogue->setupJournalColumns(); }

void KnowledgeTab::loadCategoryCaptions() { m_catalogue->loadCategoryCaptions(); }

// m_tableReported limits the error to one report across repeated calls; later failures only return
// false.
bool KnowledgeTab::openTable()
{
    try {
        m_kb.openTable();
        return true;
    } catch (const std::exception& e) {
        // Reported once; the program runs on without the list.
        if (!m_tableReported) {
            m_tableReported = true;
            common::reportError(QStringLiteral("База инфоблоков не открыта: ") + common::errorText(e));
        }
        return false;
    }
}

void KnowledgeTab::fillList()
{
    common::runGuarded([this] { m_kb.fillList(); });
}

QTabWidget* KnowledgeTab::pageControl1() const { return m_catalogue; }

void KnowledgeTab::activateFirstPage() { m_catalogue->setCurrentIndex(0); }

void KnowledgeTab::setListProportions() { m_listPanel->setListProportions(); }

void KnowledgeTab::loadCatalogue()
{
    common::runGuarded([this] { m_catalogue->loadCatalogue(); });
}

// ---------------------------------------------------------------- menu and shutdown

void KnowledgeTab::packDatabase()
{
    common::runGuarded([this] { m_kb.packTable(); });
}

void KnowledgeTab::closeTables()
{
    common::runGuarded([this] { m_kb.closeTable(); });
}

QAbstractButton* KnowledgeTab::frameToggle() const { return m_frameButton; }

QAbstractButton* KnowledgeTab::saveToggle() const { return m_saveButton; }

QAbstractButton* KnowledgeTab::dayNightToggle() const { return m_dayNightButton; }

bool KnowledgeTab::saveOnExit() const { return m_saveButton->isChecked(); }

QPlainTextEdit* KnowledgeTab::downloadLog() const { return m_document->downloadLog(); }

html_viewer::HtmlViewer* KnowledgeTab::viewer() const { return m_document->viewer(); }

// ---------------------------------------------------------------- actions

TSelEcho* KnowledgeTab::selEcho() const { return m_selEcho; }

TEditSel* KnowledgeTab::editSel() const { return m_editSel; }

// A row without an infoblock opens nothing, and the reading page shows only when there is nothing
// to save. If the session asks before leaving, the row goes to the session; leaveEditing later
// opens the session's questionRow. Otherwise the session is left and the row opened.
void KnowledgeTab::listCellClicked(const QModelIndex& index)
{
    knowledge::EditSession& session = m_kb.editor();
    const knowledge::ListRow* row = m_kb.list().rowAt(index);
    if (!row || row->inib.trimmed().isEmpty()) {
        // An empty cell opens nothing; it leaves the editor where it is.
        if (!session.saveEnabled())
            m_document->showReadingPage();
        return;
    }
    if (session.asksBeforeLeaving(m_document->editorModified())) {
        session.ask(*row);
        return;
    }
    m_document->showReadingPage();
    session.leave();
    m_kb.openListed(*row);
}

// ---------------------------------------------------------------- editing

void KnowledgeTab::newInfoblock()
{
    // The session supplies the new infoblock's properties. The list then selects its new-row index
    // and takes focus while the edit page shows.
    const knowledge::InfoblockProperties p = m_kb.editor().startNew();
    m_document->startNew(p);
    m_listPanel->selectIndex(m_kb.list().newRowIndex());
    m_listPanel->list()->setFocus();
    m_document->showEditingPage();
}

void KnowledgeTab::editSelected() { editRow(m_listPanel->list()->currentIndex()); }

void KnowledgeTab::editRow(const QModelIndex& index)
{
    // A click outside any row just refreshes the edit button to the session's state.
    const knowledge::ListRow* row = m_kb.list().rowAt(index);
    if (!row) {
        applySession();  // the edit button shows the state as it was
        return;
    }
    // The row is copied, so the session gets a value and not a pointer into the list.
    const knowledge::ListRow chosen = *row;
    m_document->showEditingPage();
    // The row's own text replaces what the box holds once it is there.
    m_document->setEditorUnmodified();
    // When the session refuses, applySession puts the buttons back as the session stands.
    if (!m_kb.editor().startEdit(chosen))
        applySession();
}

void KnowledgeTab::applySession()
{
    const knowledge::EditSession& session = m_kb.editor();
    m_listPanel->setEditDown(session.editDown());
    m_document->applySession();
    if (!m_editSel)
        return;
    // The question window is visible exactly while the session's state is Question, and it is
    // raised and activated to the front when shown.
    const bool asking = session.state() == knowledge::EditState::Question;
    if (asking && !m_editSel->isVisible()) {
        m_editSel->show();
        m_editSel->raise();
        m_editSel->activateWindow();
    } else if (!asking && m_editSel->isVisible()) {
        m_editSel->hide();
    }
}

void KnowledgeTab::continueEditing()
{
    knowledge::EditSession& session = m_kb.editor();
    session.continueEditing();
    // Re-selects the row being edited: the new-row index in new mode, otherwise the row of the
    // target record.
    m_listPanel->selectIndex(session.NewMode() ? m_kb.list().newRowIndex()
                                               : m_kb.list().indexOfRecord(session.targetRecNo()));
    m_document->showEditingPage();
}

void KnowledgeTab::leaveEditing()
{
    knowledge::EditSession& session = m_kb.editor();
    // The question row is read before leave() ends the session, and a row without an infoblock
    // opens nothing.
    const knowledge::ListRow row = session.questionRow();
    session.leave();
    m_document->showReadingPage();
    if (!row.inib.trimmed().isEmpty())
        m_kb.openListed(row);
}

void KnowledgeTab::saveInfoblock() { m_kb.editor().save(m_document->editorText(), m_document->properties()); }

void KnowledgeTab::publishInfoblock()
{
    knowledge::EditSession& session = m_kb.editor();
    const QByteArray bytes = session.publish(m_document->editorText(), m_document->properties());
    const QString file = session.edited().EditInib + QStringLiteral(".iba");
    // m_send may be unset or may fail; either way the log says the infoblock was saved but not
    // published. The name logged is EditInib with ".iba".
    if (m_send && m_send(bytes))
        logLine(QStringLiteral("Инфоблок %1 отправлен на сервер (%2 байт)").arg(file).arg(bytes.size()));
    else
        logLine(QStringLiteral("Нет связи с сервером: инфоблок %1 сохранён, но не опубликован").arg(file));
}

void KnowledgeTab::afterSave(int recNo)
{
    // The saved text no longer counts as unsaved typing. The dates shown are those of the table's
    // current record.
    m_document->setEditorUnmodified();
    const knowledge::InfoblockRecord rec = m_kb.currentRecord();
    m_document->showSavedDates(rec.dateTimeCr, rec.dateTimeUpd);
    // The saved infoblock's row when the selected section lists it; no other row stands for it.
    m_listPanel->selectIndex(m_kb.list().indexOfRecord(recNo));
}

void KnowledgeTab::loadFromServer()
{
    // The same send path as publishing, carrying only the fixed request bytes.
    if (m_send && m_send(kLoadRequest))
        logLine(QStringLiteral("Запрошены инфоблоки с сервера (LoadIB)"));
    else
        logLine(QStringLiteral("Нет связи с сервером: запрос инфоблоков (LoadIB) не отправлен"));
}

void KnowledgeTab::chooseSection()
{
    // Does nothing without a chooser window or outside a writable session.
    if (!m_selEcho || !m_kb.editor().writable())
        return;
    m_selEcho->open();
    m_selEcho->raise();
}

void KnowledgeTab::logLine(const QString& text)
{
    // Each line is stamped with the knowledge base's clock, for example "[14:03:07] text".
    emit logIB(QLatin1Char('[') + m_kb.clock().now().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("] ")
               + text);
}

void KnowledgeTab::openAddress()
{
    // The field's text is set first, so the address opened is the one shown. This runs on Enter
    // and whenever the field gains focus.
    m_kb.setAddress(m_url->text());
    m_kb.openAddress();
}

// ---------------------------------------------------------------- layout

void KnowledgeTab::applyArrangement()
{
    // Pressed: the catalogue sits on top, 540 high, with the list 540 wide beside the document.
    // Released: the catalogue sits on the left, 540 wide, with the list 300 high above the
    // document.
    if (m_arrangeButton->isChecked()) {
        // The catalogue on top, the list beside the document below it.
        m_mainSplitter->setOrientation(Qt::Vertical);
        m_rightSplitter->setOrientation(Qt::Horizontal);
        setFirstSize(m_mainSplitter, kCatalogueExtent);
        setFirstSize(m_rightSplitter, kListWidth);
    } else {
        // The catalogue on the left, the list above the document.
        m_mainSplitter->setOrientation(Qt::Horizontal);
        m_rightSplitter->setOrientation(Qt::Vertical);
        setFirstSize(m_mainSplitter, kCatalogueExtent);
        setFirstSize(m_rightSplitter, kListHeight);
    }
    setListProportions();
}

void KnowledgeTab::applyToolsHidden()
{
    const bool hidden = m_toolsButton->isChecked();
    m_listPanel->setToolsHidden(hidden);
    m_catalogue->setVisible(!hidden);
    // When the catalogue returns, the arrangement is reapplied so it gets its size back.
    if (hidden)
        setListProportions();
    else
        applyArrangement();  // the catalogue comes back at its size
}

bool KnowledgeTab::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the search field clears it and ends the search, and the key is consumed. Focus into
    // the address field opens the address, and that event still passes on.
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_searchEdit->clear();
        common::runGuarded([this] { searchTyped(); });
        return true;
    }
    if (watched == m_url && event->type() == QEvent::FocusIn)
        common::runGuarded([this] { openAddress(); });
    return QWidget::eventFilter(watched, event);
}

void KnowledgeTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on the first show only, so later shows keep the user's splitter sizes. The zero-delay
    // timer runs after the first layout pass has given the splitters real sizes.
    if (!m_arranged) {
        m_arranged = true;
        // After the first layout pass.
        QTimer::singleShot(0, this, common::guarded(this, &KnowledgeTab::applyArrangement));
    }
}

}  // namespace knowledge_ui
