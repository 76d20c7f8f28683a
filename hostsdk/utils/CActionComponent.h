#pragma once
// The base of a plug-in's action component: the interface with its counting through the boss,
// operations that do nothing, for a component to override, and the step every component takes
// to give its actions their shortcuts.
#include "hostsdk/actions/IActionComponent.h"
#include "hostsdk/base/PMString.h"
#include "hostsdk/boss/CPMUnknown.h"

class CActionComponent : public CPMUnknown<IActionComponent> {
public:
    explicit CActionComponent(IPMUnknown* boss) : CPMUnknown<IActionComponent>(boss) {}

    void UpdateActionStates(IActiveContext*, IActionStateList*, SysPoint, IPMUnknown*) override {}
    void DoAction(IActiveContext*, ActionID, SysPoint, IPMUnknown*) override {}

protected:
    // Gives the action the shortcut the text names ("Opt+Shift+E") in the default context, through
    // the session's shortcut manager. A text the host cannot read gives no shortcut rather than a
    // key of 0; without a session or its managers nothing happens.
    static void AddShortcut(ActionID action, const PMString& shortcut);
};
