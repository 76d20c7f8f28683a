/*
 * Starts the foundation's core layer once per process, adds the Mac platform encoding factory when
 * no factory is set, and stops the core layer either for good or for the life of a scope; a start
 * that fails aborts the process.
 */
#include "support/FoundationStartup.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/text/encodings/GPlatformEncodingFactory.h"
#include "mac/encodings/PMacPlatformEncodingFactory.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"

void StartFoundation() {
    static std::once_flag fOnce;
    // The once flag stays set, so a call made after StopFoundationInChild does not start the core
    // layer again.
    std::call_once(fOnce, [] {
        if (GBasicFrameworkCoreLayer::Initialize())
            return;
        std::fprintf(stderr, "The foundation did not start\n");
        std::abort();
    });
}

void StartFoundationWithPlatformEncodings() {
    StartFoundation();
    if (GPlatformEncodingFactory::GetInstance() == nullptr)
        GPlatformEncodingFactory::SetInstance(new PMacPlatformEncodingFactory);
}

void StopFoundationInChild() {
    // Finalize is called until the start count reaches zero, which undoes every start made so far.
    while (GBasicFrameworkCoreLayer::GetInitCount() != 0)
        GBasicFrameworkCoreLayer::Finalize();
}

// The count is read before any Finalize, so the destructor restores exactly that many starts.
FoundationStoppedScope::FoundationStoppedScope() : mStarts(GBasicFrameworkCoreLayer::GetInitCount()) {
    for (unsigned i = 0; i < mStarts; ++i)
        GBasicFrameworkCoreLayer::Finalize();
}

FoundationStoppedScope::~FoundationStoppedScope() {
    for (unsigned i = 0; i < mStarts; ++i) {
        if (!GBasicFrameworkCoreLayer::Initialize()) {
            std::fprintf(stderr, "The foundation did not start again\n");
            std::abort();
        }
    }
}
