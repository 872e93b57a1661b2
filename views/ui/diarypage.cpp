// The sub-tab "Персональный дневник".
#include "views/ui/diarypage.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "common/guard.h"
#include "views/diary.h"
#include "views/ui/models.h"
#include "views/ui/widgetkit.h"

namespace views_ui {
namespace {

// Builds an unparented line edit with the given object name and fixed pixel width; it gets its
// parent when the panel layout below takes it.
QLineEdit* numberEdit(const QString& name, int width)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setFixedWidth(width);
    return e;
}

}  // namespace

// The entry list fills the left of a splitter. The right holds the read-only entry view, the entry
// box and the panel, top to bottom. The entry view takes the spare height.
DiaryPage::DiaryPage(views::Diary& diary, QWidget* parent) : QWidget(parent), m_diary(diary)
{
    setObjectName(QStringLiteral("DiaryPage"));

    m_list = new DiaryListModel(this);
    StringGrid15 = gridView(QStringLiteral("StringGrid15"), m_list);
    StringGrid15->setStyleSheet(QStringLiteral(
        "QTableView { background: black; color: silver; font-family: Arial; gridline-color: #303030; }"));

    Memo8 = new QPlainTextEdit;
    Memo8->setObjectName(QStringLiteral("Memo8"));
    Memo8->setReadOnly(true);
    Memo8->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: black; color: #a6caf0; font-family: 'Courier New'; font-size: 16px; }"));
    Memo10 = new QPlainTextEdit;
    Memo10->setObjectName(QStringLiteral("Memo10"));
    Memo10->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: black; color: silver; font-family: 'Courier New'; }"));
    // The box starts at m_entryHeight, which is kEntryHeight (64) until growEntryBox raises it;
    // the fixed height keeps the layout from stretching it.
    Memo10->setFixedHeight(m_entryHeight);
    // Routes the entry box's key presses through eventFilter, where Enter grows the box and
    // Ctrl+Enter saves.
    Memo10->installEventFilter(this);

    Panel49 = new QWidget;
    Panel49->setObjectName(QStringLiteral("Panel49"));
    Button14 = new QPushButton(QStringLiteral("Ctrl+Enter"));
    Button14->setObjectName(QStringLiteral("Button14"));
    m_kilograms = numberEdit(QStringLiteral("KilogramsEdit"), 70);
    m_pounds = numberEdit(QStringLiteral("PoundsEdit"), 70);
    m_waist = numberEdit(QStringLiteral("WaistEdit"), 60);
    m_mood = new QComboBox;
    m_mood->setObjectName(QStringLiteral("MoodBox"));
    m_mood->addItems({QStringLiteral("Не определено"), QStringLiteral("Отличное"), QStringLiteral("Хорошее"),
                      QStringLiteral("Нормальное"), QStringLiteral("Плохое"), QStringLiteral("Скверное")});
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("DiaryStatus"));
    auto* panel = new QHBoxLayout(Panel49);
    panel->setContentsMargins(0, 2, 0, 0);
    panel->addWidget(Button14);
    panel->addSpacing(10);
    panel->addWidget(new QLabel(QStringLiteral("Вес, кг")));
    panel->addWidget(m_kilograms);
    panel->addWidget(new QLabel(QStringLiteral("Фунты")));
    panel->addWidget(m_pounds);
    panel->addWidget(new QLabel(QStringLiteral("Талия (см)")));
    panel->addWidget(m_waist);
    panel->addWidget(new QLabel(QStringLiteral("Настроение")));
    panel->addWidget(m_mood);
    panel->addSpacing(10);
    // Stretch factor 1 gives the status label the panel's spare width, so messages from checkInput
    // and the saved-entry text have room.
    panel->addWidget(m_status, 1);

    auto* right = new QWidget;
    auto* rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    rightLay->setSpacing(2);
    rightLay->addWidget(Memo8, 1);
    rightLay->addWidget(Memo10);
    rightLay->addWidget(Panel49);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(StringGrid15);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // Starting pixel widths of the list and the right side; the stretch factors 2:3 share any
    // later change of width between them.
    split->setSizes({520, 760});
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(split);

    setupGrid();

    // kilogramsEdited and poundsEdited follow textEdited, which Qt emits only for user edits. The
    // setText inside each one therefore does not fire the other converter, and the two fields
    // cannot feed each other in a loop.
    connect(Button14, &QPushButton::clicked, this, common::guarded([this] { SaveDiaryEntry(); }));
    connect(m_kilograms, &QLineEdit::textEdited, this, common::guarded([this] { kilogramsEdited(); }));
    connect(m_pounds, &QLineEdit::textEdited, this, common::guarded([this] { poundsEdited(); }));
}

