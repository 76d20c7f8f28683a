#include "plugin/saveas/GCPTSaveAsAction.h"

#include <QtCore/QScopeGuard>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "core/base/GException.h"
#include "core/support/GStdSupport.h"
#include "core/text/GLngString.h"
#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/tools/GCPTStringIDs.h"
#include "plugin/tools/ZARidizoTools.h"
#include "services/filesystem/GFileSystem.h"

using namespace GCPTStringIDs;

namespace {

// The folder that takes the export's names, open. Below the plug-in's temporary root every folder
// is made and entered under the private-folder rule, so a link, another user's folder or one that
// others may write into is never written through; a folder the caller chose elsewhere is made
// when missing and taken as it is.
GFileSystem::FolderHandle OpenOutputFolder(GPathName const& folder) {
    if (GCPTTemporaryFolder::IsBelowRoot(folder)) {
        GFileSystem::FolderHandle open = GCPTTemporaryFolder::OpenPrivateFolder(folder);
        if (open.Get() < 0)
            throw GSimpleException(cNoFileData);
        return open;
    }
    if (!GFileSystem::TryFolderExists(folder))
        GFileSystem::CreateFolder(folder);
    GFileSystem::FolderHandle open = GFileSystem::OpenFolder(folder);
    if (open.Get() < 0)
        throw GSimpleException(cNoFileData);
    return open;
}

// A new unique folder of the open folder, open.
GFileSystem::FolderHandle OpenNewUniqueFolder(GFileSystem::FolderHandle const& open, GPathName const& folder,
                                              GPathName& unique) {
    GFileSystem::CreateUniqueFolderIn(open, folder / GPathName("XXXXX"), unique);
    return OpenOutputFolder(unique);
}

// The name leaf in the open folder, held by its hold file (GFileSystem::HoldNameOf) while nothing
// stands at leaf.
GFileSystem::NameHold HoldName(GFileSystem::FolderHandle const& open, GString const& leaf) {
    GFileSystem::NameHold hold = GFileSystem::HoldNewNameIn(open, GFileSystem::HoldNameOf(leaf));
    // Held first, then looked for: an export that finished meanwhile let go only once its work
    // stood there.
    if (hold.IsHeld() && GFileSystem::ItemExistsIn(open, leaf))
        hold.Release();
    return hold;
}

// The folder leaf made in the open folder under its hold; not held when anything stands there. The
// name is held at once by the new empty folder, made without following a link: a test for the
// name and a later write would let two exports at the same time take the same name, and the later
// would fail or replace the earlier's work. The hold beside it tells a sweep after a crash that
// the empty folder was an export's.
GFileSystem::NameHold HoldNewFolder(GFileSystem::FolderHandle const& open, GString const& leaf) {
    GFileSystem::NameHold hold = HoldName(open, leaf);
    if (hold.IsHeld() && !GFileSystem::CreateNewItemIn(open, leaf, true))
        hold.Release();
    return hold;
}

// folder/leaf held by hold(open folder, leaf), or leaf inside a new unique folder of folder when it
// cannot be held there.
template <class Hold>
GFileSystem::NameHold HoldUniqueName(GPathName const& folder, GString const& leaf, Hold const& hold,
                                     GPathName& result) {
    GFileSystem::FolderHandle const open = OpenOutputFolder(folder);
    GPathName path = folder;
    GFileSystem::NameHold held = hold(open, leaf);
    if (!held.IsHeld()) {
        GFileSystem::FolderHandle const unique = OpenNewUniqueFolder(open, folder, path);
        held = hold(unique, leaf);
        // Nobody else knows the new folder's name yet.
        if (!held.IsHeld())
            throw GSimpleException(cNoFileData);
    }
    path.Append(leaf);
    result = path;
    return held;
}

}  // namespace

GString GCPTSaveAsAction::DescribeCurrentFailure() {
    std::string const detail = DescribeCurrentException();
    GLngString message(cPluginError);
    if (detail.empty())
        message.AddStringID(cCommandFailed);
    else
        message.AddString(GStdSupport::FromUTF8(detail));
    return message.GetReadableString();
}

GCPTSaveAsAction::GCPTSaveAsAction() {
    Subscribe(cExportRequestSignal);
    Subscribe(cStopRequestSignal);
}

