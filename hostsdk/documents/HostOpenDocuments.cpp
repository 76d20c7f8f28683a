/*
 * Builds and tracks the host's open documents and books, each as a boss object whose interfaces
 * share one copy of its record. Opening creates the boss, keeps the reference from Create and logs
 * the event. Closing removes the entry before releasing that reference. Lookups compare file paths
 * or object identity, and Belongs recognises any of a book's interfaces by watching the boss's
 * shared reference count.
 */
#include "hostsdk/documents/HostOpenDocuments.h"

#include "hostsdk/boss/HostBoss.h"
#include "hostsdk/documents/HostBook.h"
#include "hostsdk/documents/HostBookContentMgr.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/documents/HostDocumentFontUsage.h"
#include "hostsdk/documents/HostPageList.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

namespace {

constexpr ClassID cDocumentBoss = 0x7F10;
constexpr ClassID cBookBoss = 0x7F11;

// Whether `object` is an interface of `boss`: interfaces of one object share its count.
bool Belongs(const IPMUnknown* object, const HostBoss* boss) {
    if (object == boss)
        return true;
    // If AddRef on `object` moves the boss's count, say from 1 to 2, the two are one object;
    // Release then puts the count back.
    const std::int32_t before = boss->ReferenceCount();
    object->AddRef();
    const bool same = boss->ReferenceCount() != before;
    object->Release();
    return same;
}

}  // namespace

HostDocument* HostOpenDocuments::OpenDocument(const HostDocumentRecord& record) {
    // One record shared by the document, its page list and its font usage, so a change made
    // through one is seen by all of them.
    auto shared = std::make_shared<HostDocumentRecord>(record);
    HostBoss* boss = HostBoss::Create(cDocumentBoss);
    HostDocument* document = boss->Add<HostDocument>(shared);
    boss->Add<HostPageList>(shared);
    boss->Add<HostDocumentFontUsage>(shared);
    // Appended last, so the new document becomes the front one.
    mDocuments.push_back({boss, document, shared});
    HostCallLog::Event("document-opened",
                       {HostCallLog::Fact("name", record.name),
                        HostCallLog::Number("pages", static_cast<long long>(record.pages.size())),
                        HostCallLog::Fact("state", !record.saved     ? "untitled"
                                                   : record.modified ? "modified"
                                                                     : "saved")},
                       "document \"" + record.name + "\" opened" +
                               (!record.saved     ? ", untitled"
                                : record.modified ? ", with unsaved changes"
                                                  : ""));
    return document;
}

HostDocument* HostOpenDocuments::OpenDocumentFile(const std::string& file, std::string& error) {
    for (auto open = mDocuments.begin(); open != mDocuments.end(); ++open)
        if (open->record->saved && open->record->path == file) {
            // Copied before erase, which invalidates `open`. Moving the entry to the back brings
            // the document to the front without reading the file again.
            const Document found = *open;
            mDocuments.erase(open);
            mDocuments.push_back(found);
            HostCallLog::Notice("document \"" + found.record->name + "\" was open already, brought to the front");
            return found.document;
        }
    HostDocumentRecord record;
    if (!HostDocumentFile::ReadDocument(file, record, error))
        return nullptr;
    // The sample file is the document's file.
    record.saved = true;
    record.path = file;
    return OpenDocument(record);
}

bool HostOpenDocuments::CloseDocument(const IDataBase* database) {
    for (auto open = mDocuments.begin(); open != mDocuments.end(); ++open) {
        if (&open->document->DataBase() != database)
            continue;
        const Document closed = *open;
        // Removed from the list before the release, so no entry is left pointing at a released
        // boss.
        mDocuments.erase(open);
        HostCallLog::Notice("document \"" + closed.record->name + "\" closed");
        closed.boss->Release();
        return true;
    }
    return false;
}

void HostOpenDocuments::OpenBook(const HostBookRecord& record) {
    // The book's interfaces share one copy of the record.
    const auto shared = std::make_shared<HostBookRecord>(record);
    HostBoss* boss = HostBoss::Create(cBookBoss);
    boss->Add<HostBook>(shared);
    boss->Add<HostBookContentMgr>(shared);
    mBooks.push_back({boss, shared});
    // A newly opened book becomes the current one.
    mCurrentBook = mBooks.size() - 1;
    HostCallLog::Event("book-opened",
                       {HostCallLog::Fact("name", record.name),
                        HostCallLog::Number("chapters", static_cast<long long>(record.chapters.size()))},
                       "book \"" + record.name + "\" opened, " + HostCount(record.chapters.size(), "chapter") + ", " +
                               std::to_string(record.selection.size()) + " selected");
}

void HostOpenDocuments::CloseAll() {
    while (!mBooks.empty()) {
        mBooks.back().boss->Release();
        mBooks.pop_back();
    }
    // Reset so the index is valid for the next book opened; books leave the list only here.
    mCurrentBook = 0;
    while (!mDocuments.empty()) {
        mDocuments.back().boss->Release();
        mDocuments.pop_back();
    }
}

const IPMUnknown* HostOpenDocuments::FrontDocument() const {
    return mDocuments.empty() ? nullptr : mDocuments.back().boss;
}

const IPMUnknown* HostOpenDocuments::CurrentBook() const {
    // mCurrentBook is in range while any book is open, because OpenBook sets it to the last index
    // and only CloseAll removes books.
    return mBooks.empty() ? nullptr : mBooks[mCurrentBook].boss;
}

const IPMUnknown* HostOpenDocuments::FindBook(const std::string& file) const {
    // The first book whose record path equals `file`; unlike FindDocument, this does not check the
    // saved flag.
    for (const Book& book : mBooks)
        if (book.record->path == file)
            return book.boss;
    return nullptr;
}

bool HostOpenDocuments::SetCurrentBook(const IPMUnknown* book) {
    for (std::size_t i = 0; i < mBooks.size(); ++i)
        if (Belongs(book, mBooks[i].boss)) {
            if (i != mCurrentBook)
                HostCallLog::Notice("book \"" + mBooks[i].record->name + "\" made current");
            mCurrentBook = i;
            return true;
        }
    return false;
}

std::shared_ptr<const HostDocumentRecord> HostOpenDocuments::FindDocument(const std::string& file) const {
    // Untitled documents never match, whatever their path holds.
    for (const Document& document : mDocuments)
        if (document.record->saved && document.record->path == file)
            return document.record;
    return nullptr;
}
