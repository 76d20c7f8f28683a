#pragma once
// The names the host gives the files it makes for a document: the file an untitled document is
// saved to, and its copy in a package. One rule for both: the document's extension once, and at
// most cMaxBytes of UTF-8, cut at the end of the name before its extension and before a whole
// character.
#include <cstddef>
#include <string>

class HostFileName {
public:
    static constexpr char cDocumentExtension[] = ".indd";
    // The file system's 255 bytes less room for the temporary file ("<name>.XXXXXX") a file is
    // written through where the file system has no unnamed ones; the plug-in's rule too.
    static constexpr std::size_t cMaxBytes = 248;

    // A document's name as the name of its file: ".indd" added unless the name ends with it.
    static std::string OfDocument(const std::string& name);
    // `name` cut to cMaxBytes, a ".indd" at its end kept.
    static std::string Fit(const std::string& name);
};
