// PeerPages: three read-only grids over the peer tables.
#include "net/ui/peerpages.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "net/peermodels.h"

namespace net_ui {

// Builds a read-only grid: whole-row single selection, 20 px rows with no row numbers; the model
// is set, not created, here.
QTableView* peerGrid(const QString& name, QAbstractItemModel* model, QWidget* parent)
{
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setAlternatingRowColors(true);
    v->verticalHeader()->setVisible(false);
    v->verticalHeader()->setDefaultSectionSize(20);
    // The columns share the width: the grids sit in a narrow column of the sheet.
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Stretched columns still keep at least 40 px each.
    v->horizontalHeader()->setMinimumSectionSize(40);
    return v;
}

// The three models are children of the tab and all read the same peer tables; ContactsTab builds
// its grids over these same models, so both sheets show the same rows.
PeerPages::PeerPages(net::PeerTables& peers, QWidget* parent)
    : QTabWidget(parent),
      m_nodes(new net::NodeGridModel(peers, this)),
      m_history(new net::PeerHistoryModel(peers, this)),
      m_known(new net::KnownPeersModel(peers, this))
{
    setObjectName(QStringLiteral("PeerPages"));

    // Created without a parent; addTab reparents the page to the tab widget.
    auto* online = new QWidget;
    auto* lay = new QVBoxLayout(online);
    lay->setContentsMargins(2, 2, 2, 2);
    StringGrid11 = peerGrid(QStringLiteral("StringGrid11"), m_nodes, online);
    SpeedButton86 = new QToolButton(online);
    SpeedButton86->setObjectName(QStringLiteral("SpeedButton86"));
    SpeedButton86->setText(QStringLiteral("Виртуалы"));
    SpeedButton86->setCheckable(true);
    lay->addWidget(StringGrid11, 1);
    lay->addWidget(SpeedButton86, 0, Qt::AlignLeft);
    // The "Виртуалы" toggle goes straight to the node model, which decides whether virtual peers
    // are listed.
    connect(SpeedButton86, &QToolButton::toggled, m_nodes, &net::NodeGridModel::setShowVirtuals);
    addTab(online, QStringLiteral("ONLINE"));

    // The history and known-peer grids are tab pages themselves, with no page wrapped around them.
    StringGrid16 = peerGrid(QStringLiteral("StringGrid16"), m_history, this);
    addTab(StringGrid16, QStringLiteral("История"));
    StringGrid17 = peerGrid(QStringLiteral("StringGrid17"), m_known, this);
    addTab(StringGrid17, QStringLiteral("Список чатлан"));
}

}  // namespace net_ui
