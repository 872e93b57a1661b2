// The grids of the "F6 Графики" tab.
#include "views/ui/models.h"

#include "common/dates.h"
#include "views/daystats.h"

namespace views_ui {

// --- TodayGridModel --------------------------------------------------------------

TodayGridModel::TodayGridModel(const views::DayStatistics& days, std::function<views::WeightUnit()> unit,
                               QObject* parent)
    : QAbstractTableModel(parent), m_days(days), m_unit(std::move(unit))
{ }

// The grid always has eight rows, one for each name in the table of data(), and two columns; a
// valid parent would mean a child level, which this flat table does not have.
int TodayGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }
int TodayGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TodayGridModel::data(const QModelIndex& index, int role) const
{
    // Only text and alignment are served, and every other role gets an empty QVariant, so the view
    // uses its defaults for them.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // The unit is asked on every call, not stored, so both the name of row 5 and its value follow
    // a change of unit at the next repaint or refresh().
    const bool kilograms = m_unit() == views::WeightUnit::Kilograms;
    if (index.column() == 0) {
        static const char* const names[] = {"Чат посты",    "Инфоблоки", "Узлы сети", "Хэши",
                                            "Время работы", "Вес",       "Талия",     "Сеанс, с"};
        // index.row() stays within 0..7 here because rowCount is fixed at 8, so the table is read
        // without a bounds check.
        QString name = QString::fromUtf8(names[index.row()]);
        if (index.row() == 5)
            name += kilograms ? QStringLiteral(", кг") : QStringLiteral(", фунты");
        return name;
    }
    const views::DayRecord& t = m_days.today();
    switch (index.row()) {
    case 0:
        return t.ChatMessages;
    case 1:
        return t.IBCounter;
    case 2:
        return t.PeersCount;
    case 3:
        return t.HashsCount;
    case 4:
        return t.TimeWork;
    case 5:
        // In kilograms the stored Weight is multiplied by 0.45359237 and rounded by
        // common::roundHalfEvenInt, so a stored 200 gives 90.718474, shown as 91; otherwise the
        // stored value is rounded as it is.
        return qlonglong(common::roundHalfEvenInt(kilograms ? t.Weight * 0.45359237 : t.Weight));
    case 6:
        return t.Waist;
    default:
        // Row 7 is not a day counter; it asks DayStatistics for WorkSeconds at the moment the cell
        // is read.
        return m_days.WorkSeconds();
    }
}

QVariant TodayGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return section == 0 ? QStringLiteral("Сегодня") : QStringLiteral("Значение");
}

// The row and column counts never change, so a dataChanged over the whole 8 by 2 block makes views
// re-read every cell, including the unit in the weight name.
void TodayGridModel::refresh() { emit dataChanged(index(0, 0), index(7, 1)); }

// --- PairListModel ---------------------------------------------------------------

PairListModel::PairListModel(const QString& first, const QString& second, QObject* parent)
    : QAbstractTableModel(parent), m_headers{first, second}
{ }

int PairListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int PairListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant PairListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_rows.size())
        return {};
    const auto& row = m_rows[index.row()];
    return index.column() == 0 ? row.first : row.second;
}

QVariant PairListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is checked before m_headers is indexed, since the array holds only two headers.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 1)
        return {};
    return m_headers[section];
}

void PairListModel::setRows(const QVector<std::pair<QString, QString>>& rows)
{
    // With the same row count the values are swapped in place and only dataChanged is sent, so
    // views keep their selection and scroll position; an empty list emits nothing, because
    // index(-1, 1) would be invalid.
    if (rows.size() == m_rows.size()) {  // a redraw of the same days: values only
        m_rows = rows;
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 1));
        return;
    }
    // A different row count needs a full reset, and the assignment sits between begin and end so
    // that views never read rows that are not there yet.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// --- DiaryListModel --------------------------------------------------------------

int DiaryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int DiaryListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant DiaryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_rows.size())
        return {};
    const views::DiaryEntryRow& r = m_rows[index.row()];
    switch (index.column()) {
    case 0:
        return r.id;
    case 1:
        return r.dateTime;
    case 2:
        return r.text;
    default:
        return {};  // "Символов" stays empty
    }
}

QVariant DiaryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char* const headers[] = {"Номер", "Дата/Время", "Запись", "Символов"};
    return section >= 0 && section < 4 ? QString::fromUtf8(headers[section]) : QVariant();
}

void DiaryListModel::setRows(const QVector<views::DiaryEntryRow>& rows)
{
    // Diary rows are always replaced through a full reset, whatever their count, so any selection
    // in the grid is dropped.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// --- GalleryModel ----------------------------------------------------------------

int GalleryModel::rowCount(const QModelIndex& parent) const
{
    // Until setAlbum has run the grid is empty; after that it always has kPhotos rows, however
    // many of the album's photos have a title or a file.
    return parent.isValid() || !m_filled ? 0 : views::GalleryAlbum::kPhotos;
}
int GalleryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant GalleryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || !m_filled || index.row() >= views::GalleryAlbum::kPhotos)
        return {};
    const views::GalleryPhoto& p = m_album.photos[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return p.title;
    default:
        return p.fileName;
    }
}

QVariant GalleryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char* const headers[] = {"N", "Название", "Фото"};
    return section >= 0 && section < 3 ? QString::fromUtf8(headers[section]) : QVariant();
}

void GalleryModel::setAlbum(const views::GalleryAlbum& album)
{
    beginResetModel();
    m_album = album;
    // m_filled is set inside the reset, so the row count that views read at endResetModel is
    // already kPhotos.
    m_filled = true;
    endResetModel();
}

QString GalleryModel::fileName(int row) const
{
    // An empty name comes back before any album is set and for rows outside 0..kPhotos-1, so a
    // caller may pass any row.
    if (!m_filled || row < 0 || row >= views::GalleryAlbum::kPhotos)
        return {};
    return m_album.photos[static_cast<size_t>(row)].fileName;
}

}  // namespace views_ui
