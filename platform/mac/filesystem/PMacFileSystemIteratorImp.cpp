/*
 * Walks a folder tree one entry per call. BeginIterate resolves the start folder and lists it into
 * the cache. GetNextFileOrFolder hands out cached entries and passes each to CheckObject, which
 * may start a child iterator for a folder (cInSubIterator) or keep a link for
 * NextPendingAliasTarget (cAliasPending). Every child shares the walk's VisitedFolders, so a
 * folder already entered by device and inode is listed as empty.
 */
#include "mac/filesystem/PMacFileSystemIteratorImp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "mac/filesystem/PMacFileErrors.h"
#include "mac/paths/PMacNativePath.h"

// A set of (device, inode) pairs, one per folder a walk has entered; it grows for the whole walk
// and is never cleared.
class PMacFileSystemIteratorImp::VisitedFolders {
public:
    // False when the folder was entered before in this walk.
    bool Enter(dev_t device, ino_t inode) { return mFolders.insert(Key{device, inode}).second; }

private:
    struct Key {
        dev_t device;
        ino_t inode;
        bool operator==(Key const& other) const { return device == other.device && inode == other.inode; }
    };
    struct Hash {
        std::size_t operator()(Key const& key) const {
            // The inode is multiplied before the device is xored in, so folders that differ only
            // in inode still get spread-out hashes.
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 0x9E3779B97F4A7C15ull ^
                                              static_cast<std::uint64_t>(key.device));
        }
    };
    std::unordered_set<Key, Hash> mFolders;
};

