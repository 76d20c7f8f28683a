#pragma once
// One content (chapter) of a book.
#include "hostsdk/base/IDFile.h"
#include "hostsdk/base/IPMUnknown.h"

class IBookContent : public IPMUnknown {
public:
    static constexpr PMIID cDefaultIID = 0x10005;
    static constexpr const char* cInterfaceName = "IBookContent";

    virtual IDFile GetContentFile() const = 0;
};
