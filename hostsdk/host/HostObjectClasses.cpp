/*
 * Builds the host's objects by class. Create picks a builder for each class, and each builder
 * makes a boss and adds its interfaces to it. IsCommand says which of these classes
 * CmdUtils::CreateCommand may return. A command boss holds its data interfaces and the command
 * itself, which is built with references to them.
 */
#include "hostsdk/host/HostObjectClasses.h"

#include "hostsdk/boss/HostBoss.h"
#include "hostsdk/commands/HostBookExportData.h"
#include "hostsdk/commands/HostBookPackageCommand.h"
#include "hostsdk/commands/HostPDFExportData.h"
#include "hostsdk/commands/HostPDFExportPrefs.h"
#include "hostsdk/commands/HostPackageCommand.h"
#include "hostsdk/commands/HostPackageReport.h"
#include "hostsdk/commands/HostSysFileData.h"
#include "hostsdk/host/HostBookExportCommand.h"
#include "hostsdk/host/HostPDFExportCommand.h"
#include "hostsdk/host/HostSetPDFExportPrefsCommand.h"
#include "hostsdk/host/StandInHost.h"

namespace {

HostBoss* PDFExportCommand(StandInHost& host) {
    HostBoss* boss = HostBoss::Create(HostObjectClasses::cPDFExportCommand);
    // The preferences are made from the session's PDF settings as they are when the boss is
    // created.
    const HostPDFExportPrefs* prefs = boss->Add<HostPDFExportPrefs>(host.SessionPdfSettings());
    const HostSysFileData* file = boss->Add<HostSysFileData>();
    const HostPDFExportData* data = boss->Add<HostPDFExportData>();
    // Added last, since it is built with references to the three interfaces added before it.
    boss->Add<HostPDFExportCommand>(*prefs, *file, *data);
    return boss;
}

HostBoss* SetPDFExportPrefsCommand(StandInHost& host) {
    HostBoss* boss = HostBoss::Create(HostObjectClasses::cSetPDFExportPrefsCommand);
    const HostPDFExportPrefs* prefs = boss->Add<HostPDFExportPrefs>(host.SessionPdfSettings());
    // Given the session settings themselves, which its Do overwrites with this boss's preferences.
    boss->Add<HostSetPDFExportPrefsCommand>(*prefs, host.SessionPdfSettings());
    return boss;
}

HostBoss* BookExportCommand(StandInHost& host) {
    HostBoss* boss = HostBoss::Create(HostObjectClasses::cBookExportCommand);
    const HostBookExportData* data = boss->Add<HostBookExportData>();
    boss->Add<HostBookExportCommand>(*data, host);
    return boss;
}

}  // namespace

HostBoss* HostObjectClasses::Create(StandInHost& host, ClassID objectClass) {
    switch (objectClass) {
    case cPDFExportCommand:
        return PDFExportCommand(host);
    case cSetPDFExportPrefsCommand:
        return SetPDFExportPrefsCommand(host);
    case cBookExportCommand:
        return BookExportCommand(host);
    case cPackage: {
        HostBoss* boss = HostBoss::Create(objectClass);
        // The package bosses are not commands, so IsCommand refuses them even though Create makes
        // them.
        boss->Add<HostPackageCommand>(host.PackagesShownAtOnce());
        return boss;
    }
    case cPackageReport: {
        HostBoss* boss = HostBoss::Create(objectClass);
        boss->Add<HostPackageReport>();
        return boss;
    }
    case cBookPackage: {
        HostBoss* boss = HostBoss::Create(objectClass);
        boss->Add<HostBookPackageCommand>();
        return boss;
    }
    default:
        // Unknown classes give null, which CreateObject passes on to its caller.
        return nullptr;
    }
}

bool HostObjectClasses::IsCommand(ClassID objectClass) {
    return objectClass == cPDFExportCommand || objectClass == cSetPDFExportPrefsCommand ||
           objectClass == cBookExportCommand;
}
