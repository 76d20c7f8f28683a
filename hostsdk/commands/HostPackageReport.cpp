/*
 * Writes the report of a waiting package and then places it, or answers whether the package holds
 * one already; while a package waits, any failure hands the reason to NotMade.
 */
#include "hostsdk/commands/HostPackageReport.h"

#include "hostsdk/commands/HostPackageCommand.h"
#include "hostsdk/commands/HostPackageFolder.h"
#include "hostsdk/trace/HostCallLog.h"

bool16 HostPackageReport::RunReport(IPackageCommand* package, bool16 showDialog, bool16 openReport, bool16 writeFile) {
    auto* made = dynamic_cast<HostPackageCommand*>(package);
    if (HostCallLog::Enter("IPackageReport::RunReport", std::to_string(showDialog) + " " + std::to_string(openReport) +
                                                                " " + std::to_string(writeFile))) {
        // An injected failure still fails a package that waits.
        if (made != nullptr && made->Waiting() != nullptr)
            made->NotMade("the package report could not be run");
        return 0;
    }
    if (made == nullptr || !made->Made() || made->Document() == nullptr) {
        HostCallLog::Notice("package report not written: no package was made");
        return 0;
    }
    HostPackageFolder* folder = made->Waiting();
    // A package shown at once got its report during Fill, so 1 is returned without writing.
    if (folder == nullptr && made->ReportedAtOnce()) {
        HostCallLog::Notice("package report in the package already");
        return 1;
    }
    // Made without waiting for a report: it stands whole under its name already.
    if (folder == nullptr) {
        HostCallLog::Notice("package report not written: the package was made without one");
        return 0;
    }
    std::string error;
    std::vector<HostFontRecord> fonts;
    if (writeFile != 0 && !HostPackageFolder::Fonts({made->Document().get()}, fonts, error)) {
        made->NotMade("the package report cannot be written: " + error);
        return 0;
    }
    // Without writeFile the package is placed with no report, and fonts stay empty.
    if ((writeFile != 0 && !folder->Write("Report.txt", made->Report(*folder, fonts), error)) || !made->Place(error)) {
        made->NotMade(error);
        return 0;
    }
    return 1;
}
