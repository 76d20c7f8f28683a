/*
 * Gives names without replacing anything, using POSIX and Linux calls, and tries each way in turn.
 * A call moves to the next way only when the system's error says the file system lacks the current
 * one. That lack is then stored as a bit for the device in a process-wide map guarded by a mutex,
 * so later calls on that device skip the way at once. PlaceFile and PlaceFolder try
 * RenameNoReplace first, and LinkUnnamed names O_TMPFILE descriptors. WriteAll, CopyAll and
 * SyncFolder move the bytes and flush them.
 */
#include "hostsdk/files/HostFreeName.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace {

// With the two dots and five random characters, a hidden name keeps at most 248 bytes of the leaf.
constexpr std::size_t cMaxNameBytes = 255;
constexpr int cRandomCharacters = 5;

// What each file system was found to lack, by device; one not listed lacks nothing known.
std::mutex sLacksLock;
// Entries are only ever added, so a lack once learnt holds for the rest of the process.
std::map<dev_t, unsigned> sLacks;

// UnnamedFiles is 1, Links is 2 and RenameNoReplace is 4, so a device lacking links and
// rename-no-replace holds 6.
unsigned Bit(HostFreeName::Way way) { return 1u << static_cast<unsigned>(way); }

// The answers by which the system says a way is not offered on a file system, not that this
// name cannot be given.
bool NoRenameNoReplace(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }
// Any error outside these fails only the one name and teaches nothing about the file system.
bool NoLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// The same item means the same device and inode. The code uses this to check that a path still
// reaches what it made before removing or keeping it.
bool SameItem(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Removes `path` while it is still the file open as `descriptor`.
void RemoveIfStill(const std::string& path, int descriptor) {
    // The path is checked with lstat, so a link put at the path is compared as itself and is never
    // followed to a file it would wrongly remove.
    struct stat mine {};
    struct stat standing {};
    if (fstat(descriptor, &mine) == 0 && lstat(path.c_str(), &standing) == 0 && SameItem(mine, standing))
        unlink(path.c_str());
}

}  // namespace

// A device with no entry answers false for every way.
bool HostFreeName::Lacks(dev_t device, Way way) {
    const std::lock_guard<std::mutex> lock(sLacksLock);
    const auto found = sLacks.find(device);
    return found != sLacks.end() && (found->second & Bit(way)) != 0;
}

// operator[] inserts 0 for a new device before the bit is set; learning the same lack twice
// changes nothing.
void HostFreeName::Learn(dev_t device, Way way) {
    const std::lock_guard<std::mutex> lock(sLacksLock);
    sLacks[device] |= Bit(way);
}

bool HostFreeName::NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

