/*
 * Registers the two export actions with the host's action manager at start-up and puts each one
 * into its menu. The work runs through GIDCSPHostEntry::Run, so an exception is shown to the user
 * instead of reaching the host. When there is no session, application, action manager or menu
 * manager, nothing is registered.
 */
#include "plugin-host/actions/GIDCSPStartupShutdown.h"

#include "hostsdk/actions/IActionManager.h"
#include "hostsdk/actions/IMenuManager.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/session/IApplication.h"
#include "hostsdk/session/ISession.h"
#include "plugin-host/actions/GIDCSPHostEntry.h"
#include "plugin-host/actions/GIDCSPIDs.h"

namespace {

// Binds each action to its shortcut area, its menu path and its position within that menu.
struct ActionSetup {
    ActionID action;
    char const* area;
    char const* menu;
    PMReal position;
};

ActionSetup const cActions[] = {{GIDCSPIDs::cDocumentAction, "KBSCE File menu", "Main:&File", 1301.0},
                                {GIDCSPIDs::cBookAction, "KBSCE Palette Menus: Book: ", "BookPanelPopup", 1101.0}};

}  // namespace

void GIDCSPStartupShutdown::Startup() { GIDCSPHostEntry::Run("Startup", &RegisterActions); }

void GIDCSPStartupShutdown::RegisterActions() {
    ISession* session = GetExecutionContextSession();
    if (session == nullptr)
        return;
    // Declared in the order of acquisition, so they are released in reverse.
    InterfacePtr<IApplication> application(session->QueryApplication());
    InterfacePtr<IActionManager> actions(application ? application->QueryActionManager() : nullptr);
    // The menu manager is queried from the action manager's object.
    InterfacePtr<IMenuManager> menus(actions.get(), IMenuManager::cDefaultIID);
    if (!actions || !menus)
        return;
    for (ActionSetup const& setup : cActions) {
        // Skips an action the host already knows, so a repeated start-up does not add it or its
        // menu item a second time.
        if (actions->IsValidAction(setup.action))
            continue;
        actions->AddAction(GIDCSPIDs::cActionComponentClass, setup.action, PMString(), setup.area, 0, 1, 0, 1);
        menus->AddMenuItem(setup.action, setup.menu, setup.position, 0);
    }
}
