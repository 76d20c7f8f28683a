/*
 * Decides whether a job path may be touched. Check refuses at once when the folder could not be
 * opened. SplitBelowFolder then tests the path as text: it must be absolute, hold no zero byte and
 * no "." or ".." component, and lie strictly below the folder under its given or resolved
 * spelling. Only after that does OpenBelow walk the remaining components with openat, starting
 * from a duplicate of the folder descriptor and refusing symbolic links at every step. The
 * descriptor opened in the constructor is the state every call shares, so the walk never goes back
 * to the folder's path name.
 */
#include "printer-processor/GPPJobPathGuard.h"
#include "mac/filesystem/PUNIXDescriptor.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

using ScopedFD = PUNIXDescriptor;

// Splits on '/' and drops empty pieces, so repeated, leading and trailing slashes vanish: "/a//b/"
// gives {"a", "b"}, while "" and "/" give no parts.
std::vector<std::string> Components(std::string const& path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        const std::string::size_type slash = path.find('/', start);
        const std::string::size_type end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// Keeps at least one character, so "/" stays "/" while "/srv/jobs//" becomes "/srv/jobs".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Matches the folder plus a slash as a prefix, so "/srv/jobs" does not claim "/srv/jobsX/f"; a
// root folder already ends in its slash. On a match, below receives the rest of the path, which
// may still hold extra slashes.
bool StartsBelow(std::string const& path, std::string const& folder, std::string& below) {
    // Without this check, an empty folder (mRealFolder when realpath failed) would give the prefix
    // "/" and match every absolute path.
    if (folder.empty())
        return false;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    below = path.substr(prefix.size());
    return true;
}

// Maps an errno from dup, openat or fstat to a verdict: only ENOENT counts as missing, and every
// other error is refused with a text.
GPPJobPathGuard::Verdict ReasonFor(int error, std::string& detail) {
    if (error == ENOENT) {
        detail = "missing";
        return GPPJobPathGuard::cMissing;
    }
    // O_NOFOLLOW gives ELOOP for a link, O_DIRECTORY gives ENOTDIR for a link to a file.
    detail = error == ELOOP || error == ENOTDIR ? "symbolic link" : std::strerror(error);
    return GPPJobPathGuard::cRefused;
}

}  // namespace

// Keeps both the given spelling and the realpath of the folder, so a job path may name the folder
// either way. If realpath fails, both the real folder and the descriptor stay empty and -1, and
// IsUsable is false.
GPPJobPathGuard::GPPJobPathGuard(std::string const& folder) : mFolder(WithoutTrailingSlash(folder)) {
    char resolved[PATH_MAX];
    if (realpath(mFolder.c_str(), resolved) == nullptr)
        return;
    mRealFolder = resolved;
    mFolderFD = open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

GPPJobPathGuard::~GPPJobPathGuard() {
    if (mFolderFD >= 0)
        close(mFolderFD);
}

bool GPPJobPathGuard::SplitBelowFolder(std::string const& path, std::string& below, std::string& reason) const {
    if (path.empty() || path[0] != '/') {
        reason = "not absolute";
        return false;
    }
    // c_str stops at a zero byte, so without this refusal the text checked here and the name later
    // passed to openat could differ.
    if (path.find('\0') != std::string::npos) {
        reason = "zero byte";
        return false;
    }
    // "." and ".." are refused anywhere and before the prefix test, so a path cannot match the
    // folder prefix and then climb back out of it.
    for (std::string const& part : Components(path)) {
        if (part == "." || part == "..") {
            reason = "dot component";
            return false;
        }
    }
    const std::string trimmed = WithoutTrailingSlash(path);
    // The path is compared after trimming, so "/srv/jobs/" also counts as the folder itself.
    if (trimmed == mFolder || trimmed == mRealFolder) {
        reason = "the folder itself";
        return false;
    }
    // below keeps any slashes after the prefix: "/srv/jobs//a/b" gives "/a/b", which Components
    // reduces to {"a", "b"}.
    if (!StartsBelow(path, mFolder, below) && !StartsBelow(path, mRealFolder, below)) {
        reason = "outside folder";
        return false;
    }
    // Guards OpenBelow, which takes parts.back() and therefore needs at least one component.
    if (Components(below).empty()) {
        reason = "the folder itself";
        return false;
    }
    return true;
}

// Opens each directory component relative to the previous one, all with O_NOFOLLOW. For
// "a/b/job.ps" it opens a, then b, then job.ps, and the last open omits O_DIRECTORY so it may be a
// file or a folder.
GPPJobPathGuard::Verdict GPPJobPathGuard::OpenBelow(std::string const& below, std::string& detail) const {
    const std::vector<std::string> parts = Components(below);
    // The walk starts from a duplicate, leaving mFolderFD itself untouched for later calls.
    ScopedFD current(dup(mFolderFD));
    if (current.Get() < 0)
        return ReasonFor(errno, detail);
    // Every part except the last must be a directory; with a single part this loop does not run.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        int const next = openat(current.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return ReasonFor(errno, detail);
        current.Reset(next);
    }
    // O_NONBLOCK: a FIFO planted at the path must not hang the receiver.
    const ScopedFD file(openat(current.Get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        return ReasonFor(errno, detail);
    // fstat on the opened descriptor, not stat on the path, so the type and size belong to the
    // very object that was opened.
    struct stat info {};
    if (fstat(file.Get(), &info) != 0)
        return ReasonFor(errno, detail);
    // A folder is accepted with detail "folder"; devices, sockets and FIFOs fall through to the
    // refusal below.
    if (S_ISDIR(info.st_mode)) {
        detail = "folder";
        return cAccepted;
    }
    if (!S_ISREG(info.st_mode)) {
        detail = "not a regular file";
        return cRefused;
    }
    detail = std::to_string(static_cast<long long>(info.st_size));
    return cAccepted;
}

// The text checks run before any open, so a rejected path never touches the filesystem.
GPPJobPathGuard::Verdict GPPJobPathGuard::Check(std::string const& path, std::string& detail) const {
    if (!IsUsable()) {
        detail = "no folder";
        return cRefused;
    }
    std::string below;
    if (!SplitBelowFolder(path, below, detail))
        return cRefused;
    return OpenBelow(below, detail);
}
