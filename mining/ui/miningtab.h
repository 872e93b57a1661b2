// MiningTab: the "F5 Транзакции" sheet: hash generation, my hashes, best hashes, the cluster map and the wallet.
#pragma once

#include "common/clock.h"

#include <QWidget>

// Declares a QWidget that lays its content out as a QTabWidget filled by five page builders, and
// keeps references to a mining::MiningController and a common::Clock, so both must outlive the
// tab. The clock defaults to the process-wide system clock. Outside code reaches three table
// models through getters and a few child widgets through public pointers. All of these start as
// null and are only usable after the constructor sets them. The Qt classes and the model and view
// types are only forward-declared here, so code that uses the exposed pointers must include their
// own headers.
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QToolButton;

namespace mining {
class MiningController;
}

namespace mining_ui {

class BestListModel;
class ClusterMap;
class CoinGridModel;
class LevelStatsModel;
class TablePicture;

class MiningTab : public QWidget
{
    Q_OBJECT
public:
    MiningTab(mining::MiningController& controller, const common::Clock& clock = common::systemClock(),
              QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QPlainTextEdit* Memo7 = nullptr;
    TablePicture* PictureHashs = nullptr;
    ClusterMap* Image6 = nullptr;
    LevelStatsModel* levelModel() const { return m_levelModel; }
    BestListModel* bestModel() const { return m_bestModel; }
    CoinGridModel* coinModel() const { return m_coinModel; }

    // BitBtn11 "Посмотреть монеты" and CheckBox4 "Показать компактно".
    void BitBtn11Click();
    void CheckBox4Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildGenerationPage();
    QWidget* buildLevelPage();
    QWidget* buildBestPage();
    QWidget* buildClusterPage();
    QWidget* buildWalletPage();
    void syncControls();
    void syncReadouts();
    void applyCoinColumns();

    // A reference member, so the tab can never be pointed at another controller after
    // construction.
    mining::MiningController& m_mc;
    const common::Clock& m_clock;
    QTabWidget* m_pages = nullptr;
    QToolButton* SpeedButton43 = nullptr;
    // Several pause buttons are kept together in one list rather than one pointer.
    QList<QToolButton*> m_pauseButtons;
    QToolButton* SpeedButton77 = nullptr;
    QCheckBox* CheckBoxSound = nullptr;
    QCheckBox* m_ramDisk = nullptr;
    // The empty braces make all seven label pointers start as null.
    QLabel* m_panels[7] = {};
    QTableView* SG_HTStat = nullptr;
    QTableView* StringGrid7 = nullptr;
    QTableView* StringGrid6 = nullptr;
    QLabel* Panel15 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    LevelStatsModel* m_levelModel = nullptr;
    BestListModel* m_bestModel = nullptr;
    CoinGridModel* m_coinModel = nullptr;
};

}  // namespace mining_ui
