#pragma once
// GIDCSPSaveAsAction: the export action of the host's front document. SaveAsPDF writes the
// document's pages (all, or the request's range) to a new PDF in the output folder through the
// host's PDF export command, with the Trovelor's job options and adjustments; CreatePackage makes
// the host's file package of the document beside it and writes the package report.
//
// Callers may rely on:
// - Each operation returns true on success; on failure it returns false with the rendered
//   reason ("Plug-in Error: ...") as the last error, and throws nothing for host failures.
// - An existing PDF or folder is never overwritten; a PDF whose export failed is not left behind.
// - No host reference obtained here outlives the call, on any path.
// Main thread only, inside the export request's delivery.
#include <functional>

#include "hostsdk/base/PMString.h"
#include "hostsdk/commands/IPackageOptions.h"
#include "plugin/saveas/GCPTSaveAsAction.h"

class GIDCSPSaveAsAction : public GCPTSaveAsAction {
public:
    GIDCSPSaveAsAction() = default;

    bool SaveAsPDF(GCPTSaveAsProperties const& request, GPathName const& folder) override;
    bool CreatePackage(GPathName const& folder) override;

protected:
    // Renders `errorId` with `detail` as the last error; always false.
    bool Fail(int errorId, GString const& detail = GString());
    // A host name or file name without its extension. A name is not a path: a "/" in it stays,
    // for the safe file name to make "_" like any other.
    static GString BaseName(PMString const& name);
    // The end of a PDF export command's run: the PDF recorded, or the failure with nothing left
    // at `pdf` (a path that named nothing before).
    bool Finished(ErrorCode result, GPathName const& pdf);
    // Makes the package of `name` (a host name or file; its base name and " Folder") in a new
    // folder inside `folder`, with the options both exports set, and records it as soon as the
    // package command succeeded. `complete`, when given, runs then, while the name is still held
    // (the report, which the host's package may wait for before it appears), and its failure is
    // the package's: the package recorded goes with the export's PDF.
    bool MakePackage(IPackageOptions& package, GPathName const& folder, PMString const& name,
                     std::function<bool()> const& complete = {});

    // Gives up a name GetUniquePDFFilePath or GetUniqueFolderPath held in `folder` unless the
    // export filled it, so that an export that ends early leaves no empty file or folder behind;
    // a unique folder made for the name goes too when nothing else is in it. The hold of a PDF's
    // name is let go at the end, after what the export left under the name is gone.
    class HeldName {
    public:
        HeldName(GPathName const& path, GPathName const& folder, GFileSystem::NameHold hold = {})
            : mPath(path),
              mFolder(folder),
              mHold(std::move(hold)) {}
        ~HeldName();
        HeldName(HeldName const&) = delete;
        HeldName& operator=(HeldName const&) = delete;
        // Whether the step that fills the name did: a filled name is kept.
        void SetFilled(bool filled) { mFilled = filled; }

    private:
        GPathName const& mPath;
        GPathName const& mFolder;
        GFileSystem::NameHold mHold;
        bool mFilled = false;
    };

private:
    static void SetPackageOptions(IPackageOptions& package);
    // Removes a file, or a folder when it is empty; nothing when neither stands there.
    static void RemoveLeftover(GPathName const& path);
};
