// TDirEditForm: the echo catalogue editor.
#include "knowledge/ui/direditform.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/errors.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {

QPushButton* button(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Return in the grid copies the row, as a double click does.
class ReturnFilter : public QObject
{
public:
    ReturnFilter(TDirEditForm* form, QTableWidget* grid) : QObject(grid), m_form(form), m_grid(grid) { }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_form->copyRowToFields(m_grid->currentRow());
                return true;
            }
        }
        return false;
    }

private:
    TDirEditForm* m_form;
    QTableWidget* m_grid;
};

}  // namespace

TDirEditForm::TDirEditForm(knowledge::KnowledgeBase& kb, QWidget* parent) : QDialog(parent), m_kb(kb)
{
    setObjectName(QStringLiteral("TDirEditForm"));
    setWindowTitle(QStringLiteral("Структура Эхоталогов (Эхоталого-Доменная Служба Имен)"));
    resize(820, 600);
    auto* root = new QVBoxLayout(this);
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControlEcho"));
    root->addWidget(pages, 1);

    auto* echoPage = new QWidget;
    auto* ev = new QVBoxLayout(echoPage);
    m_echoGrid = textGrid(QStringLiteral("EchoGrid"));
    m_echoGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_echoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_echoGrid->setColumnCount(7);
    m_echoGrid->setHorizontalHeaderLabels({QStringLiteral("УИН"), QStringLiteral("Эхоталог L3"),
                                           QStringLiteral("Эхоталог L2"), QStringLiteral("Эхталог L1"),
                                           QStringLiteral("Название"), QStringLiteral("Доступ"),
                                           QStringLiteral("Приоритет")});
    const int widths[] = {70, 80, 80, 80, 240, 60, 60};
    for (int c = 0; c < 7; ++c)
        m_echoGrid->setColumnWidth(c, widths[c]);
    connect(m_echoGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) { copyRowToFields(row); });
    m_echoGrid->installEventFilter(new ReturnFilter(this, m_echoGrid));
    ev->addWidget(m_echoGrid, 1);

    auto* form = new QGridLayout;
    m_l1 = lineField(QStringLiteral("EditL1"));
    m_l2 = lineField(QStringLiteral("EditL2"));
    m_l3 = lineField(QStringLiteral("EditL3"));
    m_n1 = lineField(QStringLiteral("EditN1"));
    m_n2 = lineField(QStringLiteral("EditN2"));
    m_n3 = lineField(QStringLiteral("EditN3"));
    m_name = lineField(QStringLiteral("EditEchoName"));
    m_access = new QComboBox;
    m_access->setObjectName(QStringLiteral("ComboAccess"));
    m_access->addItems(knowledge::EchoCatalogue::kAccessItems);
    m_priority = new QSpinBox;
    m_priority->setObjectName(QStringLiteral("SpinPriority"));
    m_priority->setRange(1, 10);
    m_priority->setValue(5);
    form->addWidget(new QLabel(QStringLiteral("Эхоталог L1")), 0, 0);
    form->addWidget(m_l1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("N1")), 0, 2);
    form->addWidget(m_n1, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Эхоталог L2")), 1, 0);
    form->addWidget(m_l2, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("N2")), 1, 2);
    form->addWidget(m_n2, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Эхоталог L3")), 2, 0);
    form->addWidget(m_l3, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("N3")), 2, 2);
    form->addWidget(m_n3, 2, 3);
    form->addWidget(new QLabel(QStringLiteral("Русское название (до 80 символа)")), 3, 0);
    form->addWidget(m_name, 3, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Доступ")), 4, 0);
    form->addWidget(m_access, 4, 1);
    form->addWidget(new QLabel(QStringLiteral("Приоритет")), 4, 2);
    form->addWidget(m_priority, 4, 3);
    ev->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* bNew = button(QStringLiteral("ButtonNewEcho"), QStringLiteral("Новый эхоталог"));
    auto* bAppend = button(QStringLiteral("ButtonAppendEcho"), QStringLiteral("Дописать"));
    auto* bDelete = button(QStringLiteral("ButtonDeleteEcho"), QStringLiteral("Удалить"));
    auto* bSort = button(QStringLiteral("ButtonSortEcho"), QStringLiteral("Упорядочить"));
    auto* bSave = button(QStringLiteral("ButtonSaveEcho"), QStringLiteral("Сохранить"));
    auto* bCancel = button(QStringLiteral("ButtonCancelEcho"), QStringLiteral("Отмена"));
    connect(bNew, &QPushButton::clicked, this, &TDirEditForm::newEcho);
    connect(bAppend, &QPushButton::clicked, this, &TDirEditForm::appendEcho);
    connect(bDelete, &QPushButton::clicked, this, &TDirEditForm::deleteEcho);
    connect(bSort, &QPushButton::clicked, this, &TDirEditForm::sortEchoes);
    connect(bSave, &QPushButton::clicked, this, &TDirEditForm::saveCatalogue);
    for (QPushButton* b : {bNew, bAppend, bDelete, bSort, bSave, bCancel})
        buttons->addWidget(b);
    ev->addLayout(buttons);
    pages->addTab(echoPage, QStringLiteral("Эхоталоги"));

    auto* domainPage = new QWidget;
    auto* dv = new QVBoxLayout(domainPage);
    m_domensGrid = textGrid(QStringLiteral("DomensGrid"));
    m_domensGrid->setColumnCount(6);
    m_domensGrid->setHorizontalHeaderLabels({QStringLiteral("УИН"), QStringLiteral("Домен"),
                                             QStringLiteral("Эхоталоги"), QStringLiteral("Название"),
                                             QStringLiteral("Доступ"), QStringLiteral("Приоритет")});
    dv->addWidget(m_domensGrid, 1);
    auto* newDomain = button(QStringLiteral("ButtonNewDomain"), QStringLiteral("Новый домен"));
    auto* dl = new QHBoxLayout;
    dl->addWidget(newDomain);
    dl->addStretch(1);
    dv->addLayout(dl);
    pages->addTab(domainPage, QStringLiteral("Домены ИнфоБлоков"));

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("LabelEchoStatus"));
    root->addWidget(m_status);

    // The grid is filled once, a while after start, when the catalogue has been loaded.
    m_fillTimer = new QTimer(this);
    m_fillTimer->setObjectName(QStringLiteral("TimerFill"));
    m_fillTimer->setInterval(5000);
    connect(m_fillTimer, &QTimer::timeout, this, [this] {
        m_fillTimer->stop();
        fillGrid();
    });
    m_fillTimer->start();
}

