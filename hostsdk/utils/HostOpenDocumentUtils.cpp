/*
 * Opens a document file through the open-documents state and hands back the document's database
 * and root UID. A failure is logged as a document-not-opened event with its reason.
 */
#include "hostsdk/utils/HostOpenDocumentUtils.h"

#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostFilePath.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

ErrorCode HostOpenDocumentUtils::OpenDocument(const IDFile& file, UIDRef* opened, std::int32_t window,
                                              std::int32_t lock, std::int32_t conversion) {
    // The window, lock and conversion arguments are only written into the log. A null `opened` is
    // refused after the call has been logged.
    if (HostCallLog::Enter("IOpenDocumentUtils::OpenDocument",
                           HostQuote(file.GetString()) + " " + std::to_string(window) + " " + std::to_string(lock) +
                                   " " + std::to_string(conversion)) ||
        opened == nullptr)
        return cFailure;
    std::string error;
    // On failure the reason comes back in `error` and becomes the logged reason.
    HostDocument* document = mDocuments.OpenDocumentFile(file.GetBytes(), error);
    if (document == nullptr) {
        HostCallLog::Event(
                "document-not-opened",
                {HostCallLog::Fact("file", HostFilePath::Shown(file.GetBytes())), HostCallLog::Fact("reason", error)},
                "document not opened: " + error);
        return cFailure;
    }
    *opened = UIDRef(&document->DataBase(), document->DataBase().GetRootUID());
    return cSuccess;
}
