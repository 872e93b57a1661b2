// The program's ten windows, created in their fixed order and alive until it ends.
#pragma once

#include <memory>

#include "app/loginwindow.h"
#include "app/mainform.h"
#include "app/regform.h"
#include "app/settingswindow.h"

namespace knowledge_ui {
class TSelEcho;
class TDirEditForm;
class TEditSel;
}  // namespace knowledge_ui

namespace views_ui {
class TGeolocate;
}

namespace app {

class TAboutF;
class PendingWindow;

class ProgramWindows
{
public:
    // Creating the main window runs its start-up sequence; the secondary
    // windows follow it, each shown when needed.
    explicit ProgramWindows(const TMainForm::Options& options);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TMainForm& main() { return *m_main; }
    TAutorization& autorization() { return *m_autorization; }
    TRegForm& regForm() { return *m_regForm; }
    TParametrs& parametrs() { return *m_parametrs; }

    // The main window, waiting for the login, and the login window non-modally on top of it.
    void showAtStart();

private:
    // Declared in the order of creation (and destroyed in reverse).
    std::unique_ptr<TMainForm> m_main;
    std::unique_ptr<knowledge_ui::TSelEcho> m_selEcho;
    std::unique_ptr<knowledge_ui::TDirEditForm> m_dirEdit;
    std::unique_ptr<TAboutF> m_about;
    std::unique_ptr<TParametrs> m_parametrs;
    std::unique_ptr<TRegForm> m_regForm;
    std::unique_ptr<TColorSelect> m_colorSelect;
    std::unique_ptr<knowledge_ui::TEditSel> m_editSel;
    std::unique_ptr<TAutorization> m_autorization;
    std::unique_ptr<views_ui::TGeolocate> m_geolocate;
};

}  // namespace app
