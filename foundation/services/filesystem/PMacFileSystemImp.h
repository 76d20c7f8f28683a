#pragma once
// PMacFileSystemImp: the platform half of the file-system facade (GFileSystemBase), above the
// path names. It takes GPathName arguments, hands native path text to PMacFileSystemImpCocoa
// and turns its result codes into exceptions through CheckForErrors. The facade checks that
// paths are absolute before it calls here.
//
// Callers may rely on:
// - CheckForErrors(0) returns; every listed code throws GSimpleException with its own id, any
//   other code a plain GException 2450.
// - Files and folders are created with the process umask applied (0666, 0777); nothing widens
//   their mode afterwards. CreatePrivateFolder makes or reuses a folder that is 0700, owned by
//   the effective user and not a link (for per-user folders in a shared temporary folder); a
//   folder others may write into is refused, never repaired (see OpenPrivateFolder).
// - An existing destination of MoveFileTo, MoveFolderTo or CopyFileTo with overwrite is
//   replaced in one step (the new item is complete beside it first): a failure leaves the old
//   item in place. A file never replaces a folder (40032). A move that cannot complete throws
//   40275 with the source whole (see PMacTreeOperations).
// - Lock status, writability and use look up only the mount that holds the item.
// - Aliases are symbolic links; locks do not exist here, so lock status is 1 unless the
//   volume is read-only (4).
#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/GTable.h"
#include "core/text/GString.h"
#include "core/values/GDateTime.h"
#include "mac/filesystem/PUNIXDescriptor.h"
#include "services/filetypes/GFileType.h"
#include "services/paths/GPathName.h"

class PMacFileSystemImp {
public:
    PMacFileSystemImp() = delete;

    enum UserType { cOwner = 1, cGroup = 2, cOthers = 4, cCurrentUser = 8 };
    enum LockStatus { cNotLocked = 1, cItemLocked = 2, cVolumeLocked = 4 };
    enum VolumeType { cOtherVolume = 0, cLocalVolume = 1, cExternalVolume = 2, cRemovableVolume = 5 };

    static constexpr int cFileNotFound = 40010;
    static constexpr int cDuplicate = 40015;
    static constexpr int cIsDirectory = 40032;
    static constexpr int cNotAFolder = 40044;
    static constexpr int cMovingContext = 40075;
    static constexpr int cCopyingPermissionsContext = 40077;
    static constexpr int cCreatingAliasContext = 40078;

    // The exception id of a result code: 0 for success, 2450 for a code without an id.
    static int GetExceptionID(int16_t code) noexcept;
    static void CheckForErrors(int16_t code);

    // Existence; FolderExists and FileExists follow aliases.
    static bool FolderExists(GPathName const& path);
    static bool FileExists(GPathName const& path);
    static int16_t ResolveAlias(GPathName const& path, GPathName& target, bool* wasAlias);
    static bool GetAliasTarget(GPathName const& path, GPathName& target);
    static bool AliasHasTarget(GPathName const& path, GPathName& target);
    static bool IsAlias(GPathName const& path);

