// Runs every benchmark, then prints for each pair our time over the peer's time. With
// repetitions, each side counts with the median of its repetitions. A case that fails is
// skipped, the others go on, and the run ends with status 1 after naming it.
#include <benchmark/benchmark.h>
#include <glob.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchBrief.h"
#include "BenchChild.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTempFolder.h"

namespace {

// The times of one implementation of one case.
struct Times {
    std::vector<double> iterations;  // ns per iteration of each repetition
    double median = -1;              // the reported median aggregate, when repetitions ran
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Drops the "/repeats:N" that repetitions add to a name.
std::string WithoutRepeats(std::string name) {
    const std::size_t at = name.find("/repeats:");
    if (at == std::string::npos)
        return name;
    const std::size_t end = name.find('/', at + 1);
    return name.erase(at, end == std::string::npos ? std::string::npos : end - at);
}

// Keeps the console output and remembers each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const std::string name = WithoutRepeats(run.run_name.str());
            if (run.error_occurred) {
                mFailed.push_back(name + ": " + run.error_message);
                continue;
            }
            const std::size_t at = name.find('@');
            if (at == std::string::npos)
                continue;
            const std::size_t slash = name.find('/', at);
            const std::string impl =
                name.substr(at + 1, slash == std::string::npos ? std::string::npos : slash - at - 1);
            const std::string key = name.substr(0, at) + (slash == std::string::npos ? "" : name.substr(slash));
            const double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            Times& times = mCases[key][impl];
            if (median)
                times.median = ns;
            else
                times.iterations.push_back(ns);
            if (std::find(mOrder.begin(), mOrder.end(), key) == mOrder.end())
                mOrder.push_back(key);
        }
    }

    void PrintRatios() const {
        std::printf("\n%-56s %-28s %12s\n", "case", "ours / peer", "ratio");
        for (const std::string& key : mOrder) {
            const std::map<std::string, Times>& impls = mCases.at(key);
            const auto ours = impls.find("ours");
            if (ours == impls.end())
                continue;
            const double oursNs = TimeOf(ours->second);
            for (const auto& [impl, times] : impls) {
                const double peerNs = TimeOf(times);
                if (impl == "ours" || peerNs <= 0)
                    continue;
                std::printf("%-56s %-28s %12.3f\n", key.c_str(), ("ours / " + impl).c_str(), oursNs / peerNs);
            }
        }
    }

    // Names the failed cases; true when there was none.
    bool ReportFailures() const {
        std::fflush(stdout);
        for (const std::string& failed : mFailed)
            std::fprintf(stderr, "FAILED %s\n", failed.c_str());
        for (const std::string& error : BenchChild::RepetitionErrors())
            std::fprintf(stderr, "FAILED a repetition: %s\n", error.c_str());
        return mFailed.empty() && BenchChild::RepetitionErrors().empty();
    }

private:
    static double TimeOf(const Times& times) {
        if (times.median >= 0)
            return times.median;
        return times.iterations.empty() ? -1 : Median(times.iterations);
    }

    std::map<std::string, std::map<std::string, Times>> mCases;
    std::vector<std::string> mOrder;
    std::vector<std::string> mFailed;
};

// The run, and every process it starts, works in a folder of its own (under the caller's TMPDIR):
// HOME, the XDG folders and TMPDIR point into it, and it goes with everything in it at the end.
// Shared-memory objects are named with this run's prefix, so that two runs can go at once; those
// left behind are removed and named. Cases that need a clean sandbox make their own inside.
class RunSandbox {
public:
    RunSandbox() : mPrefix("trvbench" + std::to_string(getpid()) + "_") {
        const std::pair<const char*, const char*> cFolders[] = {
            {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
            {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}};
        for (const auto& [variable, leaf] : cFolders) {
            mkdir((mRoot / leaf).c_str(), 0700);
            mEnvironment.Set(variable, mRoot / leaf);
        }
        mEnvironment.Set("TROVEL_SHM_PREFIX", mPrefix);
    }
    RunSandbox(const RunSandbox&) = delete;
    RunSandbox& operator=(const RunSandbox&) = delete;

    // Removes the shared-memory objects and message queues of this run that are left; true when
    // there was none.
    bool RemoveLeftObjects() const {
        bool none = true;
        for (const char* folder : {"/dev/shm/", "/dev/mqueue/"}) {
            glob_t found{};
            if (glob((folder + mPrefix + "*").c_str(), 0, nullptr, &found) == 0) {
                for (std::size_t i = 0; i < found.gl_pathc; ++i) {
                    std::fprintf(stderr, "FAILED left behind: %s\n", found.gl_pathv[i]);
                    unlink(found.gl_pathv[i]);
                    none = false;
                }
            }
            globfree(&found);
        }
        return none;
    }

private:
    std::string mPrefix;
    ScopedTempFolder mRoot;
    ScopedEnvironment mEnvironment;
};

} // namespace

int main(int argc, char** argv) {
    if (const int status = BenchChild::RunProcessWorkIfAsked(argc, argv); status >= 0)
        return status;
    // glibc hands freed memory back and faults it in again at thresholds that move with what ran
    // before, so a case would time the heap's history as much as its own work. Fixed thresholds
    // keep freed memory in the process, as a long-running one does, whatever ran before.
    // (32 MB is the largest block glibc lets the heap serve.)
    if (mallopt(M_TRIM_THRESHOLD, 1 << 30) == 0 || mallopt(M_MMAP_THRESHOLD, 32 << 20) == 0)
        std::fprintf(stderr, "The allocator's thresholds could not be set\n");
    // A brief run times each case for a moment; a minimum time given on the command line wins.
    std::vector<char*> arguments(argv, argv + argc);
    static char fBriefTime[] = "--benchmark_min_time=0.001";
    if (BenchBrief::Brief())
        arguments.insert(arguments.begin() + 1, fBriefTime);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 2;
    bool good = true;
    {
        RunSandbox sandbox;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios();
        good = reporter.ReportFailures();
        good = sandbox.RemoveLeftObjects() && good;
    }
    benchmark::Shutdown();
    return good ? 0 : 1;
}
