#pragma once
// A document as its sample file describes it (HostDocumentFile).
#include <memory>
#include <string>
#include <vector>

#include "hostsdk/files/HostEdges.h"
#include "hostsdk/files/HostFontRecord.h"
#include "hostsdk/files/HostInputFile.h"
#include "hostsdk/files/HostPageRecord.h"
#include "hostsdk/files/HostSectionRecord.h"

struct HostDocumentRecord {
    std::string name;
    // False for a document never saved to a file (untitled); it then has no path.
    bool saved = false;
    std::string path;
    // A saved document whose changes since its last save are not in its file yet; saving clears it.
    bool modified = false;
    // Page size in points (US Letter unless given).
    double pageWidth = 612;
    double pageHeight = 792;
    HostEdges bleed;
    HostEdges slug;
    std::vector<HostPageRecord> pages{HostPageRecord()};
    // In page order; the pages before the first one form a section without prefix, from 1.
    std::vector<HostSectionRecord> sections;
    std::vector<HostFontRecord> fonts;
    // The file the host read this from, kept open: the document's file, however its path
    // changes. Null for a record made otherwise, whose file is what its path reaches.
    std::shared_ptr<const HostInputFile> file;
};
