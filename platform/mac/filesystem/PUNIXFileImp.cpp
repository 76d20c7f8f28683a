/*
 * Runs a file handle over one POSIX descriptor. Open turns mode bits into open flags, may make
 * missing parent folders, refuses a file that is not the caller's own for cOwnFile, swaps in the
 * new descriptor, takes a non-waiting lock unless sharing is asked for, and only then truncates.
 * Read and Write retry on EINTR, and Write also waits on a full non-blocking pipe. Both keep the
 * cached position and length in step through Advance. Every failure is thrown as
 * PUNIXSystemException carrying an errno.
 */
#include "mac/filesystem/PUNIXFileImp.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "mac/paths/PMacNativePath.h"
#include "mac/filesystem/PUNIXSystemException.h"

namespace {

// An errno of 0 would report no error at all, so EIO is thrown in its place and the exception
// never carries 0.
[[noreturn]] void ThrowErrno() { throw PUNIXSystemException(errno != 0 ? errno : EIO); }

std::string NativeBytes(GString const& path) {
    std::string bytes;
    // A path that ToUTF8 refuses fails as EINVAL before anything touches the disk.
    if (!PMacNativePath::ToUTF8(path, bytes))
        throw PUNIXSystemException(EINVAL);
    return bytes;
}

// Makes the folders above the file that are missing, as mkdir -p does. The portable file-system
// facade takes this over (its CreateFolder) once it exists.
void MakeContainingFolders(std::string const& file) {
    const std::size_t slash = file.rfind('/');
    // No slash, or only the root one (as in "/a"), leaves no folder to make.
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string folder = file.substr(0, slash);
    struct stat status;
    if (stat(folder.c_str(), &status) == 0)
        return;
    // Each prefix is made in turn. For "/a/b/c", end is 2, then 4, then npos, which makes "/a",
    // "/a/b" and "/a/b/c" before returning. A prefix that already exists (EEXIST) is passed over.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            ThrowErrno();
        if (end == std::string::npos)
            return;
    }
}

// A lock without waiting on this descriptor's open file description.
bool SetLock(int descriptor, short type, std::int64_t start, std::int64_t length) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(start);
    lock.l_len = static_cast<off_t>(length);
    // Open file description locks need l_pid 0. Such a lock belongs to this descriptor's open
    // file, not to the process.
    lock.l_pid = 0;
    errno = 0;
    if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0)
        return true;
    // A volume without lock support is accepted as it is.
    return errno == ENOTSUP || errno == EOPNOTSUPP;
}

// A file that another user could have planted or linked: refused.
bool IsOwnRegularFile(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0)
        return false;
    // A link count of 1 refuses a hard link to another file, and the owner check refuses a file
    // made by someone else.
    return S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1;
}

}  // namespace

PUNIXFileImp::PUNIXFileImp() = default;

PUNIXFileImp::~PUNIXFileImp() {
    if (mFileDescriptor != -1)
        close(mFileDescriptor);
}

