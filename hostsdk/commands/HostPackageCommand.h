#pragma once
// The document package (class and interface 0x13A09): the folder holds a copy of the document's
// file, byte for byte, under the file's own name (a free numbered one when that is one of the
// host's files) and, with fonts copied, "Fonts.txt". A document whose file is missing, cannot be
// read or is no file (or one never saved) fails the package. With a report asked for, the package
// waits for it (HostPackageReport) before it appears.
#include <memory>

#include "hostsdk/commands/HostPackageBase.h"
#include "hostsdk/commands/IPackageCommand.h"
#include "hostsdk/files/HostDocumentRecord.h"

class HostPackageCommand : public HostPackageBase<IPackageCommand> {
public:
    explicit HostPackageCommand(IPMUnknown* boss) : HostPackageBase<IPackageCommand>(boss, "IPackageCommand") {}

    void SetDocument(IDocument* document) override;
    // Null until a document was given.
    const std::shared_ptr<const HostDocumentRecord>& Document() const { return mDocument; }

protected:
    bool Fill(HostPackageFolder& folder, std::string& error) override;
    bool WaitsForReport() const override { return mCreateReport; }

private:
    std::shared_ptr<const HostDocumentRecord> mDocument;
};