void DiaryPage::setupGrid()
{
    // 40, 120, the rest and 40, each at least as wide as its header.
    QHeaderView* header = StringGrid15->horizontalHeader();
    // Example: if the header's size hint for column 0 is 55, that column gets max(40, 55) = 55;
    // column 2 is left out here because it stretches.
    for (const auto& [column, width] : {std::pair{0, 40}, {1, 120}, {3, 40}})
        StringGrid15->setColumnWidth(column, std::max(width, header->sectionSizeHint(column)));
    header->setSectionResizeMode(2, QHeaderView::Stretch);
}

// Each block is one paragraph of the box. When its layout has lines, each visual line is cut from
// the paragraph text by its start and length. A paragraph wrapped into two screen lines gives two
// strings.
QStringList DiaryPage::displayedLines() const
{
    QStringList lines;
    for (QTextBlock block = Memo10->document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) {  // not laid out yet: one line a paragraph
            lines << text;
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << text.mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

void DiaryPage::SaveDiaryEntry()
{
    // The weight goes in as the pounds text only; the kilograms field reaches it through
    // kilogramsEdited filling the pounds field.
    const views::DiaryInput input{displayedLines(), m_pounds->text(), m_waist->text()};
    // A weight or waist that cannot be saved keeps everything in place to be corrected.
    if (const QString problem = views::Diary::checkInput(input); !problem.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    // The id returned by the diary is shown in the status after the fields are cleared.
    const int id = m_diary.SaveDiaryEntry(input);
    m_pounds->clear();
    m_kilograms->clear();
    m_waist->clear();
    Memo10->clear();
    m_status->setText(QStringLiteral("Запись %1 сохранена").arg(id));
    // Relists from today so the new entry appears before saved is emitted.
    ShowDiaryDay(1);
    emit saved();
}

void DiaryPage::ShowDiaryDay(int dayIndex)
{
    // The diary is asked even for an index below 1. The entry view is then cleared, but the list,
    // box and panel keep their previous state.
    const views::DiaryDay day = m_diary.ShowDiaryDay(dayIndex);
    Memo8->clear();
    if (dayIndex < 1)
        return;
    // The entry box and its panel are shown or hidden together.
    Panel49->setVisible(day.entryBoxShown);
    Memo10->setVisible(day.entryBoxShown);
    m_list->setRows(day.rows);
    Memo8->setPlainText(day.view.join(QLatin1Char('\n')));
}

// Example: 64 becomes 78 on the first Enter. On a page 300 high, the cap is max(64, 180) = 180.
// The ninth Enter reaches 64 + 126 = 190, shown as 180. m_entryHeight itself keeps growing past
// the cap.
void DiaryPage::growEntryBox()
{
    // Each Enter makes the box taller; it stops short of pushing the entry view away.
    m_entryHeight += kEntryGrowth;
    Memo10->setFixedHeight(std::min(m_entryHeight, std::max(kEntryHeight, height() * 3 / 5)));
}

void DiaryPage::kilogramsEdited()
{
    if (const auto pounds = views::Diary::kilogramsToPounds(m_kilograms->text()))
        m_pounds->setText(*pounds);
}

void DiaryPage::poundsEdited()
{
    if (const auto kilograms = views::Diary::poundsToKilograms(m_pounds->text()))
        m_kilograms->setText(*kilograms);
}

// Both Enter and Ctrl+Enter grow the box; a save runs before the growth. A plain Enter falls
// through to the base filter, so the edit still inserts its line break.
bool DiaryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo10 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The keypad Enter counts as well, since both key codes are tested above.
            const bool save = key->modifiers() & Qt::ControlModifier;
            common::runGuarded([&] {
                if (save)
                    SaveDiaryEntry();
                growEntryBox();
            });
            if (save)
                return true;  // the Enter that saved leaves no line break behind
        }
    }
    // Every other event, and a plain Enter, goes on unchanged.
    return QWidget::eventFilter(watched, event);
}

}  // namespace views_ui
