/*
 * Implements the platform file-system operations on a Linux kernel. Each method first turns its
 * GString path into native bytes: Native where a code is returned, NativeOrThrow where a failure
 * throws. It then uses lstat, open and other calls, or delegates to PMacTreeOperations and the
 * Standin helpers. Failures come back as PMacFileErrors codes from FromErrno, or as
 * GCustomException 40275 carrying the system's text. Link resolution is done by ResolveLinks,
 * which walks a path one component at a time with a hop bound. ListFolder reads a folder in one
 * pass and fills the iterator cache with entries sorted by name.
 */
#include "mac/filesystem/PMacFileSystemImpCocoa.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mac/filesystem/PMacFileErrors.h"
#include "mac/filesystem/PMacFourCC.h"
#include "mac/filesystem/PMacTreeOperations.h"
#include "mac/paths/PMacNativePath.h"
#include "mac/paths/PMacPathNameImpBase.h"
#include "mac/paths/PMacPathText.h"
#include "standin/StandinBundle.h"
#include "standin/StandinPathParts.h"
#include "standin/StandinSpecialFolders.h"
#include "standin/StandinTrash.h"
#include "standin/StandinVolumes.h"

namespace {

using Errors = PMacFileErrors;
using Tree = PMacTreeOperations;

// ---- Text ----

bool Native(GString const& path, std::string& out) { return PMacNativePath::ToPathBytes(path, out); }

// Path text without a native byte form throws the bad-name exception (40004) instead of returning
// cBadName.
std::string NativeOrThrow(GString const& path) {
    std::string out;
    if (!Native(path, out))
        Errors::ThrowBadName();
    return out;
}

// The reverse direction: bytes that FromUTF8 refuses throw the bad-name exception.
GString TextOrThrow(std::string const& native) {
    GString out;
    if (!PMacNativePath::FromUTF8(native, out))
        Errors::ThrowBadName();
    return out;
}

// The root gets no doubled slash: Join("/", "a") is "/a", and Join("/x", "a") is "/x/a".
std::string Join(std::string const& folder, std::string const& leaf) {
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

// ---- Items ----

enum Kind : unsigned char { cFile, cRegular, cFolder, cLink };

// A listed entry: its name's place in one buffer of names, and its kind.
struct Listed {
    // offset and length locate the name inside the single names string that ListFolder builds, so
    // listing needs no allocation per entry.
    std::uint32_t offset;
    std::uint32_t length;
    Kind kind;
};

// Deleter that lets unique_ptr<DIR> call closedir. closedir also closes the descriptor that
// fdopendir took over, on every return path.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// True for anything at the path, a dangling link included, since lstat does not follow the final
// link.
bool Exists(std::string const& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The item itself (a link is not followed) for the operations that return a code: cBadName,
// the errno's code, or cNoErr with the path's bytes in item.
int16_t LookAt(GString const& path, std::string& item, struct stat& info) {
    if (!Native(path, item))
        return Errors::cBadName;
    if (lstat(item.c_str(), &info) != 0)
        return Errors::FromErrno(errno);
    return Errors::cNoErr;
}

// The item itself (a link is not followed); throws 40275 when it cannot be read.
struct stat StatOrThrow(std::string const& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        Errors::ThrowInternal(errno);
    return info;
}

// Splits on '/' and drops empty pieces, so leading, trailing and doubled slashes vanish. For
// example, "/a//b/" gives {"a", "b"}, and an empty path gives none. Whether a path is absolute
// must therefore be read from its first byte by the caller.
std::vector<std::string> Components(std::string const& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

enum class Resolution { cResolved, cBroken };

// Whether the whole path exists without a link on the way or at its end, asked of the kernel
// in one call; false whenever it cannot tell (a missing item, a link, an older kernel), so that
// the walk below takes over.
bool HasNoLinks(std::string const& path, std::deque<std::string> const& parts) {
    // The fast path returns the components exactly as written, so a '.' or '..' would survive in
    // its result. Such paths, and paths with no components, go to the walk, which handles them
    // lexically.
    if (parts.empty())
        return false;
    for (std::string const& part : parts) {
        if (part == "." || part == "..")
            return false;
    }
    open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    // With RESOLVE_NO_SYMLINKS, openat2 fails if any component, the last included, is a link.
    // O_PATH opens the item without needing read permission on it.
    const long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd < 0)
        return false;
    close(static_cast<int>(fd));
    return true;
}

// Walks the path from its root, replacing every link by its target, as the kernel does, but
// with a bound on the links followed, so a cycle ends. Components after a missing one are
// taken as written; a missing component named by a link's text makes that link broken.
Resolution ResolveLinks(std::string const& path, std::string& out, bool& sawLink) {
    // absolute can become true during the walk when a link's text starts with '/'.
    bool absolute = !path.empty() && path[0] == '/';
    std::deque<std::string> rest;
    for (auto& part : Components(path))
        rest.push_back(std::move(part));
    if (HasNoLinks(path, rest)) {
        out = absolute ? "/" : "";
        for (std::size_t i = 0; i < rest.size(); ++i)
            out += (i == 0 ? "" : "/") + rest[i];
        return Resolution::cResolved;
    }
    std::vector<std::string> done;
    std::size_t fromLink = 0;  // how many of the first entries of rest came from link texts
    int hops = 0;
    bool missing = false;
    // Rebuilds the path walked so far. An empty relative result becomes "." so that lstat is
    // always given a path.
    auto running = [&]() {
        std::string text = absolute ? "/" : "";
        for (std::size_t i = 0; i < done.size(); ++i)
            text += (i == 0 ? "" : "/") + done[i];
        return text.empty() ? std::string(".") : text;
    };
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        // A component taken from a link's text that turns out missing makes the link broken. A
        // missing component the caller wrote only starts the unchecked tail.
        const bool inLink = fromLink > 0;
        if (fromLink > 0)
            --fromLink;
        if (part == ".")
            continue;
        // '..' is applied lexically to the resolved prefix. At the root of an absolute path it is
        // dropped. In a relative path with nothing to pop it is kept, so "a/../../b" gives "../b".
        if (part == "..") {
            if (!done.empty() && done.back() != "..")
                done.pop_back();
            else if (!absolute)
                done.push_back(part);
            continue;
        }
        done.push_back(part);
        // Once something is missing, nothing after it can exist, so later components are appended
        // unchecked. One that came from a link's text still makes the result cBroken.
        if (missing) {
            if (inLink)
                return Resolution::cBroken;
            continue;
        }
        const std::string current = running();
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0) {
            if (inLink)
                return Resolution::cBroken;
            missing = true;
            continue;
        }
        if (!S_ISLNK(info.st_mode))
            continue;
        sawLink = true;
        std::string text;
        // Every link followed counts toward cMaxLinkHops, so a cycle such as a -> b -> a ends as
        // cBroken. A link whose text can't be read, or is empty, is broken too.
        if (++hops > PMacFileSystemImpCocoa::cMaxLinkHops || !Tree::ReadLink(current, text) || text.empty())
            return Resolution::cBroken;
        // The link's own component is removed. An absolute target restarts from the root; a
        // relative one is read against the folder that remains in done.
        done.pop_back();
        if (text[0] == '/') {
            done.clear();
            absolute = true;
        }
        const std::vector<std::string> parts = Components(text);
        // The target's components go in front of what remains, and fromLink counts them. With
        // /a/l/c, where l holds "x/y", rest becomes {x, y, c} with fromLink 2, and the walk yields
        // /a/x/y/c.
        rest.insert(rest.begin(), parts.begin(), parts.end());
        fromLink += parts.size();
    }
    out = running();
    return Resolution::cResolved;
}

// ---- Dates ----

bool ReadTime(std::string const& path, PMacFileSystemImpCocoa::DateTimeType type, std::time_t& out) {
    // With flags 0, statx follows a final link; callers pass an already resolved path. A creation
    // date falls back to the modification time when stx_mask reports no birth time. On false,
    // errno is left as statx set it.
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return false;
    if (type == PMacFileSystemImpCocoa::cCreationDate && (info.stx_mask & STATX_BTIME) != 0)
        out = static_cast<std::time_t>(info.stx_btime.tv_sec);
    else
        out = static_cast<std::time_t>(info.stx_mtime.tv_sec);
    return true;
}

// The resolved path of an existing item; empty when resolution fails or nothing is there.
std::string ResolvedExisting(std::string const& path) {
    std::string resolved;
    bool sawLink = false;
    if (ResolveLinks(path, resolved, sawLink) != Resolution::cResolved || !Exists(resolved))
        return std::string();
    return resolved;
}

// ---- Special folders ----


bool FolderKind(uint32_t code, StandinSpecialFolders::Kind& kind) {
    using Kind = StandinSpecialFolders::Kind;
    // Maps the PMacFourCC values of the listed codes to special-folder kinds. A code not in the
    // table returns false, which GetSpecialFolder turns into cInvalidFolderType.
    static const std::pair<uint32_t, Kind> cKinds[] = {
        {PMacFourCC::Of("cusr"), Kind::Home},         {PMacFourCC::Of("temp"), Kind::Temporary},
        {PMacFourCC::Of("apps"), Kind::Applications}, {PMacFourCC::Of("asup"), Kind::ApplicationSupport},
        {PMacFourCC::Of("desk"), Kind::Desktop},      {PMacFourCC::Of("docs"), Kind::Documents},
        {PMacFourCC::Of("macs"), Kind::System},       {PMacFourCC::Of("pref"), Kind::Preferences},
        {PMacFourCC::Of("trsh"), Kind::Trash}};
    for (auto const& [value, found] : cKinds) {
        if (value == code) {
            kind = found;
            return true;
        }
    }
    return false;
}

// ---- Volumes ----

StandinVolumes::Volume VolumeOrThrow(GString const& path) {
    StandinVolumes::Volume volume;
    // A path with no native form throws bad name first. Any nonzero result from VolumeOf is thrown
    // as the errno of the internal error.
    if (const int error = StandinVolumes::VolumeOf(NativeOrThrow(path), volume))
        Errors::ThrowInternal(error);
    return volume;
}

// The identifier's bytes; a C text's terminator, which GBuffer keeps, is not part of it.
std::string BundleId(GBuffer const& id) {
    std::string text(reinterpret_cast<char const*>(id.GetPtr()), static_cast<std::size_t>(id.GetLength()));
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The leading decimal digits as a number (0 without any), as a version part is read.
int LeadingNumber(std::string const& text) {
    // Leading spaces are skipped and digits stop at the first non-digit, so " 12b" gives 12. An
    // empty or all-space text gives 0, since npos fails the bound. Accumulation stops once the
    // value reaches nine digits, so the largest result is 999999999, which fits an int.
    long long value = 0;
    std::size_t i = text.find_first_not_of(' ');
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int>(value);
}

}  // namespace

// ---- Copying, moving, replacing ----

bool PMacFileSystemImpCocoa::ReplaceItem(char const* itemPath, char const* replacementPath) {
    // Both paths must be present, non-empty and valid UTF-8 text. checked is only a scratch target
    // for the two validations.
    if (itemPath == nullptr || replacementPath == nullptr || *itemPath == '\0' || *replacementPath == '\0')
        Errors::ThrowBadName();
    GString checked;
    if (!PMacNativePath::FromUTF8(itemPath, checked) || !PMacNativePath::FromUTF8(replacementPath, checked))
        Errors::ThrowBadName();
    // Tree::ReplaceItem reports an errno, 0 for success. Any failure throws, so the result is true
    // whenever the call returns.
    if (const int error = Tree::ReplaceItem(itemPath, replacementPath))
        Errors::ThrowInternal(error);
    return true;
}

void PMacFileSystemImpCocoa::CopyFileTo(GString const& src, GString const& dst, bool syncEachFile) {
    const std::string from = NativeOrThrow(src);
    const std::string to = NativeOrThrow(dst);
    // The flag chooses between Tree::Sync::cEachFile and cNone. Any nonzero errno throws 40275
    // with the system's description.
    if (const int error = Tree::CopyItem(from, to, syncEachFile ? Tree::Sync::cEachFile : Tree::Sync::cNone))
        Errors::ThrowInternal(error);
}

bool PMacFileSystemImpCocoa::CopyFileToFree(GString const& src, GString const& dst, bool listedRegular) {
    const std::string from = NativeOrThrow(src);
    const std::string to = NativeOrThrow(dst);
    // listedRegular is passed through as the last option field.
    const int error = Tree::CopyItem(from, to, Tree::CopyOptions{Tree::Sync::cNone, false, listedRegular});
    // EEXIST is not treated as an error: the result is false when the destination already exists
    // and true after a new copy.
    if (error != 0 && error != EEXIST)
        Errors::ThrowInternal(error);
    return error == 0;
}

namespace {

bool IsRealFolder(struct stat const& info) { return S_ISDIR(info.st_mode); }

// The entry name of from copied into the folder to by bytes; an existing folder met by a folder
// is merged entry by entry.
int CopyEntryInto(std::string const& from, std::string const& to, bool overwrite, bool keepExisting,
                  std::string& failed) {
    // failed starts as this entry and is overwritten by each recursive call. After an error it
    // therefore names the entry that failed, for ThrowInternalFor.
    failed = from;
    struct stat there {};
    // Nothing is at the destination, so the whole entry is copied in one step.
    if (lstat(to.c_str(), &there) != 0)
        return Tree::CopyItem(from, to, Tree::CopyOptions{Tree::Sync::cNone, true});
    struct stat source {};
    if (lstat(from.c_str(), &source) != 0)
        return errno;
    // Two real folders are merged: each source entry is copied into the existing folder
    // recursively, stopping at the first error. Under lstat a link to a folder is not a real
    // folder, so it is not merged.
    if (IsRealFolder(source) && IsRealFolder(there)) {
        std::vector<std::string> names;
        int error = Tree::ListNames(from, names);
        if (error != 0)
            return error;
        for (std::string const& name : names) {
            if ((error = CopyEntryInto(Join(from, name), Join(to, name), overwrite, keepExisting, failed)) != 0)
                return error;
        }
        return 0;
    }
    // This is any clash other than folder with folder. Without overwrite, keepExisting turns it
    // into success; otherwise it is EEXIST.
    if (!overwrite)
        return keepExisting ? 0 : EEXIST;
    if (IsRealFolder(there))
        return EISDIR;  // only a file is replaced by a copy
    // Complete beside the old item before it takes its place.
    const std::string temporary = Tree::TemporaryBeside(to);
    // The temporary copy is synced, then put in place by ReplaceItem. If that replacement fails,
    // the temporary left beside the item is removed.
    int error = Tree::CopyItem(from, temporary, Tree::CopyOptions{Tree::Sync::cEachFile, true});
    if (error == 0 && (error = Tree::ReplaceItem(to, temporary)) != 0 && Exists(temporary))
        Tree::RemoveTree(temporary);
    return error;
}

}  // namespace

// The same name is joined under both folders. An error throws with the failing entry's path,
// escaped by ThrowInternalFor.
void PMacFileSystemImpCocoa::CopyEntryByName(GString const& srcFolder, std::string const& name,
                                             GString const& dstFolder, bool overwrite, bool keepExisting) {
    std::string failed;
    if (const int error = CopyEntryInto(Join(NativeOrThrow(srcFolder), name), Join(NativeOrThrow(dstFolder), name),
                                        overwrite, keepExisting, failed))
        Errors::ThrowInternalFor(error, failed);
}

bool PMacFileSystemImpCocoa::IsInside(GString const& path, GString const& folder) {
    return Tree::IsInside(NativeOrThrow(path), NativeOrThrow(folder));
}

int16_t PMacFileSystemImpCocoa::MoveFileTo(GString const& src, GString const& dst) {
    std::string from;
    std::string to;
    if (!Native(src, from) || !Native(dst, to))
        return Errors::cBadName;
    // Success is checked afterward as well: the move counts only if the source is gone and the
    // destination exists. Every other outcome, an errno from MoveItem included, gives cBadMove.
    const int error = Tree::MoveItem(from, to);
    return error == 0 && !Exists(from) && Exists(to) ? Errors::cNoErr : Errors::cBadMove;
}

bool PMacFileSystemImpCocoa::MoveFolderTo(GString const& src, GString const& dst) {
    const std::string from = NativeOrThrow(src);
    const std::string to = NativeOrThrow(dst);
    // Uses the same check after the move as MoveFileTo, reported as a bool; a path without a
    // native form throws instead.
    return Tree::MoveItem(from, to) == 0 && !Exists(from) && Exists(to);
}

void PMacFileSystemImpCocoa::RenameItem(GString const& src, GString const& dst) {
    const std::string from = NativeOrThrow(src);
    const std::string to = NativeOrThrow(dst);
    // Unlike the two moves above, nothing is checked afterward: only MoveItem's errno decides, and
    // a nonzero one throws.
    if (const int error = Tree::MoveItem(from, to))
        Errors::ThrowInternal(error);
}

void PMacFileSystemImpCocoa::MoveObjectToTrash(GString const& path, GString& trashed) {
    const std::string item = NativeOrThrow(path);
    std::string moved;
    if (const int error = StandinTrash::MoveToTrash(item, moved))
        Errors::ThrowInternal(error);
    // The trash helper reports where the item ended up, and that path is returned as text. Bytes
    // that don't decode throw bad name.
    trashed = TextOrThrow(moved);
}

int16_t PMacFileSystemImpCocoa::RemoveItem(GString const& path, DeleteItemType type) {
    std::string item;
    struct stat info {};
    // LookAt uses lstat, so a link is judged as itself. cDeleteFile accepts a regular file or a
    // link, cDeleteFolder only a real folder, and a mismatch reports cFileNotFound. Any other type
    // skips both checks.
    if (const int16_t code = LookAt(path, item, info))
        return code;
    if (type == cDeleteFolder && !S_ISDIR(info.st_mode))
        return Errors::cFileNotFound;
    if (type == cDeleteFile && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return Errors::cFileNotFound;
    // RemoveTree's errno goes through FromErrno, so 0 becomes cNoErr.
    return Errors::FromErrno(Tree::RemoveTree(item));
}

// ---- Creating ----

int16_t PMacFileSystemImpCocoa::CreateFile(GString const& path) {
    std::string item;
    if (!Native(path, item))
        return Errors::cBadName;
    // One step, so nothing can slip in between a check and the creation; O_EXCL also refuses
    // a link in the file's place, dangling or not.
    const int fd = open(item.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return Errors::FromErrno(errno);
    // A failed close is still reported, although the file already exists by then.
    if (close(fd) != 0)
        return Errors::FromErrno(errno);
    return Errors::cNoErr;
}

int16_t PMacFileSystemImpCocoa::CreateFolder(GString const& path) {
    std::string folder;
    if (!Native(path, folder))
        return Errors::cBadName;
    // The 0777 mode is reduced by the process umask. An existing item gives EEXIST, and therefore
    // cDuplicate.
    return Errors::FromErrno(mkdir(folder.c_str(), 0777) == 0 ? 0 : errno);
}

int16_t PMacFileSystemImpCocoa::CreateAlias(GString const& aliasPath, GString const& targetPath, GString const&) {
    std::string alias;
    std::string target;
    if (!Native(aliasPath, alias) || !Native(targetPath, target))
        return Errors::cBadName;
    // The alias's place is checked with lstat, where any item, even a dangling link, counts. The
    // target is checked with stat, which follows links, so a target that is itself a dangling link
    // gives cFileNotFound.
    if (Exists(alias))
        return Errors::cDuplicate;
    struct stat info {};
    if (stat(target.c_str(), &info) != 0)
        return Errors::cFileNotFound;
    // The link stores target exactly as given, so a relative target is read against the alias's
    // folder. An item appearing between the check and symlink still gives cDuplicate; any other
    // failure throws.
    if (symlink(target.c_str(), alias.c_str()) != 0) {
        if (errno == EEXIST)
            return Errors::cDuplicate;
        Errors::ThrowInternal(errno);
    }
    return Errors::cNoErr;
}

// ---- Kinds and links ----

int16_t PMacFileSystemImpCocoa::IsFolder(GString const& path, bool* isFolder) {
    std::string item;
    struct stat info {};
    // Uses lstat, so a link to a folder reports false. isFolder may be null when only the code is
    // wanted.
    if (const int16_t code = LookAt(path, item, info))
        return code;
    if (isFolder != nullptr)
        *isFolder = S_ISDIR(info.st_mode);
    return Errors::cNoErr;
}

bool PMacFileSystemImpCocoa::FolderExists(GString const& path) {
    const std::string item = NativeOrThrow(path);
    struct stat followed {};
    struct stat itself {};
    // Both calls must succeed, so a missing item or a dangling link throws cCannotFindFile. The
    // answer comes from lstat, so a working link to a folder gives false.
    if (stat(item.c_str(), &followed) != 0 || lstat(item.c_str(), &itself) != 0)
        throw GCustomException(Errors::cCannotFindFile);
    return S_ISDIR(itself.st_mode);
}

bool PMacFileSystemImpCocoa::IsAlias(GString const& path) {
    const std::string item = NativeOrThrow(path);
    struct stat info {};
    if (lstat(item.c_str(), &info) != 0) {
        // A missing item, or a non-folder on the way, means no alias and gives false. Any other
        // lstat failure, such as EACCES, throws.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        Errors::ThrowInternal(errno);
    }
    return S_ISLNK(info.st_mode);
}

int16_t PMacFileSystemImpCocoa::ResolveAlias(GString const& path, GString& out, bool* wasAlias) {
    std::string given;
    if (!Native(path, given))
        return Errors::cBadName;
    std::string resolved;
    bool sawLink = false;
    // wasAlias tells whether the walk met any link, and it is set even when resolution fails.
    const Resolution result = ResolveLinks(given, resolved, sawLink);
    if (wasAlias != nullptr)
        *wasAlias = sawLink;
    if (result != Resolution::cResolved)
        return Errors::cFileNotFound;
    GString text;
    if (!PMacNativePath::FromUTF8(resolved, text))
        return Errors::cBadName;
    out = text;
    // out is set even when the resolved path names nothing. The code is then cFileNotFound if the
    // given path exists under lstat, and cAccessDenied if it does not.
    if (Exists(resolved))
        return Errors::cNoErr;
    return Exists(given) ? Errors::cFileNotFound : Errors::cAccessDenied;
}

int16_t PMacFileSystemImpCocoa::GetTarget(GString const& path, GString& out) {
    std::string item;
    if (!Native(path, item))
        return Errors::cBadName;
    struct stat info {};
    // Any lstat failure, a missing item included, is reported as cAccessDenied. A non-link returns
    // the path unchanged.
    if (lstat(item.c_str(), &info) != 0)
        return Errors::cAccessDenied;
    out.Clear();
    if (!S_ISLNK(info.st_mode)) {
        out = path;
        return Errors::cNoErr;
    }
    // A link whose full resolution exists yields that resolved path.
    const std::string resolved = ResolvedExisting(item);
    GString text;
    if (!resolved.empty()) {
        if (!PMacNativePath::FromUTF8(resolved, text))
            return Errors::cBadName;
        out = text;
        return Errors::cNoErr;
    }
    // Unreachable: what the link records, made absolute against the link's folder.
    std::string recorded;
    if (Tree::ReadLink(item, recorded) && !recorded.empty()) {
        // A relative link text is joined to the link's folder: a link /d/l holding "x/y" gives
        // /d/x/y, and the code stays cFileNotFound.
        if (recorded[0] != '/')
            recorded = Join(StandinPathParts::Branch(item), recorded);
        if (PMacNativePath::FromUTF8(recorded, text))
            out = text;
    }
    return Errors::cFileNotFound;
}

bool PMacFileSystemImpCocoa::GetAliasTarget(GString const& path, GString& out) {
    bool wasAlias = false;
    // ResolveAlias's code is dropped. out holds whatever it set, and the result only tells whether
    // a link was met on the way.
    ResolveAlias(path, out, &wasAlias);
    return wasAlias;
}

bool PMacFileSystemImpCocoa::AreLinksIdentical(GString const& a, GString const& b) {
    std::string first;
    std::string second;
    if (!Native(a, first) || !Native(b, second))
        return false;
    struct stat one {};
    struct stat two {};
    if (lstat(first.c_str(), &one) != 0 || lstat(second.c_str(), &two) != 0)
        return false;
    // The device and inode under lstat and the byte paths must all match. Two different paths to
    // one item, hard links included, are therefore not identical. A path that can't be converted
    // or examined gives false.
    return one.st_dev == two.st_dev && one.st_ino == two.st_ino && first == second;
}

// ---- Dates ----

void PMacFileSystemImpCocoa::GetFileSystemDateTime(DateTimeType type, GString const& path, GDateTime& out) {
    // Links are resolved first. A path that doesn't resolve to an existing item throws
    // cNoDateToQuery rather than the internal error.
    const std::string resolved = ResolvedExisting(NativeOrThrow(path));
    if (resolved.empty())
        throw GCustomException(Errors::cNoDateToQuery);
    std::time_t moment = 0;
    if (!ReadTime(resolved, type, moment))
        Errors::ThrowInternal(errno);
    std::tm utc{};
    // A time that gmtime_r cannot convert is reported as EOVERFLOW.
    if (gmtime_r(&moment, &utc) == nullptr)
        Errors::ThrowInternal(EOVERFLOW);
    // The broken-down time is UTC, with the month made 1-based and the year absolute.
    out = GDateTime(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec, true);
}

void PMacFileSystemImpCocoa::SetFileSystemDateTime(DateTimeType type, GString const& path, GDateTime const& value) {
    const std::string given = NativeOrThrow(path);
    std::string resolved;
    bool sawLink = false;
    if (ResolveLinks(given, resolved, sawLink) != Resolution::cResolved)
        Errors::ThrowInternal(ENOENT);
    // The existence check (throwing 40275) comes before the creation-date case returns, so a
    // missing item fails for both date types.
    StatOrThrow(resolved);
    if (type == cCreationDate)
        return;  // no file system here lets the birth time be set
    std::tm fields{};
    value.GetAnsiCTm(fields);
    const std::time_t moment = timegm(&fields);
    // timegm returns -1 both on failure and for the last second of 1969. Years with tm_year 69 are
    // therefore let through instead of being thrown as EOVERFLOW.
    if (moment == static_cast<std::time_t>(-1) && fields.tm_year != 69)
        Errors::ThrowInternal(EOVERFLOW);
    // UTIME_OMIT leaves the access time alone; only the modification time is set, in whole
    // seconds. Flags 0 would follow a final link, but the path is already resolved.
    const timespec times[2] = {{0, UTIME_OMIT}, {moment, 0}};
    if (utimensat(AT_FDCWD, resolved.c_str(), times, 0) != 0)
        Errors::ThrowInternal(errno);
}

// ---- Special folders ----

void PMacFileSystemImpCocoa::GetSpecialFolder(int16_t domain, uint32_t folderType, GString& out, bool create) {
    // Only the user and local domains are served. Any other domain throws cInvalidDomain before
    // the folder code is looked at.
    if (domain != cUserDomain && domain != cLocalDomain)
        throw GCustomException(Errors::cInvalidDomain);
    StandinSpecialFolders::Kind kind;
    if (!FolderKind(folderType, kind))
        throw GCustomException(Errors::cInvalidFolderType);
    std::string folder;
    const auto which = domain == cUserDomain ? StandinSpecialFolders::Domain::User : StandinSpecialFolders::Domain::Local;
    // create is passed through to the helper, and a nonzero errno from it throws.
    if (const int error = StandinSpecialFolders::GetFolder(which, kind, create, folder))
        Errors::ThrowInternal(error);
    out = TextOrThrow(folder);
}

void PMacFileSystemImpCocoa::GetCurrentFolder(GString& out) {
    std::string folder;
    if (const int error = StandinPathParts::CurrentFolder(folder))
        Errors::ThrowInternal(error);
    out = TextOrThrow(folder);
}

// ---- Attributes ----

void PMacFileSystemImpCocoa::GetMacCreatorAndType(GString const& path, uint32_t& creator, uint32_t& type) {
    // The item must exist under lstat, or 40275 is thrown, before both codes are set to 0.
    StatOrThrow(NativeOrThrow(path));
    creator = 0;
    type = 0;
}

void PMacFileSystemImpCocoa::SetMacCreatorAndType(GString const& path, uint32_t, uint32_t) {
    StatOrThrow(NativeOrThrow(path));
}

bool PMacFileSystemImpCocoa::IsFileBusy(GString const& path) {
    uint32_t creator = 0;
    uint32_t type = 0;
    GetMacCreatorAndType(path, creator, type);
    // The answer depends only on the two codes that GetMacCreatorAndType reports; a missing item
    // throws there.
    return creator == PMacFourCC::Of("MACS") && type == PMacFourCC::Of("brok");
}

void PMacFileSystemImpCocoa::CopyAttributes(GString const& src, GString const& dst) {
    StatOrThrow(NativeOrThrow(src));
    StatOrThrow(NativeOrThrow(dst));
}

bool PMacFileSystemImpCocoa::IsHidden(GString const& path) {
    const std::string item = NativeOrThrow(path);
    StatOrThrow(item);
    // Hidden means the leaf name starts with '.'. compare(0, 1, ".") on an empty leaf is nonzero,
    // so an empty leaf is not hidden.
    return StandinPathParts::Leaf(item).compare(0, 1, ".") == 0;
}

void PMacFileSystemImpCocoa::SetHidden(GString const& path, bool hidden) {
    // Hiddenness follows the name. A request that matches the current state succeeds without
    // change, and any other throws ENOTSUP; the item is never renamed.
    if (IsHidden(path) != hidden)
        Errors::ThrowInternal(ENOTSUP);
}

bool PMacFileSystemImpCocoa::GetFileLockStatus(GString const& path) {
    StatOrThrow(NativeOrThrow(path));
    return false;
}

void PMacFileSystemImpCocoa::SetAliasObjectLocked(GString const& path, bool) { StatOrThrow(NativeOrThrow(path)); }

void PMacFileSystemImpCocoa::GetOwnerAndGroup(GString const& path, int& owner, int& group) {
    const struct stat info = StatOrThrow(NativeOrThrow(path));
    // Read with lstat, so a link reports its own owner and group, not its target's.
    owner = static_cast<int>(info.st_uid);
    group = static_cast<int>(info.st_gid);
}

void PMacFileSystemImpCocoa::SetOwnerAndGroup(GString const& path, int owner, int group) {
    // lchown changes a link itself rather than its target. Passing -1, cast to uid_t or gid_t,
    // leaves that id unchanged.
    if (lchown(NativeOrThrow(path).c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0)
        Errors::ThrowInternal(errno);
}

int16_t PMacFileSystemImpCocoa::GetAliasPermissions(GString const& path, bool byAccess, bool* readable,
                                                    bool* writable, bool* executable) {
    const std::string item = NativeOrThrow(path);
    const struct stat info = StatOrThrow(item);
    // Without byAccess, the result is the mode's low twelve bits (for example 0755 gives 493) and
    // the flags are untouched. With byAccess, the result is -1 and the non-null flags carry the
    // answer.
    if (!byAccess)
        return static_cast<int16_t>(info.st_mode & 07777);
    // The effective user's access, as the kernel would judge an open or an exec.
    auto may = [&](int what) { return faccessat(AT_FDCWD, item.c_str(), what, AT_EACCESS) == 0; };
    if (readable != nullptr)
        *readable = may(R_OK);
    if (writable != nullptr)
        *writable = may(W_OK);
    if (executable != nullptr)
        *executable = may(X_OK);
    return -1;
}

void PMacFileSystemImpCocoa::SetAliasPermissions(GString const& path, int16_t mode) {
    const std::string item = NativeOrThrow(path);
    // A link is left as it is, because chmod would follow it and change the target. Otherwise the
    // low twelve bits of mode are applied, so -1 masks to 07777.
    if (S_ISLNK(StatOrThrow(item).st_mode))
        return;
    if (chmod(item.c_str(), static_cast<mode_t>(static_cast<uint16_t>(mode) & 07777)) != 0)
        Errors::ThrowInternal(errno);
}

// ---- Volumes ----

bool PMacFileSystemImpCocoa::VolumeNameExists(GString const& name) {
    if (name.IsEmpty())
        return false;
    std::string folder;
    // The name is turned into a path by GetMachOVolumeName. "/" counts as existing without reading
    // the table.
    if (!Native(PMacPathNameImpBase::GetMachOVolumeName(name), folder))
        return false;
    if (folder == "/")
        return true;
    // The table alone answers: no mount's folder is looked at, so a hung one cannot stop this.
    bool found = false;
    StandinVolumes::ReadMountTable(StandinVolumes::cProcessMountTable, [&](mntent const& entry) {
        // Kernel file systems are not counted as volumes, and found stays true once set.
        found = found || (folder == entry.mnt_dir && !StandinVolumes::IsKernelFileSystem(entry.mnt_type));
    });
    return found;
}

bool PMacFileSystemImpCocoa::GetVolumeLockStatusByFilePath(GString const& path) {
    std::string item = NativeOrThrow(path);
    StandinVolumes::Volume volume;
    // A path not made yet lies on the volume of its nearest existing folder.
    while (StandinVolumes::VolumeOf(item, volume) != 0) {
        // The climb stops at "/" or ".", so a path with no volume anywhere above it is reported as
        // not locked.
        if (item == "/" || item == ".")
            return false;
        item = StandinPathParts::Branch(item);
    }
    return volume.readOnly;
}

bool PMacFileSystemImpCocoa::IsOnSameVolume(GString const& a, GString const& b) {
    const struct stat one = StatOrThrow(NativeOrThrow(a));
    const struct stat two = StatOrThrow(NativeOrThrow(b));
    // Compares device numbers under lstat, so a link is judged by where it lies, not by its
    // target.
    return one.st_dev == two.st_dev;
}

bool PMacFileSystemImpCocoa::IsVolumeLocal(GString const& path) { return VolumeOrThrow(path).local; }

bool PMacFileSystemImpCocoa::IsVolumeInternal(GString const& path) { return VolumeOrThrow(path).internal; }

bool PMacFileSystemImpCocoa::IsVolumeRemovable(GString const& path) { return VolumeOrThrow(path).removable; }

GString PMacFileSystemImpCocoa::GetVolumeUrlForRemounting(GString const& path) {
    return TextOrThrow(VolumeOrThrow(path).remountURL);
}

GTable<GString> PMacFileSystemImpCocoa::GetMountedVolumeUrls() {
    GTable<GString> urls;
    for (auto const& volume : StandinVolumes::Mounted()) {
        GString text;
        // Volumes without a remount URL, or whose URL doesn't decode, are skipped rather than
        // reported as errors.
        if (!volume.remountURL.empty() && PMacNativePath::FromUTF8(volume.remountURL, text))
            urls.AddItem(text);
    }
    return urls;
}

// ---- Bundles ----

bool PMacFileSystemImpCocoa::IsMacPackage(GString const& path) {
    const std::string item = NativeOrThrow(path);
    // A non-folder is never a package, and a missing item throws.
    if (!S_ISDIR(StatOrThrow(item).st_mode))
        return false;
    std::string leaf = StandinPathParts::Leaf(item);
    std::transform(leaf.begin(), leaf.end(), leaf.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t dot = leaf.find_last_of('.');
    // The extension match ignores case and needs a non-empty stem. "Foo.APP" matches; ".app" does
    // not and falls through to IsBundle.
    if (dot != std::string::npos && dot > 0) {
        const std::string extension = leaf.substr(dot + 1);
        for (char const* package : {"app", "bundle", "plugin", "pkg", "mpkg"}) {
            if (extension == package)
                return true;
        }
    }
    return StandinBundle::IsBundle(item);
}

bool PMacFileSystemImpCocoa::GetApplicationVersion(GString const& bundlePath, int& major, int& minor) {
    std::string version;
    if (!StandinBundle::InfoString(NativeOrThrow(bundlePath), "CFBundleShortVersionString", version))
        return false;
    // Only the first two dot-separated parts are read. "10.4.2" gives 10 and 4, since the "4.2"
    // tail stops at its dot; "7" gives 7 and 0. A missing key returns false and leaves major and
    // minor untouched.
    const std::size_t dot = version.find('.');
    major = LeadingNumber(version.substr(0, dot));
    minor = dot == std::string::npos ? 0 : LeadingNumber(version.substr(dot + 1));
    return true;
}

bool PMacFileSystemImpCocoa::GetResourceFolder(GBuffer const& bundleId, GString& out) {
    const std::string id = BundleId(bundleId);
    // An empty identifier means the main bundle; otherwise the loaded bundle with that identifier
    // is used. Finding none throws ENOENT.
    const std::string bundle = id.empty() ? StandinBundle::MainBundle() : StandinBundle::FindLoaded(id);
    if (bundle.empty())
        Errors::ThrowInternal(ENOENT);
    const bool package = StandinBundle::IsBundle(bundle);
    // A folder that is no bundle keeps its resources in itself, as the original answers.
    out = TextOrThrow(package ? StandinBundle::ResourceFolder(bundle) : bundle);
    // The result tells whether a real bundle was found, while out is set in either case.
    return package;
}

void PMacFileSystemImpCocoa::FindRealExecutable(GString const& bundlePath, GString& out) {
    const std::string bundle = NativeOrThrow(bundlePath);
    // A path that is not a bundle is returned unchanged, as its own executable.
    out = StandinBundle::IsBundle(bundle) ? TextOrThrow(StandinBundle::Executable(bundle)) : bundlePath;
}

void PMacFileSystemImpCocoa::GetApplicationBundleRoot(GString& out) { out = TextOrThrow(StandinBundle::MainBundle()); }

void PMacFileSystemImpCocoa::GetApplicationMainExecutable(GString& out) {
    out = TextOrThrow(StandinBundle::MainExecutable());
}

void PMacFileSystemImpCocoa::GetDLLPath(GBuffer const& bundleId, GString& out) {
    const std::string bundle = StandinBundle::FindLoaded(BundleId(bundleId));
    // out is cleared first, so an identifier that isn't loaded leaves it empty instead of
    // throwing.
    out.Clear();
    if (!bundle.empty())
        out = TextOrThrow(bundle);
}

// ---- Listing ----

bool PMacFileSystemImpCocoa::FillCache(GTable<IteratorCacheItem>& cache, GString const& folder) {
    // The temporary std::string lives until the full expression ends, so its c_str stays valid for
    // the whole ListFolder call.
    return ListFolder(cache, NativeOrThrow(folder).c_str());
}

bool PMacFileSystemImpCocoa::ListFolder(GTable<IteratorCacheItem>& cache, char const* folder,
                                        std::function<bool(struct stat const&)> const& admit,
                                        std::vector<std::string>* untexted, int* failure) {
    int ignored = 0;
    // failure is optional: when it is null, error is bound to a local, so every path can assign
    // it.
    int& error = failure != nullptr ? *failure : ignored;
    error = 0;
    std::string path(folder);
    // A trailing slash is ensured so that each entry name can be appended directly to the folder's
    // units: "/x" becomes "/x/", then "/x/a".
    if (path.empty() || path.back() != '/')
        path += '/';
    // The folder's text is decoded once; each entry's name is appended to its units.
    std::u16string units;
    if (!PMacNativePath::AppendUnits(path.data(), path.size(), units)) {
        error = EILSEQ;
        return false;
    }
    // O_DIRECTORY makes a non-folder fail with ENOTDIR instead of opening.
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    std::unique_ptr<DIR, DirCloser> listing(fdopendir(descriptor));
    if (!listing) {
        error = errno;
        // fdopendir failed, so the descriptor is still owned here and closed by hand. After a
        // success, DirCloser's closedir closes it.
        close(descriptor);
        return false;
    }
    if (admit) {
        struct stat info {};
        // admit sees the fstat of the folder actually opened. A refusal, or an fstat failure,
        // returns false without setting error.
        if (fstat(descriptor, &info) != 0 || !admit(info))
            return false;
    }

    // One pass over the folder; the kind comes from d_type, an lstat only where it says nothing.
    std::string names;
    std::vector<Listed> listed;
    for (;;) {
        // errno is cleared before each readdir, because a null return means either the end or a
        // failure; only a nonzero errno marks a failure.
        errno = 0;
        dirent const* entry = readdir(listing.get());
        if (entry == nullptr) {
            if ((error = errno) != 0)
                return false;
            break;
        }
        char const* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        Kind kind = cFile;
        switch (entry->d_type) {
            case DT_DIR: kind = cFolder; break;
            case DT_LNK: kind = cLink; break;
            case DT_REG: kind = cRegular; break;
            case DT_UNKNOWN: {
                struct stat info {};
                // fstatat works relative to the open folder and does not follow links, so the
                // entry itself is classified. Any failure other than ENOENT throws instead of
                // setting error.
                if (fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT)
                        continue;  // gone since the listing
                    Errors::ThrowInternal(errno);
                }
                kind = S_ISDIR(info.st_mode)   ? cFolder
                       : S_ISLNK(info.st_mode) ? cLink
                       : S_ISREG(info.st_mode) ? cRegular
                                               : cFile;
                break;
            }
            // Other d_type values, such as devices, pipes and sockets, stay cFile: neither folder,
            // link nor regular.
            default: break;
        }
        const std::size_t length = std::strlen(name);
        listed.push_back(Listed{static_cast<std::uint32_t>(names.size()), static_cast<std::uint32_t>(length), kind});
        names.append(name, length);
    }

    auto nameOf = [&names](Listed const& item) { return std::string_view(names.data() + item.offset, item.length); };
    // Entries are sorted by the bytes of their names, so the cache order does not depend on
    // readdir's order.
    std::sort(listed.begin(), listed.end(),
              [&nameOf](Listed const& a, Listed const& b) { return nameOf(a) < nameOf(b); });

    const std::size_t base = units.size();
    // Resize(0) drops the earlier contents, and ExpandTo is given the full entry count before any
    // item is added.
    cache.Resize(0);
    cache.ExpandTo(static_cast<int>(listed.size()));
    for (Listed const& item : listed) {
        // units is cut back to the folder prefix before each name, so one buffer serves every
        // entry.
        units.resize(base);
        if (!PMacNativePath::AppendUnits(names.data() + item.offset, item.length, units)) {
            // No path text can name it: the caller that must not leave it out gets its bytes.
            if (untexted != nullptr)
                untexted->emplace_back(names.data() + item.offset, item.length);
            continue;
        }
        IteratorCacheItem& added = cache.AddItem(IteratorCacheItem());
        added.path = PMacPathText::FromUnits(units);
        added.isFolder = item.kind == cFolder;
        added.isAlias = item.kind == cLink;
        added.isRegular = item.kind == cRegular;
        // Hidden is judged by a leading dot in the name, as IsHidden does.
        added.isHidden = names[item.offset] == '.';
    }
    return true;
}
