/*
 * Copies the command's preferences over the session's PDF export preferences and logs it; it
 * always succeeds.
 */
#include "hostsdk/host/HostSetPDFExportPrefsCommand.h"

#include "hostsdk/commands/HostPDFExportPrefs.h"
#include "hostsdk/trace/HostCallLog.h"

ErrorCode HostSetPDFExportPrefsCommand::Do() {
    mSession = mPrefs.Settings();
    HostCallLog::Notice("session PDF export preferences set");
    return cSuccess;
}