std::string HostFreeName::HiddenBeside(const std::string& path) {
    static constexpr char cCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t slash = path.rfind('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot before, the dot after and the random characters.
    std::size_t cut = std::min(leaf.size(), cMaxNameBytes - 2 - cRandomCharacters);
    // This steps back while the byte at the cut is a continuation byte (10xxxxxx), so the kept
    // part ends before a whole character. For example, if byte 248 continues a two-byte character,
    // the cut moves to 247 and that character is dropped. A leaf that fits whole is never cut.
    while (cut > 0 && cut < leaf.size() && (static_cast<unsigned char>(leaf[cut]) & 0xC0) == 0x80)
        --cut;
    std::random_device device;
    // sizeof counts the closing NUL, so the range is 0 to 61: the 62 letters and digits.
    std::uniform_int_distribution<int> pick(0, sizeof cCharacters - 2);
    std::string name = "." + leaf.substr(0, cut) + ".";
    for (int i = 0; i < cRandomCharacters; ++i)
        name += cCharacters[pick(device)];
    // "dir/report.txt" gives something like "dir/.report.txt.Ab3x9".
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

int HostFreeName::LinkUnnamed(int descriptor, const std::string& file, dev_t device) {
    if (Lacks(device, Way::Links) || Lacks(device, Way::UnnamedFiles))
        return ENOTSUP;
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    // AT_SYMLINK_FOLLOW makes the /proc entry resolve to the open file itself rather than to the
    // entry.
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    int error = errno;
    // "Not there" is the name's folder, gone meanwhile, unless the process has no /proc.
    struct stat link {};
    // The /proc entry being absent means the process has no /proc. When it is present, ENOENT is
    // passed back as it is.
    if (error == ENOENT && lstat(self.c_str(), &link) != 0) {
        // The descriptor itself, which the system allows to some processes only.
        if (linkat(descriptor, "", AT_FDCWD, file.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        error = errno;
        struct stat folder {};
        // ENOENT while the folder still exists means the file system cannot give this unnamed file
        // a name. A missing folder is instead returned as ENOENT.
        if (error == ENOENT && stat(FolderOf(file).c_str(), &folder) == 0) {
            Learn(device, Way::UnnamedFiles);
            return ENOTSUP;
        }
    }
    if (NoLinks(error)) {
        Learn(device, Way::Links);
        return ENOTSUP;
    }
    return error;
}

int HostFreeName::MakeExclusive(const std::string& file, int& descriptor) {
    // O_EXCL takes no link, not even one that leads nowhere.
    descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    // This is EEXIST when anything, even a dangling link, stands at the name. The 0666 mode is
    // narrowed by the umask.
    return descriptor >= 0 ? 0 : errno;
}

int HostFreeName::RenameNoReplace(const std::string& from, const std::string& to, dev_t device) {
    if (Lacks(device, Way::RenameNoReplace))
        return cUnsupported;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // errno is read before any other call can change it.
    if (!NoRenameNoReplace(errno))
        return errno;
    Learn(device, Way::RenameNoReplace);
    return cUnsupported;
}

int HostFreeName::PlaceFile(const std::string& from, int& descriptor, const std::string& file, dev_t device) {
    if (const int renamed = RenameNoReplace(from, file, device); renamed != cUnsupported)
        return renamed;
    if (!Lacks(device, Way::Links)) {
        // link fails with EEXIST when the name is taken, so it never replaces. The descriptor
        // stays valid after the hidden name goes, because it refers to the same inode.
        if (link(from.c_str(), file.c_str()) == 0) {
            unlink(from.c_str());
            return 0;
        }
        if (!NoLinks(errno))
            return errno;
        Learn(device, Way::Links);
    }
    // This is the last way: a new file at the name, filled from the hidden one. A failed copy
    // removes the new file only while it is still that file, and the hidden file stays.
    int made = -1;
    if (const int error = MakeExclusive(file, made))
        return error;
    if (const int error = CopyAll(descriptor, made)) {
        RemoveIfStill(file, made);
        close(made);
        return error;
    }
    // The caller's descriptor now refers to the named file.
    close(descriptor);
    descriptor = made;
    unlink(from.c_str());
    return 0;
}

int HostFreeName::PlaceFolder(const std::string& from, const std::string& to, dev_t device) {
    if (const int renamed = RenameNoReplace(from, to, device); renamed != cUnsupported)
        return renamed;
    // mkdir claims the name and fails with EEXIST if anything stands there, links included.
    if (mkdir(to.c_str(), 0700) != 0)
        return errno;
    struct stat hold {};
    if (lstat(to.c_str(), &hold) != 0)
        return EEXIST;
    // A folder renamed onto an empty folder replaces it, and this call made that empty folder.
    if (rename(from.c_str(), to.c_str()) == 0)
        return 0;
    const int error = errno;
    // The empty folder made here goes again, while it is that one and empty.
    struct stat standing {};
    if (lstat(to.c_str(), &standing) == 0 && SameItem(hold, standing))
        rmdir(to.c_str());
    // ENOTEMPTY means something was put into the made folder meanwhile, so the name counts as
    // taken.
    return error == ENOTEMPTY ? EEXIST : error;
}

int HostFreeName::WriteAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        // A short write moves on: of 100 bytes with 60 written, the next call writes 40 from data
        // + 60.
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written == 0 ? ENOSPC : errno;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int HostFreeName::CopyAll(int from, int to) {
    std::vector<char> piece(cCopyPiece);
    off_t offset = 0;
    for (;;) {
        // pread reads from offset 0 whatever the source descriptor's own position is. That matters
        // because writing left the hidden file's position at its end.
        const ssize_t read = pread(from, piece.data(), piece.size(), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            return fsync(to) == 0 ? 0 : errno;
        if (const int error = WriteAll(to, piece.data(), static_cast<std::size_t>(read)))
            return error;
        offset += read;
    }
}

void HostFreeName::SyncFolder(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // This is what makes a new entry in the folder last. Failures are ignored.
    fsync(descriptor);
    close(descriptor);
}
