/*
 * Maps a prefix ID to its name text; any ID outside the four-entry table gives nullptr.
 */
#include "printerprocessor/sharedmemory/GIPPrefix.h"

namespace {

char const* const cPrefixes[] = {"KvoDef", "KvoMtx", "KvoShD", "KvoShL"};

}  // namespace

char const* GIPPrefix::GetPrefix(int id) {
    if (id < 0 || id >= static_cast<int>(sizeof cPrefixes / sizeof cPrefixes[0]))
        return nullptr;
    return cPrefixes[id];
}
