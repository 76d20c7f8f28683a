#include "plugin/tools/ZARidizoTools.h"

#include <cstring>

#include <string>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "core/base/GException.h"
#include "core/support/GStdSupport.h"
#include "core/support/GStringSupport.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "mac/system/PSystem.h"
#include "plugin/logging/ILogInterface.h"
#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "plugin/tools/GCPTSmartPathName.h"
#include "plugin/zip/ZipArchive.h"
#include "printerprocessor/actors/GPPActorRegistry.h"
#include "printerprocessor/actors/GPPSettings.h"
#include "printerprocessor/jobs/GPPJobInfo.h"
#include "printerprocessor/jobs/GPPJobNotifier.h"
#include "printerprocessor/packages/GPPTrovelorPackage.h"
#include "services/filesystem/GFileSystem.h"
#include "services/preferences/GPrefMemoryModule.h"

bool ZARidizoTools::GetActor(GString const& name, GPPSettings& settings) {
    if (name.IsEmpty())
        return false;
    return GPPActorRegistry().GetActor(name, settings);
}

namespace {

GString PDFSettingsNameOf(GString const& name, GPPSettings const& settings) {
    return settings.PDFSettings.IsEmpty() ? name : settings.PDFSettings;
}

}  // namespace

bool ZARidizoTools::GetPluginTrovelors(GTable<GString>& names) {
    names.Resize(0);
    GTable<PluginTrovelor> trovelors;
    GetPluginTrovelors(trovelors);
    for (PluginTrovelor const& trovelor : trovelors)
        names.AddItem(trovelor.name);
    return names.GetCount() > 0;
}

bool ZARidizoTools::GetPluginTrovelors(GTable<PluginTrovelor>& trovelors) {
    bool registryRead = true;
    GPathName registryFile;
    return GetPluginTrovelors(trovelors, registryRead, registryFile);
}

bool ZARidizoTools::GetPluginTrovelors(GTable<PluginTrovelor>& trovelors, bool& registryRead, GPathName& registryFile) {
    trovelors.Resize(0);
    GTable<GPPActorRegistry::Actor> actors;
    {
        GPPActorRegistry const registry;
        registryRead = registry.WasRead();
        registryFile = GPPActorRegistry::GetRegistryPath();
        registry.GetActors(actors);
    }
    // Found once for the whole list; without it no Trovelor has a GUID, as each would find.
    GPathName settingsFolder;
    bool haveFolder = true;
    try {
        settingsFolder = GPPSettings::GetSettingsFolder();
    } catch (GException const&) {
        haveFolder = false;
    }
    for (GPPActorRegistry::Actor const& actor : actors) {
        if (!actor.settings.IsPlugin)
            continue;
        PluginTrovelor trovelor;
        trovelor.name = actor.name;
        // As by name: an empty name finds nothing.
        if (!actor.name.IsEmpty()) {
            trovelor.pdfSettingsName = PDFSettingsNameOf(actor.name, actor.settings);
            trovelor.hasGUID = haveFolder && GPPSettings::GetGUID(actor.settings, settingsFolder, trovelor.guid);
        }
        trovelor.package = actor.settings.ContextFilePath;
        trovelor.buildNumber = GPPSettings::GetBuildNumber(actor.settings);
        trovelor.key = actor.key;
        trovelors.AddItem(trovelor);
    }
    return trovelors.GetCount() > 0;
}

bool ZARidizoTools::GetPDFSettingsName(GString const& name, GString& settingsName) {
    GPPSettings settings;
    if (!GetActor(name, settings))
        return false;
    settingsName = PDFSettingsNameOf(name, settings);
    return true;
}

bool ZARidizoTools::DeletePluginTrovelor(GString const& name) {
    if (name.IsEmpty())
        return false;
    GPPActorRegistry registry;
    GPPSettings settings;
    if (!registry.GetActor(name, settings))
        return false;
    settings.IsPlugin = false;
    return registry.Update(name, settings);
}

bool ZARidizoTools::GetGUID(GString const& name, GString& guid) {
    GPPSettings settings;
    if (!GetActor(name, settings))
        return false;
    return GPPSettings::GetGUID(settings, guid);
}

namespace {

constexpr size_t cMaxFolderNameBytes = 200;

}  // namespace

