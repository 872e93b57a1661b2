// The program's windows in their order of creation.
#include "app/program.h"

#include <QAbstractButton>

#include "app/windows.h"
#include "common/guard.h"
#include "knowledge/ui/direditform.h"
#include "knowledge/ui/editsel.h"
#include "knowledge/ui/knowledgetab.h"
#include "knowledge/ui/selecho.h"
#include "views/towns.h"
#include "views/ui/geolocate.h"

namespace app {

ProgramWindows::ProgramWindows(const TMainForm::Options& options)
{
    // Every later window takes the main form or its knowledge base, so the form is created first.
    m_main = std::make_unique<TMainForm>(options);
    TMainForm* main = m_main.get();
    m_selEcho = std::make_unique<knowledge_ui::TSelEcho>(main->knowledgeBase(), main);
    m_dirEdit = std::make_unique<knowledge_ui::TDirEditForm>(main->knowledgeBase(), main);
    m_about = std::make_unique<TAboutF>(main);
    m_parametrs = std::make_unique<TParametrs>(*main);
    m_regForm = std::make_unique<TRegForm>(*main);
    // The registration window's town lists: the first home towns and the first lines of the town list.
    const auto regTowns = [](const QVector<views::TownRecord>& towns) {
        QVector<net::RegTown> out;
        out.reserve(towns.size());
        for (const views::TownRecord& t : towns)
            out.push_back({t.Name, t.Latitude, t.Longitude});
        return out;
    };
    m_regForm->setTownLists(regTowns(main->worldTowns().firstHomeTowns()), regTowns(main->worldTowns().firstLines()));
    m_colorSelect = std::make_unique<TColorSelect>(main);
    m_editSel = std::make_unique<knowledge_ui::TEditSel>(main);
    m_autorization = std::make_unique<TAutorization>(*main);
    // The registration window is built earlier, so the pointer handed over here is already valid.
    m_autorization->setRegistrationWindow(m_regForm.get());
    m_geolocate = std::make_unique<views_ui::TGeolocate>(main);
    // The braces fill MenuWindows by position: dir edit, about, parameters, authorization, then
    // geolocate. Reordering the arguments would swap the windows the menus open.
    main->setMenuWindows({m_dirEdit.get(), m_about.get(), m_parametrs.get(), m_autorization.get(), m_geolocate.get()});
    // The knowledge tab receives the echo and selection-editing windows built above.
    main->knowledgeTab()->setEditWindows(m_selEcho.get(), m_editSel.get());
    // The day/night button applies the schemes the settings hold.
    QObject::connect(
        main->knowledgeTab()->dayNightToggle(), &QAbstractButton::toggled, m_parametrs.get(),
        common::guarded([this](bool down) { m_parametrs->ApplyScheme(down ? Parametrs::kNight : Parametrs::kDay); }));
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::showAtStart()
{
    m_main->show();
    // The main window is visible but unusable until the login makes it usable.
    setMainWindowUsable(*m_main, false);
    m_autorization->setModal(false);
    // The flag is set before show(), because changing window flags on a visible widget hides it.
    // The non-modal, always-on-top login window then stays above the disabled main window.
    m_autorization->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_autorization->show();
    m_autorization->raise();
}

}  // namespace app
