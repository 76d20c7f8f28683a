#pragma once
// What the fuzz targets share: a failed check ends the run (libFuzzer reports it as a crash),
// the foundation starts once per process before the first input, and buffers compare as text.
#include <cstddef>
#include <cstdlib>
#include <string>

#include "core/bytes/GBuffer.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"

inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Starts the foundation on the first call; whether an input of size bytes is taken, from least
// to most bytes (longer inputs only slow the run down).
inline bool TakeInput(std::size_t size, std::size_t least, std::size_t most) {
    static bool const cStarted = [] {
        StartFoundation();
        return true;
    }();
    (void)cStarted;
    return size >= least && size <= most;
}

// A folder of this run's own under TMPDIR (or /tmp), removed with all in it when the run ends.
inline std::string const& FuzzScratchFolder() {
    static ScopedTempFolder const cFolder;
    return cFolder.Path();
}

inline std::string Text(GBuffer const& b) {
    return std::string(reinterpret_cast<char const*>(b.GetPtr()), static_cast<std::size_t>(b.GetLength()));
}
