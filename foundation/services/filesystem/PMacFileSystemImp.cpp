/*
 * Implements the file-system service over PMacFileSystemImpCocoa and POSIX calls. Path-based
 * methods turn a GPathName into native text or UTF-8 bytes, follow aliases where asked, call the
 * helper, and raise its 16-bit result codes through GetExceptionID and CheckForErrors, while
 * PathContext or TwoPathContext names the paths involved. A second group works on open folder
 * descriptors (FolderHandle) with *at calls that do not follow a final link, so private folders,
 * exclusive creation and name holds stay tied to the folder that was checked. HoldNewNameIn and
 * RemoveUnheldHiddenFilesIn coordinate through whole-file locks on hidden files named by
 * HoldNameOf.
 */
#include "services/filesystem/PMacFileSystemImp.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/GException.h"
#include "core/base/GCustomException.h"
#include "core/base/GExceptionLocation.h"
#include "core/bytes/GBuffer.h"
#include "core/text/GLngString.h"
#include "mac/filesystem/PMacFileErrors.h"
#include "mac/filesystem/PMacFileSystemImpCocoa.h"
#include "mac/filesystem/PMacFourCC.h"
#include "mac/filesystem/PMacTreeOperations.h"
#include "mac/filesystem/PUNIXFreeName.h"
#include "mac/filesystem/PUNIXFileSystemImp.h"
#include "mac/paths/PMacNativePath.h"
#include "mac/system/PSystem.h"
#include "mac/filesystem/PUNIXSystemException.h"

