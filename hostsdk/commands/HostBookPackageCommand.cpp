#include "hostsdk/commands/HostBookPackageCommand.h"

#include <list>
#include <set>

#include "hostsdk/documents/HostBook.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostFileName.h"

void HostBookPackageCommand::SetBook(IBook* book) {
    const auto* open = dynamic_cast<const HostBook*>(book);
    if (Enter("SetBook", open != nullptr ? "\"" + open->Record()->name + "\"" : "none"))
        return;
    mBook = open != nullptr ? std::make_shared<const HostBookRecord>(*open->Record()) : nullptr;
}

bool HostBookPackageCommand::Fill(HostPackageFolder& folder, std::string& error) {
    if (mBook == nullptr) {
        error = "no book";
        return false;
    }
    if (!folder.Copy(HostFileName::OfCopy(mBook->path), mBook->path, "the book's file", error))
        return false;
    std::list<HostDocumentRecord> chapters;
    std::vector<const HostDocumentRecord*> fonts;
    // A book may list one file twice; it is copied once.
    std::set<std::string> copied;
    for (const std::string& chapter : mBook->chapters) {
        chapters.emplace_back();
        if (!HostDocumentFile::ReadDocument(chapter, chapters.back(), error) ||
            (copied.insert(chapter).second &&
             !folder.Copy(HostFileName::OfCopy(chapter), chapter, "the chapter's file", error)))
            return false;
        fonts.push_back(&chapters.back());
    }
    return !mCopyFonts || folder.WriteFonts(fonts, error);
}
