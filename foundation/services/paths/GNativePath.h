#pragma once
// The bytes the system calls take for a path: its native string in UTF-8.
#include <string>

#include "core/support/GStdSupport.h"
#include "services/paths/GPathName.h"

inline std::string NativePathBytes(GPathName const& path) {
    return GStdSupport::ToUTF8(path.GetNativePathString());
}
