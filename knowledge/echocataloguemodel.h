// The editor's grid EchoGrid as a table model over the catalogue's entries, one row an entry.
#pragma once

#include <QAbstractTableModel>

#include "knowledge/echocatalogue.h"

namespace knowledge {

class EchoCatalogueModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EchoCatalogueModel(EchoCatalogue& catalogue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const EchoCatalogue& m_catalogue;
};

}  // namespace knowledge
