/*
 * Keeps the actions in insertion order in mActions and looks them up by a linear scan. Add refuses
 * an ID that is already present, so each ID names at most one action. Menu items and shortcuts
 * attach to an action that already exists, and each has its own duplicate rule.
 */
#include "hostsdk/actions/HostActionTable.h"

namespace {

bool SameShortcut(const HostAction::Shortcut& a, const HostAction::Shortcut& b) {
    return a.context == b.context && a.key == b.key && a.modifiers == b.modifiers;
}

}  // namespace

const HostAction* HostActionTable::Find(ActionID id) const {
    for (const HostAction& action : mActions)
        if (action.id == id)
            return &action;
    return nullptr;
}

// Reuses the const lookup. Casting away const is sound here because this overload is only reached
// through a non-const table.
HostAction* HostActionTable::Find(ActionID id) {
    return const_cast<HostAction*>(static_cast<const HostActionTable*>(this)->Find(id));
}

ErrorCode HostActionTable::Add(const HostAction& action) {
    if (Has(action.id))
        return cFailure;
    mActions.push_back(action);
    // Any nonzero value enables the action, so enabledAtStart 2 gives enabled true.
    mActions.back().enabled = action.enabledAtStart != 0;
    return cSuccess;
}

ErrorCode HostActionTable::AddMenuItem(ActionID id, const HostAction::MenuItem& item) {
    HostAction* action = Find(id);
    if (action == nullptr)
        return cFailure;
    // Duplicates are judged by menu path alone. A second item on the same path fails even at a
    // different position.
    for (const HostAction::MenuItem& existing : action->menuItems)
        if (existing.menuPath == item.menuPath)
            return cFailure;
    action->menuItems.push_back(item);
    return cSuccess;
}

ErrorCode HostActionTable::AddShortcut(ActionID id, const HostAction::Shortcut& shortcut) {
    HostAction* target = Find(id);
    if (target == nullptr)
        return cFailure;
    // Every action is searched, because a shortcut (context, key, modifiers) may belong to only
    // one action. If the same action already holds it, the call succeeds without adding a copy; if
    // another action holds it, the call fails. The same key in a different context is a different
    // shortcut.
    for (const HostAction& action : mActions)
        for (const HostAction::Shortcut& existing : action.shortcuts)
            if (SameShortcut(existing, shortcut))
                return action.id == id ? cSuccess : cFailure;
    target->shortcuts.push_back(shortcut);
    return cSuccess;
}

// IDs are returned in the order their actions were added.
std::vector<ActionID> HostActionTable::ActionsOf(ClassID component) const {
    std::vector<ActionID> ids;
    for (const HostAction& action : mActions)
        if (action.component == component)
            ids.push_back(action.id);
    return ids;
}

std::size_t HostActionTable::MenuItemCount() const {
    std::size_t count = 0;
    for (const HostAction& action : mActions)
        count += action.menuItems.size();
    return count;
}
