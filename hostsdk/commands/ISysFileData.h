/*
 * Declares an interface whose Set stores a file and whose GetSysFile returns it, identified by
 * cDefaultIID and cInterfaceName.
 */
#pragma once
// The file a command writes.
#include "hostsdk/base/IDFile.h"
#include "hostsdk/base/IPMUnknown.h"

class ISysFileData : public IPMUnknown {
public:
    static constexpr PMIID cDefaultIID = 0xE03;
    static constexpr const char* cInterfaceName = "ISysFileData";

    virtual void Set(const IDFile& file) = 0;
    virtual IDFile GetSysFile() const = 0;
};