GCPTSaveAsAction::~GCPTSaveAsAction() {
    UnSubscribe(cStopRequestSignal);
    UnSubscribe(cExportRequestSignal);
}

void GCPTSaveAsAction::Receive(int signal, GCPTSaveAsProperties const& request) {
    if (!IsActive())
        return;
    if (mExporting) {
        // Sent from inside the running export: the request in use must outlive it, and an
        // export is not started within another.
        if (signal == cStopRequestSignal)
            mStopProcessing = true;
        return;
    }
    mRequest = GAutoPtr<GCPTSaveAsProperties>(new GCPTSaveAsProperties(request));
    mPackageName = request.GetName();
    if (signal == cStopRequestSignal) {
        mStopProcessing = true;
        return;
    }
    if (signal != cExportRequestSignal || mPackageName.IsEmpty())
        return;
    Notify(RunExport());
}

int GCPTSaveAsAction::RunExport() {
    mLastError.Clear();
    mPDFPath.Clear();
    mPackagePath.Clear();
    bool done = false;
    {
        // Cleared on every way out, or the action would refuse all later requests.
        mExporting = true;
        auto const exporting = qScopeGuard([this] { mExporting = false; });
        done = TryExecute();
    }
    // The export has loaded the job options: their folder goes once the sender's request does.
    if (mRequest.Get() != nullptr)
        mRequest->ReleaseJobOptions();
    if (done)
        return cExportSucceeded;
    if (mStopProcessing) {
        mStopProcessing = false;
        return cExportStopped;
    }
    return cExportFailed;
}

bool GCPTSaveAsAction::TryExecute() {
    try {
        return Execute();
    } catch (...) {
        mLastError = DescribeCurrentFailure();
    }
    return false;
}

bool GCPTSaveAsAction::Execute() {
    mStopProcessing = false;
    if (!IsActive())
        return false;
    if (mPackageName.IsEmpty())
        return true;
    GPathName folder;
    GFileSystem::FolderFault fault;
    if (!GetOutputFolder(mPackageName, folder, &fault)) {
        mLastError = DescribeFolderFault(fault);
        return false;
    }
    // The request's job options, which the export loads: written out now from the package's
    // bytes as they were when the request was made; the package file is not read again.
    if (mRequest.Get() == nullptr || !GFileSystem::IsRegularFile(mRequest->GetJobOptions(), true)) {
        // A disk that refused the job options is no fault of the Trovelor: the user reads why.
        std::string const refusal = mRequest.Get() != nullptr ? mRequest->GetJobOptionsRefusal() : std::string();
        GLngString message(refusal.empty() ? cNoPDFSetting : cJobOptionsNotWritten);
        message.AddString(mPackageName);
        if (!refusal.empty())
            message.AddString(GStdSupport::FromUTF8(refusal));
        mLastError = message.GetReadableString();
        return false;
    }
    return ExportTo(folder);
}

bool GCPTSaveAsAction::ExportTo(GPathName const& folder) {
    if (mRequest.Get() == nullptr) {
        SetPluginError(cCommandFailed);
        return false;
    }
    if (!SaveAsPDF(*mRequest, folder)) {
        if (mLastError.IsEmpty())
            SetPluginError(cCommandFailed);
        return false;
    }
    if (!mRequest->GetPluginSettings()->IsFilePackageIncluded())
        return true;
    // Next to the PDF, also when the PDF went into a unique folder of its own.
    GPathName const packageFolder = mPDFPath.IsEmpty() ? folder : mPDFPath.GetBranch();
    if (!CreatePackage(packageFolder)) {
        if (mLastError.IsEmpty())
            SetPluginError(cPackageFailed);
        RemoveExported(folder);
        return false;
    }
    return true;
}

namespace {

// A folder the export made for its PDF or package alone, gone once empty; any other stays.
void RemoveEmptyUniqueFolder(GPathName const& branch, GPathName const& folder) {
    if (branch.IsEmpty() || branch.GetNativePathString() == folder.GetNativePathString())
        return;
    try {
        GFileSystem::RemoveFolderOnly(branch);
    } catch (...) {
        // Something else is in it.
    }
}

}  // namespace

