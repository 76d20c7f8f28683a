#pragma once
// Gives the host's new files and folders their names only while nothing stands there (a file, a
// folder, a link, also one that leads nowhere), and makes the hidden names they are made under
// beside their own: the host's writer of new files (HostNewFile) and its package folders
// (HostPackageFolder) name everything they make here.
//
// A name is given the first way the file system offers: a rename that does not replace
// (rename-no-replace); for a file a hard link, its hidden name then removed, and last the name
// made exclusively with the file's bytes copied in; for a folder an empty folder made at the
// name, which the rename then replaces (a rename replaces an empty folder only, and nothing but
// this call made that one). A way is left only where the system answers that the file system
// does not offer it, and that is then known of the file system (by its device) for the rest of
// the process; any other answer fails that one name, with the system's reason, and leaves
// nothing at the name.
#include <sys/types.h>

#include <cstddef>
#include <string>

class HostFreeName {
public:
    HostFreeName() = delete;

    // What a file system may lack.
    enum class Way { UnnamedFiles, Links, RenameNoReplace };
    static bool Lacks(dev_t device, Way way);
    static void Learn(dev_t device, Way way);
    // Whether an error of opening an unnamed file (O_TMPFILE) says the file system has none.
    static bool NoUnnamedFiles(int error);

    // ".<leaf>.XXXXX" beside `path` (five random letters or digits), the leaf cut at its end
    // before a whole UTF-8 character so that the name fits the system's 255 bytes.
    static std::string HiddenBeside(const std::string& path);

    // Each answers 0, EEXIST when something stands at the name, or the system's error.
    // The unnamed file open as `descriptor` linked to `file`; ENOTSUP where the file system has
    // no links (learnt).
    static int LinkUnnamed(int descriptor, const std::string& file, dev_t device);
    // A new file at `file`, made exclusively (never through a link), open to read and write as
    // `descriptor`.
    static int MakeExclusive(const std::string& file, int& descriptor);
    // `from` renamed `to` only while `to` is free; cUnsupported where the file system cannot
    // (learnt).
    static int RenameNoReplace(const std::string& from, const std::string& to, dev_t device);
    static constexpr int cUnsupported = -1;
    // The hidden file `from`, open as `descriptor`, written whole and synced, named `file`. Named
    // the exclusive way, `descriptor` is then the file at the name's (the other one closed), and
    // `from` goes; otherwise, failing, `from` stays.
    static int PlaceFile(const std::string& from, int& descriptor, const std::string& file, dev_t device);
    // The folder `from` named `to`; failing, `from` stays and nothing is left at `to`.
    static int PlaceFolder(const std::string& from, const std::string& to, dev_t device);

    // The folder's entries on the disk, as far as the file system lets them be.
    static void SyncFolder(const std::string& folder);
    // All of `size` bytes written; 0 or the error (a write that takes nothing is a full disk).
    static int WriteAll(int descriptor, const char* data, std::size_t size);
    // The file open as `from`, from its start to its end, written onto `to` and synced; 0 or the
    // error.
    static int CopyAll(int from, int to);

    // The piece a file is copied in: a file may be large, and is never read whole.
    static constexpr std::size_t cCopyPiece = 1 << 16;
};
