#pragma once
// What the fuzz targets share: a failed check ends the run (libFuzzer reports it as a crash),
// the foundation starts once per process before the first input, and buffers compare as text.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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

namespace fuzzinput {

// Where a target's runs keep their scratch folders: beside its executable, in the build, never
// in the shared temporary folder, for a run that ends on a finding (an abort, a time-out, a
// sanitizer's report) never reaches its clean-up. What such runs left is removed here: each
// folder's name begins with its run's process id.
inline std::string ScratchParent() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const fs::path parent = (error ? fs::current_path() : executable.parent_path()) / "scratch";
    fs::create_directories(parent, error);
    for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
        const long pid = std::strtol(entry->path().filename().c_str(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry->path(), ignored);
        }
    }
    return parent.string();
}

}  // namespace fuzzinput

// A folder of this run's own, removed with all in it when the run ends.
inline std::string const& FuzzScratchFolder() {
    static ScopedTempFolder const cFolder(fuzzinput::ScratchParent() + "/" + std::to_string(getpid()) + "-XXXXXX");
    return cFolder.Path();
}

inline std::string Text(GBuffer const& b) {
    return std::string(reinterpret_cast<char const*>(b.GetPtr()), static_cast<std::size_t>(b.GetLength()));
}
