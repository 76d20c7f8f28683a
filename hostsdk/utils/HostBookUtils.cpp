/*
 * Answers book queries from the shared open-documents state. The current book is wrapped as an
 * IBook, and the selection and chapter count are read from the book's record. Each method first
 * enters the call log, and when Enter reports that the call is to fail it returns null or 0.
 */
#include "hostsdk/utils/HostBookUtils.h"

#include <algorithm>

#include "hostsdk/documents/HostBook.h"
#include "hostsdk/documents/HostBookContentMgr.h"
#include "hostsdk/trace/HostCallLog.h"

IBook* HostBookUtils::GetCurrentBook(IActiveContext* context) const {
    (void)context;  // one workspace: every context's book is the current one
    if (HostCallLog::Enter("IBookUtils::GetCurrentBook"))
        return nullptr;
    return HostBook::Of(mDocuments.CurrentBook());
}

std::int32_t HostBookUtils::GetSelectedContents(IBook* book, UIDList* selected) const {
    // A book this host did not make casts to null, which gives a count of 0.
    const auto* open = dynamic_cast<HostBook*>(book);
    if (HostCallLog::Enter("IBookUtils::GetSelectedContents") || open == nullptr || selected == nullptr)
        return 0;
    // The selection is copied and sorted, so contents come out in book order whatever order they
    // were picked in. Chapter 2 becomes cFirstContentUID + 2, appended after anything `selected`
    // already holds.
    std::vector<int> chapters = open->Record()->selection;
    std::sort(chapters.begin(), chapters.end());
    for (int chapter : chapters)
        selected->Append(HostBookContentMgr::cFirstContentUID + static_cast<UID>(chapter));
    return static_cast<std::int32_t>(chapters.size());
}

std::int32_t HostBookUtils::GetContentCount(IBook* book) const {
    const auto* open = dynamic_cast<HostBook*>(book);
    if (HostCallLog::Enter("IBookUtils::GetContentCount") || open == nullptr)
        return 0;
    return static_cast<std::int32_t>(open->Record()->chapters.size());
}
