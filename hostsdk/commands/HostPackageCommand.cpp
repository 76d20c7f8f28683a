#include "hostsdk/commands/HostPackageCommand.h"

#include <sstream>

#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostFileName.h"

void HostPackageCommand::SetDocument(IDocument* document) {
    const auto* open = dynamic_cast<const HostDocument*>(document);
    if (Enter("SetDocument", open != nullptr ? "\"" + open->Record()->name + "\"" : "none"))
        return;
    // A copy: what is packaged is the document as it was given.
    mDocument = open != nullptr ? std::make_shared<const HostDocumentRecord>(*open->Record()) : nullptr;
}

bool HostPackageCommand::Fill(HostPackageFolder& folder, std::string& error) {
    if (mDocument == nullptr) {
        error = "no document";
        return false;
    }
    // The copy is the document's file as it stands; a document never saved has none.
    if (!mDocument->saved) {
        error = "the document \"" + mDocument->name + "\" has no file: it was never saved";
        return false;
    }
    // The file the host opened the document from, whatever its path reaches now.
    const std::shared_ptr<const HostInputFile> file =
            mDocument->file != nullptr ? mDocument->file : std::make_shared<const HostInputFile>(mDocument->path);
    std::string name;
    if (!folder.Copy(HostFileName::OfCopy(mDocument->path), *file, mDocument->path, "the document's file", name, error,
                     HostDocumentFile::AsCopyNamed) ||
        (mCopyFonts && !folder.WriteFonts({mDocument.get()}, error)))
        return false;
    if (!mShownAtOnce || !mCreateReport)
        return true;
    std::vector<HostFontRecord> fonts;
    return HostPackageFolder::Fonts({mDocument.get()}, fonts, error) &&
           folder.Write("Report.txt", Report(folder, fonts), error);
}

std::string HostPackageCommand::Report(const HostPackageFolder& folder,
                                       const std::vector<HostFontRecord>& fonts) const {
    const HostDocumentRecord& document = *mDocument;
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
    text << "\nOptions:\n" << Options();
    return text.str();
}
