#pragma once
// Makes a package folder and its files. The package is filled under a hidden name beside its own
// (".<name>.<random>") and appears under its name only when whole (Place): where nothing stands
// there, or in place of an empty folder the caller made to hold the name; it never replaces a
// package. Not placed, the hidden folder goes with all it holds, and so does the caller's empty
// folder. Each file is written whole before it gets its name (HostNewFile). A copied file whose
// name another file of the package has, or the host's own "Fonts.txt" or "Report.txt", gets the
// next free numbered name ("Intro 2.json"); one file reached twice (the same device and inode) is
// copied once.
#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hostsdk/files/HostDocumentRecord.h"

class HostNewFile;

class HostPackageFolder {
public:
    // A file of the package: its name there, and what it is a copy of ("the document's file").
    struct File {
        std::string name;
        std::string what;
    };

    // False with `error` set when something other than an empty folder stands at `folder`, its
    // parent is missing, or the hidden folder cannot be made.
    bool Make(const std::string& folder, std::string& error);
    HostPackageFolder() = default;
    HostPackageFolder(const HostPackageFolder&) = delete;
    HostPackageFolder& operator=(const HostPackageFolder&) = delete;
    ~HostPackageFolder();

    // One of the host's own files ("Fonts.txt", "Report.txt"), under that name.
    bool Write(const std::string& leaf, const std::string& text, std::string& error);
    // A copy of the file `from` (a link is followed), byte for byte, read in pieces, under `leaf`
    // or its next free number. False with the reason, which names it as `what` ("the document's
    // file"), when it is missing, cannot be read, or is not a file (a folder, a pipe). A file
    // copied already is not copied again.
    bool Copy(const std::string& leaf, const std::string& from, const std::string& what, std::string& error);
    // Moves the whole package to its name; false with the reason when that cannot be done.
    bool Place(std::string& error);

    // The copies, in the order they were made.
    const std::vector<File>& Copies() const { return mCopies; }
    // Every file's name, in the order they were made.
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
    // False, with the error of a name found taken in the package's words.
    static bool Refused(const HostNewFile& file, const std::string& leaf, std::string& error);
    // `leaf`, or its first numbered name that no file of the package has and the host's own
    // files do not take.
    std::string FreeName(const std::string& leaf) const;

    std::string mDestination;
    // The hidden folder being filled; empty once placed.
    std::string mFolder;
    // An empty folder stood at the destination, the caller's hold on the name.
    bool mTakenOver = false;
    std::vector<File> mCopies;
    std::vector<std::string> mNames;
    std::set<std::pair<dev_t, ino_t>> mCopied;
};