namespace {

bool IsFolder(char const* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// The last component begins with "." (a trailing "/" is not a component).
bool IsHiddenLeaf(std::string const& path) {
    std::size_t end = path.size();
    // Trailing slashes are skipped but the first character is kept, so "/a/.b/" ends at 5 and "/"
    // keeps its length 1.
    while (end > 1 && path[end - 1] == '/')
        --end;
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    // "/a/.b/": the slash search from 4 finds 2, the leaf starts at 3, which is '.', so it is
    // hidden; "/": the leaf would start at 1, which is not below end 1, so it is not hidden.
    return leaf < end && path[leaf] == '.';
}

bool Allows(int mask, int bit, bool isHidden) {
    // For mask 3 (files and folders), a hidden folder fails; with mask 11 it passes.
    return (mask & bit) != 0 && ((mask & PMacFileSystemIteratorImp::cHidden) != 0 || !isHidden);
}

}  // namespace

PMacFileSystemIteratorImp::PMacFileSystemIteratorImp() = default;

PMacFileSystemIteratorImp::~PMacFileSystemIteratorImp() = default;

bool PMacFileSystemIteratorImp::BeginIterate(GString const& folder, int reportMask, int descendMask) {
    // A begin that fails must leave no child from an earlier walk and no stale state behind.
    mSubIterator.reset();
    mState = cFinished;
    std::string bytes;
    if (!PMacNativePath::ToPathBytes(folder, bytes) || !IsFolder(bytes.c_str()))
        return false;
    // The folder's links are resolved first: entries are listed under the real folder.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(bytes.c_str(), nullptr), &std::free);
    if (!resolved)
        return false;
    // Each BeginIterate starts a fresh record, so a new walk may enter folders again.
    return BeginListing(resolved.get(), reportMask, descendMask, std::make_shared<VisitedFolders>());
}

bool PMacFileSystemIteratorImp::BeginListing(char const* folder, int reportMask, int descendMask,
                                             std::shared_ptr<VisitedFolders> const& visited) {
    mVisited = visited;
    VisitedFolders* visitedFolders = mVisited.get();
    auto admit = [visitedFolders](struct stat const& status) { return visitedFolders->Enter(status.st_dev, status.st_ino); };
    int failure = 0;
    // A refusal by admit (folder already entered) reports failure 0, so it ends this listing
    // quietly instead of throwing.
    if (!PMacFileSystemImpCocoa::ListFolder(mCache, folder, admit, nullptr, &failure)) {
        mState = cFinished;
        // A folder gone or closed to this user is passed over; one that could not be read for
        // another reason (beyond the path length limit, say) would leave the walk short unseen.
        if (failure != 0 && failure != ENOENT && failure != ENOTDIR && failure != EACCES && failure != EPERM)
            PMacFileErrors::ThrowInternalFor(failure, folder);
        return false;
    }
    // The index, masks and state are set only after a successful listing.
    mIndex = 0;
    mReportMask = reportMask;
    mDescendMask = descendMask;
    mState = cListing;
    return true;
}

bool PMacFileSystemIteratorImp::FillCache(GString const& folder) {
    std::string bytes;
    // Listing on request is not part of a walk: the walk's record of entered folders stays out.
    if (!PMacNativePath::ToPathBytes(folder, bytes) || !PMacFileSystemImpCocoa::ListFolder(mCache, bytes.c_str()))
        return false;
    // State and masks are left as they are, so this only rewinds within whatever walk is under
    // way.
    mIndex = 0;
    return true;
}

bool PMacFileSystemIteratorImp::GetNextFileOrFolder(GString& out) {
    for (;;) {
        switch (mState) {
            case cListing: {
                if (mIndex >= mCache.GetCount()) {
                    mState = cFinished;
                    out.Clear();
                    return false;
                }
                IteratorCacheItem& item = mCache[mIndex++];
                // The cache is read once: the path moves out instead of being copied.
                out = std::move(item.path);
                // CheckObject may switch the state; when it returns false the loop goes on in that
                // new state, so an unreported but entered folder's contents follow at once.
                if (CheckObject(out, item.isFolder, item.isHidden, item.isAlias))
                    return true;
                break;
            }
            case cInSubIterator:
                // A child whose listing failed, or that was never begun because its path had no
                // byte form, is finished and simply yields false here.
                if (mSubIterator && mSubIterator->GetNextFileOrFolder(out))
                    return true;
                mSubIterator.reset();
                out.Clear();
                mState = cListing;
                break;
            case cAliasPending:
                if (NextPendingAliasTarget(out))
                    return true;
                break;
            default:
                out.Clear();
                return false;
        }
    }
}

bool PMacFileSystemIteratorImp::NextPendingAliasTarget(GString& out) {
    // Listing resumes on any failure below; CheckObject may set a new state when the target is a
    // folder.
    mState = cListing;
    std::string alias;
    if (!PMacNativePath::ToPathBytes(mPendingAlias, alias))
        return false;
    // realpath gives up on a cycle of links (ELOOP) and on a missing target: nothing to follow.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(alias.c_str(), nullptr), &std::free);
    if (!resolved)
        return false;
    const std::string target(resolved.get());
    if (!PMacNativePath::FromUTF8(target, out))
        return false;
    // realpath has followed every link, so the target is never an alias; hidden is judged by the
    // target's own leaf.
    return CheckObject(out, IsFolder(target.c_str()), IsHiddenLeaf(target), false);
}

bool PMacFileSystemIteratorImp::CheckObject(GString const& path, bool isFolder, bool isHidden, bool isAlias) {
    if (isFolder) {
        mState = cListing;
        if (Allows(mDescendMask, cFolders, isHidden)) {
            std::string bytes;
            // CheckObject may be called without BeginIterate; a record is then made here so
            // children can still share one.
            if (!mVisited)
                mVisited = std::make_shared<VisitedFolders>();
            mSubIterator = std::make_unique<PMacFileSystemIteratorImp>();
            if (PMacNativePath::ToPathBytes(path, bytes))
                mSubIterator->BeginListing(bytes.c_str(), mReportMask, mDescendMask, mVisited);
            mState = cInSubIterator;
        }
        // Reporting does not depend on descending; the folder is returned first because the child
        // is read only on the next call.
        return Allows(mReportMask, cFolders, isHidden);
    }
    if (isAlias) {
        mState = cListing;
        if (Allows(mDescendMask, cAliases, isHidden)) {
            mPendingAlias = path;
            mState = cAliasPending;
        }
        return Allows(mReportMask, cAliases, isHidden);
    }
    mState = cListing;
    return Allows(mReportMask, cFiles, isHidden);
}
