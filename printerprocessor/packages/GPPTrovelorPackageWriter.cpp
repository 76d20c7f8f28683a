/*
 * Collects entries in memory and writes them as one libzip archive. Write opens the package itself
 * with ZIP_CREATE | ZIP_TRUNCATE. WriteNew opens a hidden name beside it with ZIP_EXCL, then hands
 * the result to GFileSystem::PlaceNewFile. WriteZip adds the entries in order with their
 * compression, Unix attributes and optional traditional PKWARE encryption. The ZipWriting guard
 * discards the archive on every early return.
 */
#include "printerprocessor/packages/GPPTrovelorPackageWriter.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/base/GException.h"
#include "core/streams/GMemoryOutStream.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "printerprocessor/actors/GPPActorRegistry.h"
#include "printerprocessor/actors/GPPSettings.h"
#include "printerprocessor/packages/GPPTrovelorPackage.h"
#include "services/filesystem/GFileSystem.h"
#include "services/paths/GNativePath.h"
#include "services/preferences/GPrefModule.h"

namespace {

// Makes every missing folder above the file; false with the failure's description.
bool MakeFolders(GPathName const& file, std::string& error) {
    // Only the file's own folder is tested. An exception from either call becomes its description
    // and false.
    try {
        GPathName const folder = file.GetBranch();
        if (!GFileSystem::FolderExists(folder))
            GFileSystem::CreateFolder(folder);
        return true;
    } catch (...) {
        error = DescribeCurrentException();
        return false;
    }
}

// A libzip archive being written; discarded unless closed.
class ZipWriting {
public:
    ZipWriting(std::string const& path, int flags) {
        int code = 0;
        // libzip fills code only when the open fails. The code is kept so WriteZip can tell
        // ZIP_ER_EXISTS from other failures. The text is made now because no zip_t exists to
        // describe it later.
        mZip = zip_open(path.c_str(), flags, &code);
        if (mZip == nullptr) {
            mOpenCode = code;
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            mOpenError = zip_error_strerror(&error);
            zip_error_fini(&error);
        }
    }
    ~ZipWriting() {
        // An archive that was never closed successfully is dropped, so an early return never
        // writes a partial package through this object.
        if (mZip != nullptr)
            zip_discard(mZip);
    }
    ZipWriting(ZipWriting const&) = delete;
    ZipWriting& operator=(ZipWriting const&) = delete;

    zip_t* Get() const { return mZip; }
    std::string const& OpenError() const { return mOpenError; }
    // libzip's code for why the archive could not be opened (ZIP_ER_EXISTS: the name is taken).
    int OpenCode() const { return mOpenCode; }
    // Valid only while mZip is set. A failed zip_close leaves it set, so the error can still be
    // read and the destructor still discards.
    std::string Error() const { return zip_strerror(mZip); }
    bool Close() {
        if (zip_close(mZip) != 0)
            return false;
        mZip = nullptr;
        return true;
    }

private:
    zip_t* mZip = nullptr;
    int mOpenCode = 0;
    std::string mOpenError;
};

// The Unix mode goes in the upper 16 bits of the external attributes: a regular file with mode
// 0644, and a symbolic link with mode 0777.
constexpr zip_uint32_t cRegularFileAttributes = zip_uint32_t(0100644) << 16;
constexpr zip_uint32_t cLinkAttributes = zip_uint32_t(0120777) << 16;

}  // namespace

bool GPPTrovelorPackageWriter::AddProjectPrefs(GPrefModule const& prefs) {
    GBuffer text;
    bool whole = false;
    {
        GMemoryOutStream out(text);
        whole = GPrefModule::WriteGroups(prefs.GetGroups(), out, GUnicodeEncoding::GetInstance());
    }
    // A partial write adds nothing, so a package never carries a cut-short prefs entry.
    if (!whole)
        return false;
    // The length is passed, so the UTF-16 bytes, zero bytes included, are copied whole.
    AddEntry(GPPTrovelorPackage::cProjectPrefsEntry,
             std::string(reinterpret_cast<char const*>(text.GetPtr()), static_cast<size_t>(text.GetLength())));
    return true;
}

void GPPTrovelorPackageWriter::AddPrinterFile(std::string const& leaf, std::string const& bytes) {
    AddEntry(std::string(GPPTrovelorPackage::cPrinterFilesFolder) + "/" + leaf, bytes);
}

void GPPTrovelorPackageWriter::AddEntry(std::string const& name, std::string const& bytes) {
    AddEntry(name, bytes, EntryOptions());
}

void GPPTrovelorPackageWriter::AddEntry(std::string const& name, std::string const& bytes,
                                        EntryOptions const& options) {
    // The strings are copied in. zip_file_add gets no overwrite flag, so a name added twice makes
    // WriteZip fail.
    mEntries.push_back({name, bytes, options});
}

void GPPTrovelorPackageWriter::SetPassword(std::string const& plain) {
    // The flag is separate from the text, so an empty password means no encryption rather than the
    // package password.
    mOwnPassword = true;
    mPassword = plain;
}

