#pragma once
// Reads one zip archive: walks its entries, decodes their names and extracts the current entry
// into a folder or into memory, with or without a password (traditional zip encryption), over
// libzip. Entries are outside input: extraction stays inside the destination, never follows or
// makes a link, and leaves nothing half-written. An entry is read to its declared size and no
// further: one whose data is longer or shorter is damaged. Why an entry is refused or damaged goes
// to the log.
#include <QtCore/QByteArray>
#include <QtCore/QFileDevice>
#include <QtCore/QObject>
#include <QtCore/QRegExp>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include "services/filesystem/GFileSystem.h"

struct zip;
struct zip_file;
class ZipCentralDirectory;

namespace Kelvora {

class ZipArchive : public QObject {
    Q_OBJECT
public:
    // The largest entry read into memory (64 MiB): the package's settings and job options are far
    // smaller, and a declared size above it is refused before anything is allocated.
    static constexpr quint64 cMaxMemoryEntrySize = quint64(64) << 20;
    // The largest entry extracted to a file (256 MiB): a job-options file is a few hundred KiB,
    // so this only stops a bomb before it fills the temporary folder.
    static constexpr quint64 cMaxFileEntrySize = quint64(256) << 20;

    explicit ZipArchive(QString const& archivePath);
    // Reads the archive whose bytes the descriptor holds (taken; see CopyOf); the path only names
    // it in messages.
    ZipArchive(GFileSystem::FileHandle archive, QString const& archivePath);
    ~ZipArchive() override;
    ZipArchive(ZipArchive const&) = delete;
    ZipArchive& operator=(ZipArchive const&) = delete;

    bool OpenArchive() const;
    // 0 when an open archive was closed, -1 when none was open.
    int CloseArchive();

    // The number of entries, 0 when the archive cannot be opened or read; the first is current.
    int StartIterate() const;
    bool AtEnd() const;
    bool Next() const;
    QString GetCurrentFileName() const;
    int GetCurrentIndex() const;
    void SetAtEnd();
    QStringList GetFileList() const;

    // Extracts the current entry below the folder, keeping its path; false with GetLastError's
    // text when the entry cannot be read or written (and then no file of it is left). An entry
    // above maxSize bytes is refused: by its declared size before anything is written, and by
    // what it gives while it is written.
    bool ExtractCurrentFile(QString const& folder, QString const& password, int defaultPermissions,
                            quint64 maxSize = cMaxFileEntrySize) const;
    // The current entry's bytes; empty, and *ok false when given, after any failure (a refused or
    // damaged entry, one above cMaxMemoryEntrySize, a lack of memory). Never throws.
    QByteArray ExtractCurrentToMemory(QString const& password, bool* ok = nullptr) const;
    // The bytes of the first entry whose name matches the pattern exactly (names and pattern are
    // compared in composed form); empty when none.
    QByteArray ExtractToMemory(QRegExp const& pattern, QString const& password, bool* ok = nullptr) const;

    QString GetLastError() const;
    // The system's error number when the last extraction failed because the file system refused a
    // write (a full disk, no inodes left, no permission); 0 for any other end.
    int GetLastSystemError() const { return mLastSystemError; }

    // The file's bytes as they are now, in a sealed anonymous file of this process that later
    // writes to the file do not reach; -1 when it is no regular file, is larger than maxSize or
    // cannot be read whole. Never throws.
    static GFileSystem::FileHandle CopyOf(QString const& archivePath, quint64 maxSize);

private:
    bool OpenWithPatches(GFileSystem::FileHandle const& file, bool patched) const;
    bool UpdateCurrentEntry() const;
    struct EntryCloser {
        void operator()(::zip_file* entry) const;
    };
    // An open entry, closed when it goes; CloseEntry closes it sooner, with libzip's answer.
    using Entry = std::unique_ptr<::zip_file, EntryCloser>;
    static int CloseEntry(Entry& entry);
    // The current entry opened for reading, with its declared size; null with the reason why not.
    Entry OpenCurrentEntry(QString const& password, quint64& declaredSize, QString& reason) const;
    // The steps of ExtractCurrentFile; each sets the last error when it fails.
    // The first folderCount components below the destination, made or entered without links.
    GFileSystem::FileHandle OpenEntryFolder(QString const& destination, std::vector<QByteArray> const& components,
                                    size_t folderCount) const;
    // The current entry, open, when its declared size is within maxSize.
    Entry OpenEntryWithin(QString const& password, QString const& entryPath, quint64 maxSize,
                          quint64& declaredSize) const;
    // The entry's bytes written to the file, at most maxSize of them, and the entry closed.
    bool CopyEntry(Entry entry, quint64 declaredSize, quint64 maxSize, GFileSystem::FileHandle const& file,
                   QString const& entryPath, QString const& target) const;
    // The complete file, given its permissions, closed and renamed onto its name in parent.
    bool PlaceFile(GFileSystem::FileHandle& file, GFileSystem::FolderHandle const& parent, QByteArray const& temporaryName, QByteArray const& name,
                   QFileDevice::Permissions permissions, QString const& target) const;
    void LogEntryFailure(QString const& reason, QString const& location) const;
    QString TooLarge(QString const& entryPath, quint64 maxSize) const;

    QString mArchivePath;
    GFileSystem::FileHandle mCopy;  // the bytes to read when given; else the path is opened
    mutable ::zip* mHandle = nullptr;
    mutable int mCurrentIndex = 0;
    mutable int mEntryCount = 0;
    mutable bool mCurrentValid = false;
    mutable quint32 mCurrentAttributes = 0;
    mutable QString mCurrentFileName;
    mutable QString mLastError;
    mutable int mLastSystemError = 0;
    mutable std::unique_ptr<ZipCentralDirectory> mDirectory;  // none when libzip's reading differs
};

}  // namespace Kelvora
