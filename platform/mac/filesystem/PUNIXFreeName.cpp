#include "mac/filesystem/PUNIXFreeName.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

#include "standin/StandinPathParts.h"
#include "mac/filesystem/PUNIXDescriptor.h"

namespace {

constexpr std::size_t cMaxNameBytes = 255;
constexpr int cRandomCharacters = 5;
constexpr std::size_t cCopyPiece = 1 << 16;

// What a rename-no-replace or a link answers on a file system that does not offer it.
bool NoRenameNoReplace(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }
bool NoLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// An item found at the name when it was to be made there.
bool Taken(int error) { return error == EEXIST || error == ENOTEMPTY; }

bool SameItem(struct stat const& one, struct stat const& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The folder's entries on the disk; a folder that cannot be synced (some network file systems
// refuse it) leaves them as durable as the system makes them.
void SyncFolderOf(std::string const& path) {
    PUNIXDescriptor const folder(open(StandinPathParts::Branch(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        fsync(folder.Get());
}

// The folder at from named to through an empty folder made at to, which the rename replaces: a
// plain rename replaces an empty folder only, and nothing but this call made that one. Should
// the rename fail, the empty folder goes again while it is empty.
int RenameFolderOverHold(std::string const& from, std::string const& to) {
    if (mkdir(to.c_str(), 0700) != 0)
        return errno;
    struct stat hold {};
    const bool held = lstat(to.c_str(), &hold) == 0;
    if (held && rename(from.c_str(), to.c_str()) == 0)
        return 0;
    const int error = held ? errno : EEXIST;
    struct stat standing {};
    if (held && lstat(to.c_str(), &standing) == 0 && SameItem(hold, standing))
        rmdir(to.c_str());
    return Taken(error) ? EEXIST : error;
}

int WriteAll(int descriptor, char const* data, std::size_t size) {
    while (size > 0) {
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

// The bytes of from at the exclusively made to, synced: 0 or the error.
int CopyTo(int from, int to) {
    std::vector<char> piece(cCopyPiece);
    for (;;) {
        const ssize_t read = ::read(from, piece.data(), piece.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            return fsync(to) == 0 ? 0 : errno;
        if (const int error = WriteAll(to, piece.data(), static_cast<std::size_t>(read)))
            return error;
    }
}

// The exclusive way: to made new (never through a link) and filled with the bytes of from.
int MakeExclusively(std::string const& from, std::string const& to) {
    PUNIXDescriptor const source(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.Get() < 0)
        return errno;
    PUNIXDescriptor made(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (made.Get() < 0)
        return errno;
    int error = CopyTo(source.Get(), made.Get());
    struct stat mine {};
    struct stat standing {};
    if (error != 0 && fstat(made.Get(), &mine) == 0 && lstat(to.c_str(), &standing) == 0 && SameItem(mine, standing))
        unlink(to.c_str());
    if (const int closed = made.Close(); error == 0)
        error = closed;
    return error;
}

}  // namespace

std::string PUNIXFreeName::HiddenBeside(std::string const& path) {
    static constexpr char cCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string leaf = StandinPathParts::Leaf(path);
    // The dot before, the dot after and the random characters.
    std::size_t cut = std::min(leaf.size(), cMaxNameBytes - 2 - cRandomCharacters);
    while (cut > 0 && cut < leaf.size() && (static_cast<unsigned char>(leaf[cut]) & 0xC0) == 0x80)
        --cut;
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, sizeof cCharacters - 2);
    std::string name = "." + leaf.substr(0, cut) + ".";
    for (int i = 0; i < cRandomCharacters; ++i)
        name += cCharacters[pick(device)];
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

int PUNIXFreeName::Rename(std::string const& from, std::string const& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!NoRenameNoReplace(errno))
        return Taken(errno) ? EEXIST : errno;
    struct stat item {};
    if (lstat(from.c_str(), &item) != 0)
        return errno;
    if (S_ISDIR(item.st_mode))
        return RenameFolderOverHold(from, to);
    // link takes a symbolic link as itself, never what it leads to.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    return NoLinks(errno) ? ENOTSUP : errno;
}

int PUNIXFreeName::PlaceNewFile(std::string const& from, std::string const& to) {
    int error = 0;
    {
        // Synced first: named before, a machine that stops could leave the name on a cut file.
        PUNIXDescriptor const file(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.Get() < 0 || fsync(file.Get()) != 0)
            error = errno;
    }
    if (error == 0)
        error = Rename(from, to);
    if (error == 0) {
        SyncFolderOf(to);
        return 0;
    }
    if (error == ENOTSUP)
        error = MakeExclusively(from, to);
    // Copied or not, what stands at from is the caller's to lose.
    unlink(from.c_str());
    if (error == 0)
        SyncFolderOf(to);
    return error;
}