void PUNIXFileImp::Open(int mode) {
    const std::string path = NativeBytes(GetFilePath());
    const bool read = (mode & cRead) != 0;
    const bool write = (mode & cWrite) != 0;
    const bool truncate = (mode & cTruncate) != 0;
    const bool ownFile = (mode & cOwnFile) != 0;

    // O_NONBLOCK keeps open from hanging on a FIFO and stays set afterwards, which is why Write
    // handles EAGAIN. With cOwnFile, O_NOFOLLOW refuses a link as the last name.
    int flags = O_NONBLOCK | O_CLOEXEC | (ownFile ? O_NOFOLLOW : 0);
    // Truncating needs write access, so truncate without write still opens for writing.
    if (read && (write || truncate))
        flags |= O_RDWR;
    else if (write || truncate)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if ((mode & cCreate) != 0) {
        if (!ownFile)
            MakeContainingFolders(path);
        flags |= O_CREAT;
    }

    int descriptor;
    do {
        errno = 0;
        // The 0600 mode applies only when O_CREAT makes the file.
        descriptor = open(path.c_str(), flags, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        ThrowErrno();
    if (ownFile && !IsOwnRegularFile(descriptor)) {
        close(descriptor);
        throw PUNIXSystemException(EPERM);
    }
    // When this replaces an open descriptor, a failed close of the old one throws, closes the new
    // one too, and leaves the handle with no descriptor.
    if (mFileDescriptor != -1) {
        const int old = mFileDescriptor;
        mFileDescriptor = -1;
        if (close(old) != 0) {
            const int error = errno;
            close(descriptor);
            throw PUNIXSystemException(error != 0 ? error : EIO);
        }
    }
    mFileDescriptor = descriptor;

    // An exclusive write lock wins over a read lock. For example, read and write with cShareWrite
    // set but not cShareRead gives F_RDLCK.
    short lockType = F_UNLCK;
    if (write && (mode & cShareWrite) == 0)
        lockType = F_WRLCK;
    else if (read && (mode & cShareRead) == 0)
        lockType = F_RDLCK;
    // Start 0 and length 0 lock the whole file, however far it grows. If locking fails, the
    // descriptor stays in mFileDescriptor for Close or the destructor to release.
    if (lockType != F_UNLCK && !SetLock(descriptor, lockType, 0, 0))
        ThrowErrno();

    // Only now, with the lock held: a writer refused above has not emptied anybody's file.
    // Files that are not regular ignore truncation, as O_TRUNC does.
    if (truncate) {
        struct stat status;
        if (fstat(descriptor, &status) != 0)
            ThrowErrno();
        if (S_ISREG(status.st_mode) && status.st_size != 0) {
            int result;
            do {
                result = ftruncate(descriptor, 0);
            } while (result != 0 && errno == EINTR);
            if (result != 0)
                ThrowErrno();
        }
    }
}

void PUNIXFileImp::Reopen(int mode) {
    Close();
    Open(mode);
}

void PUNIXFileImp::Close() {
    if (mFileDescriptor == -1)
        return;
    // The descriptor is gone even when close reports an error: it is never closed twice.
    const int descriptor = mFileDescriptor;
    mFileDescriptor = -1;
    errno = 0;
    // The descriptor is released whatever close reports, so an EINTR is not thrown.
    if (close(descriptor) != 0 && errno != EINTR)
        ThrowErrno();
}

int PUNIXFileImp::Read(GBuffer& buffer, int length) {
    if (length <= 0) {
        buffer.SetLength(0);
        return 0;
    }
    // The buffer is sized to length so read has room, then cut back to the count read (0 at end of
    // file).
    buffer.SetLength(length);
    ssize_t count;
    do {
        errno = 0;
        count = read(mFileDescriptor, buffer.GetWritePtr(), static_cast<std::size_t>(length));
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        buffer.SetLength(0);
        ThrowErrno();
    }
    buffer.SetLength(static_cast<int>(count));
    // -1 means no cached position. In that case GetPos is called instead of adding count.
    const std::int64_t cached = GetCachedPos();
    if (cached != -1)
        SetCachedPos(cached + count);
    else
        GetPos();
    return static_cast<int>(count);
}

int PUNIXFileImp::Write(GBuffer const& buffer) {
    const int total = buffer.GetLength();
    unsigned char const* bytes = total > 0 ? buffer.GetPtr() : nullptr;
    int written = 0;
    while (written < total) {
        errno = 0;
        const ssize_t count = write(mFileDescriptor, bytes + written, static_cast<std::size_t>(total - written));
        if (count > 0) {
            written += static_cast<int>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A pipe or device that is full for now: wait until it takes more.
            pollfd ready = {mFileDescriptor, POLLOUT, 0};
            // A poll error other than EINTR falls through and is thrown below.
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        // Nothing taken without an error means no room.
        const int error = count < 0 && errno != 0 ? errno : ENOSPC;
        Advance(written);
        throw PUNIXSystemException(error);
    }
    Advance(written);
    return total;
}

void PUNIXFileImp::Advance(std::int64_t count) {
    const std::int64_t cached = GetCachedPos();
    std::int64_t position;
    if (cached != -1) {
        position = cached + count;
        SetCachedPos(position);
    } else {
        position = GetPos();
    }
    const std::int64_t length = GetCachedLength();
    // The cached length grows only when writing ends past it, and is left alone when unknown (-1).
    if (length != -1 && position > length)
        SetCachedLength(position);
}

std::int64_t PUNIXFileImp::GetFilePosition() const {
    errno = 0;
    const off_t position = lseek(mFileDescriptor, 0, SEEK_CUR);
    if (position < 0)
        ThrowErrno();
    return position;
}

void PUNIXFileImp::SetFilePosition() const {
    const std::int64_t cached = GetCachedPos();
    // With no cached position there is nothing to restore, and a descriptor already there needs no
    // seek.
    if (cached < 0 || GetFilePosition() == cached)
        return;
    errno = 0;
    if (lseek(mFileDescriptor, static_cast<off_t>(cached), SEEK_SET) < 0)
        ThrowErrno();
}

std::int64_t PUNIXFileImp::GetLength() const {
    if (mFileDescriptor == -1) {
        const std::string path = NativeBytes(GetFilePath());
        struct stat status;
        errno = 0;
        if (stat(path.c_str(), &status) == 0)
            return status.st_size;
        if (errno == ENOENT)
            return -1;
        ThrowErrno();
    }
    // The position is saved so the descriptor can be put back after seeking to the end.
    const std::int64_t position = GetFilePosition();
    // Measuring moves the descriptor: the handle asks for its position again afterwards.
    const_cast<PUNIXFileImp*>(this)->SetCachedPos(-1);
    errno = 0;
    const off_t end = lseek(mFileDescriptor, 0, SEEK_END);
    if (end < 0)
        ThrowErrno();
    errno = 0;
    if (lseek(mFileDescriptor, static_cast<off_t>(position), SEEK_SET) < 0)
        ThrowErrno();
    return end;
}

void PUNIXFileImp::SetRegionLocked(std::int64_t start, std::int64_t length, bool lock, bool exclusive) {
    // With lock false the region is unlocked, whatever exclusive says.
    const short type = !lock ? F_UNLCK : exclusive ? F_WRLCK : F_RDLCK;
    if (!SetLock(mFileDescriptor, type, start, length))
        ThrowErrno();
}
