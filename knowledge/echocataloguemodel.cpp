// The editor grid's model.
#include "knowledge/echocataloguemodel.h"

namespace knowledge {

EchoCatalogueModel::EchoCatalogueModel(EchoCatalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), m_catalogue(catalogue)
{
    // Every change of the catalogue may move entries: the grid shows it anew.
    connect(&catalogue, &EchoCatalogue::changed, this, [this] {
        // An empty reset makes attached views re-read the whole grid. Insert, remove and sort can
        // shift every row, so per-row signals would not suffice.
        beginResetModel();
        endResetModel();
    });
}

// The model is a flat table: only the invisible root has rows, one per catalogue entry.
int EchoCatalogueModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_catalogue.count(); }

int EchoCatalogueModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant EchoCatalogueModel::data(const QModelIndex& index, int role) const
{
    // Only the display role carries data. The row check keeps entry(), which uses at(), from
    // throwing on a stale index.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_catalogue.count())
        return {};
    const EchoRecord& r = m_catalogue.entry(index.row());
    switch (index.column()) {
    case 0:
        return EchoCatalogue::numbersText(r);
    // Columns show the levels in reverse, L3 before L1. Access appears as its item index, not the
    // kAccessItems text.
    case 1:
        return r.l3;
    case 2:
        return r.l2;
    case 3:
        return r.l1;
    case 4:
        return r.displayName;
    case 5:
        return int(r.access);
    case 6:
        return int(r.priority);
    default:
        return {};
    }
}

QVariant EchoCatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class's default numbering.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QString headers[] = {QStringLiteral("УИН"),         QStringLiteral("Эхоталог L3"),
                                      QStringLiteral("Эхоталог L2"), QStringLiteral("Эхталог L1"),
                                      QStringLiteral("Название"),    QStringLiteral("Доступ"),
                                      QStringLiteral("Приоритет")};
    // The seven titles follow the column order used in data().
    return section >= 0 && section < 7 ? QVariant(headers[section]) : QVariant();
}

}  // namespace knowledge
