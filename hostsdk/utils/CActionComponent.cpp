/*
 * Adds a shortcut to an action. It walks from the execution-context session to the application,
 * then its action manager, then the shortcut manager on that same object. It then parses the text
 * through the shortcut utility fetched from UtilsBoss.
 */
#include "hostsdk/utils/CActionComponent.h"

#include "hostsdk/actions/IActionManager.h"
#include "hostsdk/actions/IShortcutManager.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/session/IApplication.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/utils/IShortcutUtils.h"
#include "hostsdk/utils/UtilsBoss.h"

void CActionComponent::AddShortcut(ActionID action, const PMString& shortcut) {
    ISession* session = GetExecutionContextSession();
    if (session == nullptr)
        return;
    InterfacePtr<IApplication> application(session->QueryApplication());
    InterfacePtr<IActionManager> actions(application ? application->QueryActionManager() : nullptr);
    InterfacePtr<IShortcutManager> shortcuts(actions.get(), IShortcutManager::cDefaultIID);
    InterfacePtr<IShortcutUtils> utils(UtilsBoss::QueryUtils<IShortcutUtils>());
    if (!shortcuts || !utils)
        return;
    VirtualKey key = 0;
    std::int16_t modifiers = 0;
    bool16 functionKey = 0;
    // A failed parse returns before AddShortcut, so the key stays unused and nothing is added.
    if (utils->ParseShortcutString(shortcut, &key, &modifiers, &functionKey) != cSuccess)
        return;
    shortcuts->AddShortcut(action, "DefaultContext", key, modifiers);
}
