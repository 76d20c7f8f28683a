#pragma once
// The book package (class 0x13A10, interface 0x13A11): the folder holds a copy of the book's file
// (the one the host opened) and of each chapter's file, side by side, each under the file's own
// name (the next free numbered one when another file took it: "Intro 2.json"), each file once;
// with fonts copied, "Fonts.txt" of all chapters; with a report, "Report.txt", which says what
// each copy is and how it differs from its file. Each copy is its file byte for byte but where it
// would not open from the package: the book's copy lists its chapters by their copies' names
// (where the book lists them otherwise), and each copy's "path" names the copy (see
// HostDocumentFile::AsCopyNamed). A book or chapter file that cannot be read fails the package.
#include <memory>

#include "hostsdk/commands/HostPackageBase.h"
#include "hostsdk/commands/IBookPackageCommand.h"
#include "hostsdk/files/HostBookRecord.h"

class HostBookPackageCommand : public HostPackageBase<IBookPackageCommand> {
public:
    explicit HostBookPackageCommand(IPMUnknown* boss)
        : HostPackageBase<IBookPackageCommand>(boss, "IBookPackageCommand") {}

    void SetBook(IBook* book) override;

protected:
    bool Fill(HostPackageFolder& folder, std::string& error) override;

private:
    std::string Report(const HostPackageFolder& folder) const;

    std::shared_ptr<const HostBookRecord> mBook;
};
