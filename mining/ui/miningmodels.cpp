// Table models of the "F5 Транзакции" tab.
#include "mining/ui/miningmodels.h"

#include "common/dates.h"
#include "mining/hashstats.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace mining_ui {

// ---- SG_HTStat ----

LevelStatsModel::LevelStatsModel(const mining::HashStats& stats, QObject* parent)
    : QAbstractTableModel(parent), m_stats(stats)
{ }

int LevelStatsModel::rowCount(const QModelIndex& parent) const
{
    // One row per level. data turns row r into level 127 − r, and rowOfLevel is its inverse.
    return parent.isValid() ? 0 : mining::HashStats::kLevels;
}

// Six columns, one for each title in headerData.
int LevelStatsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant LevelStatsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Row 0 is level 127 and row 127 is level 0. For example, row 24 shows level 103.
    const int level = 127 - index.row();
    // The threshold row gets a yellow background and a bold font; the other roles ignore this
    // flag.
    const bool atThreshold = level == m_stats.threshold();
    if (role == Qt::DisplayRole) {
        const mining::LevelCounter& c = m_stats.LevelCounts[size_t(level)];
        switch (index.column()) {
        case 0:
            return level;
        case 1:
            // Empty for levels without a sub-level; the BackgroundRole branch relies on this.
            return m_stats.subLevelLetter(level);
        case 2:
            return c.Min12;
        case 3:
            return c.Hour;
        case 4:
            return c.Day;
        case 5:
            return c.Days;
        }
    } else if (role == Qt::TextAlignmentRole) {
        // The sub-level letter is centred, and the numbers are right-aligned.
        return int(index.column() == 1 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    } else if (role == Qt::BackgroundRole) {
        // The threshold colour is checked first, so it wins over the green given to sub-level
        // rows.
        if (atThreshold)
            return QBrush(QColor(0xff, 0xe8, 0xa0));
        if (!m_stats.subLevelLetter(level).isEmpty())
            return QBrush(QColor(0xe6, 0xf4, 0xe6));
    } else if (role == Qt::FontRole && atThreshold) {
        QFont f;
        f.setBold(true);
        return f;
    }
    // Columns, roles and branches not handled above fall through to an invalid QVariant, which Qt
    // treats as "use the default".
    return {};
}

QVariant LevelStatsModel::headerData(int section, Qt::Orientation o, int role) const
{
    static const QStringList titles = {QStringLiteral("Уровень"),  QStringLiteral("Подуровень"),
                                       QStringLiteral("12 Минут"), QStringLiteral("Час"),
                                       QStringLiteral("Сутки"),    QStringLiteral("Всего")};
    // The bounds check keeps a stray section number from indexing past the six titles.
    if (role == Qt::DisplayRole && o == Qt::Horizontal && section >= 0 && section < titles.size())
        return titles[section];
    return {};
}

// Puts the threshold row 24 rows below the top. For example, threshold 20 gives row 83, which is
// level 44, and the threshold row sits at row 107. A threshold above 103 pins the view to row 0.
int LevelStatsModel::topRow() const { return std::clamp(103 - m_stats.threshold(), 0, 127); }

// The row and column counts never change here, so a dataChanged over the whole table is enough and
// no model reset is needed.
void LevelStatsModel::refresh() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

// ---- StringGrid7 ----

BestListModel::BestListModel(const mining::HashStats& stats, const common::Clock& clock, QObject* parent)
    : QAbstractTableModel(parent), m_stats(stats), m_clock(clock)
{ }

int BestListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 128; }

int BestListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant BestListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Row r shows entry r + 1 of Best, while column 0 displays r itself.
    const mining::BestEntry& e = m_stats.Best[size_t(index.row() + 1)];
    const QDateTime at = common::fromDaySerial(e.FoundAt);
    // A hash found on the clock's current date shows the time it was found. Older ones show the
    // date.
    const bool today = at.date() == m_clock.now().date();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return index.row();
        if (index.column() == 1)
            return QStringLiteral(" [") + QString::number(e.Level) + QLatin1Char(']') + common::Hex128(e.Hash);
        return today ? at.time().toString(QStringLiteral("hh:mm:ss"))
                     : at.date().toString(QStringLiteral("dd.MM.yyyy"));
    case Qt::BackgroundRole:
        // Odd and even rows alternate between two dark shades.
        return QBrush(index.row() % 2 ? QColor(0x1c, 0x24, 0x2c) : QColor(0x26, 0x30, 0x3a));
    case Qt::ForegroundRole:
        // Only the time of a hash found today is green. Every other cell uses the light grey
        // default.
        if (index.column() == 2 && today)
            return QBrush(QColor(0x9c, 0xff, 0x9c));
        return QBrush(QColor(0xc8, 0xd2, 0xdc));
    case Qt::FontRole:
        if (index.column() == 1) {
            // The hash column is monospace so the digits line up from row to row.
            QFont f(QStringLiteral("Courier New"));
            f.setStyleHint(QFont::Monospace);
            return f;
        }
        break;
    }
    return {};
}

QVariant BestListModel::headerData(int section, Qt::Orientation o, int role) const
{
    static const QStringList titles = {QStringLiteral("N"), QStringLiteral("[Уровень] Хеш"), QStringLiteral("Найден")};
    if (role == Qt::DisplayRole && o == Qt::Horizontal && section >= 0 && section < titles.size())
        return titles[section];
    return {};
}

void BestListModel::refresh() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

// ---- StringGrid6 ----

QStringList CoinGridModel::titles()
{
    return {QStringLiteral("CoinNum"), QStringLiteral("Diff"),   QStringLiteral("Хеш 1"),
            QStringLiteral("Хеш 2"),   QStringLiteral("Хеш 3"),  QStringLiteral("Хеш 4"),
            QStringLiteral("Owner"),   QStringLiteral("DateCr"), QStringLiteral("DateTr")};
}

int CoinGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Difficulties fill rows of kCompactColumns, and a partial last row still counts. At fifty to
    // a row, 120 difficulties give 3 rows.
    if (m_compact)
        return int((m_listing.difficulties.size() + mining::coinbase::kCompactColumns - 1)
                   / mining::coinbase::kCompactColumns);
    return int(m_listing.rows.size());
}

int CoinGridModel::columnCount(const QModelIndex& parent) const
{
    // The full view has nine columns, matching titles() and fullWidths().
    return parent.isValid() ? 0 : m_compact ? mining::coinbase::kCompactColumns : 9;
}

QVariant CoinGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    if (m_compact) {
        // Cells are numbered row by row. Cells past the last difficulty in the final row stay
        // empty.
        const qsizetype i = qsizetype(index.row()) * mining::coinbase::kCompactColumns + index.column();
        return i < m_listing.difficulties.size() ? QVariant(m_listing.difficulties[i]) : QVariant();
    }
    // QList::value returns an empty string for a column beyond a short row, instead of indexing
    // out of range.
    return m_listing.rows[index.row()].value(index.column());
}

QVariant CoinGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers number rows from 1 in both views.
    if (o == Qt::Vertical)
        return section + 1;
    // The compact view has no column titles.
    return m_compact ? QVariant() : QVariant(titles().value(section));
}

void CoinGridModel::setListing(const mining::CoinListing& listing)
{
    // A reset is needed here because the new listing can change the row count.
    beginResetModel();
    m_listing = listing;
    endResetModel();
}

void CoinGridModel::setCompact(bool compact)
{
    // Switching views changes both the row and the column counts, so the model is reset rather
    // than just signalling changed data.
    beginResetModel();
    m_compact = compact;
    endResetModel();
}

// ---- StringGrid4, StringGrid12 ----

FixedGridModel::FixedGridModel(QStringList titles, QList<QStringList> rows, QObject* parent)
    : QAbstractTableModel(parent), m_titles(std::move(titles)), m_rows(std::move(rows))
{ }

int FixedGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// The number of titles sets the number of columns. A row with fewer strings shows empty cells,
// because data uses QList::value.
int FixedGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_titles.size()); }

QVariant FixedGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_rows[index.row()].value(index.column());
}

QVariant FixedGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole && o == Qt::Horizontal)
        return m_titles.value(section);
    return {};
}

}  // namespace mining_ui