    // Creation, missing parent folders included; true when created now, false when it was there.
    static bool CreateFile(GPathName const& path);
    // With setExtension and a type, path first takes the type's extension; a type's creator and
    // type codes are then set (on the file that is there, created now or not).
    static bool CreateFile(GPathName& path, GFileType const* type, bool setExtension);
    static bool CreateFolder(GPathName const& path);
    static bool CreateParentFolder(GPathName const& path);
    // Why a private folder could not be made or entered: the first folder on the way that is not
    // usable (its path's bytes) and what is wrong with it, as CreatePrivateFolder and
    // OpenPrivateFolder found it where they stopped.
    struct FolderFault {
        enum Kind {
            cNone,
            cMissing,         // it does not exist
            cNotAFolder,      // something else stands there
            cNotOpen,         // it cannot be opened (not searchable by the user)
            cNotWritable,     // a folder had to be made in it and the user cannot write into it
            cOpenNotSticky,   // group or others may write into it and it is not sticky (as /tmp is)
            cOpenToOthers,    // a folder of the user's own that group or others may write into
            cOthersFolder,    // it belongs to another user (and is not the system's)
            cLink,            // a symbolic link stands where a folder of the user's own must be
            cOther            // anything else (a path without bytes, an unnamed failure)
        };
        Kind kind = cNone;
        std::string folder;
    };
    // True when created now. With reuse, an existing one must be private as OpenPrivateFolder
    // takes it: a real folder of the effective user that neither group nor others may write into
    // (else 40015), whose other group and others bits are then cleared; without, an existing item
    // is left as it is and the answer is false. Nothing above it is made: the folder that holds it
    // must exist (40010 otherwise) and be one where nobody else can replace it (refused as access
    // denied otherwise; see OpenPrivateFolder).
    static bool CreatePrivateFolder(GPathName const& path, bool reuse = true, FolderFault* fault = nullptr);
    // The folder, open, when it is the private root or below it and every folder from the root
    // down is private: a real folder (never entered through a symbolic link, each opened relative
    // to the one above) of the effective user that neither group nor others may write into. The
    // root must lie in a folder where nobody else can replace it: one of the user's own or the
    // system's, that group and others may not write into unless it is sticky (as /tmp).
    // Missing folders below the root are made 0700; the read and search bits of group and others
    // are cleared on the way. No descriptor (-1) when a folder is not private, the path is not the
    // root or below it, or a path has no bytes; never throws. Both say why in `fault`, when given.
    using FolderHandle = PUNIXDescriptor;
    static FolderHandle OpenPrivateFolder(GPathName const& root, GPathName const& folder,
                                          FolderFault* fault = nullptr);
    // An existing folder anywhere, open as it is (a link to a folder followed), for making new
    // names in it; no descriptor (-1) when it cannot be opened or the path has no bytes.
    static FolderHandle OpenFolder(GPathName const& folder);
    // The same for a path given by its bytes, as the system takes them.
    static FolderHandle OpenFolder(std::string const& pathBytes);
    // Makes a new empty file (the umask's mode) or private folder (0700) named leaf in the open
    // folder; false when anything stands there, a link too. Throws for any other failure, and
    // for a leaf that is not one name (a bad name).
    static bool CreateNewItemIn(FolderHandle const& folder, GString const& leaf, bool isFolder);
    // Whether anything (a link too, not followed) stands at leaf in the open folder.
    static bool ItemExistsIn(FolderHandle const& folder, GString const& leaf);
    // A name held in an open folder by this process: a new empty file there, locked (an
    // open-file-description lock) for as long as it is held, so that another process finds the
    // name taken and a sweep (RemoveUnheldHiddenFilesIn) finds its holder alive. Letting it go
    // removes the file while still locked, unless the name no longer leads to it.
    class NameHold {
    public:
        NameHold() = default;
        NameHold(FolderHandle folder, std::string name, FolderHandle file);
        ~NameHold() { Release(); }
        NameHold(NameHold&&) noexcept = default;
        NameHold& operator=(NameHold&& other) noexcept;
        NameHold(NameHold const&) = delete;
        NameHold& operator=(NameHold const&) = delete;
        bool IsHeld() const { return mFile.Get() >= 0; }
        void Release() noexcept;

    private:
        FolderHandle mFolder;
        std::string mName;
        FolderHandle mFile;
    };
    // Holds leaf in the open folder (the umask's mode, never through a link). Not held when
    // anything stands there, or when a sweep took the new file before it was locked. Throws for
    // any other failure, and for a leaf that is not one name (a bad name).
    static NameHold HoldNewNameIn(FolderHandle const& folder, GString const& leaf);
    // The hidden file ".<leaf>.held" that holds the name leaf beside it while something is made
    // under it; the sweep below knows a hold by this name.
    static GString HoldNameOf(GString const& leaf);
    // The hidden files of the user's own in the open folder (names beginning with "."), removed
    // when none of them is held by a live process: the temporaries that processes which ended left
    // there. A hold's folder (HoldNameOf) that is empty, a real folder and the user's own goes
    // before its hold: what a process that ended had begun to fill; a folder with anything in it
    // stays. So does, with all it holds, a hidden folder ".<leaf>.XXXXX" beside the hold (five
    // letters or digits, a real folder of the user's own): a package the host was filling for
    // the name, which appears under it only when whole. True when none is left of those it found; false, with all of them left, when one is
    // held or the folder cannot be listed. Never throws.
    static bool RemoveUnheldHiddenFilesIn(FolderHandle const& folder);
    // The leaves of the real folders of the user's own in the open folder (links left out), each
    // with a text form; empty when it cannot be listed. Never throws.
    static std::vector<GString> ListOwnFoldersIn(FolderHandle const& folder);
    // A folder that any user may write into but only owners remove from (sticky), as /tmp.
    static bool IsSharedFolder(GPathName const& path);

