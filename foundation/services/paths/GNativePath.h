#pragma once
// The bytes the system calls take for a path: its native string in UTF-8, under the file-system
// layer's one rule (PMacNativePath). A path without such bytes (U+0000, a lone surrogate) gives
// empty bytes, which name no item: it is never cut short or mended into another path.
#include <string>

#include "mac/paths/PMacNativePath.h"
#include "services/paths/GPathName.h"

inline std::string NativePathBytes(GPathName const& path) {
    std::string bytes;
    PMacNativePath::ToPathBytes(path.GetNativePathString(), bytes);
    return bytes;
}
