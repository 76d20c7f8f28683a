#include "hostsdk/utils/HostDocumentUtils.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include "hostsdk/documents/HostDataBase.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostFileName.h"
#include "hostsdk/files/HostNewFile.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

// A desktop numbers a taken name up from 2; a folder this full of one name is not searched on.
constexpr int cMaxNumber = 10000;

ErrorCode NotSaved(const std::string& name, const std::string& reason) {
    HostCallLog::Event("document-not-saved", {HostCallLog::Fact("name", name), HostCallLog::Fact("reason", reason)},
                       "document \"" + name + "\" not saved: " + reason);
    return cFailure;
}

}  // namespace

bool HostDocumentUtils::SaveUntitled(HostDocumentRecord& saved, std::string& error) const {
    const std::string name = HostFileName::OfDocument(saved.name);
    // Absolute in the record; the file itself holds only its own name.
    const std::string folder =
            QDir::cleanPath(QFileInfo(QString::fromStdString(mSaveFolder)).absoluteFilePath()).toStdString();
    saved.saved = true;
    saved.modified = false;
    for (int number = 1; number <= cMaxNumber; ++number) {
        saved.name = HostFileName::Numbered(name, number);
        saved.path = (folder == "/" ? "" : folder) + "/" + saved.name;
        // The file records its own name and path, so it is written for one name at a time: names
        // seen taken are passed over without writing anything. One taken since is found so
        // when the file is given its name, which never replaces it.
        struct stat standing {};
        if (lstat(saved.path.c_str(), &standing) == 0)
            continue;
        bool taken = false;
        if (HostNewFile::WriteText(saved.path, HostDocumentFile::FormatDocument(saved), taken, error, &saved.file))
            return true;
        if (!taken)
            return false;
    }
    error = "\"" + name + "\" and its numbered names up to " + std::to_string(cMaxNumber) + " are all taken in " +
            folder;
    return false;
}

ErrorCode HostDocumentUtils::DoSave(IDocument* document) {
    auto* open = dynamic_cast<HostDocument*>(document);
    if (HostCallLog::Enter("IDocumentUtils::DoSave") || open == nullptr)
        return cFailure;
    HostDocumentRecord saved = *open->Record();
    std::string error;
    if (!saved.saved) {
        if (mSaveFolder.empty())
            return NotSaved(saved.name, "no folder for new documents");
        // A record made in code has not been through the reader's check of its name.
        const std::string fault = HostDocumentFile::FileNameFault(saved.name);
        if (!fault.empty())
            return NotSaved(saved.name, "the name is not a file name: " + fault);
        // Never over a file it did not come from: a name taken gets the next free number.
        if (!SaveUntitled(saved, error))
            return NotSaved(open->Record()->name, error);
    } else {
        saved.modified = false;
        if (!HostDocumentFile::WriteFile(saved.path, HostDocumentFile::FormatDocument(saved), error, &saved.file))
            return NotSaved(saved.name, error);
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
