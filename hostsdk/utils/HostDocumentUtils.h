#pragma once
// The host's implementation of IDocumentUtils over its open documents. An untitled document is
// saved into the save folder as its name plus ".indd", or, when that name is taken by anything,
// the first free one of "<name> 2.indd", "<name> 3.indd", ...: nothing there is replaced.
#include <string>

#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/documents/HostOpenDocuments.h"
#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/utils/IDocumentUtils.h"

class HostDocumentUtils : public CPMUnknown<IDocumentUtils> {
public:
    HostDocumentUtils(IPMUnknown* boss, HostOpenDocuments& documents, const std::string& saveFolder)
        : CPMUnknown<IDocumentUtils>(boss),
          mDocuments(documents),
          mSaveFolder(saveFolder) {}

    ErrorCode DoSave(IDocument* document) override;
    ErrorCode DoClose(const UIDRef& document, bool16 askToSave, bool16 closeWindows, bool16 force) override;

private:
    // Writes an untitled document's file into the save folder under its name, or the first free
    // numbered one; `saved` then has that name and file.
    bool SaveUntitled(HostDocumentRecord& saved, std::string& error) const;

    HostOpenDocuments& mDocuments;
    const std::string& mSaveFolder;
};