GString ZARidizoTools::GetSafeFileName(GString const& name) {
    std::string safe;
    for (char c : GStdSupport::ToUTF8(name)) {
        unsigned char const byte = static_cast<unsigned char>(c);
        safe += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_" + safe;
    return GString(safe.c_str(), GUTF8Encoding::GetInstance());
}

GString ZARidizoTools::GetSafeFolderName(GString const& name) {
    return GFileSystem::FitName(GetSafeFileName(name), GString(), cMaxFolderNameBytes);
}

bool ZARidizoTools::GetOutputPDFPath(GPathName& out, GFileSystem::FolderFault* fault) {
    GString logon;
    if (!PSystem::GetLogonName(logon) || logon.IsEmpty())
        return false;
    GPathName folder;
    try {
        folder = GCPTTemporaryFolder::GetRoot();
    } catch (GException const&) {
        return false;  // no temporary folder that a path can name
    }
    GString leaf("Output-");
    leaf += GetSafeFolderName(logon);
    folder.Append(leaf);
    if (GCPTTemporaryFolder::OpenPrivateFolder(folder, fault).Get() < 0)
        return false;
    out = folder;
    return true;
}

bool ZARidizoTools::NotifyPrinterProcessor(GString const& name, GPathName const& file) {
    static GString const sUniquePluginPort(cPluginPort);
    GString logon;
    if (!PSystem::GetLogonName(logon) || logon.IsEmpty())
        return false;
    GPPJobInfo const info(logon, file, name, sUniquePluginPort, 1, GString());
    return GPPJobNotifier(info).TrySendNotification();
}

namespace {

QString NativeQ(GPathName const& path) { return GQStringSupport::ToQString(path.GetNativePathString()); }

// The password as the zip reader takes it, wiped when the read is over.
class ReadPassword {
public:
    ReadPassword() : mText(QString::fromLatin1(GPPTrovelorPackage::Password().Get().c_str())) {}
    ~ReadPassword() { mText.fill(QChar(0)); }
    ReadPassword(ReadPassword const&) = delete;
    ReadPassword& operator=(ReadPassword const&) = delete;
    QString const& Get() const { return mText; }

private:
    QString mText;
};

// The path of a printer file below the package's top-level printer-files folder, the way the zip
// reader extracts it ("\" a separator, "." dropped); empty for any other entry: one elsewhere, a
// folder, or one the reader refuses (absolute, with an empty or ".." component).
QString PrinterFilePath(QString const& entryName) {
    QString path = entryName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
        return QString();
    QStringList kept;
    for (QString const& part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            kept.append(part);
    }
    if (kept.size() < 2 || kept.first() != QLatin1String(GPPTrovelorPackage::cPrinterFilesFolder))
        return QString();
    return kept.join(QLatin1Char('/'));
}

// The folder held and recorded as a temporary path, also when the record cannot be written (the
// folder then goes with its holder only).
ZARidizoTools::ExtractedFolder OwnFolder(GPathName const& folder) {
    auto owner = std::make_shared<GCPTSmartPathName>(GPathName());
    try {
        owner->SetPath(folder);
    } catch (...) {
        log_error(QStringLiteral("Temporary folder %1 not recorded").arg(NativeQ(folder)),
                  QStringLiteral("ZARidizoTools"));
    }
    return owner;
}

// One package read: the archive at its first entry, and a new folder for what it extracts,
// private to this process (0700, below the plug-in's temporary root). The folder is made with
// the first extraction: a package that cannot be opened or holds no printer file costs no folder.
// It is held from its making, and deleted with the read unless the caller takes it.
class PackageRead {
public:
    explicit PackageRead(GPathName const& package) : mPackage(NativeQ(package)), mArchive(mPackage) {}
    // Over a copy of the package's bytes taken before.
    PackageRead(QString const& package, GFileSystem::FileHandle bytes)
        : mPackage(package),
          mArchive(std::move(bytes), mPackage) {}
    PackageRead(PackageRead const&) = delete;
    PackageRead& operator=(PackageRead const&) = delete;

    bool Start() {
        if (mArchive.StartIterate() <= 0)
            return Fail(QStringLiteral("cannot be opened, or holds nothing"));
        return true;
    }

    Kelvora::ZipArchive const& Archive() const { return mArchive; }
    QString const& Password() const { return mPassword.Get(); }

    // Extracts the current entry when it is a printer file; true with its path below the folder
    // when a regular file of it now stands there.
    bool ExtractPrinterFile(QString& path) {
        QString const candidate = PrinterFilePath(mArchive.GetCurrentFileName());
        if (candidate.isEmpty() || !MakeFolder())
            return false;
        if (!mArchive.ExtractCurrentFile(NativeQ(mFolder->GetPath()), mPassword.Get(), 0)) {
            if (mArchive.GetLastSystemError() != 0)
                mRefusal = std::strerror(mArchive.GetLastSystemError());
            Fail(mArchive.GetLastError());
            return false;
        }
        if (!GFileSystem::IsRegularFile(Extracted(candidate), false))
            return false;
        path = candidate;
        return true;
    }

    // Deletes a file extracted before, which a later one replaces.
    void Drop(QString const& path) {
        if (mFolder != nullptr && !path.isEmpty())
            GFileSystem::TryToRemoveFile(Extracted(path));
    }

    // The extracted file and its folder, which the caller then holds.
    GPathName Keep(QString const& path, ZARidizoTools::ExtractedFolder& folder) {
        folder = mFolder;
        return Extracted(path);
    }

    // Why the file system refused what the read had to write (a full disk, say); empty when it
    // refused nothing.
    std::string const& Refusal() const { return mRefusal; }

    bool Fail(QString const& why) const {
        log_error(QStringLiteral("Trovelor package %1: %2").arg(mPackage, why), QStringLiteral("ZARidizoTools"));
        return false;
    }

private:
    bool MakeFolder() {
        if (mFolder != nullptr)
            return true;
        GPathName const instance = GCPTTemporaryFolder::GetInstanceFolder();
        GFileSystem::FolderHandle const open =
                instance.IsEmpty() ? GFileSystem::FolderHandle() : GCPTTemporaryFolder::OpenPrivateFolder(instance);
        if (open.Get() < 0)
            return Fail(QStringLiteral("no private temporary folder"));
        GPathName folder;
        try {
            GFileSystem::CreateUniqueFolderIn(open, instance / GPathName("PackageXXXXXX"), folder);
        } catch (GException const&) {
            mRefusal = DescribeCurrentException();
            return Fail(QStringLiteral("no folder for its files"));
        }
        try {
            mFolder = OwnFolder(folder);
        } catch (...) {
            GCPTTemporaryFolder::RemoveBelowRoot(folder);
            throw;
        }
        return true;
    }

    // The file extracted at path (below the folder, "/" between its parts).
    GPathName Extracted(QString const& path) const {
        GPathName out = mFolder->GetPath();
        for (QString const& part : path.split(QLatin1Char('/')))
            out.Append(GQStringSupport::ToGString(part, false));
        return out;
    }

    QString mPackage;
    ReadPassword mPassword;
    Kelvora::ZipArchive mArchive;
    ZARidizoTools::ExtractedFolder mFolder;
    std::string mRefusal;
};

// Reads the project preferences into the caller's module; false, the module untouched, when the
// bytes are no text.
bool MergeProjectPrefs(QByteArray const& bytes, GPrefModule& projectPrefs) {
    GBuffer const buffer(reinterpret_cast<unsigned char const*>(bytes.constData()), bytes.size());
    GString text;
    if (!GStringSupport::AssignEncoding(buffer, text))
        return false;
    GPrefMemoryModule module(text);
    module.FlushPrefs();
    projectPrefs.UpdateWith(&module);
    return true;
}

// What a walk over a package's entries found.
struct EntriesRead {
    bool printerFile = false;
    bool preferences = false;
    // True when both were found; else logs why.
    bool Report(PackageRead const& read) const {
        if (!printerFile)
            return read.Fail(QStringLiteral("no printer file could be extracted"));
        if (!preferences)
            return read.Fail(QStringLiteral("no readable project preferences"));
        return true;
    }
};

// The entries in order, until the project preferences are read and a printer file extracted
// (with extract false, named: nothing is written). The job options are the last printer file that
// extracted before the preferences were found; a later one that fails keeps it, and only a
// complete read of the preferences counts.
EntriesRead ReadEntries(PackageRead& read, bool extract, GPathName& jobOptions, GPrefModule& projectPrefs,
                        ZARidizoTools::ExtractedFolder& folder) {
    Kelvora::ZipArchive const& archive = read.Archive();
    QString const prefsEntry = QLatin1String(GPPTrovelorPackage::cProjectPrefsEntry);
    QString printerFile;
    QByteArray prefs;
    for (; !archive.AtEnd() && (prefs.isEmpty() || printerFile.isEmpty()); archive.Next()) {
        if (archive.GetCurrentFileName() == prefsEntry) {
            bool complete = false;
            QByteArray const bytes = archive.ExtractCurrentToMemory(read.Password(), &complete);
            if (complete && !bytes.isEmpty())
                prefs = bytes;
            continue;
        }
        QString path;
        if (extract ? !read.ExtractPrinterFile(path) : (path = PrinterFilePath(archive.GetCurrentFileName())).isEmpty())
            continue;
        // Only the last stands: the temporary folder holds one printer file at a time.
        if (path != printerFile)
            read.Drop(printerFile);
        printerFile = path;
    }
    if (extract && !printerFile.isEmpty())
        jobOptions = read.Keep(printerFile, folder);
    EntriesRead found;
    found.printerFile = !printerFile.isEmpty();
    found.preferences = !prefs.isEmpty() && MergeProjectPrefs(prefs, projectPrefs);
    return found;
}

// The largest package whose bytes a deferred read copies: twice the largest printer file.
constexpr quint64 cMaxPackageCopy = 2 * Kelvora::ZipArchive::cMaxFileEntrySize;

}  // namespace

bool ZARidizoTools::GetProjectProperties(GString const& name, GPathName& jobOptions, GPrefModule& projectPrefs,
                                         int& buildNumber, ExtractedFolder& folder) {
    buildNumber = 0;
    GPPSettings settings;
    if (!GetActor(name, settings))
        return false;
    bool const read = GetProjectProperties(settings.ContextFilePath, jobOptions, projectPrefs, folder);
    buildNumber = GPPSettings::GetBuildNumber(settings);
    return read;
}

bool ZARidizoTools::GetProjectProperties(GPathName const& package, GPathName& jobOptions, GPrefModule& projectPrefs,
                                         ExtractedFolder& folder) {
    PackageRead read(package);
    return read.Start() && ReadEntries(read, true, jobOptions, projectPrefs, folder).Report(read);
}

ZARidizoTools::DeferredJobOptions::DeferredJobOptions(QString const& package, GFileSystem::FileHandle bytes)
    : mPackage(package),
      mBytes(std::move(bytes)) {}

ZARidizoTools::DeferredJobOptions::~DeferredJobOptions() = default;

GPathName ZARidizoTools::DeferredJobOptions::Get() {
    std::lock_guard<std::mutex> const lock(mMutex);
    // The copy goes into the one extraction, whatever its end.
    if (mBytes.Get() < 0)
        return mJobOptions;
    try {
        // The same walk as the first read, so the same printer file; the preferences it reads
        // again are dropped.
        PackageRead read(mPackage, std::move(mBytes));
        GPrefMemoryModule scratch;
        GPathName jobOptions;
        ExtractedFolder folder;
        if (read.Start() && !ReadEntries(read, true, jobOptions, scratch, folder).printerFile)
            read.Fail(QStringLiteral("no printer file could be extracted"));
        mJobOptions = jobOptions;
        mFolder = folder;
        if (mJobOptions.IsEmpty())
            mRefusal = read.Refusal();
    } catch (GException const&) {
        mJobOptions.Clear();
        mFolder.reset();
    }
    return mJobOptions;
}

std::string ZARidizoTools::DeferredJobOptions::GetRefusal() {
    std::lock_guard<std::mutex> const lock(mMutex);
    return mRefusal;
}

bool ZARidizoTools::GetProjectPropertiesDeferred(GString const& name, std::shared_ptr<DeferredJobOptions>& jobOptions,
                                                 GPrefModule& projectPrefs, int& buildNumber) {
    buildNumber = 0;
    GPPSettings settings;
    if (!GetActor(name, settings))
        return false;
    bool const read = GetProjectPropertiesDeferred(settings.ContextFilePath, jobOptions, projectPrefs);
    buildNumber = GPPSettings::GetBuildNumber(settings);
    return read;
}

bool ZARidizoTools::GetProjectPropertiesDeferred(GPathName const& package,
                                                 std::shared_ptr<DeferredJobOptions>& jobOptions,
                                                 GPrefModule& projectPrefs) {
    QString const path = NativeQ(package);
    GFileSystem::FileHandle bytes = Kelvora::ZipArchive::CopyOf(path, cMaxPackageCopy);
    GFileSystem::FileHandle kept = GFileSystem::Duplicate(bytes);
    if (kept.Get() < 0) {
        jobOptions.reset();
        log_error(QStringLiteral("Trovelor package %1: cannot be read").arg(path), QStringLiteral("ZARidizoTools"));
        return false;
    }
    jobOptions = std::make_shared<DeferredJobOptions>(path, std::move(kept));
    PackageRead read(path, std::move(bytes));
    GPathName none;
    ExtractedFolder noFolder;
    return read.Start() && ReadEntries(read, false, none, projectPrefs, noFolder).Report(read);
}

bool ZARidizoTools::GetJobOptionsFile(GString const& name, GPathName& jobOptions, ExtractedFolder& folder) {
    GPPSettings settings;
    if (!GetActor(name, settings))
        return false;
    return ExtractFileToTemp(settings.ContextFilePath, jobOptions, folder);
}

bool ZARidizoTools::ExtractFileToTemp(GPathName const& package, GPathName& jobOptions, ExtractedFolder& folder) {
    PackageRead read(package);
    if (!read.Start())
        return false;
    Kelvora::ZipArchive const& archive = read.Archive();
    for (; !archive.AtEnd(); archive.Next()) {
        QString path;
        if (read.ExtractPrinterFile(path)) {
            jobOptions = read.Keep(path, folder);
            return true;
        }
    }
    return read.Fail(QStringLiteral("no printer file could be extracted"));
}
