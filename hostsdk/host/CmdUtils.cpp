/*
 * Makes host objects and runs commands: CreateCommand and CreateObject build an object through
 * HostObjectClasses::Create and return the interface asked for, and ProcessCommand runs a
 * HostCommand. Each entry is first passed to HostCallLog::Enter, and a true answer ends it with
 * null or cFailure before anything is made or run.
 */
#include "hostsdk/commands/CmdUtils.h"

#include "hostsdk/boss/HostBoss.h"
#include "hostsdk/commands/HostCommand.h"
#include "hostsdk/host/HostObjectClasses.h"
#include "hostsdk/host/StandInHost.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostInterfaceNames.h"

namespace {

// The new object's interface `iid`, with the maker's reference handed to it.
IPMUnknown* Made(HostBoss* boss, PMIID iid) {
    if (boss == nullptr)
        return nullptr;
    IPMUnknown* wanted = boss->QueryInterface(iid);
    // Released only after the query, so the object stays alive while it is asked for the
    // interface.
    boss->Release();
    return wanted;
}

}  // namespace

ICommand* CmdUtils::CreateCommand(ClassID commandClass) {
    StandInHost* host = StandInHost::Current();
    // Classes that are not commands are refused here, so the cast below only sees command objects.
    if (HostCallLog::Enter("CmdUtils::CreateCommand", HostHex(commandClass)) || host == nullptr ||
        !HostObjectClasses::IsCommand(commandClass))
        return nullptr;
    return InterfaceCast<ICommand>(Made(HostObjectClasses::Create(*host, commandClass), ICommand::cDefaultIID));
}

ErrorCode CmdUtils::ProcessCommand(ICommand* command) {
    auto* hostCommand = dynamic_cast<HostCommand*>(command);
    if (HostCallLog::Enter("CmdUtils::ProcessCommand",
                           command != nullptr ? HostHex(command->GetCommandClass()) : "none"))
        return cFailure;
    if (hostCommand == nullptr)
        return cFailure;
    return hostCommand->Process();
}

IPMUnknown* CreateObject(ClassID objectClass, PMIID iid) {
    StandInHost* host = StandInHost::Current();
    if (HostCallLog::Enter("CreateObject", HostHex(objectClass) + " " + HostInterfaceNames::Name(iid)) ||
        host == nullptr)
        return nullptr;
    return Made(HostObjectClasses::Create(*host, objectClass), iid);
}