    // Items of an open folder by the bytes of one name (see FolderHandle), for the callers that
    // walk outside input below a folder of their own. None follows a link at the name, none
    // throws; a name that is not one name ("", ".", "..", one with "/") is refused.
    using FileHandle = PUNIXDescriptor;
    enum class ItemKind { cMissing, cUnknown, cFolder, cLink, cOther };
    // What stands at name, not followed; cUnknown when it cannot be looked at.
    static ItemKind GetItemKindIn(FolderHandle const& folder, std::string const& name);
    // The real folder at name, open; with make a missing one is made first (0755 under the umask,
    // as the folders of an extraction). No descriptor when a link or anything else stands there.
    static FolderHandle EnterFolderIn(FolderHandle const& folder, std::string const& name, bool make);
    // A new empty file at name (0666 under the umask), open for writing; no descriptor when it
    // cannot be made, and then taken says whether something stands there already.
    static FileHandle CreateNewFileIn(FolderHandle const& folder, std::string const& name, bool& taken);
    // The item at name given the new name in the same folder, an item there replaced in one step.
    static bool RenameItemIn(FolderHandle const& folder, std::string const& from, std::string const& to);
    // The file (or link) at name removed; a folder is left.
    static bool RemoveFileIn(FolderHandle const& folder, std::string const& name);

    // New items that must never replace anything (see PUNIXFreeName): the hidden name a new item
    // is made under beside its own, and a new regular file made there given its name only while
    // nothing stands at it, synced with its folder; 0, or the system's error (EEXIST: the name is
    // taken) with the file removed.
    static std::string HiddenNameBeside(std::string const& pathBytes);
    static int PlaceNewFile(std::string const& fromBytes, std::string const& toBytes);

    // Open files. A path given by its bytes is taken as the system takes it.
    static FileHandle OpenFileToRead(std::string const& pathBytes, bool& missing);
    static FileHandle Duplicate(FileHandle const& file);
    // The size of an open regular file; false for anything else.
    static bool GetRegularFileSize(FileHandle const& file, uint64_t& size);
    // Everything of data written, what the system takes at a time; false on a failure.
    static bool WriteAll(FileHandle const& file, void const* data, size_t length);
    // Up to length bytes from offset, fewer only at the end; -1 (errno set) on a failure.
    static int64_t ReadAt(FileHandle const& file, uint64_t offset, void* buffer, size_t length);
    // The permission bits added to the item's own (0777 of mode); group and others never get
    // write this way, nor keep it.
    static bool AddPermissions(FileHandle const& item, unsigned mode);
    // The open regular file's bytes as they are now, in a sealed anonymous file of this process
    // that later writes to the file do not reach; no descriptor when it is no regular file, holds
    // more than maxSize bytes or cannot be read whole.
    static FileHandle SealedCopyOf(FileHandle const& file, uint64_t maxSize);
    // A regular file at path: itself, or with followLink also the file a link leads to. False
    // for an empty path or one without bytes.
    static bool IsRegularFile(GPathName const& path, bool followLink);

    // Removal of one item; a link is removed itself.
    static bool RemoveFile(GPathName const& path);
    static bool RemoveFileNoCheckIfFile(GPathName const& path);
    static bool RemoveFolderOnly(GPathName const& path);
    static void MoveFileToTrash(GPathName const& path);

