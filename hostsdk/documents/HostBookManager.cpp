/*
 * Maps IBookManager calls onto the host's open books. It converts between the book objects that
 * HostOpenDocuments keeps and their HostBook interfaces through HostBook::Of, so a returned book
 * carries no added reference.
 */
#include "hostsdk/documents/HostBookManager.h"

#include "hostsdk/documents/HostBook.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

std::int32_t HostBookManager::GetBookCount() const {
    if (HostCallLog::Enter("IBookManager::GetBookCount"))
        return 0;
    return static_cast<std::int32_t>(mDocuments.BookCount());
}

IBook* HostBookManager::GetCurrentActiveBook() const {
    if (HostCallLog::Enter("IBookManager::GetCurrentActiveBook"))
        return nullptr;
    return HostBook::Of(mDocuments.CurrentBook());
}

IBook* HostBookManager::FindBook(const IDFile& file) const {
    if (HostCallLog::Enter("IBookManager::FindBook", HostQuote(file.GetString())))
        return nullptr;
    return HostBook::Of(mDocuments.FindBook(file.GetBytes()));
}

void HostBookManager::SetCurrentActiveBook(IBook* book) {
    // A null book is ignored silently. A book that is not open leaves the current book unchanged
    // and is logged as a violation.
    if (HostCallLog::Enter("IBookManager::SetCurrentActiveBook") || book == nullptr)
        return;
    if (!mDocuments.SetCurrentBook(book))
        HostCallLog::Violation("IBookManager::SetCurrentActiveBook with a book that is not open");
}
