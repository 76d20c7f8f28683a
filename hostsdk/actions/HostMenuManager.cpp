/*
 * Logs the call, then hands the item to the action table, whose failures for an unknown action or
 * an already used menu path are returned unchanged.
 */
#include "hostsdk/actions/HostMenuManager.h"

#include <sstream>

#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

ErrorCode HostMenuManager::AddMenuItem(ActionID action, const PMString& menuPath, PMReal position, std::int32_t flags) {
    std::ostringstream detail;
    detail << HostHex(action) << " " << HostQuote(menuPath) << " " << position << " " << flags;
    if (HostCallLog::Enter("IMenuManager::AddMenuItem", detail.str()))
        return cFailure;
    // The position and flags are stored as given, with no range check.
    return mTable.AddMenuItem(action, {menuPath.GetUTF8String(), position, flags});
}
