/*
 * Answers IBook calls from one book's shared record. Each call first goes through
 * HostCallLog::Enter, and when that returns true the method returns an empty or failing value
 * without reading the record. Of maps any interface of a book's object back to its HostBook. Save
 * writes the record through HostDocumentFile and updates the shared record only when the write
 * succeeds.
 */
#include "hostsdk/documents/HostBook.h"

#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

HostBook* HostBook::Of(const IPMUnknown* object) {
    if (object == nullptr)
        return nullptr;
    // Released at once, so the result is uncounted as the header says; dynamic_cast gives null for
    // an IBook that is not a HostBook.
    IPMUnknown* book = object->QueryInterface(IBook::cDefaultIID);
    if (book == nullptr)
        return nullptr;
    book->Release();
    return dynamic_cast<HostBook*>(book);
}

PMString HostBook::GetName() const {
    if (HostCallLog::Enter("IBook::GetName", "\"" + mRecord->name + "\""))
        return PMString();
    return PMString(mRecord->name);
}

IDFile HostBook::GetFile() const {
    if (HostCallLog::Enter("IBook::GetFile", "\"" + mRecord->name + "\""))
        return IDFile();
    return IDFile::OfBytes(mRecord->path);
}

bool16 HostBook::IsModified() const {
    if (HostCallLog::Enter("IBook::IsModified", "\"" + mRecord->name + "\""))
        return false;
    return mRecord->modified;
}

ErrorCode HostBook::Save(const IDFile& file) {
    if (HostCallLog::Enter("IBook::Save", HostQuote(file.GetString())))
        return cFailure;
    // A copy, so a failed write leaves the shared record and its modified flag as they were.
    HostBookRecord saved = *mRecord;
    saved.modified = false;
    std::string error;
    const std::string path = file.GetBytes();
    // Saved over its own file, the book's file is the one written from now on.
    if (!HostDocumentFile::WriteFile(path, HostDocumentFile::FormatBook(saved), error,
                                     path == mRecord->path ? &saved.file : nullptr)) {
        HostCallLog::Event("book-not-saved",
                           {HostCallLog::Fact("name", mRecord->name), HostCallLog::Fact("reason", error)},
                           "book \"" + mRecord->name + "\" not saved: " + error);
        return cFailure;
    }
    mRecord->modified = false;
    mRecord->file = saved.file;
    HostCallLog::Notice("book \"" + mRecord->name + "\" saved to " + HostQuote(file.GetString()));
    return cSuccess;
}