bool GPPTrovelorPackageWriter::Write(GPathName const& package, std::string& error) const {
    std::string const path = NativePathBytes(package);
    std::string failure;
    if (!MakeFolders(package, failure)) {
        error = "cannot make the folder of " + path + ": " + failure;
        return false;
    }
    // ZIP_TRUNCATE starts from an empty archive, so entries of an older package are not kept.
    return WriteZip(path, ZIP_CREATE | ZIP_TRUNCATE, path, error);
}

bool GPPTrovelorPackageWriter::WriteNew(GPathName const& package, std::string& error, bool& exists) const {
    exists = false;
    std::string const path = NativePathBytes(package);
    std::string failure;
    if (!MakeFolders(package, failure)) {
        error = "cannot make the folder of " + path + ": " + failure;
        return false;
    }
    std::string temporary;
    // Each attempt asks for a fresh hidden name. Only an open that fails with ZIP_ER_EXISTS tries
    // again, up to 101 attempts. Every other failure returns with the error WriteZip set.
    for (int attempt = 0;; ++attempt) {
        temporary = GFileSystem::HiddenNameBeside(path);
        bool taken = false;
        // With ZIP_EXCL the open fails when anything stands at the hidden name, so another
        // writer's file is never truncated.
        if (WriteZip(temporary, ZIP_CREATE | ZIP_EXCL, path, error, &taken))
            break;
        // Another item has that hidden name: take the next one.
        if (!taken || attempt >= 100)
            return false;
    }
    // 0 means placed; otherwise an errno value, and EEXIST says something holds the package's
    // name.
    int const placed = GFileSystem::PlaceNewFile(temporary, path);
    if (placed == 0)
        return true;
    exists = placed == EEXIST;
    error = "cannot write " + path + ": " + std::strerror(placed);
    return false;
}

bool GPPTrovelorPackageWriter::WriteZip(std::string const& path, int flags, std::string const& shownPath,
                                        std::string& error, bool* taken) const {
    // Built on every write but read only when SetPassword was never called. password refers to one
    // of the two, both alive until the return.
    GPPTrovelorPackage::Password const packagePassword;
    std::string const& password = mOwnPassword ? mPassword : packagePassword.Get();
    ZipWriting zip(path, flags);
    if (taken != nullptr)
        *taken = zip.Get() == nullptr && zip.OpenCode() == ZIP_ER_EXISTS;
    if (zip.Get() == nullptr) {
        error = "cannot write " + shownPath + ": " + zip.OpenError();
        return false;
    }
    for (Entry const& entry : mEntries) {
        // The sources borrow the bytes, which outlive the close.
        zip_source_t* source = zip_source_buffer(zip.Get(), entry.bytes.data(), entry.bytes.size(), 0);
        zip_int64_t const index =
            source == nullptr ? -1
                              : zip_file_add(zip.Get(), entry.name.c_str(), source,
                                             entry.options.rawName ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8);
        // When zip_file_add fails, the source still belongs to the caller, so it is freed here.
        if (index < 0) {
            zip_source_free(source);
            error = "cannot add " + entry.name + " to " + shownPath + ": " + zip.Error();
            return false;
        }
        zip_uint64_t const at = zip_uint64_t(index);
        zip_int32_t const method = entry.options.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        zip_uint32_t const attributes = entry.options.link ? cLinkAttributes : cRegularFileAttributes;
        // Applied in this order, stopping at the first failure. An empty password sets no
        // encryption.
        bool const set = zip_set_file_compression(zip.Get(), at, method, 0) == 0 &&
                         zip_file_set_external_attributes(zip.Get(), at, 0, ZIP_OPSYS_UNIX, attributes) == 0 &&
                         (password.empty() ||
                          zip_file_set_encryption(zip.Get(), at, ZIP_EM_TRAD_PKWARE, password.c_str()) == 0);
        if (!set) {
            error = "cannot set up " + entry.name + " in " + shownPath + ": " + zip.Error();
            return false;
        }
    }
    // libzip reads, compresses, encrypts and writes the entries only now, so most I/O errors show
    // here. On failure the destructor discards.
    if (!zip.Close()) {
        error = "cannot write " + shownPath + ": " + zip.Error();
        return false;
    }
    return true;
}

GPathName GPPTrovelorPackageWriter::GetPackagePath(GString const& guid) {
    // For guid "X": <settings folder>/X/Package.trovelor.
    GPathName path = GPPSettings::GetSettingsFolder();
    path.Append(guid);
    path.Append(GString("Package.trovelor"));
    return path;
}

bool GPPTrovelorPackageWriter::Register(GString const& name, GPathName const& package, int buildNumber,
                                        GString const& pdfSettings) {
    GPPSettings settings;
    // <cache folder>/<buildNumber>/PrinterProcessor; build 812 gives .../812/PrinterProcessor.
    settings.ApplicationPath = GPPSettings::GetCacheFolder();
    settings.ApplicationPath.Append(GString(buildNumber));
    settings.ApplicationPath.Append(GString("PrinterProcessor"));
    settings.ContextFilePath = package;
    settings.IsPlugin = true;
    settings.PDFSettings = pdfSettings;
    settings.TrovelorName = name;
    GPPActorRegistry registry;
    GPPSettings existing;
    // existing only tests whether an actor of that name is there. If so, it gets the new settings;
    // otherwise one is added. The registry's result is returned.
    if (registry.GetActor(name, existing))
        return registry.Update(name, settings);
    return registry.Register(name, settings);
}
