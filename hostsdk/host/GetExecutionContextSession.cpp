/*
 * Gives the current host's session, or null with no host or when HostCallLog::Enter answers true.
 */
#include "hostsdk/host/StandInHost.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/trace/HostCallLog.h"

ISession* GetExecutionContextSession() {
    StandInHost* host = StandInHost::Current();
    if (HostCallLog::Enter("GetExecutionContextSession") || host == nullptr)
        return nullptr;
    return host->Session();
}
