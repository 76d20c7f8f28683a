#pragma once
// Makes a package folder and its files: a new folder whose parent exists, or an empty one that
// stands there, removed again with all it holds unless the package was made whole (Keep). Each
// file is written whole before it gets its name (HostNewFile), and none replaces another: two of
// one name fail the package.
#include <string>
#include <vector>

#include "hostsdk/files/HostDocumentRecord.h"

class HostNewFile;

class HostPackageFolder {
public:
    // False with `error` set when something other than an empty folder stands there, or the
    // folder cannot be made.
    bool Make(const std::string& folder, std::string& error);
    HostPackageFolder() = default;
    HostPackageFolder(const HostPackageFolder&) = delete;
    HostPackageFolder& operator=(const HostPackageFolder&) = delete;
    ~HostPackageFolder();

    bool Write(const std::string& leaf, const std::string& text, std::string& error);
    // A copy of the file `from` (a link is followed), byte for byte, read in pieces. False with
    // the reason, which names it as `what` ("the document's file"), when it is missing, cannot be
    // read, or is not a file (a folder, a pipe).
    bool Copy(const std::string& leaf, const std::string& from, const std::string& what, std::string& error);
    void Keep() { mFolder.clear(); }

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
    static bool Commit(HostNewFile& file, const std::string& leaf, std::string& error);

    std::string mFolder;
};
