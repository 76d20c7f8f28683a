#pragma once
// A brief run (TROVEL_BENCH_BRIEF=1, as CI runs them) shows that every case works rather than
// measuring it: BenchMain makes each case run for a moment only, and the cases that set counts of
// their own (samples in fresh processes, messages streamed, repetitions) take the brief figure of
// Count, and the largest inputs are left out (Registered). Both are read when the cases register,
// before main: the variable is set by the caller.
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace BenchBrief {

inline bool Brief() {
    static const bool cBrief = [] {
        const char* value = std::getenv("TROVEL_BENCH_BRIEF");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return cBrief;
}

// measured in a measuring run; at most brief in a brief one.
inline int Count(int measured, int brief = 1) { return Brief() ? std::min(measured, brief) : measured; }

// Whether an input this large is registered: always in a measuring run; in a brief one only up to
// a megabyte, since making and reading the larger ones takes most of the run.
inline bool Registered(long long bytes) { return !Brief() || bytes <= (1LL << 20); }

}  // namespace BenchBrief
