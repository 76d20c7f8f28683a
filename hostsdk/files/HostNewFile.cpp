#include "hostsdk/files/HostNewFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "hostsdk/trace/HostCallLog.h"

namespace {

constexpr int cTemporaryTries = 100;
constexpr std::size_t cMaxNameBytes = 255;
constexpr std::size_t cCopyPiece = 1 << 16;

// The way each file system was last found to take; one not listed takes the first.
std::mutex gWaysLock;
std::map<dev_t, int> gWays;

int KnownWay(dev_t device) {
    const std::lock_guard<std::mutex> lock(gWaysLock);
    const auto found = gWays.find(device);
    return found == gWays.end() ? 0 : found->second;
}

void Learn(dev_t device, int way) {
    const std::lock_guard<std::mutex> lock(gWaysLock);
    int& known = gWays[device];
    if (way > known)
        known = way;
}

// The errors by which the system says a way is not there on this file system, not that this
// file cannot be made.
bool NoUnnamedFiles(int number) {
    return number == EOPNOTSUPP || number == EISDIR || number == EINVAL || number == ENOSYS;
}
bool NoLinks(int number) { return number == EPERM || number == EOPNOTSUPP || number == ENOSYS || number == EXDEV; }
bool NoRenameWithoutReplacing(int number) { return number == EINVAL || number == ENOSYS || number == EOPNOTSUPP; }

// A hidden name beside `leaf` no other file has yet: ".<leaf>.XXXXXX", the leaf cut (before a
// whole UTF-8 character) so that the whole fits a name.
std::string TemporaryLeaf(const std::string& leaf) {
    static constexpr char cLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::size_t cut = std::min(leaf.size(), cMaxNameBytes - 8);
    while (cut > 0 && cut < leaf.size() && (static_cast<unsigned char>(leaf[cut]) & 0xC0) == 0x80)
        --cut;
    std::random_device device;
    std::string name = "." + leaf.substr(0, cut) + ".";
    for (int i = 0; i < 6; ++i)
        name += cLetters[device() % (sizeof cLetters - 1)];
    return name;
}

bool WriteAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// `from` from its start to its end onto `to`; false with errno set.
bool CopyAll(int from, int to) {
    std::vector<char> piece(cCopyPiece);
    off_t offset = 0;
    for (;;) {
        const ssize_t read = pread(from, piece.data(), piece.size(), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (!WriteAll(to, piece.data(), static_cast<std::size_t>(read)))
            return false;
        offset += read;
    }
}

// Gives the unnamed file open on `descriptor` the name `file`; 0 or the system's error.
int LinkUnnamed(int descriptor, const std::string& file) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // No /proc: the descriptor itself, which the system allows to some processes only.
    if (linkat(descriptor, "", AT_FDCWD, file.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno == ENOENT ? EOPNOTSUPP : errno;
}

void SyncFolder(const std::string& folder) {
    // The file is whole under its name already: a folder that cannot be synced (some network
    // file systems refuse it) leaves the name as durable as the system makes it.
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    close(descriptor);
}

}  // namespace

HostNewFile::~HostNewFile() {
    RemoveExclusive();
    if (mDescriptor >= 0)
        close(mDescriptor);
    if (!mTemporary.empty())
        unlink(mTemporary.c_str());
}

void HostNewFile::RemoveExclusive() {
    if (!mMadeAtName)
        return;
    mMadeAtName = false;
    // Only while the name still leads to what this writer made.
    struct stat made {};
    struct stat standing {};
    if (mDescriptor >= 0 && fstat(mDescriptor, &made) == 0 && lstat(mFile.c_str(), &standing) == 0 &&
        made.st_dev == standing.st_dev && made.st_ino == standing.st_ino)
        unlink(mFile.c_str());
}

bool HostNewFile::Fail(const std::string& what, int number, std::string& error) {
    mTaken = mTaken || number == EEXIST;
    error = mFile + ": " + what + ": " + std::strerror(number);
    return false;
}

bool HostNewFile::Open(std::string& error) {
    // The system would take the name only up to it.
    if (mFile.find('\0') != std::string::npos)
        return Fail("cannot be written", EINVAL, error);
    const std::size_t slash = mFile.rfind('/');
    mFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : mFile.substr(0, slash);
    struct stat folder {};
    if (stat(mFolder.c_str(), &folder) != 0)
        return Fail("cannot be written", errno, error);
    mDevice = folder.st_dev;
    int way = KnownWay(mDevice);
    // A file that replaces is always renamed over the name: the exclusive way has none.
    if (mReplacing == Replacing::File && way > static_cast<int>(Way::Hidden))
        way = static_cast<int>(Way::Hidden);
    if (way == static_cast<int>(Way::Unnamed)) {
        // Made with the mode any new file of the user gets; read again should it have to move.
        mDescriptor = open(mFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (mDescriptor >= 0) {
            mWay = Way::Unnamed;
            return true;
        }
        if (!NoUnnamedFiles(errno))
            return Fail("cannot be written", errno, error);
        Learn(mDevice, static_cast<int>(Way::Hidden));
        way = static_cast<int>(Way::Hidden);
    }
    return way == static_cast<int>(Way::Hidden) ? OpenHidden(error) : OpenExclusive(error);
}

bool HostNewFile::OpenHidden(std::string& error) {
    const std::string leaf = mFile.substr(mFile.rfind('/') == std::string::npos ? 0 : mFile.rfind('/') + 1);
    const std::string prefix = mFolder == "/" ? "/" : mFolder + "/";
    for (int i = 0; i < cTemporaryTries; ++i) {
        const std::string temporary = prefix + TemporaryLeaf(leaf);
        const int descriptor = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0) {
            mDescriptor = descriptor;
            mTemporary = temporary;
            mWay = Way::Hidden;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return Fail("cannot be written", errno == EEXIST ? EAGAIN : errno, error);
}

bool HostNewFile::OpenExclusive(std::string& error) {
    // O_EXCL takes no link, not even one that leads nowhere.
    const int descriptor = open(mFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0)
        return errno == EEXIST ? Fail("cannot be made", EEXIST, error) : Fail("cannot be written", errno, error);
    mDescriptor = descriptor;
    mMadeAtName = true;
    mWay = Way::Exclusive;
    return true;
}

bool HostNewFile::Write(const char* data, std::size_t size, std::string& error) {
    if (mDescriptor < 0)
        return Fail("cannot be written", EBADF, error);
    if (!WriteAll(mDescriptor, data, size))
        return Fail("cannot be written", errno, error);
    return true;
}

bool HostNewFile::MoveTo(bool (HostNewFile::*open)(std::string&), std::string& error) {
    const int from = mDescriptor;
    const std::string temporary = mTemporary;
    mDescriptor = -1;
    mTemporary.clear();
    const bool moved = (this->*open)(error) && ((CopyAll(from, mDescriptor) && fsync(mDescriptor) == 0) ||
                                                Fail("cannot be written", errno, error));
    close(from);
    if (!temporary.empty())
        unlink(temporary.c_str());
    return moved;
}

bool HostNewFile::NameUnnamed(std::string& error) {
    if (mReplacing == Replacing::File) {
        // A link cannot replace: the file gets a hidden name first, which is then renamed.
        const std::string leaf = mFile.substr(mFile.rfind('/') == std::string::npos ? 0 : mFile.rfind('/') + 1);
        const std::string prefix = mFolder == "/" ? "/" : mFolder + "/";
        int number = EEXIST;
        for (int i = 0; i < cTemporaryTries && number == EEXIST; ++i) {
            const std::string temporary = prefix + TemporaryLeaf(leaf);
            number = LinkUnnamed(mDescriptor, temporary);
            if (number == 0)
                mTemporary = temporary;
        }
        if (number == 0) {
            mWay = Way::Hidden;
            return NameHidden(error);
        }
        if (!NoLinks(number))
            return Fail("cannot be written", number == EEXIST ? EAGAIN : number, error);
    } else {
        const int number = LinkUnnamed(mDescriptor, mFile);
        if (number == 0)
            return true;
        if (number == EEXIST)
            return Fail("cannot be made", EEXIST, error);
        if (!NoLinks(number))
            return Fail("cannot be written", number, error);
    }
    Learn(mDevice, static_cast<int>(Way::Hidden));
    return MoveTo(&HostNewFile::OpenHidden, error) && NameHidden(error);
}

bool HostNewFile::NameHidden(std::string& error) {
    if (mReplacing == Replacing::File) {
        if (rename(mTemporary.c_str(), mFile.c_str()) != 0)
            return Fail("cannot be written", errno, error);
        mTemporary.clear();
        return true;
    }
    if (renameat2(AT_FDCWD, mTemporary.c_str(), AT_FDCWD, mFile.c_str(), RENAME_NOREPLACE) == 0) {
        mTemporary.clear();
        return true;
    }
    if (errno == EEXIST)
        return Fail("cannot be made", EEXIST, error);
    if (!NoRenameWithoutReplacing(errno))
        return Fail("cannot be written", errno, error);
    Learn(mDevice, static_cast<int>(Way::Exclusive));
    if (!MoveTo(&HostNewFile::OpenExclusive, error))
        return false;
    mMadeAtName = false;
    return true;
}

bool HostNewFile::Commit(std::string& error) {
    mTaken = false;
    if (mDescriptor < 0)
        return Fail("cannot be written", EBADF, error);
    if (HostCallLog::Enter("HostNewFile::Commit", mFile)) {
        error = mFile + ": could not be written";
        return false;
    }
    // Synced first: named before, a crash of the machine could leave the name on a cut file.
    if (fsync(mDescriptor) != 0)
        return Fail("cannot be written", errno, error);
    bool named = false;
    switch (mWay) {
    case Way::Unnamed:
        named = NameUnnamed(error);
        break;
    case Way::Hidden:
        named = NameHidden(error);
        break;
    case Way::Exclusive:
        mMadeAtName = false;
        named = true;
        break;
    }
    if (!named)
        return false;
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    // The file has its name: a failing close cannot take back what the sync wrote.
    close(descriptor);
    SyncFolder(mFolder);
    return true;
}

bool HostNewFile::WriteText(const std::string& file, const std::string& text, bool& taken, std::string& error) {
    HostNewFile made(file);
    const bool written = made.Open(error) && made.Write(text.data(), text.size(), error) && made.Commit(error);
    taken = made.Taken();
    return written;
}