namespace {


using Cocoa = PMacFileSystemImpCocoa;
using Errors = PMacFileErrors;

// Tells any exception raised meanwhile which path the operation was working on.
class PathContext {
public:
    // mText is declared before mLocation, so it is built before mLocation is constructed from it;
    // the context lasts as long as the object's scope.
    explicit PathContext(GPathName const& path) : mText(path.GetNativePathString()), mLocation(mText) {}

private:
    GString mText;
    GExceptionLocation mLocation;
};

// The same for an operation on two paths: the text of id with the two paths put in.
class TwoPathContext {
public:
    // The readable text for id gets its parameters filled by the two native paths, first then
    // second; as in PathContext, the text member comes first, so Compose runs before the location
    // is built.
    TwoPathContext(int id, GPathName const& first, GPathName const& second)
        : mText(Compose(id, first, second)), mLocation(mText) {}

private:
    static GString Compose(int id, GPathName const& first, GPathName const& second) {
        GString text = GLngString(id).GetReadableString();
        text.SubstituteParams(first.GetNativePathString(), second.GetNativePathString());
        return text;
    }
    GString mText;
    GExceptionLocation mLocation;
};

// One run of result codes that map to consecutive exception ids.
struct CodeRange {
    int16_t first;  // the highest code of the run
    // The lowest code of the run; a run of one code has first equal to last.
    int16_t last;
    // The id given to first; each lower code adds one, so last gets firstID + (first - last).
    int firstID;
};

// The codes with ids of their own, in decreasing order; each run takes consecutive ids.
constexpr CodeRange cCodeRanges[] = {
    {-33, -51, 40000},     {-53, -54, 40019},     {-56, -57, 40021},     {-59, -59, 40023},
    {-61, -61, 40024},     {-120, -120, 40025},   {-122, -123, 40026},   {-127, -127, 40028},
    {-503, -503, 40029},   {-1300, -1304, 40030}, {-1306, -1306, 40035}, {-1309, -1310, 40036},
    {-1401, -1407, 40038}, {-1409, -1411, 40045}, {-1421, -1424, 40048}, {-5000, -5000, 40064},
};

// A path that cannot be converted throws the bad-name error instead of returning empty bytes.
std::string UTF8(GPathName const& path) {
    std::string bytes;
    if (!PMacNativePath::ToPathBytes(path.GetNativePathString(), bytes))
        PMacFileSystemImp::CheckForErrors(Errors::cBadName);
    return bytes;
}

// Turns an errno value into a result code and raises it the way helper codes are raised.
void ThrowErrno(int error) { PMacFileSystemImp::CheckForErrors(Errors::FromErrno(error)); }

// The reverse of UTF8: bytes that are not valid text throw the bad-name error.
GPathName PathFromUTF8(std::string const& bytes) {
    GString text;
    if (!PMacNativePath::FromUTF8(bytes, text))
        PMacFileSystemImp::CheckForErrors(Errors::cBadName);
    return PMacFileSystemImp::FromNative(text);
}

// A folder itself, not a link to one.
bool IsRealFolder(GPathName const& path) {
    // lstat is used, so a link to a folder does not count; a path that does not convert gives
    // false rather than an exception.
    std::string bytes;
    struct stat info {};
    return PMacNativePath::ToPathBytes(path.GetNativePathString(), bytes) && lstat(bytes.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// A free name beside item for a copy that is to replace it.
GPathName TemporaryBeside(GPathName const& item) { return PathFromUTF8(PMacTreeOperations::TemporaryBeside(UTF8(item))); }

// Same device and inode, links not followed; either item missing gives false, while a path that
// does not convert throws through UTF8.
bool SameItem(GPathName const& a, GPathName const& b) {
    struct stat one {};
    struct stat two {};
    return lstat(UTF8(a).c_str(), &one) == 0 && lstat(UTF8(b).c_str(), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

}  // namespace

bool PMacFileSystemImp::sCopyResourceForks = false;

// Example: code -35 falls in the run -33..-51 and gives 40000 + (-33 - -35) = 40002. Zero means
// success and gives 0; a code in no run, such as -1305 between two runs, gives the general
// exception id. The runs do not overlap, so the first match is the only one.
int PMacFileSystemImp::GetExceptionID(int16_t code) noexcept {
    if (code == 0)
        return 0;
    for (CodeRange const& range : cCodeRanges) {
        if (code <= range.first && code >= range.last)
            return range.firstID + (range.first - code);
    }
    return GException::cGeneralException;
}

// Zero returns quietly; a code without an id of its own throws a plain GException, any other a
// GSimpleException carrying the mapped id.
void PMacFileSystemImp::CheckForErrors(int16_t code) {
    const int id = GetExceptionID(code);
    if (id == 0)
        return;
    if (id == GException::cGeneralException)
        throw GException();
    throw GSimpleException(id);
}

// The text is read as a Mach-O style path string into a fresh GPathName.
GPathName PMacFileSystemImp::FromNative(GString const& text) {
    GPathName path;
    path.SetMachOPathString(text);
    return path;
}

// Any nonzero code throws, so a returned path is always the one the helper resolved.
GPathName PMacFileSystemImp::Resolved(GPathName const& path) {
    GPathName target;
    CheckForErrors(ResolveAlias(path, target, nullptr));
    return target;
}

// ---- Existence and aliases ----

bool PMacFileSystemImp::FolderExists(GPathName const& path) {
    // A missing item, a missing volume or denied access all read as no folder; other helper errors
    // are thrown. The alias is followed first, so an alias to a folder counts, and a failing
    // folder test on the target gives false.
    PathContext context(path);
    GString resolved;
    const int16_t code = Cocoa::ResolveAlias(Native(path), resolved, nullptr);
    if (code == Errors::cFileNotFound || code == Errors::cNoSuchVolume || code == Errors::cAccessDenied)
        return false;
    CheckForErrors(code);
    bool isFolder = false;
    return Cocoa::IsFolder(resolved, &isFolder) == Errors::cNoErr && isFolder;
}

// No result code is thrown here: a failed resolution other than the not-found case is false, and
// the folder test on the resolved item decides the rest.
bool PMacFileSystemImp::FileExists(GPathName const& path) {
    GString resolved;
    const int16_t code = Cocoa::ResolveAlias(Native(path), resolved, nullptr);
    if (code == Errors::cFileNotFound)
        return true;  // a broken alias is still a file
    if (code != Errors::cNoErr)
        return false;
    bool isFolder = true;
    return Cocoa::IsFolder(resolved, &isFolder) == Errors::cNoErr && !isFolder;
}

// wasAlias is cleared first so a failure leaves it false unless the helper sets it. target is
// written on success and also when the helper returns a path together with an error; otherwise it
// keeps its old value.
int16_t PMacFileSystemImp::ResolveAlias(GPathName const& path, GPathName& target, bool* wasAlias) {
    if (wasAlias != nullptr)
        *wasAlias = false;
    GString resolved;
    const int16_t code = Cocoa::ResolveAlias(Native(path), resolved, wasAlias);
    if (code == Errors::cNoErr || !resolved.IsEmpty())
        target = FromNative(resolved);
    return code;
}

// Throws on any failing code; the result says whether path was an alias, and target holds what the
// helper resolved.
bool PMacFileSystemImp::GetAliasTarget(GPathName const& path, GPathName& target) {
    PathContext context(path);
    bool wasAlias = false;
    CheckForErrors(ResolveAlias(path, target, &wasAlias));
    return wasAlias;
}

// Like GetAliasTarget, but a target that is not found gives false instead of throwing.
bool PMacFileSystemImp::AliasHasTarget(GPathName const& path, GPathName& target) {
    PathContext context(path);
    bool wasAlias = false;
    const int16_t code = ResolveAlias(path, target, &wasAlias);
    if (code == Errors::cFileNotFound)
        return false;
    CheckForErrors(code);
    return wasAlias;
}

bool PMacFileSystemImp::IsAlias(GPathName const& path) { return Cocoa::IsAlias(Native(path)); }

// ---- Creation ----

namespace {

// The folder that will hold path: its branch, followed when an alias, created when missing.
GPathName PreparedBranch(GPathName const& path) {
    // A missing branch is made by CreateFolder, which prepares its own branch first, so every
    // missing level below the nearest existing one is created; the recursion ends at the root or
    // at a path without a leaf, where CreateFolder returns false. An existence test that throws
    // counts as missing, leaving CreateFolder to report the problem. A created branch is returned
    // as is; an existing one goes through GetAliasTarget, falling back to branch when no target
    // comes back.
    const GPathName branch = path.GetBranch();
    bool exists = false;
    try {
        exists = PMacFileSystemImp::FolderExists(branch);
    } catch (GException const&) {
        exists = false;
    }
    if (!exists) {
        PMacFileSystemImp::CreateFolder(branch);
        return branch;
    }
    GPathName resolved;
    PMacFileSystemImp::GetAliasTarget(branch, resolved);
    return resolved.IsEmpty() ? branch : resolved;
}

// Compares the portable form, so only the bare root path matches.
bool IsRoot(GPathName const& path) { return path.GetPortablePath() == GString("/"); }

}  // namespace

// The root and a path without a leaf give false without touching the disk, which ends the
// recursion through PreparedBranch. A duplicate that is a folder gives false; a duplicate of any
// other kind is thrown. The folder is made under the prepared branch, so an alias in the branch
// leads into its target.
bool PMacFileSystemImp::CreateFolder(GPathName const& path) {
    PathContext context(path);
    if (IsRoot(path) || !path.HasLeaf())
        return false;
    GPathName folder = PreparedBranch(path);
    folder.Append(path.GetLeaf());
    const int16_t code = Cocoa::CreateFolder(Native(folder));
    if (code == Errors::cDuplicate && FolderExists(folder))
        return false;
    CheckForErrors(code);
    return true;
}

// The same steps as CreateFolder for a file, without the root check: a duplicate that is a file
// gives false, anything else already at the name is thrown.
bool PMacFileSystemImp::CreateFile(GPathName const& path) {
    PathContext context(path);
    GPathName file = PreparedBranch(path);
    file.Append(path.GetLeaf());
    const int16_t code = Cocoa::CreateFile(Native(file));
    if (code == Errors::cDuplicate && FileExists(file))
        return false;
    CheckForErrors(code);
    return true;
}

// path is changed in place when the extension is set, so the caller sees the name actually
// created. Creator and type are written even when the file already existed and false comes back.
bool PMacFileSystemImp::CreateFile(GPathName& path, GFileType const* type, bool setExtension) {
    if (setExtension && type != nullptr)
        SetExtensionFromType(path, *type);
    const bool created = CreateFile(path);
    if (type != nullptr)
        SetMacCreatorAndType(path, type->GetMacCreator(), type->GetMacType());
    return created;
}

// An existence test that throws counts as no folder, leaving CreateFolder to make it or report the
// error; an existing folder is true.
bool PMacFileSystemImp::CreateParentFolder(GPathName const& path) {
    const GPathName branch = path.GetBranch();
    try {
        if (FolderExists(branch))
            return true;
    } catch (GException const&) {
    }
    return CreateFolder(branch);
}

namespace {

using Fault = PMacFileSystemImp::FolderFault;

// The one rule for a private folder: an open folder is private when it is ours and nobody else
// may write into it. What others could have put into it while they could write is not undone by
// taking their rights back, so such a folder is refused; what they could only read or search is
// closed to them. cNone when it is private now.
Fault::Kind MakePrivate(int fd) {
    // Example: our own 0755 folder has no group or other write, so fchmod makes it 0700; 0775 is
    // refused as open to others. The mask 07700 keeps the owner bits and the set-id and sticky
    // bits while clearing every group and other bit.
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return Fault::cOther;
    if (!S_ISDIR(info.st_mode))
        return Fault::cNotAFolder;
    if (info.st_uid != geteuid())
        return Fault::cOthersFolder;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Fault::cOpenToOthers;
    return (info.st_mode & 077) == 0 || fchmod(fd, info.st_mode & 07700) == 0 ? Fault::cNone : Fault::cOther;
}

// A folder in which nobody else can rename, remove or replace a private folder of ours: the
// user's own or the system's, and when group or others may write into it, sticky (as /tmp).
// cNone when it is one.
Fault::Kind HoldsPrivateSafely(int fd) {
    // Example: /tmp owned by root with mode 1777 passes through its sticky bit; a folder of
    // another user fails whatever its mode, and our own 0775 folder without the sticky bit fails
    // as open but not sticky.
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return Fault::cOther;
    if (!S_ISDIR(info.st_mode))
        return Fault::cNotAFolder;
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return Fault::cOthersFolder;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0 ? Fault::cNone
                                                                                      : Fault::cOpenNotSticky;
}

// What a failed call's errno says of the folder it was about.
Fault::Kind KindOfErrno(int error) {
    switch (error) {
    case ENOENT:
        return Fault::cMissing;
    case ENOTDIR:
        return Fault::cNotAFolder;
    case ELOOP:
        return Fault::cLink;
    case EACCES:
    case EPERM:
    case EROFS:
        return Fault::cNotWritable;
    default:
        return Fault::cOther;
    }
}

// What a failed EnterFolderAt(at, name) says of the item there: a link is refused as ENOTDIR or
// ELOOP, whichever the system checks first.
Fault::Kind KindOfEntering(int at, char const* name, int error) {
    // fstatat without following tells a link apart from a real non-folder; other errors, or a link
    // gone meanwhile, fall back to KindOfErrno.
    struct stat info {};
    if ((error == ENOTDIR || error == ELOOP) && fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode))
        return Fault::cLink;
    return KindOfErrno(error);
}

// Says why, when the caller asks.
void Found(Fault* fault, Fault::Kind kind, std::string const& folder) {
    // A null fault or cNone leaves the record as it was, so success never overwrites an earlier
    // fault.
    if (fault != nullptr && kind != Fault::cNone) {
        fault->kind = kind;
        fault->folder = folder;
    }
}

// What a failed opening of the folder that holds a private folder says of it: one that is there
// but cannot be searched is not one the user can make a folder in.
Fault::Kind KindOfHolderErrno(int error) { return error == EACCES ? Fault::cNotOpen : KindOfErrno(error); }

// What a failed mkdirat says of the folder it was to make a folder in.
Fault::Kind KindOfMakingErrno(int error) {
    // Only the not-writable kinds are kept; missing, not-a-folder and link become cOther here.
    return KindOfErrno(error) == Fault::cNotWritable ? Fault::cNotWritable : Fault::cOther;
}

// O_NOFOLLOW makes a final link fail instead of being entered, and O_DIRECTORY refuses anything
// that is not a folder; the descriptor is closed on exec.
int EnterFolderAt(int at, char const* name) {
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One name of a folder, as the system calls take it: not empty, ".", ".." nor holding "/".
bool IsOneName(std::string const& name) {
    // Checked before every *at call, so a name can never climb out of the open folder or reach
    // past it.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The path of the folder that holds the item at path, and the item's name in it.
std::string HolderOf(std::string const& path, std::string& leaf) {
    // Examples: "/a/b/" gives holder "/a" and leaf "b"; "/a" gives "/" and "a"; "/" and a name
    // without any slash both give "/" and an empty leaf.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::string::size_type const slash = trimmed.rfind('/');
    leaf = slash == std::string::npos ? std::string() : trimmed.substr(slash + 1);
    return slash == std::string::npos || slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

// The folder that holds the item at path (its links followed: what counts is the folder reached),
// open, and the item's name in it; no descriptor for "/" or a path without a leaf.
PMacFileSystemImp::FolderHandle OpenHolder(std::string const& path, std::string& leaf) {
    // A leaf that is empty, ".", ".." or holds a slash gives an invalid handle with errno EINVAL
    // and the leaf cleared, so callers report it through errno as for a failed open. Unlike
    // EnterFolderAt, this open follows links in the holder path.
    std::string const holder = HolderOf(path, leaf);
    if (!IsOneName(leaf)) {
        leaf.clear();
        errno = EINVAL;
        return PMacFileSystemImp::FolderHandle();
    }
    return PMacFileSystemImp::FolderHandle(open(holder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

bool PMacFileSystemImp::CreatePrivateFolder(GPathName const& path, bool reuse, FolderFault* fault) {
    PathContext context(path);
    // The folder that holds it is not ours to make: a missing temporary folder stays missing.
    std::string const bytes = UTF8(path);
    // holderPath is worked out only to name the holder in a fault; OpenHolder splits the path
    // again and fills leaf itself.
    std::string leaf;
    std::string const holderPath = HolderOf(bytes, leaf);
    const FolderHandle holder = OpenHolder(bytes, leaf);
    if (holder.Get() < 0) {
        // errno is saved at once, since Found and the conversions that follow may overwrite it.
        int const error = errno;
        Found(fault, KindOfHolderErrno(error), holderPath);
        ThrowErrno(error);
    }
    // Refused as denied, not as a name taken: a search for a unique name stops here.
    Fault::Kind const held = HoldsPrivateSafely(holder.Get());
    if (held != Fault::cNone) {
        Found(fault, held, holderPath);
        ThrowErrno(EACCES);
    }
    // Made 0700 so the new folder is private from the start; the umask can only take bits away.
    if (mkdirat(holder.Get(), leaf.c_str(), 0700) == 0)
        return true;
    // Any error but EEXIST is thrown with its fault recorded; EEXIST means the name is taken, by a
    // folder or by anything else.
    if (errno != EEXIST) {
        int const error = errno;
        Found(fault, KindOfMakingErrno(error), holderPath);
        ThrowErrno(error);
    }
    // Without reuse a taken name is just false, so a caller can try another name.
    if (!reuse)
        return false;
    // Reuse only what is plainly ours: opened without following a link, then held to the rule.
    const FolderHandle existing(EnterFolderAt(holder.Get(), leaf.c_str()));
    // A link or a non-folder at the name fails to open and is judged by KindOfEntering; an opened
    // folder must pass MakePrivate, which may also tighten its mode.
    Fault::Kind const kind =
            existing.Get() < 0 ? KindOfEntering(holder.Get(), leaf.c_str(), errno) : MakePrivate(existing.Get());
    if (kind != Fault::cNone) {
        Found(fault, kind, bytes);
        // Any refusal throws the duplicate error and records the item's own path; a reused folder
        // returns false, since it was found, not made.
        throw GSimpleException(cDuplicate);
    }
    return false;
}

PMacFileSystemImp::FolderHandle PMacFileSystemImp::OpenPrivateFolder(GPathName const& root, GPathName const& folder,
                                                                      FolderFault* fault) {
    // Both paths must convert, root must be absolute and folder must begin with root's bytes;
    // otherwise no handle and a general fault.
    std::string top;
    std::string path;
    if (!PMacNativePath::ToPathBytes(Native(root), top) || !PMacNativePath::ToPathBytes(Native(folder), path) ||
        top[0] != '/' || path.compare(0, top.size(), top) != 0) {
        Found(fault, Fault::cOther, path);
        return FolderHandle();
    }
    std::string below = path.substr(top.size());
    // The prefix must end at a name boundary: root "/tmp/x" with folder "/tmp/xy" leaves "y" and
    // is refused, while "/tmp/x/y" leaves "/y". A root of "/" needs no such check.
    if (!below.empty() && below[0] != '/' && top != "/") {
        Found(fault, Fault::cOther, path);
        return FolderHandle();
    }
    FolderHandle current;
    // The root folder "/" is opened directly without following a link; a failed open is judged
    // from errno below.
    if (top == "/") {
        current.Reset(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
        std::string leaf;
        std::string const holderPath = HolderOf(top, leaf);
        // For any other root, the folder holding it must keep others from swapping it, and the
        // root is then entered by name from that descriptor without following a link, so the
        // checked holder and the entered folder belong together.
        FolderHandle const holder = OpenHolder(top, leaf);
        Fault::Kind const held = holder.Get() < 0 ? KindOfHolderErrno(errno) : HoldsPrivateSafely(holder.Get());
        if (held != Fault::cNone) {
            Found(fault, held, holderPath);
            return FolderHandle();
        }
        current.Reset(EnterFolderAt(holder.Get(), leaf.c_str()));
        if (current.Get() < 0) {
            Found(fault, KindOfEntering(holder.Get(), leaf.c_str(), errno), top);
            return FolderHandle();
        }
    }
    std::string reached = top;
    // The root itself must also be ours and is made private before anything is made inside it.
    Fault::Kind kind = current.Get() < 0 ? KindOfErrno(errno) : MakePrivate(current.Get());
    size_t start = 0;
    // Each name below root is made 0700 if missing, entered without following a link and held to
    // MakePrivate; the first fault ends the walk with reached naming the level that failed. Empty
    // names from doubled or trailing slashes are skipped.
    while (kind == Fault::cNone && start < below.size()) {
        size_t const slash = below.find('/', start);
        std::string const name = below.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? below.size() : slash + 1;
        if (name.empty())
            continue;
        // A name such as ".." is refused outright; EEXIST is accepted, the existing item then
        // having to pass the checks on entry.
        if (!IsOneName(name) || (mkdirat(current.Get(), name.c_str(), 0700) != 0 && errno != EEXIST)) {
            kind = IsOneName(name) ? KindOfMakingErrno(errno) : Fault::cOther;
            break;
        }
        reached += "/" + name;
        FolderHandle next(EnterFolderAt(current.Get(), name.c_str()));
        kind = next.Get() < 0 ? KindOfEntering(current.Get(), name.c_str(), errno) : MakePrivate(next.Get());
        // Moving next into current closes the previous level, which is not needed once the child
        // is open.
        current = std::move(next);
    }
    if (kind != Fault::cNone) {
        Found(fault, kind, reached);
        return FolderHandle();
    }
    // Example: root "/tmp/r" and folder "/tmp/r/a/b" enter r through /tmp, then make and enter a
    // and b, returning b's descriptor.
    return current;
}

// A path that does not convert gives an invalid handle rather than an exception.
PMacFileSystemImp::FolderHandle PMacFileSystemImp::OpenFolder(GPathName const& folder) {
    std::string path;
    if (!PMacNativePath::ToPathBytes(Native(folder), path))
        return FolderHandle();
    return OpenFolder(path);
}

// Links are followed here, unlike in the private-folder methods.
PMacFileSystemImp::FolderHandle PMacFileSystemImp::OpenFolder(std::string const& pathBytes) {
    return FolderHandle(open(pathBytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The name must be one component. Folders are made 0700 and files created exclusively without
// following a link, their descriptor closed at once; false means the name was taken, any other
// failure is thrown.
bool PMacFileSystemImp::CreateNewItemIn(FolderHandle const& folder, GString const& leaf, bool isFolder) {
    std::string name;
    if (!PMacNativePath::ToPathBytes(leaf, name) || !IsOneName(name))
        CheckForErrors(Errors::cBadName);
    bool made = false;
    if (isFolder) {
        made = mkdirat(folder.Get(), name.c_str(), 0700) == 0;
    } else {
        FolderHandle const file(
            openat(folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        made = file.Get() >= 0;
    }
    if (!made && errno != EEXIST)
        ThrowErrno(errno);
    return made;
}

// Looked at without following a link, so a dangling link still counts as there; only ENOENT means
// absent, other errors are thrown.
bool PMacFileSystemImp::ItemExistsIn(FolderHandle const& folder, GString const& leaf) {
    std::string name;
    if (!PMacNativePath::ToPathBytes(leaf, name) || !IsOneName(name))
        CheckForErrors(Errors::cBadName);
    struct stat info {};
    if (fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        ThrowErrno(errno);
    return false;
}

namespace {

// An open-file-description lock on the whole file, taken without waiting: it conflicts with every
// other open of the file, in this process too, and goes with the process.
bool LockWhole(int fd) {
    // The zeroed l_start and l_len cover the whole file however it grows; F_OFD_SETLK fails at
    // once when another open holds a conflicting lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether name in the open folder still leads to the open file (not followed).
bool NamesFile(int folder, std::string const& name, int file) {
    // A name that was renamed away or replaced gives a different device and inode, or none at all.
    struct stat named {};
    struct stat mine {};
    return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(file, &mine) == 0 &&
           named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

}  // namespace

// The hold owns both descriptors; mName is relative to mFolder.
PMacFileSystemImp::NameHold::NameHold(FolderHandle folder, std::string name, FolderHandle file)
    : mFolder(std::move(folder)),
      mName(std::move(name)),
      mFile(std::move(file)) {}

// The hold's own name is given up before the other's is taken over; self-assignment does nothing,
// so it never releases what it keeps.
PMacFileSystemImp::NameHold& PMacFileSystemImp::NameHold::operator=(NameHold&& other) noexcept {
    if (this != &other) {
        Release();
        mFolder = std::move(other.mFolder);
        mName = std::move(other.mName);
        mFile = std::move(other.mFile);
    }
    return *this;
}

void PMacFileSystemImp::NameHold::Release() noexcept {
    // Removed while still locked: a sweep never finds the name without its holder.
    if (mFile.Get() >= 0 && NamesFile(mFolder.Get(), mName, mFile.Get()))
        unlinkat(mFolder.Get(), mName.c_str(), 0);
    // Closing the file ends the lock; the folder descriptor goes too, leaving an empty hold.
    mFile.Reset();
    mFolder.Reset();
}

// Gives an empty hold when the name is taken or lost to a sweep; a bad name or any other create
// failure is thrown.
PMacFileSystemImp::NameHold PMacFileSystemImp::HoldNewNameIn(FolderHandle const& folder, GString const& leaf) {
    std::string name;
    if (!PMacNativePath::ToPathBytes(leaf, name) || !IsOneName(name))
        CheckForErrors(Errors::cBadName);
    // Read-write so the write lock can be taken; O_EXCL lets only one creator win the name.
    FolderHandle file(openat(folder.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        if (errno == EEXIST)
            return NameHold();
        ThrowErrno(errno);
    }
    // A sweep that found the new file before it was locked holds it or has removed it: the name is
    // then not ours, and what is left of it is the sweep's to remove.
    if (!LockWhole(file.Get()) || !NamesFile(folder.Get(), name, file.Get()))
        return NameHold();
    // The hold keeps its own duplicate of the folder, independent of the caller's handle. If the
    // duplicate fails, the new file is removed before the errno is thrown.
    FolderHandle kept(fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0));
    if (kept.Get() < 0) {
        int const error = errno;
        unlinkat(folder.Get(), name.c_str(), 0);
        ThrowErrno(error);
    }
    return NameHold(std::move(kept), name, std::move(file));
}

namespace {

// The hidden regular files of the user's own in the open folder, by name; false when it cannot
// be listed.
bool ListHiddenFiles(int folder, std::vector<std::string>& names) {
    // Only names beginning with a dot that are regular files of the effective user, looked at
    // without following links; names is cleared first, so a failed listing leaves it empty.
    std::vector<std::string> all;
    names.clear();
    if (PMacTreeOperations::ListNamesIn(folder, all) != 0)
        return false;
    for (std::string const& name : all) {
        struct stat info {};
        if (name[0] == '.' && fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid())
            names.push_back(name);
    }
    return true;
}

// The suffix of hold names; its length without the terminator, 5, is what the helpers strip.
constexpr char cHoldSuffix[] = ".held";

// The folder a hold's file held, while the hold is the sweep's: removed only when it is empty, a
// real folder (never a link: the removal does not follow one) and the user's own.
void RemoveEmptyHeldFolder(int folder, std::string const& hold) {
    // Example: ".Foo.held" gives the folder name "Foo"; a name of six characters or fewer, or
    // without the suffix, is left alone.
    std::size_t const suffix = sizeof cHoldSuffix - 1;
    if (hold.size() <= 1 + suffix || hold.compare(hold.size() - suffix, suffix, cHoldSuffix) != 0)
        return;
    std::string const name = hold.substr(1, hold.size() - 1 - suffix);
    struct stat info {};
    if (!IsOneName(name) || fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return;
    // Fails for a folder with anything in it, which stays.
    unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// The half packages the host was making for the name a hold's file held: hidden real folders of
// the user's own named ".<name>." and five letters or digits beside it, filled under that name and
// moved to the name only when whole. Removed with all they hold, never through a link.
void RemoveHalfPackages(int folder, std::string const& hold, std::vector<std::string> const& names) {
    // Example: for ".Foo.held" the prefix is ".Foo.", so ".Foo.a9Z3k" matches, while ".Foo.abc" or
    // ".Foo.ab-cd" do not. Each match is checked again as a real folder of ours before
    // RemoveTreeIn.
    std::size_t const suffix = sizeof cHoldSuffix - 1;
    if (hold.size() <= 1 + suffix || hold.compare(hold.size() - suffix, suffix, cHoldSuffix) != 0)
        return;
    std::string const prefix = hold.substr(0, hold.size() - suffix) + ".";
    for (std::string const& name : names) {
        if (name.size() != prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool random = true;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            char const c = name[i];
            random = random && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        }
        struct stat info {};
        if (random && IsOneName(name) && fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode) && info.st_uid == geteuid())
            PMacTreeOperations::RemoveTreeIn(folder, name);
    }
}

}  // namespace

// Example: "Foo" gives ".Foo.held", the form RemoveEmptyHeldFolder strips back to "Foo".
GString PMacFileSystemImp::HoldNameOf(GString const& leaf) {
    GString name(".");
    name += leaf;
    name += GString(cHoldSuffix);
    return name;
}

bool PMacFileSystemImp::RemoveUnheldHiddenFilesIn(FolderHandle const& folder) {
    // Each file found is locked before anything goes: a holder that locks later finds its name
    // gone and gives it up. A second listing finds a holder's file that the first one, running
    // while names came, may have missed beside a file of its own.
    std::vector<std::pair<std::string, FolderHandle>> locked;
    // Names already locked are skipped and a name gone since the listing is passed over. One that
    // cannot be opened or locked makes the whole sweep return false before anything is removed.
    // O_NONBLOCK keeps the open from waiting on a special file.
    auto const lockAll = [&](std::vector<std::string> const& names) {
        for (std::string const& name : names) {
            bool seen = false;
            for (auto const& item : locked)
                seen = seen || item.first == name;
            if (seen)
                continue;
            FolderHandle file(openat(folder.Get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.Get() < 0) {
                if (errno == ENOENT)
                    continue;
                return false;
            }
            if (!LockWhole(file.Get()))
                return false;
            locked.emplace_back(name, std::move(file));
        }
        return true;
    };
    std::vector<std::string> names;
    // The locks gathered in locked stay held until the function returns, covering every removal
    // below.
    if (!ListHiddenFiles(folder.Get(), names) || !lockAll(names) || !ListHiddenFiles(folder.Get(), names) ||
        !lockAll(names))
        return false;
    // Listed afresh, so half packages beside each hold are matched against what is there now.
    std::vector<std::string> all;
    if (PMacTreeOperations::ListNamesIn(folder.Get(), all) != 0)
        return false;
    bool removed = true;
    for (auto const& item : locked) {
        // A name no longer leading to its locked file is skipped, so nothing put under it since is
        // removed.
        if (!NamesFile(folder.Get(), item.first, item.second.Get()))
            continue;
        RemoveHalfPackages(folder.Get(), item.first, all);
        RemoveEmptyHeldFolder(folder.Get(), item.first);
        // The hold file goes last, while still locked; only a failed removal of a hold file turns
        // the result false.
        if (unlinkat(folder.Get(), item.first.c_str(), 0) != 0)
            removed = false;
    }
    return removed;
}

// Names that do not convert to text are left out; a folder that cannot be listed, or an exception
// while building the list, gives an empty list.
std::vector<GString> PMacFileSystemImp::ListOwnFoldersIn(FolderHandle const& folder) {
    std::vector<GString> leaves;
    std::vector<std::string> names;
    if (PMacTreeOperations::ListNamesIn(folder.Get(), names) != 0)
        return leaves;
    try {
        for (std::string const& name : names) {
            struct stat info {};
            GString leaf;
            if (IsOneName(name) && fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(info.st_mode) && info.st_uid == geteuid() && PMacNativePath::FromUTF8(name, leaf))
                leaves.push_back(leaf);
        }
    } catch (...) {
        leaves.clear();
    }
    return leaves;
}

// Looked at without following links; ENOENT is cMissing, while any other failure, or a bad name,
// is cUnknown.
PMacFileSystemImp::ItemKind PMacFileSystemImp::GetItemKindIn(FolderHandle const& folder, std::string const& name) {
    struct stat info {};
    if (!IsOneName(name))
        return ItemKind::cUnknown;
    if (fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? ItemKind::cMissing : ItemKind::cUnknown;
    if (S_ISDIR(info.st_mode))
        return ItemKind::cFolder;
    return S_ISLNK(info.st_mode) ? ItemKind::cLink : ItemKind::cOther;
}

// Enters by name without following a link. Only a missing name with make set leads to mkdirat with
// 0755; EEXIST from a creator in between is accepted, and the second entry keeps the same no-link
// rule.
PMacFileSystemImp::FolderHandle PMacFileSystemImp::EnterFolderIn(FolderHandle const& folder, std::string const& name,
                                                                 bool make) {
    if (!IsOneName(name))
        return FolderHandle();
    FolderHandle entered(EnterFolderAt(folder.Get(), name.c_str()));
    if (entered.Get() >= 0 || errno != ENOENT || !make)
        return entered;
    if (mkdirat(folder.Get(), name.c_str(), 0755) != 0 && errno != EEXIST)
        return FolderHandle();
    return FolderHandle(EnterFolderAt(folder.Get(), name.c_str()));
}

// taken is true only when the open failed with EEXIST; a bad name or any other failure gives an
// invalid handle with taken false.
PMacFileSystemImp::FileHandle PMacFileSystemImp::CreateNewFileIn(FolderHandle const& folder, std::string const& name,
                                                                 bool& taken) {
    taken = false;
    if (!IsOneName(name))
        return FileHandle();
    FileHandle file(openat(folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    taken = file.Get() < 0 && errno == EEXIST;
    return file;
}

// Both names must be single components; renameat replaces an item already at to when the kinds
// allow it.
bool PMacFileSystemImp::RenameItemIn(FolderHandle const& folder, std::string const& from, std::string const& to) {
    return IsOneName(from) && IsOneName(to) && renameat(folder.Get(), from.c_str(), folder.Get(), to.c_str()) == 0;
}

bool PMacFileSystemImp::RemoveFileIn(FolderHandle const& folder, std::string const& name) {
    return IsOneName(name) && unlinkat(folder.Get(), name.c_str(), 0) == 0;
}

std::string PMacFileSystemImp::HiddenNameBeside(std::string const& pathBytes) {
    return PUNIXFreeName::HiddenBeside(pathBytes);
}

int PMacFileSystemImp::PlaceNewFile(std::string const& fromBytes, std::string const& toBytes) {
    return PUNIXFreeName::PlaceNewFile(fromBytes, toBytes);
}

PMacFileSystemImp::FileHandle PMacFileSystemImp::OpenFileToRead(std::string const& pathBytes, bool& missing) {
    // Not blocking on a FIFO: what is not a regular file is refused after the open.
    FileHandle file(open(pathBytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // missing tells ENOENT apart from other failures, which also give an invalid handle.
    missing = file.Get() < 0 && errno == ENOENT;
    return file;
}

// An invalid handle stays invalid; otherwise a close-on-exec duplicate sharing the same open file
// and its offset.
PMacFileSystemImp::FileHandle PMacFileSystemImp::Duplicate(FileHandle const& file) {
    return FileHandle(file.Get() < 0 ? -1 : fcntl(file.Get(), F_DUPFD_CLOEXEC, 0));
}

// False for an invalid handle or anything not a regular file, size then left untouched.
bool PMacFileSystemImp::GetRegularFileSize(FileHandle const& file, uint64_t& size) {
    struct stat info {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = uint64_t(info.st_size);
    return true;
}

// Loops over partial writes and retries EINTR; a write of zero bytes counts as failure, so the
// loop cannot spin.
bool PMacFileSystemImp::WriteAll(FileHandle const& file, void const* data, size_t length) {
    auto const* bytes = static_cast<char const*>(data);
    while (length > 0) {
        ssize_t const n = write(file.Get(), bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

// pread leaves the descriptor's own offset alone. Fewer bytes than asked come back only at end of
// file, such as 40 when 100 are asked 40 bytes from the end; an error gives -1 even after some
// bytes were read.
int64_t PMacFileSystemImp::ReadAt(FileHandle const& file, uint64_t offset, void* buffer, size_t length) {
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t const n = pread(file.Get(), bytes + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

// ORs mode into the current permission bits, then clears group and other write. Example: 0600 with
// mode 077 gives 0677 less 022, that is 0655.
bool PMacFileSystemImp::AddPermissions(FileHandle const& item, unsigned mode) {
    struct stat info {};
    if (fstat(item.Get(), &info) != 0)
        return false;
    mode_t const wanted = ((info.st_mode & 0777) | (mode & 0777)) & ~mode_t(S_IWGRP | S_IWOTH);
    return fchmod(item.Get(), wanted) == 0;
}

// Reads from the file's current offset, not its start. The size check here rejects only what is
// already too big; the running total below enforces maxSize while reading.
PMacFileSystemImp::FileHandle PMacFileSystemImp::SealedCopyOf(FileHandle const& file, uint64_t maxSize) {
    uint64_t size = 0;
    if (!GetRegularFileSize(file, size) || size > maxSize)
        return FileHandle();
    // An anonymous memory file that accepts seals; the name is only a label.
    FileHandle copy(memfd_create("zip-archive", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (copy.Get() < 0)
        return FileHandle();
    // The file may grow or shrink while it is copied: what it holds at the end, within maxSize.
    std::vector<char> buffer(64 * 1024);
    uint64_t total = 0;
    for (;;) {
        ssize_t const n = read(file.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileHandle();
        if (n == 0)
            break;
        total += uint64_t(n);
        if (total > maxSize || !WriteAll(copy, buffer.data(), size_t(n)))
            return FileHandle();
    }
    // The seals fix the copy's size and contents and forbid further seals; the copy's own offset
    // is left at its end.
    if (fcntl(copy.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return FileHandle();
    return copy;
}

// stat or lstat according to followLink; an empty path or one that does not convert is false.
bool PMacFileSystemImp::IsRegularFile(GPathName const& path, bool followLink) {
    std::string bytes;
    struct stat info {};
    if (path.IsEmpty() || !PMacNativePath::ToPathBytes(Native(path), bytes))
        return false;
    int const looked = followLink ? stat(bytes.c_str(), &info) : lstat(bytes.c_str(), &info);
    return looked == 0 && S_ISREG(info.st_mode);
}

// Follows links; true only for a folder with both the sticky bit and write for others.
bool PMacFileSystemImp::IsSharedFolder(GPathName const& path) {
    std::string folder;
    struct stat info {};
    return PMacNativePath::ToUTF8(Native(path), folder) && stat(folder.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
}

// ---- Removal ----

bool PMacFileSystemImp::RemoveFileNoCheckIfFile(GPathName const& path) {
    // A locked item is unlocked for the removal and locked again when the removal fails for any
    // reason but not found. A missing item gives false without throwing.
    const GString item = Native(path);
    const bool locked = Cocoa::GetFileLockStatus(item);
    if (locked)
        Cocoa::SetAliasObjectLocked(item, false);
    const int16_t code = Cocoa::RemoveItem(item, Cocoa::cDeleteAny);
    if (code != Errors::cNoErr && code != Errors::cFileNotFound && locked)
        Cocoa::SetAliasObjectLocked(item, true);
    if (code != Errors::cFileNotFound)
        CheckForErrors(code);
    return code == Errors::cNoErr;
}

// A folder at path is refused with the is-a-folder error; nothing there gives false.
bool PMacFileSystemImp::RemoveFile(GPathName const& path) {
    PathContext context(path);
    if (FileExists(path))
        return RemoveFileNoCheckIfFile(path);
    if (FolderExists(path))
        throw GSimpleException(cIsDirectory);
    return false;
}

// A non-folder is refused with the not-a-folder error. An alias to a folder passes FolderExists,
// and then only the alias is removed. Not found and access denied give false without throwing.
bool PMacFileSystemImp::RemoveFolderOnly(GPathName const& path) {
    PathContext context(path);
    if (!FolderExists(path)) {
        if (FileExists(path))
            throw GSimpleException(cNotAFolder);
        return false;
    }
    if (IsAlias(path))
        return RemoveFileNoCheckIfFile(path);
    const int16_t code = Cocoa::RemoveItem(Native(path), Cocoa::cDeleteFolder);
    if (code != Errors::cFileNotFound && code != Errors::cAccessDenied)
        CheckForErrors(code);
    return code == Errors::cNoErr;
}

// The path the item reached in the trash is not used.
void PMacFileSystemImp::MoveFileToTrash(GPathName const& path) {
    PathContext context(path);
    GString trashed;
    Cocoa::MoveObjectToTrash(Native(path), trashed);
}

// ---- Listing for the recursive operations ----

GTable<PMacFileSystemImp::FolderEntry> PMacFileSystemImp::ListFolder(GPathName const& folder,
                                                                     std::vector<std::string>* untexted) {
    // An alias to a folder is listed through its target, so the entries' paths lie under the
    // target.
    GPathName listed = folder;
    GetAliasTarget(folder, listed);
    const std::string bytes = UTF8(listed);
    GTable<Cocoa::IteratorCacheItem> cache;
    std::vector<std::string> unnamed;
    int failure = 0;
    // A failing helper throws with the errno it reported and the listed path.
    if (!Cocoa::ListFolder(cache, bytes.c_str(), nullptr, &unnamed, &failure))
        Errors::ThrowInternalFor(failure, bytes);
    // A name that is not valid text throws EILSEQ naming the first such name, unless the caller
    // takes them in untexted, where they are appended.
    if (untexted == nullptr && !unnamed.empty())
        Errors::ThrowInternalFor(EILSEQ, bytes + "/" + unnamed.front());
    if (untexted != nullptr)
        untexted->insert(untexted->end(), unnamed.begin(), unnamed.end());
    GTable<FolderEntry> entries;
    for (int i = 0; i < cache.GetCount(); ++i) {
        FolderEntry entry;
        entry.path = FromNative(cache[i].path);
        entry.isAlias = cache[i].isAlias;
        entry.isRegular = cache[i].isRegular;
        bool isFolder = cache[i].isFolder;
        bool known = true;
        if (entry.isAlias) {
            // A file through the alias counts as a file; a folder or nothing is neither.
            GString target;
            known = Cocoa::ResolveAlias(cache[i].path, target, nullptr) == Errors::cNoErr &&
                    Cocoa::IsFolder(target, &isFolder) == Errors::cNoErr;
        }
        // A plain entry keeps the helper's folder flag; isFile is set for anything known that is
        // not a folder.
        entry.isFolder = known && isFolder && !entry.isAlias;
        entry.isFile = known && !isFolder;
        entries.AddItem(entry);
    }
    return entries;
}

// Only the source folder's alias is followed; the destination is used as given.
void PMacFileSystemImp::CopyEntryByName(GPathName const& srcFolder, std::string const& name,
                                        GPathName const& destFolder, bool overwrite, bool keepExisting) {
    GPathName listed = srcFolder;
    GetAliasTarget(srcFolder, listed);
    Cocoa::CopyEntryByName(Native(listed), name, Native(destFolder), overwrite, keepExisting);
}

// Throws a custom internal error naming copyPath when it lies inside source.
void PMacFileSystemImp::CheckNotInside(GPathName const& copyPath, GPathName const& source) {
    if (!Cocoa::IsInside(Native(copyPath), Native(source)))
        return;
    GString text("A folder cannot be copied into itself: ");
    text += Native(copyPath);
    throw GCustomException(Errors::cInternalError, text);
}

// ---- Moving and copying ----

GPathName PMacFileSystemImp::DestinationFolder(GPathName const& destFolder) {
    // A missing folder is created and returned as given; an existing one is replaced by its alias
    // target when one comes back.
    if (!FolderExists(destFolder)) {
        CreateFolder(destFolder);
        return destFolder;
    }
    GPathName folder;
    GetAliasTarget(destFolder, folder);
    return folder.IsEmpty() ? destFolder : folder;
}

// The helper takes the destination first and the source second.
bool PMacFileSystemImp::ReplaceItem(GPathName const& src, GPathName const& dest) {
    return Cocoa::ReplaceItem(UTF8(dest).c_str(), UTF8(src).c_str());
}

namespace {

// Moves src to newPath, an existing item there being replaced in one step. A move that cannot
// complete fails with the source whole (the engine checks the source before copying it across
// file systems); a removal that still fails is reported, never dropped.
void MoveInto(GPathName const& src, GPathName const& newPath, bool replace) {
    // replace is set by the caller when the name is already taken.
    if (replace) {
        PMacFileSystemImp::ReplaceItem(src, newPath);
        return;
    }
    Cocoa::RenameItem(src.GetNativePathString(), newPath.GetNativePathString());
}

void MoveItemTo(GPathName const& src, GPathName const& destFolder, GPathName& newPath, bool overwrite,
                bool isFolder) {
    // A source that exists as the other kind is reported as not found.
    if (isFolder ? PMacFileSystemImp::FileExists(src) : PMacFileSystemImp::FolderExists(src))
        throw GSimpleException(PMacFileSystemImp::cFileNotFound);
    GPathName folder = destFolder;
    // An existing destination is followed through an alias; a missing one is created.
    if (PMacFileSystemImp::FolderExists(destFolder))
        PMacFileSystemImp::GetAliasTarget(destFolder, folder);
    else
        PMacFileSystemImp::CreateFolder(destFolder);
    newPath = folder;
    newPath.Append(src.GetLeaf());
    const GString source = src.GetNativePathString();
    const GString moving = newPath.GetNativePathString();
    // From here on, exceptions name both paths.
    TwoPathContext context(PMacFileSystemImp::cMovingContext, src, newPath);
    // Equal paths that are also the same item need nothing done.
    if (src == newPath && SameItem(src, newPath))
        return;  // already in place
    // Both tests are used, so a dangling alias at newPath also counts as taken.
    const bool taken = PMacFileSystemImp::FileExists(newPath) || PMacFileSystemImp::FolderExists(newPath);
    if (taken && !overwrite)
        throw GSimpleException(PMacFileSystemImp::cDuplicate);
    // A file moved over a folder would take the whole folder with it.
    if (taken && !isFolder && IsRealFolder(newPath))
        throw GSimpleException(PMacFileSystemImp::cIsDirectory);
    // A locked source is unlocked for the move. If the move throws, the lock is put back only
    // while the source is still there; on success the item is locked again at its new path.
    const bool locked = Cocoa::GetFileLockStatus(source);
    if (locked)
        Cocoa::SetAliasObjectLocked(source, false);
    try {
        MoveInto(src, newPath, taken);
    } catch (GException const&) {
        if (locked && PMacFileSystemImp::FileExists(src))
            Cocoa::SetAliasObjectLocked(source, true);
        throw;
    }
    if (locked)
        Cocoa::SetAliasObjectLocked(moving, true);
}

}  // namespace

void PMacFileSystemImp::MoveFileTo(GPathName const& src, GPathName const& destFolder, GPathName& newPath,
                                   bool overwrite) {
    MoveItemTo(src, destFolder, newPath, overwrite, false);
}

// The new path is worked out and dropped.
void PMacFileSystemImp::MoveFileTo(GPathName const& src, GPathName const& destFolder, bool overwrite) {
    GPathName scratch;
    MoveItemTo(src, destFolder, scratch, overwrite, false);
}

void PMacFileSystemImp::MoveFolderTo(GPathName const& src, GPathName const& destFolder, GPathName& newPath,
                                     bool overwrite) {
    MoveItemTo(src, destFolder, newPath, overwrite, true);
}

// With resolveSource an alias is copied as its target's content, yet the copy keeps the leaf of
// src: an alias named Report pointing at /x/Data.txt gives destFolder/Report.
void PMacFileSystemImp::CopyFileTo(GPathName const& src, GPathName const& destFolder, GPathName& newPath,
                                   bool overwrite, bool resolveSource) {
    PathContext context(src);
    const GPathName source = resolveSource ? Resolved(src) : src;
    newPath = DestinationFolder(destFolder);
    newPath.Append(src.GetLeaf());
    CopyFileAs(source, newPath, overwrite);
}

void PMacFileSystemImp::CopyFileAs(GPathName const& source, GPathName const& newPath, bool overwrite,
                                   bool listedRegular) {
    const GString to = Native(newPath);
    std::string target;
    // Straight to a free name (the engine creates it exclusively); a taken one is looked at below.
    const bool named = PMacNativePath::ToUTF8(to, target);
    // Returns once the copy to a free name succeeds. When the name does not convert, the steps
    // below run with info left zeroed, so the folder check does not fire.
    if (named && Cocoa::CopyFileToFree(Native(source), to, listedRegular))
        return;
    struct stat info {};
    if (named && lstat(target.c_str(), &info) != 0 && errno == ENOENT) {
        // Freed meanwhile: the plain copy again, as if it had been free from the start.
        Cocoa::CopyFileTo(Native(source), to);
        return;
    }
    // An item already there blocks the copy unless overwrite is set.
    if (!overwrite && (FileExists(newPath) || FolderExists(newPath)))
        throw GSimpleException(cDuplicate);
    // A copy replaces a file or link, never a folder and all below it.
    if (S_ISDIR(info.st_mode))
        throw GSimpleException(cIsDirectory);
    // The copy is complete beside the old item before it takes its place.
    const GPathName temporary = TemporaryBeside(newPath);
    Cocoa::CopyFileTo(Native(source), Native(temporary), true);
    try {
        // If the replacement throws, the temporary copy is removed and the error passed on.
        ReplaceItem(temporary, newPath);
    } catch (...) {
        Cocoa::RemoveItem(Native(temporary), Cocoa::cDeleteAny);
        throw;
    }
}

// path changes only after the rename succeeds; exists is worked out by the caller for the kind
// being renamed.
void PMacFileSystemImp::RenameItemInPlace(GPathName& path, GString const& newLeaf, bool exists) {
    PathContext context(path);
    if (!exists)
        throw GSimpleException(cFileNotFound);
    GPathName renamed = path.GetBranch();
    renamed.Append(newLeaf);
    TwoPathContext moving(cMovingContext, path, renamed);
    Cocoa::RenameItem(Native(path), Native(renamed));
    path = renamed;
}

void PMacFileSystemImp::RenameFile(GPathName& path, GString const& newLeaf) {
    RenameItemInPlace(path, newLeaf, FileExists(path));
}

void PMacFileSystemImp::RenameFile(GPathName& path, GString const& newLeaf, GFileType const* type,
                                   bool setExtension) {
    // The extension is worked out on the new leaf in the same folder before renaming; creator and
    // type are then set on the renamed file when a type is given.
    GString leaf = newLeaf;
    if (setExtension && type != nullptr) {
        GPathName named = path.GetBranch();
        named.Append(newLeaf);
        SetExtensionFromType(named, *type);
        leaf = named.GetLeaf();
    }
    RenameFile(path, leaf);
    if (type != nullptr)
        SetMacCreatorAndType(path, type->GetMacCreator(), type->GetMacType());
}

void PMacFileSystemImp::RenameFolder(GPathName& path, GString const& newLeaf) {
    RenameItemInPlace(path, newLeaf, FolderExists(path));
}

// ---- Locks ----

int PMacFileSystemImp::GetAliasObjectLocked(GPathName const& path) {
    // An item lock wins over a volume lock.
    const GString item = Native(path);
    if (Cocoa::GetFileLockStatus(item))
        return cItemLocked;
    return Cocoa::GetVolumeLockStatusByFilePath(item) ? cVolumeLocked : cNotLocked;
}

int PMacFileSystemImp::GetObjectLocked(GPathName const& path) {
    PathContext context(path);
    return GetAliasObjectLocked(Resolved(path));
}

bool PMacFileSystemImp::IsItemLocked(GPathName const& path) {
    PathContext context(path);
    return Cocoa::GetFileLockStatus(Native(Resolved(path)));
}

void PMacFileSystemImp::SetObjectLocked(GPathName const& path, bool locked) {
    PathContext context(path);
    Cocoa::SetAliasObjectLocked(Native(Resolved(path)), locked);
}

void PMacFileSystemImp::SetAliasObjectLocked(GPathName const& path, bool locked) {
    Cocoa::SetAliasObjectLocked(Native(path), locked);
}

// Any lock counts as in use before the UNIX check runs on the resolved path.
bool PMacFileSystemImp::FileInUse(GPathName const& path) {
    PathContext context(path);
    const GPathName resolved = Resolved(path);
    if (GetAliasObjectLocked(resolved) != cNotLocked)
        return true;
    return PUNIXFileSystemImp::FileInUse(Native(resolved));
}

bool PMacFileSystemImp::IsBeingCopied(GPathName const& path) {
    PathContext context(path);
    GFileType const* type = GetFileTypePtr(path);
    // Certain type codes answer true at once: one fixed code and the 32 codes that differ from a
    // fixed value only in their low five bits. Otherwise the helper checks whether the resolved
    // file is busy.
    if (type != nullptr && (type->GetMacType() == PMacFourCC::Of("brok") || (type->GetMacType() & ~0x1Fu) == 0x627A7920u))
        return true;
    return Cocoa::IsFileBusy(Native(Resolved(path)));
}

// ---- File types ----

GFileType const* PMacFileSystemImp::GetFileTypePtr(GPathName const& path) {
    // A missing item is typed by its extension alone. Zero creator and type, or one particular
    // generic pair, also fall back to the extension, here of the resolved path; any other pair is
    // looked up together with that extension.
    PathContext context(path);
    if (!FileExists(path) && !FolderExists(path))
        return GFileType::GetFromExtension(path.GetExtension());
    const GPathName resolved = Resolved(path);
    uint32_t creator = 0;
    uint32_t type = 0;
    Cocoa::GetMacCreatorAndType(Native(resolved), creator, type);
    const GString extension = resolved.GetExtension();
    const bool generic = creator == PMacFourCC::Of("LMAN") && type == PMacFourCC::Of("TEXT");
    if (generic || (creator == 0 && type == 0))
        return GFileType::GetFromExtension(extension);
    return GFileType::GetFromCreatorAndType(creator, type, extension);
}

// An alias is replaced by its target in path. When the extension must change, RenameFile renames
// and sets creator and type together; otherwise only a file is accepted, anything else throwing
// the is-a-folder error.
void PMacFileSystemImp::SetFileType(GPathName& path, GFileType const& type, bool setExtension) {
    PathContext context(path);
    if (IsAlias(path))
        path = Resolved(path);
    if (setExtension && path.GetExtension() != type.GetExtension() && !type.GetExtension().IsEmpty()) {
        RenameFile(path, path.GetLeaf(), &type, true);
        return;
    }
    if (!FileExists(path))
        throw GSimpleException(cIsDirectory);
    SetMacCreatorAndType(path, type.GetMacCreator(), type.GetMacType());
}

void PMacFileSystemImp::SetExtensionFromType(GPathName& path, GFileType const& type) {
    // An empty extension on the type leaves the path unchanged.
    if (!type.GetExtension().IsEmpty())
        path.ReplaceExtension(type.GetExtension());
}

void PMacFileSystemImp::SetMacCreatorAndType(GPathName const& path, uint32_t creator, uint32_t type) {
    Cocoa::SetMacCreatorAndType(Native(path), creator, type);
}

// ---- Dates ----

void PMacFileSystemImp::GetCreationDateTime(GPathName const& path, GDateTime& out) {
    // Dates are read and written on the path as given, without following an alias.
    PathContext context(path);
    Cocoa::GetFileSystemDateTime(Cocoa::cCreationDate, Native(path), out);
}

void PMacFileSystemImp::SetCreationDateTime(GPathName const& path, GDateTime const& value) {
    PathContext context(path);
    Cocoa::SetFileSystemDateTime(Cocoa::cCreationDate, Native(path), value);
}

void PMacFileSystemImp::GetModificationDateTime(GPathName const& path, GDateTime& out) {
    PathContext context(path);
    Cocoa::GetFileSystemDateTime(Cocoa::cModificationDate, Native(path), out);
}

void PMacFileSystemImp::SetModificationDateTime(GPathName const& path, GDateTime const& value) {
    PathContext context(path);
    Cocoa::SetFileSystemDateTime(Cocoa::cModificationDate, Native(path), value);
}

// ---- Attributes and permissions ----

bool PMacFileSystemImp::IsHidden(GPathName const& path) {
    // A leading dot in the leaf is enough; otherwise the helper decides.
    const GString leaf = path.GetLeaf();
    std::string bytes;
    if (PMacNativePath::ToUTF8(leaf, bytes) && !bytes.empty() && bytes[0] == '.')
        return true;
    return Cocoa::IsHidden(Native(path));
}

void PMacFileSystemImp::SetHidden(GPathName const& path, bool hidden) { Cocoa::SetHidden(Native(path), hidden); }

// Without the current-user bit, who comes back unchanged. Otherwise that bit is replaced by the
// first class that fits: owner by effective uid, group by effective gid or any supplementary
// group, else others. stat follows links and throws on failure.
int PMacFileSystemImp::GetCurrentUserEffectiveType(int who, GPathName const& path) {
    if ((who & cCurrentUser) == 0)
        return who;
    struct stat info {};
    PUNIXFileSystemImp::CheckErrno(stat(UTF8(path).c_str(), &info) == 0);
    who &= ~cCurrentUser;
    if (info.st_uid == geteuid())
        return who | cOwner;
    if (info.st_gid == getegid())
        return who | cGroup;
    const int count = getgroups(0, nullptr);
    PUNIXFileSystemImp::CheckErrno(count >= 0);
    // One slot to spare; getgroups is asked for count entries and listed bounds the scan.
    std::vector<gid_t> groups(static_cast<std::size_t>(count) + 1);
    const int listed = getgroups(count, groups.data());
    PUNIXFileSystemImp::CheckErrno(listed >= 0);
    for (int i = 0; i < listed; ++i) {
        if (groups[static_cast<std::size_t>(i)] == info.st_gid)
            return who | cGroup;
    }
    return who | cOthers;
}

int16_t PMacFileSystemImp::GetPermissions(GPathName const& path, int who, bool* read, bool* write, bool* execute) {
    PathContext context(path);
    return GetAliasPermissions(Resolved(path), who, read, write, execute);
}

// Current-user queries go to the helper. Otherwise owner is tried first, then group, then others,
// so a who naming several classes reads only the first. Example: mode 0754 with cGroup takes digit
// 5: read and execute, not write. The full mode is returned.
int16_t PMacFileSystemImp::GetAliasPermissions(GPathName const& path, int who, bool* read, bool* write,
                                               bool* execute) {
    const GString item = Native(path);
    if ((who & cCurrentUser) != 0)
        return Cocoa::GetAliasPermissions(item, true, read, write, execute);
    const int16_t mode = Cocoa::GetAliasPermissions(item, false, nullptr, nullptr, nullptr);
    const int shift = (who & cOwner) != 0 ? 6 : (who & cGroup) != 0 ? 3 : 0;
    const int digit = (mode >> shift) & 7;
    if (read != nullptr)
        *read = (digit & 4) != 0;
    if (write != nullptr)
        *write = (digit & 2) != 0;
    if (execute != nullptr)
        *execute = (digit & 1) != 0;
    return mode;
}

void PMacFileSystemImp::SetPermissions(GPathName const& path, int who, bool read, bool write, bool execute) {
    PathContext context(path);
    SetAliasPermissions(Resolved(path), who, read, write, execute);
}

// Every class named in who gets the same digit, the current user first being turned into a class.
// Example: 0644 with group and others, read and write set, gives digit 6 and mode 0666.
void PMacFileSystemImp::SetAliasPermissions(GPathName const& path, int who, bool read, bool write, bool execute) {
    who = GetCurrentUserEffectiveType(who, path);
    const GString item = Native(path);
    int mode = Cocoa::GetAliasPermissions(item, false, nullptr, nullptr, nullptr);
    const int digit = (read ? 4 : 0) + (write ? 2 : 0) + (execute ? 1 : 0);
    constexpr struct {
        int who;
        int shift;
    } cClasses[] = {{cOwner, 6}, {cGroup, 3}, {cOthers, 0}};
    for (auto const& userClass : cClasses) {
        if ((who & userClass.who) != 0)
            mode = (mode & ~(7 << userClass.shift)) | (digit << userClass.shift);
    }
    Cocoa::SetAliasPermissions(item, static_cast<int16_t>(mode));
}

void PMacFileSystemImp::CopyPermissions(GPathName const& src, GPathName const& dest) {
    // Both ends are resolved; the alias variant copies between the paths as given.
    CopyAliasPermissions(Resolved(src), Resolved(dest));
}

void PMacFileSystemImp::CopyAliasPermissions(GPathName const& src, GPathName const& dest) {
    const GString from = Native(src);
    const GString to = Native(dest);
    TwoPathContext context(cCopyingPermissionsContext, src, dest);
    Cocoa::SetAliasPermissions(to, Cocoa::GetAliasPermissions(from, false, nullptr, nullptr, nullptr));
}

void PMacFileSystemImp::CopyAttributes(GPathName const& src, GPathName const& dest) {
    Cocoa::CopyAttributes(Native(src), Native(dest));
}

bool PMacFileSystemImp::IsWritable(GPathName const& path) {
    // A locked item is never writable, whatever its bits.
    if (IsItemLocked(path))
        return false;
    bool write = false;
    GetPermissions(path, cCurrentUser, nullptr, &write, nullptr);
    return write;
}

void PMacFileSystemImp::SetWritable(GPathName const& path, bool writable) {
    bool read = false;
    bool write = false;
    bool execute = false;
    // Making writable unlocks the item and, when the current user still cannot write, sets only
    // the owner's write bit.
    if (writable) {
        if (IsItemLocked(path))
            SetObjectLocked(path, false);
        GetPermissions(path, cCurrentUser, &read, &write, &execute);
        if (!write) {
            GetPermissions(path, cOwner, &read, &write, &execute);
            SetPermissions(path, cOwner, read, true, execute);
        }
        return;
    }
    GetPermissions(path, cCurrentUser, &read, &write, &execute);
    if (write) {
        SetObjectLocked(path, false);
        // Every write bit goes and no other bit comes: setting the user's class afresh would
        // hand others read access when the user is in no class of the item but others.
        PathContext context(path);
        const GString item = Native(Resolved(path));
        const int16_t mode = Cocoa::GetAliasPermissions(item, false, nullptr, nullptr, nullptr);
        Cocoa::SetAliasPermissions(item, static_cast<int16_t>(mode & ~0222));
    }
    if (!IsItemLocked(path))
        SetObjectLocked(path, true);
}

void PMacFileSystemImp::GetOwnerAndGroup(GPathName const& path, int& uid, int& gid) {
    PathContext context(path);
    Cocoa::GetOwnerAndGroup(Native(Resolved(path)), uid, gid);
}

void PMacFileSystemImp::SetOwnerAndGroup(GPathName const& path, int uid, int gid) {
    PathContext context(path);
    Cocoa::SetOwnerAndGroup(Native(Resolved(path)), uid, gid);
}

bool PMacFileSystemImp::CheckIfOwner(GPathName const& path) {
    PathContext context(path);
    return CheckAliasIfOwner(Resolved(path));
}

bool PMacFileSystemImp::CheckAliasIfOwner(GPathName const& path) {
    // Only an effective type of exactly cOwner counts.
    return GetCurrentUserEffectiveType(cCurrentUser, path) == cOwner;
}

// With compareLinks the links themselves are compared by the helper. Otherwise links are followed
// and both items must share device, inode, size and whole seconds of modification time; a failure
// to convert or stat gives false.
bool PMacFileSystemImp::IsSameFileOrFolder(GPathName const& a, GPathName const& b, bool compareLinks) {
    if (compareLinks)
        return Cocoa::AreLinksIdentical(Native(a), Native(b));
    std::string first;
    std::string second;
    if (!PMacNativePath::ToUTF8(Native(a), first) || !PMacNativePath::ToUTF8(Native(b), second))
        return false;
    struct stat one {};
    struct stat two {};
    if (stat(first.c_str(), &one) != 0 || stat(second.c_str(), &two) != 0)
        return false;
    return one.st_dev == two.st_dev && one.st_ino == two.st_ino && one.st_size == two.st_size &&
           one.st_mtim.tv_sec == two.st_mtim.tv_sec;
}

// ---- Aliases ----

void PMacFileSystemImp::CreateAlias(GPathName& aliasPath, GPathName const& target, GString const& name) {
    TwoPathContext context(cCreatingAliasContext, aliasPath, target);
    const int16_t code = Cocoa::CreateAlias(Native(aliasPath), Native(target), name);
    // When the helper reports not found, a symbolic link is made instead.
    if (code == Errors::cFileNotFound) {
        CreateSymLink(aliasPath, target);
        return;
    }
    CheckForErrors(code);
}

void PMacFileSystemImp::CreateSymLink(GPathName const& linkPath, GPathName const& target) {
    TwoPathContext context(cCreatingAliasContext, linkPath, target);
    // Refuses any name FileExists sees, which includes a dangling alias; symlink stores the
    // target's bytes as the link's text.
    if (FileExists(linkPath))
        throw GSimpleException(cDuplicate);
    PUNIXFileSystemImp::CheckErrno(symlink(UTF8(target).c_str(), UTF8(linkPath).c_str()) == 0);
}

// ---- Volumes ----

int PMacFileSystemImp::GetVolumeType(GPathName const& path, bool resolve) {
    // Checked in order: local first, then not internal as external, then removable; anything else
    // is other.
    PathContext context(path);
    const GString item = Native(resolve ? Resolved(path) : path);
    if (Cocoa::IsVolumeLocal(item))
        return cLocalVolume;
    if (!Cocoa::IsVolumeInternal(item))
        return cExternalVolume;
    if (Cocoa::IsVolumeRemovable(item))
        return cRemovableVolume;
    return cOtherVolume;
}

bool PMacFileSystemImp::IsOnSameVolume(GPathName const& a, GPathName const& b) {
    return Cocoa::IsOnSameVolume(Native(Resolved(a)), Native(Resolved(b)));
}

bool PMacFileSystemImp::VolumeNameExists(GString const& name) { return Cocoa::VolumeNameExists(name); }

// ---- Well-known folders ----

void PMacFileSystemImp::GetGlobalTempFolder(GPathName& out) {
    // TMPDIR is used only when set and absolute; otherwise /tmp.
    char const* folder = std::getenv("TMPDIR");
    out = PathFromUTF8(folder != nullptr && folder[0] == '/' ? folder : "/tmp");
}

void PMacFileSystemImp::GetDebugFolder(GPathName& out) {
    // When the temporary path is a file rather than a folder, its leaf is replaced by the fixed
    // name; otherwise the name is appended.
    GetGlobalTempFolder(out);
    if (!FolderExists(out) && FileExists(out))
        out.ReplaceLeaf(GString("KelvoraDebug"));
    else
        out.Append(GString("KelvoraDebug"));
}

void PMacFileSystemImp::GetCurrentFolder(GPathName& out) {
    GString text;
    Cocoa::GetCurrentFolder(text);
    out = FromNative(text);
}

// The bundle root when it is a package, else the main executable.
void PMacFileSystemImp::GetApplicationPath(GPathName& out) {
    GString text;
    Cocoa::GetApplicationBundleRoot(text);
    if (!Cocoa::IsMacPackage(text))
        Cocoa::GetApplicationMainExecutable(text);
    out = FromNative(text);
}

// With a bundle identifier the helper finds the library. Without one, dladdr on this very function
// gives the file holding this code, accepted only as an absolute path; otherwise the application
// path stands in.
void PMacFileSystemImp::GetDllPath(GPathName& out) {
    GBuffer identifier;
    PSystem::GetASCIIBundleIdentifier(identifier);
    if (!identifier.IsEmpty()) {
        GString text;
        Cocoa::GetDLLPath(identifier, text);
        out = FromNative(text);
        return;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PMacFileSystemImp::GetDllPath), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/') {
        out = PathFromUTF8(info.dli_fname);
        return;
    }
    GetApplicationPath(out);
}

void PMacFileSystemImp::GetResourceFolder(GPathName& out) {
    GBuffer identifier;
    PSystem::GetASCIIBundleIdentifier(identifier);
    GString text;
    // Resources is appended only when the helper reports no package.
    const bool package = Cocoa::GetResourceFolder(identifier, text);
    out = FromNative(text);
    if (!package)
        out.Append(GString("Resources"));
}


// kind is a four-character code; the wrappers below differ only in code and domain.
void PMacFileSystemImp::GetSpecialFolder(int16_t domain, uint32_t kind, GPathName& out) {
    GString text;
    Cocoa::GetSpecialFolder(domain, kind, text, true);
    out = FromNative(text);
}

void PMacFileSystemImp::GetTrashFolder(GPathName& out) { GetSpecialFolder(Cocoa::cUserDomain, PMacFourCC::Of("trsh"), out); }
void PMacFileSystemImp::GetUserHomeFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cUserDomain, PMacFourCC::Of("cusr"), out);
}
void PMacFileSystemImp::GetUserDocumentsFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cUserDomain, PMacFourCC::Of("docs"), out);
}
void PMacFileSystemImp::GetDesktopFolder(GPathName& out) { GetSpecialFolder(Cocoa::cUserDomain, PMacFourCC::Of("desk"), out); }
void PMacFileSystemImp::GetUserPreferenceFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cUserDomain, PMacFourCC::Of("pref"), out);
}
void PMacFileSystemImp::GetUserApplicationDataFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cUserDomain, PMacFourCC::Of("asup"), out);
}
void PMacFileSystemImp::GetApplicationsFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cLocalDomain, PMacFourCC::Of("apps"), out);
}
void PMacFileSystemImp::GetGlobalPreferenceFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cLocalDomain, PMacFourCC::Of("pref"), out);
}
void PMacFileSystemImp::GetCommonAppDataFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cLocalDomain, PMacFourCC::Of("asup"), out);
}
void PMacFileSystemImp::GetSystemFolder(GPathName& out) { GetSpecialFolder(Cocoa::cLocalDomain, PMacFourCC::Of("macs"), out); }
void PMacFileSystemImp::GetLocalTempFolder(GPathName& out) {
    GetSpecialFolder(Cocoa::cLocalDomain, PMacFourCC::Of("temp"), out);
}

// ---- Links, copies under a new name ----

GPathName PMacFileSystemImp::GetTarget(GPathName const& path) {
    // Not found is not thrown; without any target text the path itself is returned.
    GString target;
    const int16_t code = Cocoa::GetTarget(Native(path), target);
    if (code != Errors::cNoErr && code != Errors::cFileNotFound)
        CheckForErrors(code);
    return target.IsEmpty() ? path : FromNative(target);
}

// out stays empty when the path does not convert, the link cannot be read or its text is not
// valid.
void PMacFileSystemImp::GetSymLinkTarget(GPathName const& path, GString& out) {
    out.Clear();
    std::string item;
    if (!PMacNativePath::ToUTF8(Native(path), item))
        return;
    std::string text;
    if (PMacTreeOperations::ReadLink(item, text))
        PMacNativePath::FromUTF8(text, out);
}

// With followLinks both ends go through GetTarget. Without it, a source link is made again as a
// link with the same text rather than copied through. A plain copy makes the parent folder, copies
// and leaves the result writable.
void PMacFileSystemImp::CopyAndRenameFile(GPathName const& src, GPathName const& dest, bool overwrite,
                                          bool followLinks) {
    PathContext context(src);
    GPathName destination = dest;
    if (followLinks && FileExists(destination))
        destination = GetTarget(destination);
    const bool taken = FileExists(destination);
    if (taken && !overwrite)
        throw GSimpleException(cDuplicate);
    GPathName source = src;
    GString linkText;
    if (followLinks)
        source = GetTarget(src);
    else if (IsAlias(src))
        GetSymLinkTarget(src, linkText);
    if (linkText.IsEmpty()) {
        CreateParentFolder(destination);
        CopyFileAs(source, destination, overwrite);
        SetWritable(destination, true);
        return;
    }
    std::string text;
    if (!PMacNativePath::ToUTF8(linkText, text))
        CheckForErrors(Errors::cBadName);
    // A new link replaces a file or link, never a real folder.
    if (taken && IsRealFolder(destination))
        throw GSimpleException(cIsDirectory);
    // A new link beside the old item, then put in its place in one step.
    const GPathName made = taken ? TemporaryBeside(destination) : destination;
    PUNIXFileSystemImp::CheckErrno(symlink(text.c_str(), UTF8(made).c_str()) == 0);
    if (taken)
        ReplaceItem(made, destination);
}

// finalPath starts as path. Only a name too long for unlink is moved to the trash and unlinked
// under its new name, finalPath then telling where; any exception, as from a bad name, gives
// false.
bool PMacFileSystemImp::TryUnlinkFile(GPathName const& path, GPathName& finalPath) {
    finalPath = path;
    try {
        if (unlink(UTF8(path).c_str()) == 0)
            return true;
        if (errno != ENAMETOOLONG)
            return false;
        GString trashed;
        Cocoa::MoveObjectToTrash(Native(path), trashed);
        finalPath = FromNative(trashed);
        return unlink(UTF8(finalPath).c_str()) == 0;
    } catch (GException const&) {
        return false;
    }
}

// ---- Bundles ----

namespace {

// The extension is lowercased, so the candidates must be given in lowercase.
bool HasExtension(GPathName const& path, std::initializer_list<char const*> extensions) {
    GString extension = path.GetExtension();
    extension.ToLower();
    for (char const* candidate : extensions) {
        if (extension == GString(candidate))
            return true;
    }
    return false;
}

// Walks up from path to the first level that passes test; throws id when none does.
void FindRoot(GPathName const& path, GPathName& root, bool (*test)(GPathName const&), int id) {
    // Example: from /Volumes/Disk/A.app/Contents/MacOS/tool the walk tests tool, MacOS, Contents,
    // then A.app. It throws id at a level without a leaf or at a volume's own folder under
    // /Volumes.
    GPathName level = path;
    for (;;) {
        if (level.GetLeaf().IsEmpty() || level.GetBranch().GetPortablePath() == GString("/Volumes"))
            throw GSimpleException(id);
        if (test(level)) {
            root = level;
            return;
        }
        level = level.GetBranch();
    }
}

}  // namespace

bool PMacFileSystemImp::IsMacPackage(GPathName const& path) {
    PathContext context(path);
    // An existing folder counts by a known extension, by the helper, or by holding
    // Contents/PkgInfo as a file.
    if (!FolderExists(path))
        return false;
    const GPathName resolved = Resolved(path);
    if (HasExtension(resolved, {"app", "bundle", "pkg", "mpkg"}) || Cocoa::IsMacPackage(Native(resolved)))
        return true;
    GPathName info = resolved;
    info.Append(GString("Contents"));
    info.Append(GString("PkgInfo"));
    return FileExists(info);
}

bool PMacFileSystemImp::IsMacFramework(GPathName const& path) {
    PathContext context(path);
    // Only the extension decides, after resolving.
    return FolderExists(path) && HasExtension(Resolved(path), {"framework"});
}

void PMacFileSystemImp::FindMacPackageRoot(GPathName const& path, GPathName& root) {
    FindRoot(path, root, &IsMacPackage, 40061);
}

void PMacFileSystemImp::FindMacFrameworkRoot(GPathName const& path, GPathName& root) {
    FindRoot(path, root, &IsMacFramework, 40062);
}

void PMacFileSystemImp::GetApplicationVersion(GPathName const& path, int& major, int& minor) {
    PathContext context(path);
    // minor is reset before the call, but major is not.
    minor = 0;
    if (!Cocoa::GetApplicationVersion(Native(Resolved(path)), major, minor))
        throw GSimpleException(GException::cApplicationVersionNotFound);
}

void PMacFileSystemImp::FindRealExecutable(GPathName const& path, GPathName& out) {
    GString text;
    Cocoa::FindRealExecutable(Native(path), text);
    out = FromNative(text);
}

void PMacFileSystemImp::UInt32ToBytes(uint32_t value, unsigned char bytes[4]) {
    // Most significant byte first: 0x01020304 gives 1, 2, 3, 4.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}