void TDirEditForm::fillGrid()
{
    m_filled = true;
    const knowledge::EchoCatalogue& cat = m_kb.catalogue();
    m_echoGrid->clearContents();
    m_echoGrid->setRowCount(cat.count());
    const auto set = [this](int row, int column, const QString& text) {
        m_echoGrid->setItem(row, column, new QTableWidgetItem(text));
    };
    for (int k = 0; k < cat.count(); ++k) {
        const knowledge::EchoRecord& r = cat.entry(k);
        set(k, 0, knowledge::EchoCatalogue::numbersText(r));
        set(k, 1, r.l3);
        set(k, 2, r.l2);
        set(k, 3, r.l1);
        set(k, 4, r.displayName);
        set(k, 5, QString::number(r.access));
        set(k, 6, QString::number(r.priority));
    }
}

void TDirEditForm::copyRowToFields(int row)
{
    if (row < 0 || row >= m_kb.catalogue().count())
        return;
    const knowledge::EchoRecord& r = m_kb.catalogue().entry(row);
    m_l1->setText(r.l1);
    m_l2->setText(r.l2);
    m_l3->setText(r.l3);
    m_n1->setText(QString::number(r.n1));
    m_n2->setText(QString::number(r.n2));
    m_n3->setText(QString::number(r.n3));
    m_name->setText(r.displayName);
}

knowledge::EchoFields TDirEditForm::fields() const
{
    knowledge::EchoFields f;
    f.l1 = m_l1->text();
    f.l2 = m_l2->text();
    f.l3 = m_l3->text();
    f.n1 = m_n1->text();
    f.n2 = m_n2->text();
    f.n3 = m_n3->text();
    f.displayName = m_name->text();
    f.access = m_access->currentIndex();
    f.priority = m_priority->value();
    return f;
}

void TDirEditForm::newEcho()
{
    applyFields([this] { return m_kb.catalogue().insert(fields()); });
}

void TDirEditForm::appendEcho()
{
    const int row = m_echoGrid->currentRow();
    applyFields([this, row] { return m_kb.catalogue().overwrite(row, fields()) ? row : -1; });
}

void TDirEditForm::applyFields(const std::function<int()>& change)
{
    try {
        const int row = change();
        if (row < 0)
            return;
        m_status->clear();
        fillGrid();
        m_echoGrid->selectRow(row);
    } catch (const common::Error& e) {
        m_status->setText(e.text());  // refused: the catalogue is unchanged
    }
}

void TDirEditForm::deleteEcho()
{
    const int row = m_echoGrid->currentRow();
    if (m_kb.catalogue().remove(row)) {
        fillGrid();
        m_echoGrid->selectRow(std::min(row, m_kb.catalogue().lastEchoIndex()));
    }
}

void TDirEditForm::sortEchoes()
{
    m_kb.catalogue().sort();
    fillGrid();
}

void TDirEditForm::saveCatalogue()
{
    try {
        m_kb.catalogue().save(knowledge::KnowledgeBase::cataloguePath());
        m_status->setText(QStringLiteral("Каталог сохранён: записей %1").arg(m_kb.catalogue().count()));
    } catch (const common::Error& e) {
        m_status->setText(e.text());
    }
}

void TDirEditForm::fitColumns()
{
    m_echoGrid->setColumnWidth(4, std::abs(m_echoGrid->width() - 490));
    m_domensGrid->setColumnWidth(3, std::abs(m_domensGrid->width() - 490));
}

void TDirEditForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void TDirEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened before the fill timer has run: show the catalogue at once.
    if (!m_filled)
        fillGrid();
    fitColumns();
}

}  // namespace knowledge_ui
