/*
 * Tests the counted start and stop of GBasicFrameworkCoreLayer. Initialize raises a per-process
 * count, and only the first start builds the platform, encodings, strings, signals and services.
 * The Finalize that brings the count back to zero tears them all down. Each case runs in a child
 * with sandboxed folders after stopping what the test process started. A process-wide step hook
 * makes any start or teardown step report failure or throw. The Probe table ties each teardown
 * step to an outside check of whether its state is still there.
 */
#include "services/framework/GBasicFrameworkCoreLayer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/idle/GIdleTimeManager.h"
#include "core/memory/GAllocator.h"
#include "core/signals/GBasicSignals.h"
#include "core/signals/GAllocatorIdler.h"
#include "core/streams/GMemoryOutStream.h"
#include "core/text/GStringPool.h"
#include "core/text/encodings/GASCIIEncoding.h"
#include "core/text/encodings/GPlatformEncodingFactory.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/values/GProcessInfo.h"
#include "core/values/GSystemInfo.h"
#include "services/filesystem/GFileSystem.h"
#include "services/filetypes/GFileType.h"
#include "services/framework/PMacXBasicFrameworkCoreLayer.h"
#include "services/messages/GUserMessageHandler.h"
#include "services/preferences/GPreferences.h"
#include "services/progress/GProgressCenter.h"
#include "services/strings/GLanguageInfoCache.h"
#include "services/tracing/GTrace.h"
#include "services/units/GUnitSupport.h"
#include "support/ChildCheck.h"
#include "support/FoundationStartup.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTempFolder.h"

