// The document pages and the property panel.
#include "knowledge/ui/documentpanel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/documentprefix.h"
#include "common/guard.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {
// The reference name the viewer gets with every infoblock.
const QString kReference = QStringLiteral("hygf");
}  // namespace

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
    connect(m_viewer, &html_viewer::HtmlViewer::hotSpotClick, this,
            common::guarded([this](const QString& link, bool&) { linkClicked(link); }));
    rl->addWidget(m_viewer);
    m_pages->addTab(m_readPage, QStringLiteral("Читать"));

    QWidget* editPage = nullptr;
    auto* el = panel<QVBoxLayout>(editPage, QStringLiteral("TabSheet12"));
    m_currentText = new QPlainTextEdit;
    m_currentText->setObjectName(QStringLiteral("CurrentText"));
    m_currentText->setReadOnly(true);  // editing comes with the editor's buttons
    m_currentText->setLineWrapMode(QPlainTextEdit::NoWrap);
    el->addWidget(m_currentText);
    m_pages->addTab(editPage, QStringLiteral("Править"));

    QWidget* logPage = nullptr;
    auto* ll = panel<QVBoxLayout>(logPage, QStringLiteral("TabSheetDownloads"));
    m_downloadLog = new QPlainTextEdit;
    m_downloadLog->setObjectName(QStringLiteral("LogDownloads"));
    m_downloadLog->setReadOnly(true);
    ll->addWidget(m_downloadLog);
    m_pages->addTab(logPage, QStringLiteral("Лог загрузок"));
    h->addWidget(m_pages, 1);
    h->addWidget(buildProperties());

    // The narrow strip that brings the property panel back.
    auto* sv = panel<QVBoxLayout>(m_propStrip, QStringLiteral("PanelPropertiesStrip"));
    auto* show = new QPushButton(QStringLiteral("<"));
    show->setObjectName(QStringLiteral("BitBtn15"));
    show->setFixedWidth(20);
    sv->addWidget(show);
    sv->addStretch(1);
    m_propStrip->hide();
    h->addWidget(m_propStrip);
    connect(show, &QPushButton::clicked, this, [this] {
        m_propStrip->hide();
        m_propPanel->show();
    });
}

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
    m_propName = lineField(QStringLiteral("EditName"), true);
    m_propType = new QComboBox;
    m_propType->setObjectName(QStringLiteral("ComboType"));
    m_propType->addItems({QString(), QStringLiteral("Новость"), QStringLiteral("Справка"), QStringLiteral("Сайт"),
                          QStringLiteral("Статья"), QStringLiteral("Книга")});
    m_propType->setEnabled(false);
    m_propCreater = lineField(QStringLiteral("EditCreater"), true);
    m_propEditor = lineField(QStringLiteral("EditEditor"), true);
    m_propCopyright = lineField(QStringLiteral("EditCopyright"), true);
    m_propCreated = lineField(QStringLiteral("EditCreated"), true);
    m_propUpdated = lineField(QStringLiteral("EditUpdated"), true);
    m_propVersion = lineField(QStringLiteral("EditVersion"), true);
    m_propTags = lineField(QStringLiteral("EditTags"), true);
    m_propUrl = lineField(QStringLiteral("EditUrl"), true);
    m_propAccess = lineField(QStringLiteral("EditAccess"), true);
    m_propSize = lineField(QStringLiteral("EditSize"), true);
    form->addRow(QStringLiteral("Раздел"), m_propDir);
    form->addRow(QStringLiteral("Имя"), m_propName);
    form->addRow(QStringLiteral("Тип"), m_propType);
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
    pv->addStretch(1);
    return m_propPanel;
}

void DocumentPanel::showReadingPage() { m_pages->setCurrentWidget(m_readPage); }

void DocumentPanel::showDocument(const knowledge::Document& document)
{
    // The editor box holds the source; the viewer renders the same text.
    m_currentText->setPlainText(document.text);
    m_viewer->setBaseFolder(QFileInfo(document.file).path());
    m_viewer->loadFromText(document.text, kReference);
    if (document.cut)
        m_viewer->setNote(common::cutNote(document.shownBytes, document.totalBytes));
    showSize();
}

void DocumentPanel::showProperties()
{
    const knowledge::InfoblockRecord rec = m_kb.currentRecord();
    m_propDir->setText(rec.dir);
    m_propName->setText(rec.name);
    bool ok = false;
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
    for (QLineEdit* e : {m_propDir, m_propName, m_propCreater, m_propEditor, m_propCopyright, m_propCreated,
                         m_propUpdated, m_propVersion, m_propTags, m_propUrl, m_propAccess, m_propSize})
        e->setCursorPosition(0);
}

void DocumentPanel::showSize()
{
    m_propSize->setText(QString::number(m_viewer->textLength()) + QStringLiteral(" Байт"));
}

void DocumentPanel::linkClicked(const QString& link)
{
    // "#..." is a place inside the shown document.
    if (link.startsWith(QLatin1Char('#'))) {
        m_viewer->scrollToAnchor(link.mid(1));
        return;
    }
    m_kb.openLink(link);
}

}  // namespace knowledge_ui