// A failed export leaves nothing: no notice will name the PDF, so it goes, and so does a package
// the failed step had begun. Removing the package follows no link in it.
void GCPTSaveAsAction::RemoveExported(GPathName const& folder) {
    if (!mPackagePath.IsEmpty()) {
        GFileSystem::TryToRemoveFolder(mPackagePath, GFileSystem::cAllKinds, GFileSystem::cDescendFolders);
        GPathName const pdfFolder = mPDFPath.IsEmpty() ? folder : mPDFPath.GetBranch();
        RemoveEmptyUniqueFolder(mPackagePath.GetBranch(), pdfFolder);
    }
    if (!mPDFPath.IsEmpty()) {
        GFileSystem::TryToRemoveFile(mPDFPath);
        RemoveEmptyUniqueFolder(mPDFPath.GetBranch(), folder);
    }
    mPDFPath.Clear();
    mPackagePath.Clear();
}

void GCPTSaveAsAction::SetPluginError(int stringID) {
    GLngString message(cPluginError);
    message.AddStringID(stringID);
    mLastError = message.GetReadableString();
}

// Paths compare without case; on this platform two names that differ in case are two files.
void GCPTSaveAsAction::SetSaveAsPDF(GPathName const& path) {
    if (!(mPDFPath.GetCrossPlatformString() == path.GetCrossPlatformString()))
        mPDFPath = path;
}

void GCPTSaveAsAction::SetPackagePath(GPathName const& path) {
    if (!(mPackagePath.GetCrossPlatformString() == path.GetCrossPlatformString()))
        mPackagePath = path;
}

GFileSystem::NameHold GCPTSaveAsAction::GetUniquePDFFilePath(GPathName const& folder, GString const& name,
                                                             GPathName& result) {
    GString const leaf = GFileSystem::FitName(ZARidizoTools::GetSafeFileName(name), GString(".pdf"));
    return HoldUniqueName(folder, leaf, HoldName, result);
}

GFileSystem::NameHold GCPTSaveAsAction::GetUniqueFolderPath(GPathName const& folder, GString const& name,
                                                            GPathName& result) {
    GString const leaf = GFileSystem::FitName(ZARidizoTools::GetSafeFileName(name), GString());
    return HoldUniqueName(folder, leaf, HoldNewFolder, result);
}

bool GCPTSaveAsAction::GetOutputFolder(GString const& trovelorName, GPathName& folder,
                                       GFileSystem::FolderFault* fault) {
    GPathName output;
    if (!ZARidizoTools::GetOutputPDFPath(output, fault))
        return false;
    output.Append(ZARidizoTools::GetSafeFolderName(trovelorName));
    // Checked before anything is written: a link, another user's folder or one open to others
    // standing there ends the export here.
    if (GCPTTemporaryFolder::OpenPrivateFolder(output, fault).Get() < 0)
        return false;
    folder = output;
    return true;
}

GString GCPTSaveAsAction::DescribeFolderFault(GFileSystem::FolderFault const& fault) {
    using Fault = GFileSystem::FolderFault;
    static constexpr std::pair<Fault::Kind, int> cReasons[] = {
            {Fault::cMissing, cFolderMissing},
            {Fault::cNotAFolder, cFolderNotAFolder},
            {Fault::cNotOpen, cFolderNotOpen},
            {Fault::cNotWritable, cFolderNotWritable},
            {Fault::cOpenNotSticky, cFolderOpenNotSticky},
            {Fault::cOpenToOthers, cFolderOpenToOthers},
            {Fault::cOthersFolder, cFolderOfAnotherUser},
            {Fault::cLink, cFolderIsLink},
            {Fault::cOther, cFolderNotUsable},
    };
    GLngString message(cPluginError);
    auto const reason = std::find_if(std::begin(cReasons), std::end(cReasons),
                                     [&fault](auto const& each) { return each.first == fault.kind; });
    if (reason == std::end(cReasons) || fault.folder.empty()) {
        message.AddStringID(cNoFileData);
        return message.GetReadableString();
    }
    GLngString why(reason->second);
    why.AddString(GStdSupport::FromUTF8(fault.folder));
    GLngString because(cNoFileDataBecause);
    because.AddLngString(why);
    message.AddLngString(because);
    return message.GetReadableString();
}
