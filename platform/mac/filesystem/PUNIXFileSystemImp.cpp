/*
 * Answers questions about files by path and keeps no descriptor open: CheckErrno turns a failed
 * call into a PUNIXSystemException, and FileInUse opens the file just long enough to ask about
 * locks on it.
 */
#include "mac/filesystem/PUNIXFileSystemImp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "mac/paths/PMacNativePath.h"
#include "mac/filesystem/PUNIXSystemException.h"

// Throws only when the call failed and errno is nonzero; a failure that left errno at zero returns
// quietly.
void PUNIXFileSystemImp::CheckErrno(bool ok) {
    if (!ok && errno != 0)
        throw PUNIXSystemException(errno);
}

bool PUNIXFileSystemImp::FileInUse(GString const& path) {
    std::string bytes;
    if (!PMacNativePath::ToUTF8(path, bytes))
        throw PUNIXSystemException(EINVAL);
    int descriptor;
    do {
        descriptor = open(bytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw PUNIXSystemException(errno != 0 ? errno : EIO);

    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    probe.l_pid = 0;
    // A probe for a write lock over the whole file (l_len 0 reaches its end) reports a lock of any
    // other open file description, this process's own handles included; l_type stays F_UNLCK when
    // none conflicts.
    const bool asked = fcntl(descriptor, F_OFD_GETLK, &probe) == 0;
    close(descriptor);
    // ENOTSUP (no lock support on the volume) and any other failure to ask: not in use.
    return asked && probe.l_type != F_UNLCK;
}
