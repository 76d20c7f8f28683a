#pragma once
// Makes a package folder and its files. The package is filled under a hidden name beside its own
// (".<name>.<random>") and appears under its name only when whole (Place), its parent folder then
// synced: where nothing stands there, or in place of the empty folder the caller made to hold the
// name, while it is still that one; it never replaces anything else, and a placing that fails
// leaves nothing at the name. Not placed, the hidden folder goes with all it holds, and so does
// the caller's empty folder. The folder and its files get the modes the user's umask gives new
// ones. Each file is written whole before it gets its name (HostNewFile); a failure names the
// file in the package as the user will see it, never the hidden folder. A copied file whose name
// another file of the package has, or the host's own "Fonts.txt" or "Report.txt", gets the next
// free numbered name ("Intro 2.json"); one file reached twice (the same device and inode) is
// copied once.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/files/HostInputFile.h"

class HostNewFile;

class HostPackageFolder {
public:
    // A file of the package: its name there, and what it is a copy of ("the document's file"),
    // with how the copy differs from it when it does.
    struct File {
        std::string name;
        std::string what;
    };
    // Changes the bytes of a copy to be named `name`; says how, empty when it leaves them.
    using Edit = std::function<std::string(const std::string& name, std::string& bytes)>;

    // False with `error` set when something other than an empty folder stands at `folder`, its
    // parent is missing, or the hidden folder cannot be made.
    bool Make(const std::string& folder, std::string& error);
    HostPackageFolder() = default;
    HostPackageFolder(const HostPackageFolder&) = delete;
    HostPackageFolder& operator=(const HostPackageFolder&) = delete;
    ~HostPackageFolder();

    // One of the host's own files ("Fonts.txt", "Report.txt"), under that name.
    bool Write(const std::string& leaf, const std::string& text, std::string& error);

    // What a copy is made of: the file open as `source`, reached by the path `from` (which only
    // names it), whose status goes to `info`. False with the reason, which names it as `what`
    // ("the document's file"), when it could not be opened, cannot be read, or is not a file (a
    // folder, a pipe).
    static bool Inspect(const HostInputFile& source, const std::string& from, const std::string& what,
                        struct stat& info, std::string& error);
    // The name in the package of the copy of the file `info` describes: the one its copy has
    // already (`copied` set), else `leaf` or its next free numbered name, taken from now on and
    // listed as `what` among Copies().
    std::string Claim(const std::string& leaf, const struct stat& info, const std::string& what, bool& copied);
    // The copy of `source` (read in pieces from its start, whatever was read of it before) under
    // `name`, which Claim gave. A file of at most 1 MiB (as every document or book file is) goes
    // through `edit` first, when one is given, and what the edit says is added to its listing.
    bool CopyAs(const std::string& name, const HostInputFile& source, const std::string& from, const std::string& what,
                std::string& error, const Edit& edit = {});
    // Inspect, Claim and CopyAs at once; `name` gets the copy's name (also when it was made before).
    bool Copy(const std::string& leaf, const HostInputFile& source, const std::string& from, const std::string& what,
              std::string& name, std::string& error, const Edit& edit = {});
    // Moves the whole package to its name; false with the reason when that cannot be done.
    bool Place(std::string& error);

    // The copies, in the order their names were claimed.
    const std::vector<File>& Copies() const { return mCopies; }
    // Every file's name, in the order they were claimed or written.
    const std::vector<std::string>& Names() const { return mNames; }
    const std::string& Destination() const { return mDestination; }

    // The fonts of documents: those their PDFs draw their text in (HostPdfDocumentText), then
    // those they name that are missing (marked so or not installed), each once; false with `error`
    // set when they cannot be found.
    static bool Fonts(const std::vector<const HostDocumentRecord*>& documents, std::vector<HostFontRecord>& fonts,
                      std::string& error);
    // "Fonts.txt": the fonts of documents, one a line, " (missing)" after a missing one.
    bool WriteFonts(const std::vector<const HostDocumentRecord*>& documents, std::string& error);

private:
    // Whether `leaf` may be written (a name inside the folder, and no failure injected).
    static bool Enter(const std::string& leaf, std::string& error);
    // False, with the error in the package's words: a name found taken, and the package's own
    // path where the writer named the hidden folder.
    bool Refused(const HostNewFile& file, const std::string& leaf, std::string& error) const;
    // `leaf`, or its first numbered name that no file of the package has and the host's own
    // files do not take.
    std::string FreeName(const std::string& leaf) const;
    // Whether the caller's empty folder still stands at the destination.
    bool HoldStands() const;

    std::string mDestination;
    // The hidden folder being filled; empty once placed.
    std::string mFolder;
    // The device of the folders, where HostFreeName learns what it lacks.
    dev_t mDevice = 0;
    // The empty folder that stood at the destination, the caller's hold on the name, kept open so
    // that no other folder can come to look like it; null when there was none.
    std::unique_ptr<HostInputFile> mHold;
    std::vector<File> mCopies;
    std::vector<std::string> mNames;
    // The name of each file's copy, by its device and inode.
    std::map<std::pair<dev_t, ino_t>, std::string> mCopied;
};
