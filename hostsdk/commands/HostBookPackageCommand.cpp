#include "hostsdk/commands/HostBookPackageCommand.h"

#include <sys/stat.h>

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
    // The book's file as the host opened it; its copy's name is taken first, and the copy is
    // written last, listing its chapters by the names their copies got.
    const std::shared_ptr<const HostInputFile> file =
            mBook->file != nullptr ? mBook->file : std::make_shared<const HostInputFile>(mBook->path);
    const std::string what = "the book's file";
    struct stat info {};
    if (!HostPackageFolder::Inspect(*file, mBook->path, what, info, error))
        return false;
    bool copied = false;
    const std::string name = folder.Claim(HostFileName::OfCopy(mBook->path), info, what, copied);
    std::list<HostDocumentRecord> chapters;
    std::vector<const HostDocumentRecord*> fonts;
    std::vector<std::string> names;
    for (const std::string& chapter : mBook->chapters) {
        chapters.emplace_back();
        HostDocumentRecord& read = chapters.back();
        // A file listed twice, or reached again through a linked folder, is copied once; two files
        // of one name are both copied, the second under a numbered name. The copy is the file
        // read, open, and each copy's "path" names it.
        names.emplace_back();
        if (!HostDocumentFile::ReadDocument(chapter, read, error) ||
            !folder.Copy(HostFileName::OfCopy(chapter), *read.file, chapter,
                         "chapter " + std::to_string(chapters.size()) + " \"" + read.name + "\"", names.back(), error,
                         HostDocumentFile::AsCopyNamed))
            return false;
        read.file.reset();
        fonts.push_back(&read);
    }
    const auto edit = [&names](const std::string& copy, std::string& bytes) {
        const std::string named = HostDocumentFile::AsCopyNamed(copy, bytes);
        const std::string listed = HostDocumentFile::WithChapters(names, bytes);
        return named.empty() || listed.empty() ? named + listed : named + ", " + listed;
    };
    return folder.CopyAs(name, *file, mBook->path, what, error, edit) &&
           (!mCopyFonts || folder.WriteFonts(fonts, error)) &&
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
