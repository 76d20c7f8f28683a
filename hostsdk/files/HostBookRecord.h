#pragma once
// A book as its sample file describes it (HostDocumentFile).
#include <memory>
#include <string>
#include <vector>

#include "hostsdk/files/HostInputFile.h"

struct HostBookRecord {
    std::string name;
    std::string path;
    // The chapter documents' sample files, as absolute paths, in book order.
    std::vector<std::string> chapters;
    // Indices into `chapters` of the selected chapters, each once.
    std::vector<int> selection;
    // The book has changes not saved yet.
    bool modified = false;
    // The file the host read this from, kept open: the book's file, however its path
    // changes. Null for a record made otherwise, whose file is what its path reaches.
    std::shared_ptr<const HostInputFile> file;
};
