#include "hostsdk/commands/HostBookPackageCommand.h"

#include <list>
#include <sstream>
#include <string>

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
    for (const std::string& chapter : mBook->chapters) {
        chapters.emplace_back();
        // A file listed twice, or reached again through a linked folder, is copied once; two files
        // of one name are both copied, the second under a numbered name.
        if (!HostDocumentFile::ReadDocument(chapter, chapters.back(), error) ||
            !folder.Copy(HostFileName::OfCopy(chapter), chapter,
                         "chapter " + std::to_string(chapters.size()) + " \"" + chapters.back().name + "\"", error))
            return false;
        fonts.push_back(&chapters.back());
    }
    return (!mCopyFonts || folder.WriteFonts(fonts, error)) &&
           (!mCreateReport || folder.Write("Report.txt", Report(folder), error));
}

std::string HostBookPackageCommand::Report(const HostPackageFolder& folder) const {
    std::ostringstream text;
    text << "Package report\n\nBook: " << mBook->name << "\nChapters: " << mBook->chapters.size() << "\n\nFiles:\n";
    for (const HostPackageFolder::File& copy : folder.Copies())
        text << "  " << copy.name << ": " << copy.what << "\n";
    text << "\nOptions:\n" << Options();
    return text.str();
}
