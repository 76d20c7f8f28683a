#pragma once
// ZARidizoTools: the plug-in's door to Trovelors, the actors of the shared registry that are
// offered to the plug-in. Static operations only; each opens the registry afresh and closes it
// before it returns (a list of many Trovelors with their details: GetPluginTrovelors with
// PluginTrovelor, one read for all).
//
// Callers may rely on:
// - An empty name, or one that matches no actor, yields false and leaves the output untouched.
// - The lookups by name find an actor whether or not it is offered to the plug-in.
// - Failures of the registry (its lock not taken, its file not saved) reach the caller as
//   framework exceptions. Main thread only.
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <string>

#include "core/containers/GTable.h"
#include "core/text/GString.h"
#include "services/filesystem/GFileSystem.h"
#include "services/paths/GPathName.h"

class GCPTSmartPathName;
class GPPSettings;
class GPrefModule;

class ZARidizoTools {
public:
    ZARidizoTools() = delete;

    // The names of the offered Trovelors, in registry order; true when there is at least one.
    static bool GetPluginTrovelors(GTable<GString>& names);
    // An offered Trovelor with what GetPDFSettingsName and GetGUID give for its name (an empty
    // settings name and no GUID when they give nothing).
    struct PluginTrovelor {
        GString name;
        GString pdfSettingsName;
        bool hasGUID = false;
        GString guid;
        // The actor's package and build number as the same read gave them.
        GPathName package;
        int buildNumber = 0;
        // Its record's key in the registry, which names it when the name is empty.
        GString key;
    };
    // The offered Trovelors as above, from one read of the registry, whatever their number.
    static bool GetPluginTrovelors(GTable<PluginTrovelor>& trovelors);
    // The same; registryRead is false when the registry file exists but could not be read (the
    // list is then not the registry's), registryFile names it.
    static bool GetPluginTrovelors(GTable<PluginTrovelor>& trovelors, bool& registryRead, GPathName& registryFile);
    // The display name of the Trovelor's PDF settings; its own name when it has none.
    static bool GetPDFSettingsName(GString const& name, GString& settingsName);
    // Withdraws the Trovelor from the plug-in; its record stays in the registry.
    static bool DeletePluginTrovelor(GString const& name);
    static bool GetGUID(GString const& name, GString& guid);

    // The user's folder for finished PDFs: "Output-<logon>" below the plug-in's private temporary
    // root, made 0700 when missing and checked as GCPTTemporaryFolder::OpenPrivateFolder does (a
    // folder of ours, not a link, open to nobody else). False, out untouched, when there is no
    // logon name or the folder is not usable (`fault`, when given, says which folder and why).
    static bool GetOutputPDFPath(GPathName& out, GFileSystem::FolderFault* fault = nullptr);
    // A name (outside input) as one path component: "/", "\\" and control characters become "_",
    // and it is never empty, "." or ".." (a "_" goes before). Not shortened.
    static GString GetSafeFileName(GString const& name);
    // A Trovelor's name as GetSafeFileName makes it, at most 200 bytes of UTF-8 cut before a whole
    // character (GFileSystem::FitName).
    static GString GetSafeFolderName(GString const& name);

    // The port every job notice of the plug-in names.
    static constexpr int cPluginPort = 10987;
    // Hands the finished file to every running printer-processor process as a job notice (the
    // user's logon name, port cPluginPort as text, one copy, no printer id). The printer-processor layer must
    // be up. True when at least one process took it; false when there is no logon name.
    static bool NotifyPrinterProcessor(GString const& name, GPathName const& file);

    // The folder a package read extracted into, recorded as a temporary path: deleted when its
    // last holder lets it go (and, were the process to end first, at the plug-in's next start).
    using ExtractedFolder = std::shared_ptr<GCPTSmartPathName>;

    // Package readers. The package is opened with the package password (GPPTrovelorPackage).
    // Extracted files go to a new folder private to this process (0700, below the plug-in's
    // temporary root), given with the job options as their folder: the job options exist as long
    // as the caller holds it. A read that gave no job options leaves no folder. A printer file is
    // an entry that, as the zip reader extracts it, lies below the top-level folder
    // "PrinterFiles/" and is a regular file of at most Kelvora::ZipArchive::cMaxFileEntrySize
    // bytes; the project preferences count only when their entry was read completely (a wrong
    // password, a damaged entry or one above cMaxMemoryEntrySize is not a read). Why a read
    // failed goes to the log, never with the password.
    // By name: build number 0 first; for a known Trovelor, reads its package and takes its build
    // number (also when the read failed). True when the package was read.
    static bool GetProjectProperties(GString const& name, GPathName& jobOptions, GPrefModule& projectPrefs,
                                     int& buildNumber, ExtractedFolder& folder);
    // By package: true when both the job options and the project preferences were read. The job
    // options are the last printer file that extracted before the preferences were found (the
    // earlier ones are deleted), and are given even when the preferences are missing; readable
    // preferences are merged into projectPrefs even when no printer file extracted.
    static bool GetProjectProperties(GPathName const& package, GPathName& jobOptions, GPrefModule& projectPrefs,
                                     ExtractedFolder& folder);
    // A package read whose job options are written out only when first asked for, from the
    // package's bytes as the read found them: a package replaced or removed meanwhile changes
    // nothing. They are then what GetProjectProperties by package gives for those bytes. Held by
    // a request and its copies.
    class DeferredJobOptions {
    public:
        DeferredJobOptions(QString const& package, GFileSystem::FileHandle bytes);
        ~DeferredJobOptions();
        DeferredJobOptions(DeferredJobOptions const&) = delete;
        DeferredJobOptions& operator=(DeferredJobOptions const&) = delete;
        // The job options, extracted by the first call; empty when none extracts. Never throws a
        // framework exception.
        GPathName Get();
        // After a Get that gave nothing: why the file system refused the extraction (such as
        // "No space left on device"); empty when the package itself gave nothing.
        std::string GetRefusal();

    private:
        std::mutex mMutex;
        QString mPackage;
        GFileSystem::FileHandle mBytes;  // let go by the extraction
        GPathName mJobOptions;
        ExtractedFolder mFolder;
        std::string mRefusal;
    };
    // As GetProjectProperties, with the job options deferred as above: the package's bytes are
    // taken and its preferences read now. jobOptions is null when the package could not be taken
    // (no regular file, unreadable, far too large); true when the preferences were read and the
    // package names a printer file.
    static bool GetProjectPropertiesDeferred(GString const& name, std::shared_ptr<DeferredJobOptions>& jobOptions,
                                             GPrefModule& projectPrefs, int& buildNumber);
    static bool GetProjectPropertiesDeferred(GPathName const& package, std::shared_ptr<DeferredJobOptions>& jobOptions,
                                             GPrefModule& projectPrefs);
    // The Trovelor's job-options file, extracted; true when one was extracted.
    static bool GetJobOptionsFile(GString const& name, GPathName& jobOptions, ExtractedFolder& folder);
    // The first printer file of the package that extracts; true when one did.
    static bool ExtractFileToTemp(GPathName const& package, GPathName& jobOptions, ExtractedFolder& folder);

private:
    static bool GetActor(GString const& name, GPPSettings& settings);
};
