// The grids of the "F6 Графики" tab as models over the views' state.
#pragma once

#include <QAbstractTableModel>
#include <QVector>
#include <functional>
#include <utility>

#include "views/chart.h"
#include "views/diary.h"
#include "views/gallery.h"

namespace views {
class DayStatistics;
}

namespace views_ui {

// The side grid of the chart: today's counters, weight, waist, and this run's work time.
class TodayGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TodayGridModel(const views::DayStatistics& days, std::function<views::WeightUnit()> unit,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Today's values changed.
    void refresh();

private:
    const views::DayStatistics& m_days;
    std::function<views::WeightUnit()> m_unit;
};

// A list of two texts a row under two headers ("Дата"/"Значение" of the data column).
class PairListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    PairListModel(const QString& first, const QString& second, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(const QVector<std::pair<QString, QString>>& rows);

private:
    QString m_headers[2];
    QVector<std::pair<QString, QString>> m_rows;
};

// The diary's entry list StringGrid15: "Номер", "Дата/Время", "Запись", "Символов".
class DiaryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(const QVector<views::DiaryEntryRow>& rows);
    const QVector<views::DiaryEntryRow>& rows() const { return m_rows; }

private:
    QVector<views::DiaryEntryRow> m_rows;
};

// The gallery's list StringGrid14: "N", "Название", "Фото" for the photos of an album.
class GalleryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setAlbum(const views::GalleryAlbum& album);
    // File name of row `row` (0-based), empty outside the album.
    QString fileName(int row) const;

private:
    views::GalleryAlbum m_album;
    bool m_filled = false;
};

}  // namespace views_ui
