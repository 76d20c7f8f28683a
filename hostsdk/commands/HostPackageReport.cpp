#include "hostsdk/commands/HostPackageReport.h"

#include <sstream>

#include "hostsdk/commands/HostPackageCommand.h"
#include "hostsdk/commands/HostPackageFolder.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

std::string Report(const HostPackageCommand& package, const HostPackageFolder& folder,
                   const std::vector<HostFontRecord>& fonts) {
    const HostDocumentRecord& document = *package.Document();
    std::ostringstream text;
    text << "Package report\n\nDocument: " << document.name << "\nPages: " << document.pages.size()
         << "\nPage size: " << document.pageWidth << " x " << document.pageHeight << " pt\nBleed: top "
         << document.bleed.top << ", bottom " << document.bleed.bottom << ", inside " << document.bleed.inside
         << ", outside " << document.bleed.outside << " pt\n";
    // What is described here is the document as shown; its copy is its file as last saved.
    if (document.modified)
        text << "The document has unsaved changes, which its copy in this package does not hold.\n";
    text << "\nFiles:\n";
    for (const HostPackageFolder::File& copy : folder.Copies())
        text << "  " << copy.name << ": " << copy.what << "\n";
    text << "\nFonts:\n";
    for (const HostFontRecord& font : fonts)
        text << "  " << font.name << (font.missing ? " (missing)" : "") << "\n";
    text << "\nOptions:\n" << package.Options();
    return text.str();
}

}  // namespace

bool16 HostPackageReport::RunReport(IPackageCommand* package, bool16 showDialog, bool16 openReport, bool16 writeFile) {
    auto* made = dynamic_cast<HostPackageCommand*>(package);
    if (HostCallLog::Enter("IPackageReport::RunReport", std::to_string(showDialog) + " " + std::to_string(openReport) +
                                                                " " + std::to_string(writeFile))) {
        if (made != nullptr && made->Waiting() != nullptr)
            made->NotMade("the package report could not be run");
        return 0;
    }
    if (made == nullptr || !made->Made() || made->Document() == nullptr) {
        HostCallLog::Notice("package report not written: no package was made");
        return 0;
    }
    HostPackageFolder* folder = made->Waiting();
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
    if ((writeFile != 0 && !folder->Write("Report.txt", Report(*made, *folder, fonts), error)) || !made->Place(error)) {
        made->NotMade(error);
        return 0;
    }
    return 1;
}
