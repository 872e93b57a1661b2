// The document pages and the property panel.
#include "knowledge/ui/documentpanel.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "common/documentprefix.h"
#include "common/guard.h"
#include "common/paths.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {
// The reference name the viewer gets with every infoblock.
const QString kReference = QStringLiteral("hygf");

// The colour boxes' colours, as a colour box lists its standard ones.
struct NamedColour
{
    // Points at a UTF-8 literal; colourBox converts it with fromUtf8 for the item's text.
    const char* name;
    QRgb rgb;
};
// Sixteen entries in list order. colourBox marks the entry whose rgb equals the requested colour,
// so the defaults passed in buildEditPage must appear here exactly; otherwise the box stays on its
// first entry, black.
const NamedColour kColours[] = {
    {"Чёрный", 0x000000},      {"Бордовый", 0x800000},  {"Зелёный", 0x008000},      {"Оливковый", 0x808000},
    {"Тёмно-синий", 0x000080}, {"Пурпурный", 0x800080}, {"Сине-зелёный", 0x008080}, {"Серый", 0x808080},
    {"Серебристый", 0xC0C0C0}, {"Красный", 0xFF0000},   {"Лаймовый", 0x00FF00},     {"Жёлтый", 0xFFFF00},
    {"Синий", 0x0000FF},       {"Фуксия", 0xFF00FF},    {"Голубой", 0x00FFFF},      {"Белый", 0xFFFFFF},
};

// Each item carries its QColor as item data, which setEditorColour reads back through currentData.
// The first addItem makes index 0 current, and a later match moves the current index to that
// match.
QComboBox* colourBox(const QString& name, QRgb selected)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const NamedColour& c : kColours) {
        // A 14×14 swatch filled with the colour and outlined, so the white and silver swatches
        // still show an edge on a light list.
        QPixmap swatch(14, 14);
        swatch.fill(QColor(c.rgb));
        // The painter is a temporary, so its painting ends with this statement, before addItem
        // takes the pixmap into the icon.
        QPainter(&swatch).drawRect(0, 0, 13, 13);
        box->addItem(QIcon(swatch), QString::fromUtf8(c.name), QColor(c.rgb));
        // This runs before buildEditPage connects currentIndexChanged, so picking the default here
        // does not recolour the editor.
        if (c.rgb == selected)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

}  // namespace

