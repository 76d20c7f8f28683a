#pragma once
// The application: its action manager and its list of open documents.
#include "hostsdk/actions/IActionManager.h"
#include "hostsdk/base/IPMUnknown.h"
#include "hostsdk/documents/IDocumentList.h"

class IApplication : public IPMUnknown {
public:
    static constexpr PMIID cDefaultIID = 0x7F05;
    static constexpr const char* cInterfaceName = "IApplication";

    virtual IActionManager* QueryActionManager() const = 0;
    // Counted.
    virtual IDocumentList* QueryDocumentList() const = 0;
};
