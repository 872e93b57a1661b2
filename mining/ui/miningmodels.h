// Table models of the "F5 Транзакции" tab: level statistics, best hashes, coins and the two transaction grids.
#pragma once

#include "common/clock.h"
#include "mining/coinbase.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace mining {
class HashStats;
}

namespace mining_ui {

// SG_HTStat: one row per level from 127 down to 0 (grid row 128 − level below its
// title row); the sub-level letter and the 12-minute, hour, day and days counters.
class LevelStatsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LevelStatsModel(const mining::HashStats& stats, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    static int rowOfLevel(int level) { return 127 - level; }
    // The row shown at the top: grid row 104 − threshold.
    int topRow() const;
    void refresh();

private:
    const mining::HashStats& m_stats;
};

// StringGrid7: the 128 best hashes, best first.
class BestListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    BestListModel(const mining::HashStats& stats, const common::Clock& clock, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void refresh();

private:
    const mining::HashStats& m_stats;
    const common::Clock& m_clock;
};

// StringGrid6: the coins in the full view (nine titled columns) or the compact view
// (their difficulties, fifty to a row).
class CoinGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setListing(const mining::CoinListing& listing);
    void setCompact(bool compact);
    bool compact() const { return m_compact; }
    static QStringList titles();
    static QList<int> fullWidths() { return {100, 80, 220, 220, 220, 220, 100, 80, 80}; }

private:
    mining::CoinListing m_listing;
    bool m_compact = false;
};

// A grid of fixed titles and rows (the journal and the block chain).
class FixedGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    FixedGridModel(QStringList titles, QList<QStringList> rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QStringList m_titles;
    QList<QStringList> m_rows;
};

}  // namespace mining_ui
