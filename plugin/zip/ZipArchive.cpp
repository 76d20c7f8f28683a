/*
 * Reads zip packages through libzip. OpenArchive opens the archive lazily, either from a duplicate
 * of a held file copy or from the path. It also checks its own reading of the central directory
 * against libzip's and can hand libzip patches through a custom source. StartIterate, Next and
 * AtEnd move over the entries, and UpdateCurrentEntry keeps the current entry's decoded name and
 * attributes. ExtractCurrentFile and ExtractCurrentToMemory both act on that current entry, so
 * iteration must reach it first. Failures set mLastError, sometimes mLastSystemError, and the log.
 */
#include "plugin/zip/ZipArchive.h"

#include <cerrno>

#include "services/filesystem/GFileSystem.h"
#include "plugin/logging/EncodeEnvironment.h"
#include "plugin/logging/ILogInterface.h"
#include "plugin/text/GBQCEncode.h"
#include "plugin/zip/ZipArchiveSource.h"
#include "plugin/zip/ZipCentralDirectory.h"
#include "plugin/zip/ZipSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace Kelvora {

namespace {

// 64 KiB reads: libzip's per-call cost stays small beside the inflating and the decryption.
constexpr zip_uint64_t cChunkSize = 64 * 1024;
// Stored names or extra fields longer than this make UpdateCurrentEntry reject the entry, which
// leaves it with no current name.
constexpr int cMaxNameLength = 65536;
// The MS-DOS directory bit in the low byte of the external attributes; ExtractCurrentFile treats
// an entry with this bit as a folder even without a trailing "/".
constexpr quint32 cDosDirectory = 0x10;
// Where the log says an extraction to a file failed.
constexpr char cExtractFileLocation[] = "ExtractCurrentFile";

using Descriptor = GFileSystem::FileHandle;

// Translates the Qt permission flags bit by bit: ReadOwner|WriteOwner|ReadGroup gives 0640.
mode_t ModeOf(QFileDevice::Permissions permissions) {
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
            {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
            {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
            {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (auto const& bit : bits) {
        if (permissions & bit.first)
            mode |= bit.second;
    }
    return mode;
}

// Adds the entry's permissions to what the item has; group and other write never stay.
bool AddPermissions(Descriptor const& item, QFileDevice::Permissions permissions) {
    return GFileSystem::AddPermissions(item, ModeOf(permissions));
}

// The components of an entry path below the destination, or false for a name that would leave
// it: absolute, empty, or with an empty or ".." component ("." components are dropped). A
// trailing "/" (a folder entry) is allowed.
bool SplitEntryPath(QString const& entryPath, std::vector<QByteArray>& components) {
    // Starts empty on each call; on refusal it may hold the components read so far, which callers
    // ignore.
    components.clear();
    if (entryPath.isEmpty() || entryPath.startsWith(QLatin1Char('/')))
        return false;
    QString path = entryPath;
    // A folder entry "a/b/" becomes "a/b"; a lone "/" was already refused above, and "./" ends
    // with no components and so is refused at the end.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return false;
    // "docs/./x.pdf" gives docs and x.pdf, while "a/../b" and "a//b" are refused.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (QString const& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".."))
            return false;
        if (part == QLatin1String("."))
            continue;
        // The component must fit as one name in the file system's local encoding: no NUL byte, at
        // most NAME_MAX bytes.
        QByteArray bytes = QFile::encodeName(part);
        if (bytes.contains('\0') || bytes.size() > NAME_MAX)
            return false;
        components.push_back(bytes);
    }
    return !components.empty();
}

// A fresh file beside the target, renamed onto it once complete.
Descriptor CreateTemporaryBeside(Descriptor const& parent, QByteArray& name) {
    // Gives up at the first failure that is not a name collision, returning the invalid handle
    // with errno still set; after 100 collisions it also returns an invalid handle.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".trovel-zip-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        bool taken = false;
        Descriptor file = GFileSystem::CreateNewFileIn(parent, name.toStdString(), taken);
        if (file.Get() >= 0 || !taken)
            return file;
    }
    return Descriptor();
}

// Why an entry cannot be read, empty when it can: traditional encryption only, and stored or
// deflated data; the packages use nothing else.
QString RefusalOf(zip_stat_t const& st) {
    // Only a missing or flagged-invalid encryption method, none, or traditional PKWARE passes; AES
    // gets its own message.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE &&
        st.encryption_method != ZIP_EM_TRAD_PKWARE) {
        bool const aes = st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192 ||
                         st.encryption_method == ZIP_EM_AES_256;
        return aes ? QStringLiteral("encrypted with AES, which is not supported")
                   : QStringLiteral("encryption method %1 is not supported").arg(st.encryption_method);
    }
    if ((st.valid & ZIP_STAT_COMP_METHOD) == 0 || (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
        return QStringLiteral("compression method %1 is not supported").arg(st.comp_method);
    // A declared size is required because ReadEntry reads exactly up to it.
    if ((st.valid & ZIP_STAT_SIZE) == 0)
        return QStringLiteral("no declared size");
    return QString();
}

// Turns a libzip error code, such as the one zip_fclose returns, into its message through a
// temporary zip_error_t that is finished again.
QString LibzipText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

enum class ReadOutcome { cComplete, cReadFailed, cLonger, cShorter, cStopped };

// Reads the open entry to its declared size, then checks that nothing follows (that last read is
// also where libzip checks the CRC). The sink takes each piece and may stop the read with false;
// the reason is set for the read failures.
ReadOutcome ReadEntry(zip_file_t* entry, quint64 declaredSize, std::function<bool(char const*, size_t)> const& sink,
                      QString& reason) {
    // Allocated without throwing, so lack of memory becomes cReadFailed with a reason instead of
    // an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[cChunkSize]);
    if (buffer == nullptr) {
        reason = QStringLiteral("not enough memory");
        return ReadOutcome::cReadFailed;
    }
    quint64 done = 0;
    for (;;) {
        // Once the declared size is reached, it asks for one more byte to detect excess data. For
        // a declared 100000 bytes: 65536, then 34464, then 1 returning 0, which gives cComplete.
        const zip_uint64_t want = done < declaredSize ? std::min<quint64>(cChunkSize, declaredSize - done) : 1;
        const zip_int64_t n = zip_fread(entry, buffer.get(), want);
        if (n < 0) {
            reason = QString::fromUtf8(zip_file_strerror(entry));
            return ReadOutcome::cReadFailed;
        }
        if (n == 0 && done == declaredSize)
            return ReadOutcome::cComplete;
        // A zero read before the declared size means cShorter; any data after it means cLonger.
        if (n == 0 || done == declaredSize) {
            reason = QStringLiteral("damaged: %1 than its declared size of %2 bytes")
                             .arg(n == 0 ? QStringLiteral("shorter") : QStringLiteral("longer"))
                             .arg(declaredSize);
            return n == 0 ? ReadOutcome::cShorter : ReadOutcome::cLonger;
        }
        // A refused piece is not counted in done.
        if (!sink(buffer.get(), size_t(n)))
            return ReadOutcome::cStopped;
        done += quint64(n);
    }
}

}  // namespace

// mLastError holds a placeholder until some failure replaces it.
ZipArchive::ZipArchive(QString const& archivePath)
    : mArchivePath(QDir::toNativeSeparators(archivePath)),
      mLastError(tr("No last error, the user should not get this message.")) {}

// With a held copy, OpenArchive reads duplicates of it and never reopens the path, which then
// serves only for messages.
ZipArchive::ZipArchive(GFileSystem::FileHandle archive, QString const& archivePath) : ZipArchive(archivePath) {
    mCopy = std::move(archive);
}

ZipArchive::~ZipArchive() { CloseArchive(); }

namespace {

// The path as given; its cleaned-up local form only when that names nothing.
Descriptor OpenArchiveFile(QString const& path) {
    // The fallback is tried only when the first open reports the file missing, not on other
    // failures.
    bool missing = false;
    Descriptor file = GFileSystem::OpenFileToRead(QFile::encodeName(path).toStdString(), missing);
    if (missing)
        file = GFileSystem::OpenFileToRead(GBQCEncode::normalizeFilepathForLocalToUtf8(path).toStdString(), missing);
    return file;
}

}  // namespace

// Opens the path as OpenArchiveFile does and passes it with maxSize to SealedCopyOf; the result
// suits the constructor that takes a file handle.
GFileSystem::FileHandle ZipArchive::CopyOf(QString const& archivePath, quint64 maxSize) {
    return GFileSystem::SealedCopyOf(OpenArchiveFile(QDir::toNativeSeparators(archivePath)), maxSize);
}

// Idempotent: once a handle exists, further calls return at once. It is const but fills mHandle
// and mDirectory.
bool ZipArchive::OpenArchive() const {
    if (mHandle != nullptr)
        return true;
    // The duplicate keeps mCopy itself open for later opens.
    Descriptor file = mCopy.Get() >= 0 ? GFileSystem::Duplicate(mCopy) : OpenArchiveFile(mArchivePath);
    uint64_t size = 0;
    bool opened = GFileSystem::GetRegularFileSize(file, size);
    if (opened) {
        mDirectory = std::make_unique<ZipCentralDirectory>();
        // A failed reading of our own is not fatal; libzip then opens the archive without patches
        // and without extra fields.
        if (!mDirectory->Read(file, quint64(size)))
            mDirectory.reset();
        bool const patched = mDirectory != nullptr && !mDirectory->Patches().empty();
        // Patches are used only when our directory found some; if libzip refuses the patched
        // source, it tries once more unpatched.
        opened = OpenWithPatches(file, patched);
        if (!opened && patched) {
            mDirectory.reset();
            opened = OpenWithPatches(file, false);
        }
    }
    if (!opened) {
        mDirectory.reset();
        log_assert(QStringLiteral("Can't open zip archive: ") + mArchivePath, QStringLiteral("OpenArchive"));
        return false;
    }
    // Our reading of the directory holds only when it names the entries that libzip names.
    if (mDirectory != nullptr) {
        auto const& entries = mDirectory->Entries();
        bool same = zip_get_num_entries(mHandle, 0) == zip_int64_t(entries.size());
        // Compared index by index on raw names, since UpdateCurrentEntry takes an entry's extra
        // fields by libzip's index.
        for (size_t i = 0; same && i < entries.size(); ++i) {
            char const* name = zip_get_name(mHandle, i, ZIP_FL_ENC_RAW);
            same = name != nullptr && entries[i].name == QByteArray(name);
        }
        // On a mismatch our directory is dropped. If libzip's handle was built from patched data,
        // it is reopened unpatched; otherwise the open handle stays.
        if (!same) {
            bool const patched = !mDirectory->Patches().empty();
            mDirectory.reset();
            if (patched) {
                zip_discard(mHandle);
                mHandle = nullptr;
                if (!OpenWithPatches(file, false)) {
                    log_assert(QStringLiteral("Can't open zip archive: ") + mArchivePath,
                               QStringLiteral("OpenArchive"));
                    return false;
                }
            }
        }
    }
    return true;
}

// Expects mHandle to be null, as both callers ensure. The source receives its own duplicate of the
// file, and on failure the source is freed here.
bool ZipArchive::OpenWithPatches(GFileSystem::FileHandle const& file, bool patched) const {
    uint64_t size = 0;
    if (!GFileSystem::GetRegularFileSize(file, size))
        return false;
    Descriptor copy = GFileSystem::Duplicate(file);
    if (copy.Get() < 0)
        return false;
    zip_error_t error;
    zip_error_init(&error);
    std::vector<ZipCentralDirectory::Patch> patches;
    if (patched && mDirectory != nullptr)
        patches = mDirectory->Patches();
    zip_source_t* source = ZipArchiveSource::Create(std::move(copy), quint64(size), std::move(patches), &error);
    if (source != nullptr) {
        mHandle = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (mHandle == nullptr)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return mHandle != nullptr;
}

// Returns -1 when nothing was open and 0 otherwise; the directory is dropped in both cases. The
// entry count stays as it was until StartIterate runs again.
int ZipArchive::CloseArchive() {
    mDirectory.reset();
    if (mHandle == nullptr)
        return -1;
    zip_discard(mHandle);
    mHandle = nullptr;
    mCurrentValid = false;
    return 0;
}

// Resets the position before opening, so a failed open leaves AtEnd true. When entries exist, the
// first one becomes current.
int ZipArchive::StartIterate() const {
    mCurrentIndex = 0;
    mEntryCount = 0;
    mCurrentValid = false;
    mCurrentFileName.clear();
    if (!OpenArchive())
        return 0;
    zip_int64_t count = zip_get_num_entries(mHandle, 0);
    if (count < 0) {
        log_assert(QStringLiteral("Error with zipfile in unzGetGlobalInfo"), QStringLiteral("StartIterate"));
        return 0;
    }
    // Counts above INT_MAX are capped; later entries are never visited.
    mEntryCount = count > INT_MAX ? INT_MAX : int(count);
    if (mEntryCount > 0)
        UpdateCurrentEntry();
    return mEntryCount;
}

bool ZipArchive::AtEnd() const { return mCurrentIndex >= mEntryCount; }

// The index stays clamped at the count, so repeated calls keep AtEnd true.
bool ZipArchive::Next() const {
    ++mCurrentIndex;
    if (mCurrentIndex >= mEntryCount) {
        mCurrentIndex = mEntryCount;
        mCurrentValid = false;
        return false;
    }
    return UpdateCurrentEntry();
}

// Everything is cleared first, so any early return leaves the entry invalid with an empty name.
// That entry still counts for AtEnd, and GetFileList lists it as an empty string.
bool ZipArchive::UpdateCurrentEntry() const {
    mCurrentValid = false;
    mCurrentFileName.clear();
    mCurrentAttributes = 0;
    if (mHandle == nullptr)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_ENC_RAW returns the stored bytes undecoded, so the encoding is chosen below.
    if (zip_stat_index(mHandle, zip_uint64_t(mCurrentIndex), ZIP_FL_ENC_RAW, &st) != 0 || st.name == nullptr)
        return false;
    QByteArray storedName(st.name);
    QByteArray extra;
    if (mDirectory != nullptr)
        extra = mDirectory->Entries()[size_t(mCurrentIndex)].extra;
    if (storedName.size() > cMaxNameLength || extra.size() > cMaxNameLength)
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(mHandle, zip_uint64_t(mCurrentIndex), 0, &system, &attributes) != 0)
        return false;

    QString name;
    QByteArray recordName;
    // A non-empty name record from the extra fields decodes as UTF-8. A non-null record name that
    // is empty, or stored bytes that are valid UTF-8, make the stored name decode as UTF-8;
    // otherwise Shift JIS in a Japanese environment, else Mac Roman.
    if (ZipCentralDirectory::FindNameRecord(extra, recordName) && !recordName.isEmpty())
        name = GBQCEncode::fromUtf8(recordName);
    else if (!recordName.isNull() || GBQCEncode::isValidUtf8(storedName))
        name = GBQCEncode::fromUtf8(storedName);
    else if (EncodeEnvironment::runningInJapaneseEnvironment())
        name = GBQCEncode::fromShiftJis(storedName);
    else
        name = GBQCEncode::fromMacRoman(storedName);

    // This localized name is what extraction splits into the path below the destination.
    mCurrentFileName = GBQCEncode::normalizeFilepathForLocal(name);
    mCurrentAttributes = attributes;
    mCurrentValid = true;
    return true;
}

QString ZipArchive::GetCurrentFileName() const { return mCurrentFileName; }

int ZipArchive::GetCurrentIndex() const { return mCurrentIndex; }

void ZipArchive::SetAtEnd() {
    mCurrentIndex = mEntryCount;
    mCurrentValid = false;
}

// Restarts the iteration and leaves it at the end.
QStringList ZipArchive::GetFileList() const {
    QStringList names;
    StartIterate();
    while (!AtEnd()) {
        names.append(GetCurrentFileName());
        Next();
    }
    return names;
}

void ZipArchive::EntryCloser::operator()(zip_file_t* entry) const { zip_fclose(entry); }

// Release hands the entry to zip_fclose alone, so the deleter does not close it a second time; the
// libzip code returned feeds LibzipText.
int ZipArchive::CloseEntry(Entry& entry) { return zip_fclose(entry.release()); }

// declaredSize is set only for an entry RefusalOf accepts. A non-empty password opens the entry as
// encrypted, converted to Latin-1.
ZipArchive::Entry ZipArchive::OpenCurrentEntry(QString const& password, quint64& declaredSize, QString& reason) const {
    if (mHandle == nullptr || !mCurrentValid || AtEnd()) {
        reason = QStringLiteral("no current entry");
        return nullptr;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(mHandle, zip_uint64_t(mCurrentIndex), 0, &st) != 0) {
        reason = QString::fromUtf8(zip_strerror(mHandle));
        return nullptr;
    }
    reason = RefusalOf(st);
    if (!reason.isEmpty())
        return nullptr;
    declaredSize = st.size;
    Entry entry;
    if (password.isEmpty()) {
        entry.reset(zip_fopen_index(mHandle, zip_uint64_t(mCurrentIndex), 0));
    } else {
        const QByteArray latin1 = password.toLatin1();
        entry.reset(zip_fopen_index_encrypted(mHandle, zip_uint64_t(mCurrentIndex), 0, latin1.constData()));
    }
    if (!entry)
        reason = QString::fromUtf8(zip_strerror(mHandle));
    return entry;
}

void ZipArchive::LogEntryFailure(QString const& reason, QString const& location) const {
    log_assert(mCurrentFileName + QStringLiteral(": ") + reason, location);
}

// Steps: separators become "/", the path is split and checked, and folders are entered. A folder
// entry only gains permissions. A file is checked against maxSize, copied into a temporary file
// beside the target and renamed onto it. mLastSystemError starts at 0 so only this call's errno
// shows.
bool ZipArchive::ExtractCurrentFile(QString const& folder, QString const& password, int defaultPermissions,
                                    quint64 maxSize) const {
    const QString destination = QDir(folder).absolutePath();
    QString entryPath = mCurrentFileName;
    entryPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty when the path ends in "/", which marks a folder entry.
    const QString leaf = entryPath.mid(entryPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString target = destination + QLatin1Char('/') + entryPath;
    const QFileDevice::Permissions permissions =
            ZipSupport::GetPermissions(mCurrentAttributes, quint32(defaultPermissions));
    mLastSystemError = 0;

    std::vector<QByteArray> components;
    // An unsafe path is refused before anything is created, with no log entry.
    if (!mCurrentValid || !SplitEntryPath(entryPath, components)) {
        mLastError = tr("Can't write in %1.").arg(target);
        return false;
    }
    bool const isFolder = leaf.isEmpty() || (mCurrentAttributes & cDosDirectory) != 0;
    // For "a/b/c.pdf" it enters a and b; for the folder "a/b/" it enters a and b and then gives b
    // the permissions.
    const Descriptor parent =
            OpenEntryFolder(destination, components, isFolder ? components.size() : components.size() - 1);
    if (parent.Get() < 0)
        return false;
    if (isFolder) {
        // Whether the permissions were added is ignored; a folder entry counts as extracted.
        AddPermissions(parent, permissions);
        return true;
    }

    quint64 declaredSize = 0;
    Entry entry = OpenEntryWithin(password, entryPath, maxSize, declaredSize);
    if (!entry)
        return false;
    QByteArray temporaryName;
    // Created in the target's folder so the rename stays in one folder, and the final name appears
    // only with complete content.
    Descriptor out = CreateTemporaryBeside(parent, temporaryName);
    if (out.Get() < 0) {
        mLastSystemError = errno;
        mLastError = tr("Can't write in %1.").arg(target);
        return false;
    }
    if (CopyEntry(std::move(entry), declaredSize, maxSize, out, entryPath, target) &&
        PlaceFile(out, parent, temporaryName, components.back(), permissions, target))
        return true;
    // Closes the temporary file, if PlaceFile has not already done so, before it is removed.
    out.Reset();
    GFileSystem::RemoveFileIn(parent, temporaryName.toStdString());
    return false;
}

// The destination is the caller's; below it every folder is made or entered without links.
Descriptor ZipArchive::OpenEntryFolder(QString const& destination, std::vector<QByteArray> const& components,
                                       size_t folderCount) const {
    // Creates the destination with its parents along the given path; only the components below it
    // go through EnterFolderIn.
    if (!QDir().mkpath(destination)) {
        mLastSystemError = errno;
        mLastError = tr("Can't create folder %1.").arg(destination);
        return Descriptor();
    }
    Descriptor parent = GFileSystem::OpenFolder(QFile::encodeName(destination).toStdString());
    QString reached = destination;
    // Stops at the first folder that fails; reached then names it in the message, for example
    // "<destination>/a/b".
    for (size_t i = 0; parent.Get() >= 0 && i < folderCount; ++i) {
        reached += QLatin1Char('/') + QFile::decodeName(components[i]);
        parent = GFileSystem::EnterFolderIn(parent, components[i].toStdString(), true);
    }
    if (parent.Get() < 0) {
        mLastSystemError = errno;
        mLastError = tr("Can't create folder %1.").arg(reached);
    }
    return parent;
}

// The declared size is checked against the cap before any byte is written; a refused entry is
// closed when its handle goes out of scope.
ZipArchive::Entry ZipArchive::OpenEntryWithin(QString const& password, QString const& entryPath, quint64 maxSize,
                                              quint64& declaredSize) const {
    QString reason;
    Entry entry = OpenCurrentEntry(password, declaredSize, reason);
    if (!entry) {
        mLastError = tr("Can't read file %1 from %2. %2 is probably corrupt.").arg(entryPath, mArchivePath);
        LogEntryFailure(reason, QLatin1String(cExtractFileLocation));
        return nullptr;
    }
    if (declaredSize > maxSize) {
        mLastError = TooLarge(entryPath, maxSize);
        LogEntryFailure(QStringLiteral("its declared size of %1 bytes is above the %2 bytes extracted to a file")
                                .arg(declaredSize)
                                .arg(maxSize),
                        QLatin1String(cExtractFileLocation));
        return nullptr;
    }
    return entry;
}

bool ZipArchive::CopyEntry(Entry entry, quint64 declaredSize, quint64 maxSize, GFileSystem::FileHandle const& file,
                           QString const& entryPath,
                           QString const& target) const {
    const QString location = QString::fromLatin1(cExtractFileLocation);
    // The read stops at the declared size already; the count holds the cap whatever the reader
    // below lets through.
    quint64 written = 0;
    bool overCap = false;
    int writeError = 0;
    QString reason;
    const ReadOutcome outcome = ReadEntry(
            entry.get(), declaredSize,
            [&file, maxSize, &written, &overCap, &writeError](char const* data, size_t length) {
                // The subtraction cannot wrap, because written grows only while it stays within
                // maxSize. overCap must be tested before cStopped, since both stop the read the
                // same way.
                if (length > maxSize - written) {
                    overCap = true;
                    return false;
                }
                written += length;
                if (GFileSystem::WriteAll(file, data, length))
                    return true;
                writeError = errno;
                return false;
            },
            reason);
    // Closed before the outcome is judged; the close result decides only after a complete read, as
    // libzip may report errors there.
    int const closed = CloseEntry(entry);
    if (overCap) {
        mLastError = TooLarge(entryPath, maxSize);
        LogEntryFailure(QStringLiteral("more than the %1 bytes extracted to a file").arg(maxSize), location);
    } else if (outcome == ReadOutcome::cStopped) {
        mLastSystemError = writeError;
        mLastError = tr("Can't write to %1.").arg(target);
    } else if (outcome != ReadOutcome::cComplete) {
        mLastError = tr("Can't read from %1").arg(mArchivePath);
        LogEntryFailure(reason, location);
    } else if (closed != 0) {
        mLastError = tr("Can't close current file %1.").arg(entryPath);
        LogEntryFailure(LibzipText(closed), location);
    } else {
        return true;
    }
    return false;
}

bool ZipArchive::PlaceFile(Descriptor& file, GFileSystem::FolderHandle const& parent, QByteArray const& temporaryName,
                           QByteArray const& name, QFileDevice::Permissions permissions, QString const& target) const {
    // Permissions go on while the file is still open, and their result is ignored. Close can still
    // report a write error.
    AddPermissions(file, permissions);
    if (file.Close() != 0) {
        mLastSystemError = errno;
        mLastError = tr("Can't write to %1.").arg(target);
        return false;
    }
    if (!GFileSystem::RenameItemIn(parent, temporaryName.toStdString(), name.toStdString())) {
        mLastSystemError = errno;
        mLastError = tr("Can't write in %1.").arg(target);
        return false;
    }
    return true;
}

// The entry is opened and closed here even when its declared size is over cMaxMemoryEntrySize, so
// nothing of it is read then.
QByteArray ZipArchive::ExtractCurrentToMemory(QString const& password, bool* ok) const {
    if (ok != nullptr)
        *ok = false;
    const QString location = QStringLiteral("ExtractCurrentToMemory");
    QString reason;
    quint64 declaredSize = 0;
    Entry entry = OpenCurrentEntry(password, declaredSize, reason);
    if (entry && declaredSize > cMaxMemoryEntrySize) {
        entry.reset();
        reason = QStringLiteral("its declared size of %1 bytes is above the %2 bytes read into memory")
                         .arg(declaredSize)
                         .arg(cMaxMemoryEntrySize);
    }
    if (!entry) {
        log_assert(QStringLiteral("Error with zipfile in unzOpenCurrentFilePassword"), location);
        LogEntryFailure(reason, location);
        return QByteArray();
    }
    // The buffer grows with what is read, never from the declared size alone.
    QByteArray bytes;
    ReadOutcome outcome = ReadOutcome::cStopped;
    // If append throws bad_alloc, outcome stays cStopped: the log then says "Error in writing
    // extracted file" with the reason "not enough memory".
    try {
        outcome = ReadEntry(
                entry.get(), declaredSize,
                [&bytes](char const* data, size_t length) {
                    // Each piece is at most cChunkSize bytes, so the int cast holds.
                    bytes.append(data, int(length));
                    return true;
                },
                reason);
    } catch (std::bad_alloc const&) {
        bytes = QByteArray();
        reason = QStringLiteral("not enough memory");
    }
    int const closed = CloseEntry(entry);
    if (outcome == ReadOutcome::cStopped) {
        log_assert(QStringLiteral("Error in writing extracted file"), location);
    } else if (outcome != ReadOutcome::cComplete) {
        log_assert(QStringLiteral("Error with zipfile in unzReadCurrentFile"), location);
    } else if (closed != 0) {
        log_assert(QStringLiteral("Error with zipfile in unzCloseCurrentFile"), location);
        reason = LibzipText(closed);
    }
    if (outcome != ReadOutcome::cComplete || closed != 0) {
        LogEntryFailure(reason, location);
        return QByteArray();
    }
    if (ok != nullptr)
        *ok = true;
    return bytes;
}

// The pattern and each name are compared in composed Unicode form, so a decomposed "é" in the
// archive matches a composed one in the pattern. Only the first exact match is read, and the
// iteration stays on it; with no match the result is empty and ok stays false.
QByteArray ZipArchive::ExtractToMemory(QRegExp const& pattern, QString const& password, bool* ok) const {
    if (ok != nullptr)
        *ok = false;
    QRegExp composed(pattern);
    composed.setPattern(pattern.pattern().normalized(QString::NormalizationForm_C));
    StartIterate();
    while (!AtEnd()) {
        if (composed.exactMatch(GetCurrentFileName().normalized(QString::NormalizationForm_C)))
            return ExtractCurrentToMemory(password, ok);
        Next();
    }
    return QByteArray();
}

// Whole mebibytes read as MiB: 52428800 gives "50 MiB", while 1000000 gives "1000000 bytes".
QString ZipArchive::TooLarge(QString const& entryPath, quint64 maxSize) const {
    const QString limit =
            maxSize % (quint64(1) << 20) == 0 ? tr("%1 MiB").arg(maxSize >> 20) : tr("%1 bytes").arg(maxSize);
    return tr("Can't extract %1 from %2: it is larger than %3.").arg(entryPath, mArchivePath, limit);
}

QString ZipArchive::GetLastError() const { return mLastError; }

}  // namespace Kelvora
