/*
 * Reference-counted start and stop of this layer. The first Initialize starts the framework core
 * layer, then GShMemID, then adds English texts for the semaphore error codes to the string pool.
 * Later calls only count and report the first call's outcome. The Finalize that brings the count
 * back to 0 undoes the start.
 */
#include "printerprocessor/layers/GCCLTrovelCoreLayer.h"

#include "core/bytes/GBuffer.h"
#include "printerprocessor/sharedmemory/GShMemID.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/strings/GStringPoolSupport.h"

int32_t GCCLTrovelCoreLayer::sInitialized = 0;

namespace {

// The outermost start failed: the nested starts report false until the count is back to 0.
bool sStartFailed = false;

const GStringPoolDataStruct cEnglishTexts[] = {
    {30050000, "Could not create the semaphore (common resources lock)"},
    {30050001, "Could not lock the semaphore"},
    {30050002, "Could not unlock the semaphore"},
    {30050003, "Named semaphore already exist but could not unlink"},
};

// A framework failure returns at once. A throw after GShMemID started finalizes it again, so a
// failed start leaves only the framework's Initialize to be matched.
bool Start() noexcept {
    if (!GBasicFrameworkCoreLayer::Initialize())
        return false;
    try {
        GShMemID::Initialize();
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", cEnglishTexts,
                                              static_cast<int>(sizeof cEnglishTexts / sizeof cEnglishTexts[0]), false);
        return true;
    } catch (...) {
        GShMemID::Finalize();
        return false;
    }
}

}  // namespace

bool GCCLTrovelCoreLayer::Initialize() {
    // The count rises even when the start fails, so each Initialize, failed or not, needs its own
    // Finalize.
    if (sInitialized++ != 0)
        return !sStartFailed;
    sStartFailed = !Start();
    return !sStartFailed;
}

void GCCLTrovelCoreLayer::Finalize() {
    // Calls beyond the count do nothing, and a count below 0 is set back to 0.
    if (sInitialized <= 0) {
        sInitialized = 0;
        return;
    }
    if (--sInitialized != 0)
        return;
    sStartFailed = false;
    GShMemID::Finalize();
    // Matches the Initialize of the foundation, which was called whether or not it succeeded.
    GBasicFrameworkCoreLayer::Finalize();
}

int32_t GCCLTrovelCoreLayer::GetInitCount() { return sInitialized; }
