/*
 * Logs the call, then adds the shortcut to the action table, passing through its result for
 * unknown actions, repeats and clashes.
 */
#include "hostsdk/actions/HostShortcutManager.h"

#include "hostsdk/actions/ShortcutText.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

ErrorCode HostShortcutManager::AddShortcut(ActionID action, const PMString& context, VirtualKey key,
                                           std::int16_t modifiers) {
    // The shortcut is logged in the form ShortcutText::Format gives it, so key 'S' with the Cmd
    // and Shift bits reads "Cmd+S"-style as "Cmd+Shift+S".
    const std::string detail = HostHex(action) + " " + HostQuote(context) + " " + ShortcutText::Format(key, modifiers);
    if (HostCallLog::Enter("IShortcutManager::AddShortcut", detail))
        return cFailure;
    return mTable.AddShortcut(action, {context.GetUTF8String(), key, modifiers});
}
