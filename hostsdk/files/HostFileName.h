#pragma once
// The names the host gives the files it makes for a document: the file an untitled document is
// saved to, and a document's or book's copy in a package. One rule for all: the document's
// extension once, and at most cMaxBytes of UTF-8, cut at the end of the name before its extension
// and before a whole character.
#include <cstddef>
#include <string>

class HostFileName {
public:
    static constexpr char cDocumentExtension[] = ".indd";
    // The file system's 255 bytes less room for the hidden file that holds a name beside it
    // (".<name>.held"); the plug-in's rule too.
    static constexpr std::size_t cMaxBytes = 248;

    // A document's name as the name of its file: ".indd" added unless the name ends with it.
    static std::string OfDocument(const std::string& name);
    // `name` cut to cMaxBytes, its extension kept (".indd", ".json": from its last "." on, when that
    // is not its first character and the extension has at most 16 bytes).
    static std::string Fit(const std::string& name);
    // The free name a desktop offers when `name` is taken: "Sections.indd" with 2 is
    // "Sections 2.indd", the number before the extension and the name before it cut so that the
    // whole fits cMaxBytes. `name` itself for 1.
    static std::string Numbered(const std::string& name, int number);
    // A copy's name in a package: the last part of `path` (the file's own name), fitted.
    static std::string OfCopy(const std::string& path);
};
