// ChatSearchBar: the chat search's field, scope button, counter and hit list.
#include "net/ui/chatsearchbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <algorithm>

namespace net_ui {
namespace {

// Upper bounds for the hit list: it is at most 560 px wide (less when the host is narrower) and at
// most 12 rows high. More hits scroll inside the list.
constexpr int kListWidth = 560;
constexpr int kListRows = 12;

}  // namespace

ChatSearchBar::ChatSearchBar(QWidget* listHost, QAbstractItemModel* hits, QWidget* parent)
    : QWidget(parent), m_host(listHost)
{
    setObjectName(QStringLiteral("ChatSearchBar"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("ChatSearchEdit"));
    m_edit->setPlaceholderText(QStringLiteral("Поиск в чате"));
    m_edit->setToolTip(QStringLiteral("Enter — следующее, Shift+Enter — предыдущее, Esc — закрыть"));
    m_edit->setMinimumWidth(50);
    m_edit->setMaximumWidth(170);
    m_all = new QToolButton(this);
    m_all->setObjectName(QStringLiteral("ChatSearchAll"));
    m_all->setText(QStringLiteral("все"));
    m_all->setCheckable(true);
    m_all->setToolTip(QStringLiteral("Искать во всех каналах, а не только в текущем"));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("ChatSearchCount"));
    // The counter reserves the width of "000 / 000", so a change of count does not resize the
    // strip.
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(QStringLiteral("000 / 000")));
    m_counter->setAlignment(Qt::AlignCenter);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_all);
    lay->addWidget(m_counter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The bar makes do with the room the strip has: it never widens the strip, and so never
    // moves the splitter beside it.
    setMinimumWidth(1);

    // The list's parent is the host and not the bar, so it can lie over the chat outside the bar's
    // small rectangle. It stays hidden until there are hits to show.
    m_list = new QListView(m_host);
    m_list->setModel(hits);
    m_list->setObjectName(QStringLiteral("ChatSearchHits"));
    m_list->setFocusPolicy(Qt::NoFocus);  // the typing stays in the field
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hit under the cursor is as plain to see as when the list had the focus.
    QPalette p = m_list->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(p);
    m_list->hide();

    // Each keystroke and each scope toggle sends the whole request, text and scope together, so
    // the receiver needs no state from the bar.
    connect(m_edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { emit searchRequested(text, m_all->isChecked()); });
    connect(m_all, &QToolButton::toggled, this, [this](bool all) { emit searchRequested(m_edit->text(), all); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { emit hitChosen(index.row()); });
    // There are two filters: the edit's for the navigation keys, and the host's for resizes that
    // move the list.
    m_edit->installEventFilter(this);
    m_host->installEventFilter(this);
    // The bar stays out of sight until open().
    hide();
}

void ChatSearchBar::open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
    // The list is placed before it is shown, so it appears directly at its spot.
    if (rows() > 0) {
        placeList();
        m_list->show();
        m_list->raise();
    }
}

void ChatSearchBar::dismiss()
{
    // Clearing a field that held text emits textChanged, so searchRequested goes out once more
    // with an empty text.
    m_edit->clear();
    m_list->hide();
    hide();
}

void ChatSearchBar::fitHeight(int height)
{
    setFixedHeight(height);
    m_edit->setFixedHeight(height);
    m_all->setFixedHeight(height);
}

int ChatSearchBar::rows() const { return m_list->model()->rowCount(); }

void ChatSearchBar::showHits(int current, const QString& counter)
{
    // The list shows only when the model has rows and the bar itself is visible, so a refresh
    // after dismiss does not bring the list back.
    m_list->setVisible(rows() > 0 && isVisible());
    if (m_list->isVisible()) {
        placeList();
        m_list->raise();
    }
    showCurrent(current, counter);
}

void ChatSearchBar::showCurrent(int current, const QString& counter)
{
    m_counter->setText(counter);
    // A current index outside 0..rows-1, such as -1, updates only the counter and leaves the
    // list's current row as it was.
    if (current >= 0 && current < rows()) {
        const QModelIndex at = m_list->model()->index(current, 0);
        m_list->setCurrentIndex(at);
        m_list->scrollTo(at, QAbstractItemView::EnsureVisible);
    }
}

void ChatSearchBar::placeList()
{
    // Example: 30 hits show 12 rows, and 0 hits still size the list for 1 row.
    const int shown = std::min(std::max(rows(), 1), kListRows);
    const int rowHeight = std::max(m_list->sizeHintForRow(0), m_list->fontMetrics().height());
    const int frame = 2 * m_list->frameWidth();
    const int width = std::min(kListWidth, m_host->width());
    const QPoint barTop = mapTo(m_host, QPoint(0, 0));
    // The list's right edge lines up with the bar's right edge and is clamped into the host.
    // Example: a bar at x=300 that is 200 wide, with a 560-wide list, gives 300+200-560 = -60,
    // which clamps to 0.
    const int left = std::clamp(barTop.x() + this->width() - width, 0, std::max(0, m_host->width() - width));
    // Under the bar when the list has room there, else above it (the bar is low on the sheet).
    const int wanted = shown * rowHeight + frame;
    const int below = std::max(0, m_host->height() - (barTop.y() + this->height()) - 1);
    const int above = std::max(0, barTop.y() - 1);
    // Example: 12 rows of 20 px plus a 2 px frame want 242. With the bar at y=700, 24 high, in a
    // 900 px host, below is 175 and above is 699. Then 242 > 175 and 175 < 699, so the list goes
    // above, at y = 700-1-242 = 457.
    if (wanted <= below || below >= above) {
        m_list->setGeometry(left, barTop.y() + this->height() + 1, width, std::min(wanted, below));
    } else {
        const int height = std::min(wanted, above);
        m_list->setGeometry(left, barTop.y() - 1 - height, width, height);
    }
}

bool ChatSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    // A host resize moves the list only while it is visible; open and showHits place it again when
    // it returns.
    if (watched == m_host && event->type() == QEvent::Resize && m_list->isVisible())
        placeList();
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit stepRequested(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            // Returning true consumes the key, so QLineEdit never acts on it. Any other key goes
            // on to the base filter and reaches the field.
            return true;
        case Qt::Key_Down:
            emit stepRequested(1);
            return true;
        case Qt::Key_Up:
            emit stepRequested(-1);
            return true;
        case Qt::Key_Escape:
            emit closed();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace net_ui
