// PeerPages: the pages "ONLINE" (StringGrid11), "История" (StringGrid16) and "Список чатлан" (StringGrid17).
#pragma once

#include <QTabWidget>

class QAbstractItemModel;
class QTableView;
class QToolButton;

namespace net {
class PeerTables;
class NodeGridModel;
class PeerHistoryModel;
class KnownPeersModel;
}  // namespace net

namespace net_ui {

// A read-only grid of peers over one of the peer models, rows selected whole.
QTableView* peerGrid(const QString& name, QAbstractItemModel* model, QWidget* parent);

class PeerPages : public QTabWidget
{
    Q_OBJECT
public:
    explicit PeerPages(net::PeerTables& peers, QWidget* parent = nullptr);

    QTableView* StringGrid11 = nullptr;
    QTableView* StringGrid16 = nullptr;
    QTableView* StringGrid17 = nullptr;
    QToolButton* SpeedButton86 = nullptr;  // "Виртуалы"

    net::NodeGridModel* nodeModel() const { return m_nodes; }
    net::PeerHistoryModel* historyModel() const { return m_history; }
    net::KnownPeersModel* knownModel() const { return m_known; }

private:
    net::NodeGridModel* m_nodes;
    net::PeerHistoryModel* m_history;
    net::KnownPeersModel* m_known;
};

}  // namespace net_ui
