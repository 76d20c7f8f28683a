#pragma once
// GCPTSaveAsAction: the worker's half of the export. It receives export requests (signal 106)
// and stop requests (107), exports the request when it is the active action, and tells its
// observers how the export ended: 11 succeeded, 12 failed (GetLastError says why), 13 stopped.
// The host-bound steps, the PDF export and the file package, are left to a subclass.
//
// Callers may rely on:
// - Only an active action takes requests; every request it takes replaces its own copy, one
//   with an empty Trovelor name exports nothing and notifies nothing, a stop request alone
//   notifies nothing.
// - Each export starts with no recorded PDF or package path and no error text, so an outcome
//   never names the file or the reason of an earlier export. A failure always carries a text.
// - While an export runs, a stop request only sets the stop flag: the request in use stays as it
//   is until the export ends, and an export request is refused rather than run inside it.
// - An export loads the job options that its request carries (a request without them fails
//   with "Unable to retrieve PDF setting"), and its copy lets go of them when it ends.
// - No exception leaves Receive from the export: one that a step throws ends the export as
//   failed (12) with its text.
// - The unique paths never name a file, folder or link that stood there before, and keep the
//   given name inside the given folder.
// - A failed export leaves no file behind: a PDF whose package failed is removed.
// Main thread only: the export runs inside the sender's call.
#include "core/memory/GAutoPtr.h"
#include "core/signals/GReceiver.h"
#include "core/signals/GSubjectT.h"
#include "core/text/GString.h"
#include "plugin/saveas/GCPTAbstractAction.h"
#include "plugin/saveas/GCPTSaveAsProperties.h"
#include "services/filesystem/GFileSystem.h"
#include "services/paths/GPathName.h"

class GCPTSaveAsAction : public GCPTAbstractAction, public GReceiver<GCPTSaveAsProperties>, public GSubjectT<> {
public:
    // Signals, with the request as payload.
    static constexpr int cExportRequestSignal = 106;
    static constexpr int cStopRequestSignal = 107;
    // Notifications of the subject.
    static constexpr int cExportSucceeded = 11;
    static constexpr int cExportFailed = 12;
    static constexpr int cExportStopped = 13;

    // Called only inside a handler: the plug-in error that tells the user of the exception being
    // handled, its own text or, for an exception without one, the export's failure.
    static GString DescribeCurrentFailure();

    GCPTSaveAsAction();
    ~GCPTSaveAsAction() override;

    GString const& GetLastError() const override { return mLastError; }
    bool Execute() override;
    void Receive(int signal, GCPTSaveAsProperties const& request) override;
    virtual bool SaveAsPDF(GCPTSaveAsProperties const& request, GPathName const& folder) = 0;
    virtual bool CreatePackage(GPathName const& folder) = 0;

    void StopProcessing(bool stop) { mStopProcessing = stop; }
    bool IsStopProcessing() const { return mStopProcessing; }

    // Recorded by the subclass after a successful PDF export and package step.
    void SetSaveAsPDF(GPathName const& path);
    void SetPackagePath(GPathName const& path);
    GPathName const& GetSaveAsPDF() const { return mPDFPath; }
    GPathName const& GetPackagePath() const { return mPackagePath; }

    // The Trovelor of the last request taken, and the action's copy of that request (null
    // before the first).
    GString const& GetPackageName() const { return mPackageName; }
    GCPTSaveAsProperties const* GetRequest() const { return mRequest.Get(); }

    // folder/<name>.pdf, or the same inside a new unique folder of folder when something stands
    // there or the name is held; the folder is made when missing. The name becomes one safe file
    // name (ZARidizoTools::GetSafeFileName) of at most GFileSystem::cMaxNameBytes with its ".pdf"
    // (GFileSystem::FitName). Nothing is put under it: the PDF appears there only when it is
    // written whole. It is held, until the hold returned is let go, by a locked hidden file beside
    // it, so that an export running at the same time takes another name, and a sweep after a crash
    // finds what is left. Below the plug-in's temporary root every folder is made and entered
    // without following a link and must be private to the user. Throws the file system's exception
    // when a folder cannot be made, and cNoFileData (GCPTStringIDs) when one is not usable.
    [[nodiscard]] static GFileSystem::NameHold GetUniquePDFFilePath(GPathName const& folder, GString const& name,
                                                                    GPathName& result);
    // folder/<name> likewise, for the package folder, its name made safe the same way (a caller
    // that keeps an ending shortens the name first, GFileSystem::FitName, else its end is cut): in
    // folder the name is held by a new empty folder, which the package fills, and by a hold beside
    // it as the PDF's, so that a sweep after a crash removes the folder if it is still empty (the
    // caller removes it when no package fills it).
    [[nodiscard]] static GFileSystem::NameHold GetUniqueFolderPath(GPathName const& folder, GString const& name,
                                                                   GPathName& result);
    // The output folder of a Trovelor: the user's output folder and the Trovelor's name as one
    // safe folder name, made when missing. False when either is not usable (a link, another
    // user's folder, one that others may write into), or the temporary folder that holds them all
    // is not (missing, not a folder, not writable, open to others without the sticky bit);
    // `fault`, when given, says which folder and why.
    static bool GetOutputFolder(GString const& trovelorName, GPathName& folder,
                                GFileSystem::FolderFault* fault = nullptr);
    // The plug-in error for an output folder that GetOutputFolder refused: the folder and what is
    // wrong with it, or the bare "Unable to retrieve system file data" when nothing said why.
    static GString DescribeFolderFault(GFileSystem::FolderFault const& fault);

protected:
    void SetLastError(GString const& text) { mLastError = text; }
    // "Plug-in Error: " and the text of the string id.
    void SetPluginError(int stringID);
    // The export's own steps once the output folder and job options are settled: the PDF, then
    // the package when the request asks for one (next to the PDF). When the package fails, the
    // PDF and what the package step recorded are removed, and no path stays recorded.
    bool ExportTo(GPathName const& folder);

private:
    void RemoveExported(GPathName const& folder);
    int RunExport();
    bool TryExecute();

    GString mLastError;
    bool mStopProcessing = false;
    GString mPackageName;
    GPathName mPDFPath;
    GPathName mPackagePath;
    GAutoPtr<GCPTSaveAsProperties> mRequest;
    // True while an export runs: requests arriving then must not touch the request in use.
    bool mExporting = false;
};
