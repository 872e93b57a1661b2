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
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "knowledge/echocataloguemodel.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {

// autoDefault is off so that Return pressed in the dialog does not trigger one of these buttons.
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
    // The filter is parented to the grid, so it lives exactly as long as the grid.
    ReturnFilter(TDirEditForm* form, QTableView* grid) : QObject(grid), m_form(form), m_grid(grid) { }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Return and keypad Enter are consumed so the grid does not handle them itself; all
            // other events pass through.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                common::runGuarded([this] { m_form->copyRowToFields(m_grid->currentIndex().row()); });
                return true;
            }
        }
        return false;
    }

private:
    TDirEditForm* m_form;
    QTableView* m_grid;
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
    // The grid's model reads the knowledge base's catalogue and is owned by the dialog.
    m_model = new knowledge::EchoCatalogueModel(m_kb.catalogue(), this);
    m_echoGrid = tableView(QStringLiteral("EchoGrid"));
    m_echoGrid->setModel(m_model);
    m_echoGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_echoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sets starting widths for the seven columns; fitColumns later overrides column 4.
    const int widths[] = {70, 80, 80, 80, 240, 60, 60};
    for (int c = 0; c < 7; ++c)
        m_echoGrid->setColumnWidth(c, widths[c]);
    connect(m_echoGrid, &QTableView::doubleClicked, this,
            common::guarded([this](const QModelIndex& index) { copyRowToFields(index.row()); }));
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
    // The combo box index, not its text, becomes the access value in fields().
    m_access->addItems(knowledge::EchoCatalogue::kAccessItems);
    m_priority = new QSpinBox;
    m_priority->setObjectName(QStringLiteral("SpinPriority"));
    // Priority runs from 1 to 10 and starts at 5.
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
    connect(bNew, &QPushButton::clicked, this, common::guarded(this, &TDirEditForm::newEcho));
    connect(bAppend, &QPushButton::clicked, this, common::guarded(this, &TDirEditForm::appendEcho));
    connect(bDelete, &QPushButton::clicked, this, common::guarded(this, &TDirEditForm::deleteEcho));
    connect(bSort, &QPushButton::clicked, this, common::guarded(this, &TDirEditForm::sortEchoes));
    connect(bSave, &QPushButton::clicked, this, common::guarded(this, &TDirEditForm::saveCatalogue));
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
}

TDirEditForm::~TDirEditForm() = default;

// Rows outside the catalogue, such as -1 when the grid has no current index, are ignored. Access
// and priority are left as they are.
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

// The numbers are handed over as the typed text and are not converted here.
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

// Returns -1 when the grid has no current index.
int TDirEditForm::currentRow() const { return m_echoGrid->currentIndex().row(); }

// Clears the status line; a negative row leaves the selection unchanged.
void TDirEditForm::selectRow(int row)
{
    m_status->clear();
    if (row >= 0)
        m_echoGrid->selectRow(row);
}

// The row that insert returns is selected; a negative row selects nothing.
void TDirEditForm::newEcho() { selectRow(m_kb.catalogue().insert(fields())); }

// Overwrites the current row with the fields and reselects it only when overwrite reports success.
void TDirEditForm::appendEcho()
{
    const int row = currentRow();
    if (m_kb.catalogue().overwrite(row, fields()))
        selectRow(row);
}

// After removal, the same row index stays selected unless it exceeds lastEchoIndex, which then
// caps it.
void TDirEditForm::deleteEcho()
{
    const int row = currentRow();
    if (m_kb.catalogue().remove(row))
        selectRow(std::min(row, m_kb.catalogue().lastEchoIndex()));
}

void TDirEditForm::sortEchoes()
{
    m_kb.catalogue().sort();
    m_status->clear();
}

// Saves to the knowledge base's catalogue path and reports the record count in the status line.
void TDirEditForm::saveCatalogue()
{
    m_kb.catalogue().save(knowledge::KnowledgeBase::cataloguePath());
    m_status->setText(QStringLiteral("Каталог сохранён: записей %1").arg(m_kb.catalogue().count()));
}

// Column 4 of the echo grid and column 3 of the domains grid take the grid's width minus 490
// pixels. std::abs keeps the width positive on narrow grids: width 800 gives 310, width 400 gives
// 90.
void TDirEditForm::fitColumns()
{
    m_echoGrid->setColumnWidth(4, std::abs(m_echoGrid->width() - 490));
    m_domensGrid->setColumnWidth(3, std::abs(m_domensGrid->width() - 490));
}

// Columns are refitted both on resize and on show, because a grid's width is only settled once the
// dialog is visible.
void TDirEditForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void TDirEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitColumns();
}

}  // namespace knowledge_ui
