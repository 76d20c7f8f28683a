#pragma once
// The host's implementation of IPackageReport: "Report.txt" in a document package that was filled
// and waits for it (with SetCreateReport), which is then put under its name. The report says what
// each copy is and when the document had unsaved changes its copy does not hold. A report that
// cannot be written fails the package, with the reason (`package-not-made`).
#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/commands/IPackageReport.h"

class HostPackageReport : public CPMUnknown<IPackageReport> {
public:
    explicit HostPackageReport(IPMUnknown* boss) : CPMUnknown<IPackageReport>(boss) {}

    bool16 RunReport(IPackageCommand* package, bool16 showDialog, bool16 openReport, bool16 writeFile) override;
};