// Builds the three pages (reading with the viewer, editing from buildEditPage, and the read-only
// download log), then the property panel and a narrow strip that stands in for the panel while it
// is hidden. The knowledge base is held by reference, so it must outlive the panel.
DocumentPanel::DocumentPanel(knowledge::KnowledgeBase& kb, QWidget* parent) : QWidget(parent), m_kb(kb)
{
    setObjectName(QStringLiteral("PanelDocument"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControlDocument"));
    auto* rl = panel<QVBoxLayout>(m_readPage, QStringLiteral("TabSheet10"));
    m_viewer = new html_viewer::HtmlViewer;
    m_viewer->setObjectName(QStringLiteral("htmlLite1"));
    // Every link click goes to linkClicked. The viewer's bool argument is left untouched.
    connect(m_viewer, &html_viewer::HtmlViewer::hotSpotClick, this,
            common::guarded([this](const QString& link, bool&) { linkClicked(link); }));
    rl->addWidget(m_viewer);
    m_pages->addTab(m_readPage, QStringLiteral("Читать"));

    // buildEditPage must run before buildProperties. buildProperties ends with applySession, which
    // sets m_currentText read-only and enables or disables m_editTools, and both are created here.
    m_pages->addTab(buildEditPage(), QStringLiteral("Править"));

    QWidget* logPage = nullptr;
    auto* ll = panel<QVBoxLayout>(logPage, QStringLiteral("TabSheetDownloads"));
    m_downloadLog = new QPlainTextEdit;
    m_downloadLog->setObjectName(QStringLiteral("LogDownloads"));
    m_downloadLog->setReadOnly(true);
    ll->addWidget(m_downloadLog);
    m_pages->addTab(logPage, QStringLiteral("Лог загрузок"));
    // The pages take all spare width, while the property panel has a fixed width of 250.
    h->addWidget(m_pages, 1);
    h->addWidget(buildProperties());

    // The narrow strip that brings the property panel back.
    auto* sv = panel<QVBoxLayout>(m_propStrip, QStringLiteral("PanelPropertiesStrip"));
    auto* show = new QPushButton(QStringLiteral("<"));
    show->setObjectName(QStringLiteral("BitBtn15"));
    show->setFixedWidth(20);
    sv->addWidget(show);
    sv->addStretch(1);
    // At the start the full property panel shows and the strip does not.
    m_propStrip->hide();
    h->addWidget(m_propStrip);
    // The strip's "<" button and the panel's ">>" button swap the two widgets, so exactly one of
    // them is visible at any time.
    connect(show, &QPushButton::clicked, this, [this] {
        m_propStrip->hide();
        m_propPanel->show();
    });
}

// Lays out two tool rows above a monospace editor. Every tool that changes the text goes into
// m_editTools, so applySession enables those tools only while the session is writable. The preview
// button is not in that list and stays enabled.
QWidget* DocumentPanel::buildEditPage()
{
    auto* el = panel<QVBoxLayout>(m_editPage, QStringLiteral("TabSheet12"), 0, 2);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    // Five buttons with captions such as <B>. Each one wraps the selection in the lower-case tag,
    // so the "B" button gives <b>…</b>.
    for (const char* tag : {"P", "I", "U", "S", "B"}) {
        const QString t = QString::fromLatin1(tag);
        auto* b = toolButton(QStringLiteral("SpeedButtonTag") + t, QLatin1Char('<') + t + QLatin1Char('>'),
                             QStringLiteral("Обернуть выделенное тегом <%1>").arg(t.toLower()));
        // t is captured by value, so each button keeps its own tag after the loop ends.
        connect(b, &QToolButton::clicked, this, common::guarded([this, t] { wrapSelection(t.toLower()); }));
        tools->addWidget(b);
        m_editTools << b;
    }
    m_fontSize = new QComboBox;
    m_fontSize->setObjectName(QStringLiteral("ComboFontSize"));
    m_fontSize->setToolTip(QStringLiteral("Размер шрифта редактора"));
    // The index maps to points in setFontSize as 6+3·index, giving 6, 9, 12, 15 and 18.
    m_fontSize->addItems({QStringLiteral("Маленький"), QStringLiteral("Уменьшенный"), QStringLiteral("Средний"),
                          QStringLiteral("Большой"), QStringLiteral("Огромный")});
    // Black text on a white background are the boxes' starting choices. The editor's palette is
    // only changed once the user picks another colour.
    m_textColour = colourBox(QStringLiteral("ColorBoxText"), 0x000000);
    m_backColour = colourBox(QStringLiteral("ColorBoxBack"), 0xFFFFFF);
    auto* addLink = toolButton(QStringLiteral("ButtonAddLink"), QStringLiteral("Добавить ссылку"),
                               QStringLiteral("Ссылка на инфоблок, открытый последним для чтения"));
    connect(addLink, &QToolButton::clicked, this,
            common::guarded([this] { insertLinkLine(m_kb.editor().linkToLastRead()); }));
    m_editTools << addLink;
    auto* show = toolButton(QStringLiteral("ButtonPreview"), QStringLiteral("Просмотр"),
                            QStringLiteral("Показать текст редактора на странице «Читать», не сохраняя"));
    connect(show, &QToolButton::clicked, this, common::guarded(this, &DocumentPanel::preview));
    // Two rows, so the page stays narrow beside the catalogue and the property panel.
    tools->addSpacing(6);
    tools->addWidget(addLink);
    tools->addWidget(show);
    tools->addStretch(1);
    auto* looks = new QHBoxLayout;
    looks->setSpacing(4);
    // Each colour box is sized for about eight characters plus the icon, so a long colour name
    // does not widen the row.
    for (QComboBox* box : {m_textColour, m_backColour}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    looks->addWidget(new QLabel(QStringLiteral("Шрифт")));
    looks->addWidget(m_fontSize);
    looks->addSpacing(6);
    looks->addWidget(new QLabel(QStringLiteral("Текст")));
    looks->addWidget(m_textColour);
    looks->addWidget(new QLabel(QStringLiteral("Фон")));
    looks->addWidget(m_backColour);
    looks->addStretch(1);
    el->addLayout(tools);
    el->addLayout(looks);

    m_currentText = new QPlainTextEdit;
    m_currentText->setObjectName(QStringLiteral("CurrentText"));
    m_currentText->setReadOnly(true);  // writable while an infoblock is created or edited
    // The HTML source keeps its lines as typed, and the style hint lets font matching fall back to
    // another monospace face if Courier New is missing.
    m_currentText->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    m_currentText->setFont(mono);
    el->addWidget(m_currentText, 1);

    // The connections are made after the boxes are filled, so the initial fills do not reach the
    // editor.
    connect(m_fontSize, &QComboBox::currentIndexChanged, this, common::guarded(this, &DocumentPanel::setFontSize));
    connect(m_textColour, &QComboBox::currentIndexChanged, this,
            common::guarded([this] { setEditorColour(m_textColour, false); }));
    connect(m_backColour, &QComboBox::currentIndexChanged, this,
            common::guarded([this] { setEditorColour(m_backColour, true); }));
    // The font-size connection already exists, so this call applies 1·3+6 = 9 points to the editor
    // at start.
    m_fontSize->setCurrentIndex(1);
    return m_editPage;
}

// A fixed-width form of property fields, a header whose ">>" button hides the panel, and the save
// and publish buttons. Those buttons, like "...", only emit the panel's signals, and the tab does
// the work. The maximum lengths come from EditedInfoblock's capacities, so typed text fits what
// the edited infoblock stores.
QWidget* DocumentPanel::buildProperties()
{
    m_propPanel = new QWidget;
    m_propPanel->setObjectName(QStringLiteral("PanelProperties"));
    m_propPanel->setFixedWidth(250);
    auto* pv = new QVBoxLayout(m_propPanel);
    pv->setContentsMargins(2, 0, 2, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("<b>Свойства ИнфоБлока</b>")), 1);
    auto* hide = new QPushButton(QStringLiteral(">>"));
    hide->setObjectName(QStringLiteral("BitBtn1"));
    hide->setFixedWidth(32);
    head->addWidget(hide);
    connect(hide, &QPushButton::clicked, this, [this] {
        m_propPanel->hide();
        m_propStrip->show();
    });
    pv->addLayout(head);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(3);
    m_propDir = lineField(QStringLiteral("EditDir"), true);
    m_propDir->setMaxLength(knowledge::EditedInfoblock::kDirCapacity);
    m_chooseDir = toolButton(QStringLiteral("ButtonSelectDir"), QStringLiteral("..."),
                             QStringLiteral("Выбрать раздел в каталоге"));
    // "..." only emits chooseSectionClicked. The tab decides whether to open the section chooser.
    connect(m_chooseDir, &QToolButton::clicked, this, &DocumentPanel::chooseSectionClicked);
    auto* dirRow = new QHBoxLayout;
    dirRow->setSpacing(2);
    dirRow->addWidget(m_propDir, 1);
    dirRow->addWidget(m_chooseDir);
    m_propName = lineField(QStringLiteral("EditName"), true);
    m_propName->setMaxLength(knowledge::EditedInfoblock::kNameCapacity);
    m_propPicture = lineField(QStringLiteral("EditPicture"), true);
    m_propPicture->setMaxLength(knowledge::EditedInfoblock::kPictureCapacity);
    m_propType = new QComboBox;
    m_propType->setObjectName(QStringLiteral("ComboType"));
    // The combo index is the stored type number. Index 0 is the empty entry, then news, reference,
    // site, article and book as 1 to 5. showProperties parses a record's type as this index, and
    // properties() returns it.
    m_propType->addItems({QString(), QStringLiteral("Новость"), QStringLiteral("Справка"), QStringLiteral("Сайт"),
                          QStringLiteral("Статья"), QStringLiteral("Книга")});
    // The combo stays disabled until applySession finds the session writable.
    m_propType->setEnabled(false);
    m_propCreater = lineField(QStringLiteral("EditCreater"), true);
    m_propEditor = lineField(QStringLiteral("EditEditor"), true);
    m_propCopyright = lineField(QStringLiteral("EditCopyright"), true);
    m_propCopyright->setMaxLength(knowledge::EditedInfoblock::kCopyrightCapacity);
    m_propCreated = lineField(QStringLiteral("EditCreated"), true);
    m_propUpdated = lineField(QStringLiteral("EditUpdated"), true);
    m_propVersion = lineField(QStringLiteral("EditVersion"), true);
    m_propTags = lineField(QStringLiteral("EditTags"), true);
    m_propTags->setMaxLength(knowledge::EditedInfoblock::kTagsCapacity);
    m_propUrl = lineField(QStringLiteral("EditUrl"), true);
    m_propUrl->setMaxLength(knowledge::EditedInfoblock::kUrlCapacity);
    m_propAccess = lineField(QStringLiteral("EditAccess"), true);
    m_propAccess->setMaxLength(knowledge::EditedInfoblock::kAccessCapacity);
    m_propSize = lineField(QStringLiteral("EditSize"), true);
    form->addRow(QStringLiteral("Раздел"), dirRow);
    form->addRow(QStringLiteral("Имя"), m_propName);
    form->addRow(QStringLiteral("Тип"), m_propType);
    form->addRow(QStringLiteral("Картинка"), m_propPicture);
    form->addRow(QStringLiteral("Автор"), m_propCreater);
    form->addRow(QStringLiteral("Редактор"), m_propEditor);
    form->addRow(QStringLiteral("Copyright"), m_propCopyright);
    form->addRow(QStringLiteral("Создано"), m_propCreated);
    form->addRow(QStringLiteral("Обновлено"), m_propUpdated);
    form->addRow(QStringLiteral("Версия"), m_propVersion);
    form->addRow(QStringLiteral("Тэги"), m_propTags);
    form->addRow(QStringLiteral("Cсылка"), m_propUrl);
    form->addRow(QStringLiteral("Доступ"), m_propAccess);
    form->addRow(QStringLiteral("Размер"), m_propSize);
    pv->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Сохранить"));
    m_save->setObjectName(QStringLiteral("BitBtn7"));
    m_publish = new QPushButton(QStringLiteral("Опубликовать"));
    m_publish->setObjectName(QStringLiteral("BitBtn12"));
    m_publish->setToolTip(QStringLiteral("Сохранить и отправить инфоблок на сервер"));
    connect(m_save, &QPushButton::clicked, this, &DocumentPanel::saveClicked);
    connect(m_publish, &QPushButton::clicked, this, &DocumentPanel::publishClicked);
    buttons->addWidget(m_save);
    buttons->addWidget(m_publish);
    pv->addLayout(buttons);
    pv->addStretch(1);
    // Sets the starting read-only and enabled states from the session as it stands.
    applySession();
    return m_propPanel;
}

void DocumentPanel::showReadingPage() { m_pages->setCurrentWidget(m_readPage); }

void DocumentPanel::showEditingPage() { m_pages->setCurrentWidget(m_editPage); }

void DocumentPanel::showDocument(const knowledge::Document& document)
{
    // The editor box holds the source, unless it holds the infoblock being edited.
    knowledge::EditSession& session = m_kb.editor();
    // The session decides from the document and whether the box holds unsaved changes. When it
    // refuses, the box keeps the infoblock being edited, and only the viewer shows the new
    // document.
    if (session.takesDocument(document, editorModified())) {
        m_currentText->setPlainText(document.text);
        // The freshly loaded source must not count as user typing in the next check of
        // editorModified.
        setEditorUnmodified();
        session.documentTaken(document);
    }
    // Relative links and pictures resolve against the document file's folder; a document at
    // …/ib/a.htm gets …/ib as its base.
    m_viewer->setBaseFolder(QFileInfo(document.file).path());
    m_viewer->loadFromText(document.text, kReference);
    // A document that was cut shows a note built from the shown and total byte counts.
    if (document.cut)
        m_viewer->setNote(common::cutNote(document.shownBytes, document.totalBytes));
    // The size field follows the viewer's text length, not the file on disk.
    showSize();
}

void DocumentPanel::showProperties()
{
    // While editing, the fields keep what the user typed, and only the size is refreshed.
    if (m_kb.editor().writable()) {
        showSize();
        return;
    }
    const knowledge::InfoblockRecord rec = m_kb.currentRecord();
    m_propDir->setText(rec.dir);
    m_propName->setText(rec.name);
    bool ok = false;
    // The stored type is trimmed and parsed, and anything that is not a number within the combo's
    // range falls back to 0, the empty type. For example, " 3 " selects site, while "7" or "x"
    // gives 0.
    const int type = rec.typeIB.trimmed().toInt(&ok);
    m_propType->setCurrentIndex(ok && type >= 0 && type < m_propType->count() ? type : 0);
    m_propCreater->setText(rec.creater);
    m_propEditor->setText(rec.editor);
    m_propCopyright->setText(rec.copyright);
    m_propCreated->setText(rec.dateTimeCr);
    m_propUpdated->setText(rec.dateTimeUpd);
    m_propVersion->setText(rec.version);
    m_propTags->setText(rec.tags);
    m_propUrl->setText(rec.url);
    m_propAccess->setText(rec.access);
    showSize();
    // setText leaves the caret at the end, so the caret is moved to 0 and long values show their
    // beginning.
    for (QLineEdit* e : {m_propDir, m_propName, m_propCreater, m_propEditor, m_propCopyright, m_propCreated,
                         m_propUpdated, m_propVersion, m_propTags, m_propUrl, m_propAccess, m_propSize})
        e->setCursorPosition(0);
}

void DocumentPanel::showSize()
{
    m_propSize->setText(QString::number(m_viewer->textLength()) + QStringLiteral(" Байт"));
}

// ---------------------------------------------------------------- editing

void DocumentPanel::applySession()
{
    const knowledge::EditSession& session = m_kb.editor();
    const bool writable = session.writable();
    m_currentText->setReadOnly(!writable);
    // Only these user-editable fields follow the session; the author, editor, date, version and
    // size fields are not switched here.
    for (QLineEdit* e : {m_propDir, m_propName, m_propPicture, m_propCopyright, m_propUrl, m_propTags, m_propAccess})
        e->setReadOnly(!writable);
    m_propType->setEnabled(writable);
    m_chooseDir->setEnabled(writable);
    for (QWidget* w : std::as_const(m_editTools))
        w->setEnabled(writable);
    // Save and publish follow saveEnabled, which the session reports separately from writable.
    m_save->setEnabled(session.saveEnabled());
    m_publish->setEnabled(session.saveEnabled());
}

void DocumentPanel::startNew(const knowledge::InfoblockProperties& p)
{
    // The viewer and the box are emptied, and the box is then marked unmodified, so the emptied
    // box does not count as an edit.
    m_viewer->clearDocument();
    m_currentText->clear();
    setEditorUnmodified();
    // The section is cut to kDirCapacity characters before it is shown.
    m_propDir->setText(p.dir.left(knowledge::EditedInfoblock::kDirCapacity));
    m_propName->setText(p.name);
    m_propType->setCurrentIndex(p.type);
    m_propPicture->setText(p.picture);
    m_propCreater->setText(p.creater);
    m_propEditor->setText(p.editor);
    m_propCopyright->setText(p.copyright);
    m_propCreated->setText(p.created);
    m_propUpdated->setText(p.updated);
    m_propVersion->setText(p.version);
    m_propTags->setText(p.tags);
    m_propUrl->setText(p.url);
    m_propAccess->setText(p.access);
    showSize();
}

knowledge::InfoblockProperties DocumentPanel::properties() const
{
    knowledge::InfoblockProperties p;
    p.dir = m_propDir->text();
    p.name = m_propName->text();
    // currentIndex is -1 when no entry is selected, and max turns that into 0, the empty type.
    p.type = std::max(0, m_propType->currentIndex());
    p.picture = m_propPicture->text();
    p.copyright = m_propCopyright->text();
    p.url = m_propUrl->text();
    p.tags = m_propTags->text();
    p.access = m_propAccess->text();
    p.creater = m_propCreater->text();
    p.editor = m_propEditor->text();
    p.created = m_propCreated->text();
    p.updated = m_propUpdated->text();
    p.version = m_propVersion->text();
    return p;
}

void DocumentPanel::showSavedDates(const QString& created, const QString& updated)
{
    m_propCreated->setText(created);
    m_propUpdated->setText(updated);
    m_propCreater->setText(QStringLiteral("1"));
    m_propEditor->setText(QStringLiteral("1"));
}

void DocumentPanel::setSection(const QString& path)
{
    // A chosen section is ignored unless the session is writable. A path longer than kDirCapacity
    // keeps only its first kDirCapacity characters.
    if (m_kb.editor().writable())
        m_propDir->setText(path.left(knowledge::EditedInfoblock::kDirCapacity));
}

QString DocumentPanel::editorText() const { return m_currentText->toPlainText(); }

// The document's modified flag records unsaved typing; listCellClicked and showDocument pass it to
// the session.
bool DocumentPanel::editorModified() const { return m_currentText->document()->isModified(); }

void DocumentPanel::setEditorUnmodified() { m_currentText->document()->setModified(false); }

void DocumentPanel::wrapSelection(const QString& tag)
{
    if (m_currentText->isReadOnly())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    m_currentText->cut();  // with nothing selected the clipboard keeps its text
    const QString wrapped =
        QLatin1Char('<') + tag + QLatin1Char('>') + clipboard->text() + QStringLiteral("</") + tag + QLatin1Char('>');
    clipboard->setText(wrapped);
    m_currentText->insertPlainText(wrapped);
    m_currentText->setFocus();
}

void DocumentPanel::insertLinkLine(const QString& link)
{
    if (link.isEmpty() || m_currentText->isReadOnly())
        return;
    // The selection is dropped rather than replaced. The link line goes in before the caret's line
    // and pushes that line down, so a caret inside "abc" gives "link\nabc".
    QTextCursor c = m_currentText->textCursor();
    c.clearSelection();
    c.movePosition(QTextCursor::StartOfBlock);
    c.insertText(link + QLatin1Char('\n'));
    m_currentText->setFocus();
}

void DocumentPanel::preview()
{
    // The draft is shown against the P2P folder rather than a document's own folder. The editor
    // keeps its text and its modified flag, since nothing is saved.
    m_viewer->setBaseFolder(common::folders::P2P);
    m_viewer->loadFromText(editorText(), kReference);
    showReadingPage();
    showSize();
}

void DocumentPanel::setFontSize(int index)
{
    // An index of -1 means the box has no current entry, and it leaves the font as it is.
    if (index < 0)
        return;
    QFont f = m_currentText->font();
    f.setPointSize(index * 3 + 6);
    m_currentText->setFont(f);
}

void DocumentPanel::setEditorColour(QComboBox* box, bool background)
{
    QPalette pal = m_currentText->palette();
    // Base colours the text area's background and Text colours the letters. The colour is the item
    // data that colourBox stored.
    pal.setColor(background ? QPalette::Base : QPalette::Text, box->currentData().value<QColor>());
    m_currentText->setPalette(pal);
}

void DocumentPanel::linkClicked(const QString& link)
{
    // "#..." is a place inside the shown document.
    if (link.startsWith(QLatin1Char('#'))) {
        // "#top" scrolls to the anchor "top" without a reload; any other link goes to the
        // knowledge base to open.
        m_viewer->scrollToAnchor(link.mid(1));
        return;
    }
    m_kb.openLink(link);
}

}  // namespace knowledge_ui
