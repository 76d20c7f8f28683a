#pragma once
// The documents open in the host, an interface of the application: in the order they were
// opened, the front document last.
#include <cstdint>

#include "hostsdk/base/IPMUnknown.h"
#include "hostsdk/documents/IDocument.h"

class IDocumentList : public IPMUnknown {
public:
    static constexpr PMIID cDefaultIID = 0x7F08;
    static constexpr const char* cInterfaceName = "IDocumentList";

    // Below 0 when the host cannot tell.
    virtual std::int32_t GetDocCount() const = 0;
    // Not counted: the host holds it while it is open. Null outside 0 .. GetDocCount() - 1.
    virtual IDocument* GetNthDoc(std::int32_t n) const = 0;
};
