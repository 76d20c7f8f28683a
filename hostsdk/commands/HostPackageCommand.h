#pragma once
// The document package (class and interface 0x13A09): the folder holds a copy of the document's
// file, the one the host opened it from, under the file's own name (a free numbered one when that
// is one of the host's files) and, with fonts copied, "Fonts.txt". The copy is the file byte for
// byte, but for its "path" where that would not name the copy (see HostDocumentFile::AsCopyNamed),
// so that the copy opens as a document. A document whose file is missing, cannot be read or is no
// file (or one never saved) fails the package. With a report asked for, the package waits for it
// (HostPackageReport) before it appears; a host made to show packages at once (shownAtOnce) puts
// the report in while it fills the package, which appears as the command ends, and the report's
// run then finds it there.
#include <memory>
#include <string>
#include <vector>

#include "hostsdk/commands/HostPackageBase.h"
#include "hostsdk/commands/IPackageCommand.h"
#include "hostsdk/files/HostDocumentRecord.h"

class HostPackageCommand : public HostPackageBase<IPackageCommand> {
public:
    explicit HostPackageCommand(IPMUnknown* boss, bool shownAtOnce = false)
        : HostPackageBase<IPackageCommand>(boss, "IPackageCommand"),
          mShownAtOnce(shownAtOnce) {}

    void SetDocument(IDocument* document) override;
    // Null until a document was given.
    const std::shared_ptr<const HostDocumentRecord>& Document() const { return mDocument; }
    // The package appeared with its report in it as the command ended.
    bool ReportedAtOnce() const { return Made() && mShownAtOnce && mCreateReport; }
    // "Report.txt" of the package `folder` of the document, whose fonts are `fonts`.
    std::string Report(const HostPackageFolder& folder, const std::vector<HostFontRecord>& fonts) const;

protected:
    bool Fill(HostPackageFolder& folder, std::string& error) override;
    bool WaitsForReport() const override { return mCreateReport && !mShownAtOnce; }

private:
    std::shared_ptr<const HostDocumentRecord> mDocument;
    const bool mShownAtOnce;
};
