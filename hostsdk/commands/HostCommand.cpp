/*
 * Runs a command at most once; a second run is logged as a broken rule and fails.
 */
#include "hostsdk/commands/HostCommand.h"

#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

ErrorCode HostCommand::Process() {
    if (mDone) {
        HostCallLog::Violation("command " + HostHex(mClass) + " processed twice");
        return cFailure;
    }
    mDone = true;
    return Do();
}
