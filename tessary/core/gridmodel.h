// One tab's grid of the coin generator: the entries of one level as table rows.
#pragma once

#include "tessary/core/hashbase.h"

#include <QAbstractTableModel>
#include <memory>

namespace tessary {

// Tabs "A".."X" have a grid, "Y" and "Z" none.
inline constexpr int kTabCount = 26;
inline constexpr int kGridTabCount = 24;

// Rows are produced on demand from the entry list, so a grid costs memory only for
// the rows it lists, however many rows it could hold. Columns: row number, "Ключ",
// "Хеш" and the level.
class LevelGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LevelGridModel(int tab, QObject* parent = nullptr);

    // Shows this model's tab of the listing (nothing when listing is null). The base
    // must stay unchanged while the listing is shown.
    void setListing(const HashBase* base, std::shared_ptr<const Listing> listing);
    int tab() const { return m_tab; }
    int level() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::vector<uint32_t>* rows() const;

    int m_tab;
    const HashBase* m_base = nullptr;
    std::shared_ptr<const Listing> m_listing;
};

}  // namespace tessary
