#include "hostsdk/commands/HostPackageCommand.h"

#include "hostsdk/documents/HostDocument.h"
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
    return folder.Copy(HostFileName::OfCopy(mDocument->path), mDocument->path, "the document's file", error) &&
           (!mCopyFonts || folder.WriteFonts({mDocument.get()}, error));
}
