/*
 * Lists the host's open documents in the order they were opened, with the front document last. A
 * blocked count call returns -1, and an out-of-range index returns null.
 */
#include "hostsdk/documents/HostDocumentList.h"

#include <string>

#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/trace/HostCallLog.h"

std::int32_t HostDocumentList::GetDocCount() const {
    if (HostCallLog::Enter("IDocumentList::GetDocCount"))
        return -1;
    return static_cast<std::int32_t>(mDocuments.DocumentCount());
}

IDocument* HostDocumentList::GetNthDoc(std::int32_t n) const {
    if (HostCallLog::Enter("IDocumentList::GetNthDoc", std::to_string(n)))
        return nullptr;
    if (n < 0 || static_cast<std::size_t>(n) >= mDocuments.DocumentCount())
        return nullptr;
    return mDocuments.NthDocument(static_cast<std::size_t>(n));
}
