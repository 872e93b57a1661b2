// Rows of a level grid, read from the listing and the entry list when shown.
#include "tessary/core/gridmodel.h"

namespace tessary {

// The tab number is fixed for the model's lifetime; only the listing shown for it changes, through
// setListing.
LevelGridModel::LevelGridModel(int tab, QObject* parent) : QAbstractTableModel(parent), m_tab(tab) { }

void LevelGridModel::setListing(const HashBase* base, std::shared_ptr<const Listing> listing)
{
    // The reset brackets the swap of both pointers, so attached views drop their cached rows and
    // requery rowCount and data against the new listing.
    beginResetModel();
    m_base = base;
    m_listing = std::move(listing);
    endResetModel();
}

// Tabs 12 and above always report -1, as when no listing is set or nothing is listed; otherwise
// tab t shows level top - t.
int LevelGridModel::level() const { return m_listing && m_tab < kListedLevels ? m_listing->levelOfTab(m_tab) : -1; }

const std::vector<uint32_t>* LevelGridModel::rows() const
{
    // A null result stands for an empty grid. A listing whose top is -1 has only empty rows, so it
    // is treated the same as no listing.
    if (!m_listing || !m_base || m_tab >= kListedLevels || m_listing->top < 0)
        return nullptr;
    return &m_listing->rows[static_cast<size_t>(m_tab)];
}

int LevelGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const auto* r = rows();
    return r ? static_cast<int>(r->size()) : 0;
}

int LevelGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant LevelGridModel::data(const QModelIndex& index, int role) const
{
    const auto* r = rows();
    if (!r || !index.isValid() || index.row() >= static_cast<int>(r->size()))
        return {};
    // Only the key and hash columns keep the default alignment; the row number and level columns
    // are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() != 1 && index.column() != 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Each row holds an index into the base's entry list, not a copy of the entry, so the base
    // must not change while this listing is shown.
    const qsizetype entry = (*r)[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case 0:
        // The number counts from 1 within this tab.
        return index.row() + 1;
    case 1:
        return common::Hex128(m_base->entry(entry).key);
    case 2:
        return common::Hex128(m_base->entry(entry).hash);
    case 3:
        return m_base->levelAt(entry);
    default:
        return {};
    }
}

QVariant LevelGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // Only the key and hash columns have titles; the number and level columns get an empty header.
    switch (section) {
    case 1:
        return QStringLiteral("Ключ");
    case 2:
        return QStringLiteral("Хеш");
    default:
        return QString();
    }
}

}  // namespace tessary
