#include "hostsdk/utils/HostDocumentUtils.h"

#include "hostsdk/documents/HostDataBase.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostFileName.h"
#include "hostsdk/trace/HostCallLog.h"

ErrorCode HostDocumentUtils::DoSave(IDocument* document) {
    auto* open = dynamic_cast<HostDocument*>(document);
    if (HostCallLog::Enter("IDocumentUtils::DoSave") || open == nullptr)
        return cFailure;
    HostDocumentRecord saved = *open->Record();
    if (!saved.saved) {
        if (mSaveFolder.empty()) {
            HostCallLog::Event(
                    "document-not-saved",
                    {HostCallLog::Fact("name", saved.name), HostCallLog::Fact("reason", "no folder for new documents")},
                    "document \"" + saved.name + "\" not saved: no folder for new documents");
            return cFailure;
        }
        // A record made in code has not been through the reader's check of its name.
        const std::string fault = HostDocumentFile::FileNameFault(saved.name);
        if (!fault.empty()) {
            HostCallLog::Event("document-not-saved",
                               {HostCallLog::Fact("name", saved.name),
                                HostCallLog::Fact("reason", "the name is not a file name: " + fault)},
                               "document \"" + saved.name + "\" not saved: the name is not a file name: " + fault);
            return cFailure;
        }
        saved.saved = true;
        // Saved, the document is known by its file's name, as its copy in a package is.
        saved.name = HostFileName::OfDocument(saved.name);
        saved.path = mSaveFolder + "/" + saved.name;
    }
    saved.modified = false;
    std::string error;
    if (!HostDocumentFile::WriteFile(saved.path, HostDocumentFile::FormatDocument(saved), error)) {
        const std::string& name = open->Record()->name;
        HostCallLog::Event("document-not-saved", {HostCallLog::Fact("name", name), HostCallLog::Fact("reason", error)},
                           "document \"" + name + "\" not saved: " + error);
        return cFailure;
    }
    *open->Record() = saved;
    HostCallLog::Event("document-saved", {HostCallLog::Fact("name", saved.name), HostCallLog::Fact("file", saved.path)},
                       "document \"" + saved.name + "\" saved to \"" + saved.path + "\"");
    return cSuccess;
}

ErrorCode HostDocumentUtils::DoClose(const UIDRef& document, bool16 askToSave, bool16 closeWindows, bool16 force) {
    if (HostCallLog::Enter("IDocumentUtils::DoClose", std::to_string(askToSave) + " " + std::to_string(closeWindows) +
                                                              " " + std::to_string(force)))
        return cFailure;
    // The root UID of every document's database is the same; the database is looked up first,
    // since a closed document's is gone.
    if (document.GetUID() != HostDataBase::cRootUID || !mDocuments.CloseDocument(document.GetDataBase())) {
        HostCallLog::Violation("IDocumentUtils::DoClose of a document that is not open");
        return cFailure;
    }
    return cSuccess;
}