    // Moving, copying, renaming.
    static void MoveFileTo(GPathName const& src, GPathName const& destFolder, GPathName& newPath, bool overwrite);
    static void MoveFileTo(GPathName const& src, GPathName const& destFolder, bool overwrite);
    static void MoveFolderTo(GPathName const& src, GPathName const& destFolder, GPathName& newPath, bool overwrite);
    static void CopyFileTo(GPathName const& src, GPathName const& destFolder, GPathName& newPath, bool overwrite,
                           bool resolveSource = true);
    // The copy of source (taken as it is) at newPath, whose folder exists.
    static void CopyFileAs(GPathName const& source, GPathName const& newPath, bool overwrite,
                           bool listedRegular = false);
    static void RenameFile(GPathName& path, GString const& newLeaf);
    // The new leaf takes the type's extension with setExtension; the type's codes are set after.
    static void RenameFile(GPathName& path, GString const& newLeaf, GFileType const* type, bool setExtension);
    static void RenameFolder(GPathName& path, GString const& newLeaf);
    static bool ReplaceItem(GPathName const& src, GPathName const& dest);
    // A copy of src named dest. With followLinks both ends are taken through their links;
    // without it a link is copied as a link. An existing dest is replaced in one step when
    // overwriting, else 40015.
    static void CopyAndRenameFile(GPathName const& src, GPathName const& dest, bool overwrite, bool followLinks);
    // unlink; a name too long for it is moved to the Trash first (finalPath: where it went).
    static bool TryUnlinkFile(GPathName const& path, GPathName& finalPath);
    // The text a symbolic link holds; empty when path is none.
    static void GetSymLinkTarget(GPathName const& path, GString& out);

    // Locks and use.
    static int GetObjectLocked(GPathName const& path);
    // GetObjectLocked(path) == cItemLocked, without asking the volume.
    static bool IsItemLocked(GPathName const& path);
    static int GetAliasObjectLocked(GPathName const& path);
    static void SetObjectLocked(GPathName const& path, bool locked);
    static void SetAliasObjectLocked(GPathName const& path, bool locked);
    static bool FileInUse(GPathName const& path);
    // A type "brok" or one of the "bzy " family, else the busy test of the codes.
    static bool IsBeingCopied(GPathName const& path);

    // File types. Codes do not exist here (read as none): an item without codes, like one with
    // the generic "LMAN"/"TEXT", is typed by its extension.
    static GFileType const* GetFileTypePtr(GPathName const& path);
    // An alias is replaced by its target first. With setExtension a file whose extension differs
    // is renamed to the type's; otherwise a file's codes are set; anything else throws 40032.
    static void SetFileType(GPathName& path, GFileType const& type, bool setExtension);
    // The path's extension replaced by the type's; a type without an extension leaves it.
    static void SetExtensionFromType(GPathName& path, GFileType const& type);
    static void SetMacCreatorAndType(GPathName const& path, uint32_t creator, uint32_t type);

    // Dates (UTC moments both ways).
    static void GetCreationDateTime(GPathName const& path, GDateTime& out);
    static void SetCreationDateTime(GPathName const& path, GDateTime const& value);
    static void GetModificationDateTime(GPathName const& path, GDateTime& out);
    static void SetModificationDateTime(GPathName const& path, GDateTime const& value);

    // Attributes and permissions. who: UserType bits; cCurrentUser asks for the effective access.
    static bool IsHidden(GPathName const& path);
    static void SetHidden(GPathName const& path, bool hidden);
    static int16_t GetPermissions(GPathName const& path, int who, bool* read, bool* write, bool* execute);
    static int16_t GetAliasPermissions(GPathName const& path, int who, bool* read, bool* write, bool* execute);
    static void SetPermissions(GPathName const& path, int who, bool read, bool write, bool execute);
    static void SetAliasPermissions(GPathName const& path, int who, bool read, bool write, bool execute);
    static void CopyPermissions(GPathName const& src, GPathName const& dest);
    static void CopyAliasPermissions(GPathName const& src, GPathName const& dest);
    static void CopyAttributes(GPathName const& src, GPathName const& dest);
    static bool IsWritable(GPathName const& path);
    static void SetWritable(GPathName const& path, bool writable);
    static void GetOwnerAndGroup(GPathName const& path, int& uid, int& gid);
    static void SetOwnerAndGroup(GPathName const& path, int uid, int gid);
    static bool CheckIfOwner(GPathName const& path);
    static bool CheckAliasIfOwner(GPathName const& path);
    static bool IsSameFileOrFolder(GPathName const& a, GPathName const& b, bool compareLinks);

