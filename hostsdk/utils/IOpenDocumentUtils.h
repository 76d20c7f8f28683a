#pragma once
// A utility: opening a document from its file.
#include <cstdint>

#include "hostsdk/base/IDFile.h"
#include "hostsdk/base/IPMUnknown.h"
#include "hostsdk/documents/UIDRef.h"

class IOpenDocumentUtils : public IPMUnknown {
public:
    static constexpr PMIID cDefaultIID = 0x16309;
    static constexpr const char* cInterfaceName = "IOpenDocumentUtils";

    // Opens the document of `file` (or finds it open: then it is the same document, and closing
    // it closes it for the user too) and gives its database and root UID. The further arguments
    // choose a window, a lock and a conversion (cHostDefault: the host's own). Non-zero when the
    // file cannot be opened.
    static constexpr std::int32_t cHostDefault = 0;
    virtual ErrorCode OpenDocument(const IDFile& file, UIDRef* opened, std::int32_t window, std::int32_t lock,
                                   std::int32_t conversion) = 0;
};
