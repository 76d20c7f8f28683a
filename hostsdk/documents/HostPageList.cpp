/*
 * Answers page-list queries for one document record. Each call first goes through
 * HostCallLog::Enter, which can end it at once with 0 or cFailure. A page's UID is
 * HostDataBase::cFirstPageUID plus its position from 0, both in GetNthPageUID and for each
 * position HostPageRange::Parse selects, so both give the same UID for the same page.
 */
#include "hostsdk/documents/HostPageList.h"

#include "hostsdk/documents/HostDataBase.h"
#include "hostsdk/documents/HostPageRange.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

std::int32_t HostPageList::GetPageCount() const {
    if (HostCallLog::Enter("IPageList::GetPageCount", "\"" + mRecord->name + "\""))
        return 0;
    // A document may have no pages; one that asks for them all gets none, and the log says why.
    if (mRecord->pages.empty())
        HostCallLog::Event("document-without-pages", {HostCallLog::Fact("document", mRecord->name)},
                           "\"" + mRecord->name + "\" has no pages: there is no page to export");
    return static_cast<std::int32_t>(mRecord->pages.size());
}

UID HostPageList::GetNthPageUID(std::int32_t index) const {
    if (HostCallLog::Enter("IPageList::GetNthPageUID", std::to_string(index)))
        return 0;
    // When InList refuses the index against the record's page count, the answer is 0 rather than a
    // computed UID.
    if (!HostCallLog::InList("IPageList::GetNthPageUID", index, mRecord->pages.size()))
        return 0;
    return HostDataBase::cFirstPageUID + static_cast<UID>(index);
}

ErrorCode HostPageList::PageRangeStringToUIDList(const PMString& range, UIDList* pages) const {
    // Enter runs before the null check, so a null list is still logged and then fails.
    if (HostCallLog::Enter("IPageList::PageRangeStringToUIDList", HostQuote(range)) || pages == nullptr)
        return cFailure;
    std::vector<int> positions;
    std::string error;
    if (!HostPageRange::Parse(range.GetUTF8String(), static_cast<int>(mRecord->pages.size()), mRecord->sections,
                              positions, error)) {
        HostCallLog::Event("page-range-refused",
                           {HostCallLog::Fact("range", range.GetUTF8String()), HostCallLog::Fact("reason", error)},
                           "page range " + HostQuote(range) + " not parsed: " + error);
        return cFailure;
    }
    // Parse has finished before anything is appended, so a refused range leaves `pages` as it was.
    // UIDs follow whatever `pages` already holds, in the order the range names them.
    for (int position : positions)
        pages->Append(HostDataBase::cFirstPageUID + static_cast<UID>(position));
    return cSuccess;
}