    // Aliases: a symbolic link stands for the Finder alias.
    static void CreateAlias(GPathName& aliasPath, GPathName const& target, GString const& name);
    static void CreateSymLink(GPathName const& linkPath, GPathName const& target);

    // Bundles.
    static bool IsMacPackage(GPathName const& path);
    static bool IsMacFramework(GPathName const& path);
    // The nearest package (framework) at or above path; 40061 (40062) when there is none.
    static void FindMacPackageRoot(GPathName const& path, GPathName& root);
    static void FindMacFrameworkRoot(GPathName const& path, GPathName& root);
    // 40060 when the bundle has no version.
    static void GetApplicationVersion(GPathName const& path, int& major, int& minor);
    static void FindRealExecutable(GPathName const& path, GPathName& out);

    static void SetCopyResourceForksEnabled(bool enabled) { sCopyResourceForks = enabled; }
    static bool GetCopyResourceForksEnabled() { return sCopyResourceForks; }
    // Most significant byte first.
    static void UInt32ToBytes(uint32_t value, unsigned char bytes[4]);

    // Volumes.
    static int GetVolumeType(GPathName const& path, bool resolve);
    static bool IsOnSameVolume(GPathName const& a, GPathName const& b);
    static bool VolumeNameExists(GString const& name);

    // Well-known folders.
    static void GetGlobalTempFolder(GPathName& out);
    static void GetDebugFolder(GPathName& out);
    static void GetCurrentFolder(GPathName& out);
    static void GetApplicationPath(GPathName& out);
    static void GetDllPath(GPathName& out);
    static void GetResourceFolder(GPathName& out);
    static void GetTrashFolder(GPathName& out);
    static void GetUserHomeFolder(GPathName& out);
    static void GetUserDocumentsFolder(GPathName& out);
    static void GetDesktopFolder(GPathName& out);
    static void GetUserPreferenceFolder(GPathName& out);
    static void GetUserApplicationDataFolder(GPathName& out);
    static void GetApplicationsFolder(GPathName& out);
    static void GetGlobalPreferenceFolder(GPathName& out);
    static void GetCommonAppDataFolder(GPathName& out);
    static void GetSystemFolder(GPathName& out);
    static void GetLocalTempFolder(GPathName& out);
    static void GetSpecialFolder(int16_t domain, uint32_t kind, GPathName& out);

    // Listing for the recursive operations. One entry of a folder: an alias counts as the kind
    // of its target, except that an alias to a folder (or to nothing) is neither.
    struct FolderEntry {
        GPathName path;
        bool isFile = false;
        bool isFolder = false;
        bool isAlias = false;
        bool isRegular = false;  // a regular file itself, by the listing
    };
    // Every entry of the folder (followed when an alias), all listed before any is worked on; a
    // folder that cannot be listed throws 40275 naming it. Names without a text form go to
    // untexted as bytes (they cannot be GPathNames); without untexted such a name throws.
    static GTable<FolderEntry> ListFolder(GPathName const& folder, std::vector<std::string>* untexted);
    // An entry listed by bytes only, copied (see PMacFileSystemImpCocoa::CopyEntryByName).
    static void CopyEntryByName(GPathName const& srcFolder, std::string const& name, GPathName const& destFolder,
                                bool overwrite, bool keepExisting);
    // Throws 40275 when the copy of source at copyPath would lie inside source itself.
    static void CheckNotInside(GPathName const& copyPath, GPathName const& source);

    // The native text of a path and back.
    static GString Native(GPathName const& path) { return path.GetNativePathString(); }
    static GPathName FromNative(GString const& text);

private:
    // Gives the item a new leaf in its folder and moves path along; exists says the item is of
    // the kind the caller renames.
    static void RenameItemInPlace(GPathName& path, GString const& newLeaf, bool exists);
    static bool sCopyResourceForks;
    // The item a link leads to (its recorded text when unreachable); path itself otherwise.
    static GPathName GetTarget(GPathName const& path);
    // who with cCurrentUser replaced by the class the effective user has for the item.
    static int GetCurrentUserEffectiveType(int who, GPathName const& path);
    // The path with its aliases followed; mapped exception when that fails.
    static GPathName Resolved(GPathName const& path);
    // The destination folder with an alias followed, created when missing.
    static GPathName DestinationFolder(GPathName const& destFolder);
};