namespace {

using Layer = GBasicFrameworkCoreLayer;

// The layer counts per process: each case runs in a child, which first stops whatever this test
// process started, so that it begins at a count of 0, in a sandbox of its own.
void InFreshProcess(std::function<void()> const& body) {
    ExpectPassesInChild([&] {
        ScopedTempFolder sandbox;
        ScopedEnvironment environment;
        // Points the home, config, data and temp folders at the sandbox, so files the layer writes
        // land there and not in the real user's folders.
        for (char const* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"})
            environment.Set(name, sandbox.Path());
        StopFoundationInChild();
        body();
        // The hook is process-wide; clearing it keeps a failure injected by the body from reaching
        // steps that run after the body.
        Layer::SetStepHook(nullptr);
    });
}

// Reads from the "enUS" pool table; an empty result is how the strings probe sees that the string
// tables were stopped.
GString Pool(int id) { return GStringPool::GetString(GString("enUS"), id); }

// What each teardown step removes, seen from outside; null where nothing outside shows it.
struct Probe {
    Layer::Step step;
    char const* name;
    bool (*up)();
};

// Made once per process and never freed. The failing-teardown test registers it as the own-folder
// special path, so the special-paths probe can tell whether that registration survived.
const GPathName& ProbePath() {
    static const GPathName path(GString("/trovel-probe/path"));
    return path;
}

bool SpecialPathKept() {
    try {
        // Any exception from the lookup counts as the path being gone, so the probe can run after
        // its step has torn the paths down.
        return GFileSystem::GetSpecialPath(GFileSystem::cOwnFolderPath) == ProbePath();
    } catch (...) {
        return false;
    }
}

// One row per teardown step, because the failing-teardown test compares the hook call count with
// this array's length; a row whose check is null still counts.
const Probe cProbes[] = {
    {Layer::cStopUserMessages, "user messages", [] { return GUserMessageHandler::GetInstance() != nullptr; }},
    {Layer::cStopPreferences, "preferences", [] { return GPreferences::GetEncoding() != nullptr; }},
    {Layer::cStopIdleTime, "idle time", [] { return GIdleTimeManager::GetInstance() != nullptr; }},
    {Layer::cStopFileTypes, "file types", [] { return GFileType::GetDefault() != nullptr; }},
    {Layer::cStopSpecialPaths, "special paths", &SpecialPathKept},
    {Layer::cStopAllocatorIdler, "allocator idler", [] { return GAllocatorIdler::GetInstance() != nullptr; }},
    {Layer::cStopStringPoolSupport, "string-pool support", nullptr},
    {Layer::cStopSignals, "signals", nullptr},
    {Layer::cStopUnits, "units", nullptr},
    {Layer::cStopStrings, "strings", [] { return !Pool(GLanguageInfoCache::cNameRomanScriptID).IsEmpty(); }},
    {Layer::cStopSingletons, "singletons",
     [] { return GASCIIEncoding::GetInstance() != nullptr || GProgressCenter::GetInstance() != nullptr; }},
    {Layer::cStopPlatformLayer, "platform layer", [] { return GProcessInfo::GetInstance() != nullptr; }},
    {Layer::cStopPlatform, "platform", nullptr},
};

// Everything a start makes is there.
void ExpectStarted() {
    EXPECT_NE(GProcessInfo::GetInstance(), nullptr);
    EXPECT_NE(GSystemInfo::GetInstance(), nullptr);
    EXPECT_NE(GPlatformEncodingFactory::GetInstance(), nullptr);
    EXPECT_NE(GASCIIEncoding::GetInstance(), nullptr);
    EXPECT_NE(GUnicodeEncoding::GetInstance(), nullptr);
    EXPECT_NE(GUnicodeEncoding::GetInstance()->GetCharCodes(), nullptr);
    EXPECT_NE(GProgressCenter::GetInstance(), nullptr);
    EXPECT_NE(GTrace::GetInstance(), nullptr);
    EXPECT_NE(GAllocatorIdler::GetInstance(), nullptr);
    EXPECT_NE(GLanguageInfoCache::GetInstance(), nullptr);
    EXPECT_NE(GIdleTimeManager::GetInstance(), nullptr);
    EXPECT_NE(GUserMessageHandler::GetInstance(), nullptr);
    EXPECT_NE(GFileType::GetDefault(), nullptr);
    // The Roman-script name of English reads "English" only while the string tables are loaded.
    EXPECT_EQ(Pool(GLanguageInfoCache::cNameRomanScriptID), GString("English"));
    // Texts of the units, of the dates and of the exceptions.
    EXPECT_FALSE(Pool(GUnitSupport::cPluralNameBase).IsEmpty());
    EXPECT_FALSE(Pool(2451).IsEmpty());
}

// Nothing a start makes is left.
void ExpectStopped() {
    EXPECT_EQ(GProcessInfo::GetInstance(), nullptr);
    EXPECT_EQ(GSystemInfo::GetInstance(), nullptr);
    EXPECT_EQ(GPlatformEncodingFactory::GetInstance(), nullptr);
    EXPECT_EQ(GASCIIEncoding::GetInstance(), nullptr);
    EXPECT_EQ(GUnicodeEncoding::GetInstance(), nullptr);
    EXPECT_EQ(GProgressCenter::GetInstance(), nullptr);
    EXPECT_EQ(GTrace::GetInstance(), nullptr);
    EXPECT_EQ(GLanguageInfoCache::GetInstance(), nullptr);
    // Beyond the singletons above, each probe that has a check must report its state gone.
    for (Probe const& probe : cProbes) {
        if (probe.up != nullptr) {
            EXPECT_FALSE(probe.up()) << probe.name;
        }
    }
}

TEST(GBasicFrameworkCoreLayer, NestedStartsStartOnceAndStopAtTheLastFinalize) {
    InFreshProcess([] {
        ExpectStopped();
        ASSERT_TRUE(Layer::Initialize());
        GProcessInfo* const first = GProcessInfo::GetInstance();
        ExpectStarted();
        // Nested starts return true and only raise the count.
        EXPECT_TRUE(Layer::Initialize());
        EXPECT_TRUE(Layer::Initialize());
        // Only counted: the instances are the first start's.
        EXPECT_EQ(GProcessInfo::GetInstance(), first);
        EXPECT_EQ(Layer::GetInitCount(), 3u);
        Layer::Finalize();
        Layer::Finalize();
        // Two of the three stops leave a count of 1, and the first start's objects stay in place.
        EXPECT_EQ(GProcessInfo::GetInstance(), first);
        EXPECT_EQ(Layer::GetInitCount(), 1u);
        Layer::Finalize();
        EXPECT_EQ(Layer::GetInitCount(), 0u);
        ExpectStopped();
        // A start after the stop makes everything again.
        ASSERT_TRUE(Layer::Initialize());
        ExpectStarted();
        Layer::Finalize();
        ExpectStopped();
    });
}

TEST(GBasicFrameworkCoreLayer, AnObjectStartsAndStopsWithItsScope) {
    InFreshProcess([] {
        {
            // The constructor starts and the destructor stops, counting exactly like Initialize
            // and Finalize.
            Layer layer;
            EXPECT_EQ(Layer::GetInitCount(), 1u);
            ExpectStarted();
        }
        EXPECT_EQ(Layer::GetInitCount(), 0u);
        ExpectStopped();
    });
}

TEST(GBasicFrameworkCoreLayer, FinalizeWithoutInitializeStopsNothingAndReleasesTheFreeLists) {
    InFreshProcess([] {
        // What a host might have set up without the layer stays.
        GProcessInfo* const own = GProcessInfo::GetInstance();
        GAllocator* const allocator = GAllocator::GetInstance();
        // Allocating and freeing 1000 bytes leaves a block on the allocator's free list (unless it
        // is built to use the heap), so the test can see Finalize release it.
        void* block = allocator->Alloc(1000);
        allocator->Free(block, 1000);
#ifndef GALLOCATOR_USE_HEAP
        EXPECT_GT(allocator->CountFreeListBlocks(1000), 0u);
#endif
        // At a count of 0, Finalize stops nothing and the count stays at 0, yet the free lists are
        // still emptied.
        Layer::Finalize();
        Layer::Finalize();
        EXPECT_EQ(Layer::GetInitCount(), 0u);
        EXPECT_EQ(GProcessInfo::GetInstance(), own);
        EXPECT_EQ(allocator->CountFreeListBlocks(1000), 0u);
        // The count did not go below 0: one start is stopped by one stop.
        ASSERT_TRUE(Layer::Initialize());
        Layer::Finalize();
        ExpectStopped();
    });
}

TEST(GBasicFrameworkCoreLayer, EnglishNamesTheEnglishLanguageInBothScripts) {
    InFreshProcess([] {
        ASSERT_TRUE(Layer::Initialize());
        GString const english("enUS");
        EXPECT_EQ(GStringPool::GetString(english, GLanguageInfoCache::cNameRomanScriptID), GString("English"));
        // The Japanese-script name entry for English also reads "English".
        EXPECT_EQ(GStringPool::GetString(english, GLanguageInfoCache::cNameJapaneseScriptID), GString("English"));
        Layer::Finalize();
    });
}

TEST(GBasicFrameworkCoreLayer, StartRaisesTheSoftOpenFileLimitToTheProcessMaximum) {
    InFreshProcess([] {
        rlimit limits{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
        // Start from a low soft limit, so that the raise is seen.
        limits.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
        ASSERT_TRUE(Layer::Initialize());
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
        rlim_t expected = limits.rlim_max;
        // When the hard limit is unlimited, the test expects the cap in /proc/sys/fs/nr_open
        // instead; if that file cannot be opened, nrOpen stays 0.
        if (expected == RLIM_INFINITY) {
            unsigned long long nrOpen = 0;
            if (std::FILE* file = std::fopen("/proc/sys/fs/nr_open", "r")) {
                EXPECT_EQ(std::fscanf(file, "%llu", &nrOpen), 1);
                std::fclose(file);
            }
            expected = static_cast<rlim_t>(nrOpen);
        }
        EXPECT_EQ(limits.rlim_cur, expected);
        // The platform layer reports the same limit, narrowed to 32 bits.
        EXPECT_EQ(PMacXBasicFrameworkCoreLayer::GetMaxFilesOpenForThisProcess(), static_cast<uint32_t>(expected));
        Layer::Finalize();
    });
}

TEST(GBasicFrameworkCoreLayer, IdleSliceMayEndTheLastStart) {
    // A plug-in's idle work stops the framework it started: the manager serving it goes with it.
    InFreshProcess([] {
        struct LastStop : GIdleTimeClient {
            int slices = 0;
            bool DoIdleTime() override {
                ++slices;
                // Finalize runs inside the idle pass that the layer's own manager is serving, and
                // this is the last stop.
                Layer::Finalize();
                return true;
            }
        } client;
        ASSERT_TRUE(Layer::Initialize());
        GIdleTimeManager::GetInstance()->RegisterClient(&client);
        // Sleeps a little past one pass interval, so the idle pass is due on the next repeater
        // turn.
        std::this_thread::sleep_for(std::chrono::duration<double>(GIdleTimeManager::cPassInterval + 0.02));
        GBasicSignals::DevoteTimeToRepeaters();
        EXPECT_EQ(client.slices, 1);
        EXPECT_EQ(Layer::GetInitCount(), 0u);
        ExpectStopped();
        // A second turn after the stop does not call the client again, because the manager and its
        // registration went with the last Finalize.
        GBasicSignals::DevoteTimeToRepeaters();
        EXPECT_EQ(client.slices, 1);
    });
}

// How an injected failure shows: the step reports failure, or it throws (a framework exception
// or any other).
enum class Failure { cReported, cThrown };

// Set by InjectFailure before the hook is installed; -1 is the value before any injection.
std::atomic<int> sFailingStep{-1};
std::atomic<int> sFailure{0};
std::atomic<int> sHookCalls{0};

// Counts every call so a test can check how many steps ran. It passes every step but the chosen
// one, which returns false or throws std::runtime_error carrying "injected", the text the trace
// test looks for.
bool FailingStep(Layer::Step step) {
    sHookCalls.fetch_add(1);
    if (step != sFailingStep.load())
        return true;
    if (sFailure.load() == static_cast<int>(Failure::cThrown))
        throw std::runtime_error("injected");
    return false;
}

// The step and failure kind are stored before the hook goes in, so the hook's very first call
// already sees them.
void InjectFailure(Layer::Step step, Failure failure) {
    sFailingStep = step;
    sFailure = static_cast<int>(failure);
    Layer::SetStepHook(&FailingStep);
}

TEST(GBasicFrameworkCoreLayer, FailedStartAtAnyStepReportsFalseUntilTheCountIsBackToZero) {
    const Layer::Step steps[] = {Layer::cStartPlatform,          Layer::cStartPlatformLayer, Layer::cStartUnicodeTables,
                                 Layer::cStartSignals,           Layer::cStartStringPoolSupport,
                                 Layer::cStartSingletons,        Layer::cStartStrings,       Layer::cStartServices};
    for (Layer::Step step : steps) {
        for (Failure failure : {Failure::cReported, Failure::cThrown}) {
            SCOPED_TRACE("step " + std::to_string(step) + (failure == Failure::cThrown ? ", thrown" : ", reported"));
            InFreshProcess([step, failure] {
                InjectFailure(step, failure);
                EXPECT_FALSE(Layer::Initialize());
                // Undone at once: nothing half-started is left to use.
                ExpectStopped();
                // The platform layer's own count is back at 0 too, so the rollback reached below
                // this layer.
                EXPECT_EQ(PMacXBasicFrameworkCoreLayer::GetInitCount(), 0u);
                // The count stays raised, and the nested starts do not pretend success.
                EXPECT_EQ(Layer::GetInitCount(), 1u);
                Layer::SetStepHook(nullptr);
                // With the hook gone, a nested Initialize still reports false while the count is
                // above 0; a later start does not repair a failed first one.
                EXPECT_FALSE(Layer::Initialize());
                ExpectStopped();
                // Two Finalize calls balance the failed start and the failed nested one.
                Layer::Finalize();
                Layer::Finalize();
                EXPECT_EQ(Layer::GetInitCount(), 0u);
                // Back at 0, the next start is a clean one.
                ASSERT_TRUE(Layer::Initialize());
                ExpectStarted();
                Layer::Finalize();
                ExpectStopped();
            });
        }
    }
}

TEST(GBasicFrameworkCoreLayer, FailingTeardownStepDoesNotKeepTheRestFromStopping) {
    for (Probe const& failing : cProbes) {
        for (Failure failure : {Failure::cReported, Failure::cThrown}) {
            SCOPED_TRACE(std::string(failing.name) + (failure == Failure::cThrown ? ", thrown" : ", reported"));
            InFreshProcess([&failing, failure] {
                ASSERT_TRUE(Layer::Initialize());
                // Registered after the start, so the special-paths probe has something whose
                // removal it can see.
                GFileSystem::AddSpecialPath(GFileSystem::cOwnFolderPath, ProbePath());
                InjectFailure(failing.step, failure);
                // Reset after Initialize, whose start steps also called the hook, so only teardown
                // steps are counted.
                sHookCalls = 0;
                // Through the object's destructor: a throw there would end the process.
                { Layer adopted; }
                // The object's stop only lowers the count from 2 to 1; the injected failure takes
                // effect at the Finalize below.
                EXPECT_EQ(Layer::GetInitCount(), 1u);
                Layer::Finalize();
                EXPECT_EQ(Layer::GetInitCount(), 0u);
                // Every step was reached.
                EXPECT_EQ(sHookCalls.load(), static_cast<int>(sizeof cProbes / sizeof cProbes[0]));
                for (Probe const& probe : cProbes) {
                    if (probe.up == nullptr)
                        continue;
                    if (&probe == &failing)
                        EXPECT_TRUE(probe.up()) << probe.name << " was skipped, so it is still there";
                    else
                        EXPECT_FALSE(probe.up()) << probe.name;
                }
                Layer::SetStepHook(nullptr);
                // Once the hook is gone, a fresh start succeeds after a failed teardown.
                EXPECT_TRUE(Layer::Initialize());
                Layer::Finalize();
            });
        }
    }
}

TEST(GBasicFrameworkCoreLayer, FirstTeardownFailureIsTraced) {
    InFreshProcess([] {
        ASSERT_TRUE(Layer::Initialize());
        GBuffer written;
        // The trace writes into the buffer named written, so the text of the teardown failure can
        // be searched after Finalize.
        GTrace::SetInstance(new GTrace(GAutoPtr<GOutStream, GDeletePtr>(new GMemoryOutStream(written))));
        InjectFailure(Layer::cStopIdleTime, Failure::cThrown);
        Layer::Finalize();
        std::string const text(reinterpret_cast<char const*>(written.GetPtr()), static_cast<size_t>(written.GetLength()));
        EXPECT_NE(text.find("Framework teardown failed: injected"), std::string::npos) << text;
    });
}

// The language cache writes its file when it goes; a write that fails must not end the process.
TEST(GBasicFrameworkCoreLayer, UnwritableLanguageCacheDoesNotEndTheTeardown) {
    InFreshProcess([] {
        ScopedTempFolder folder;
        // Creates an empty regular file that the cache path set below uses as its parent folder.
        std::FILE* blocker = std::fopen((folder / "file").c_str(), "w");
        ASSERT_NE(blocker, nullptr);
        std::fclose(blocker);
        ASSERT_TRUE(Layer::Initialize());
        // Its folder is a file: the write fails.
        GLanguageInfoCache::GetInstance()->SetCacheFile(GPathName(GString((folder / "file/languages.cache").c_str())));
        // Finalize returns and every check of ExpectStopped passes even though the cache file
        // could not be written.
        Layer::Finalize();
        ExpectStopped();
    });
}

TEST(GBasicFrameworkCoreLayerThread, ConcurrentStartsAndStopsKeepTheCount) {
    InFreshProcess([] {
        // Four threads each start and stop ten times. A start that reports false or finds no
        // process info counts as a failure, and the count must end at 0.
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&failures] {
                for (int i = 0; i < 10; ++i) {
                    if (!Layer::Initialize() || GProcessInfo::GetInstance() == nullptr)
                        failures.fetch_add(1);
                    Layer::Finalize();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(Layer::GetInitCount(), 0u);
        ExpectStopped();
    });
}

}  // namespace
