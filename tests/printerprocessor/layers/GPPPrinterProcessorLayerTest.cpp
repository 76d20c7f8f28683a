/*
 * Checks the nested start and stop of GPPPrinterProcessorLayer. One GPPIPCManager instance lives
 * from the first Initialize to the matching last Finalize, and extra Finalize calls are ignored.
 * The layer registers its English texts, and a start whose lower layer fails is undone completely.
 * The failure case runs in a forked child, where the core and foundation layers already running
 * are stopped first, so its start really reaches the failing step.
 */
#include "printerprocessor/layers/GPPPrinterProcessorLayer.h"

#include <gtest/gtest.h>

#include "core/text/GStringPool.h"
#include "core/text/encodings/GASCIIEncoding.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "printerprocessor/ipc/GPPIPCManager.h"
#include "printerprocessor/layers/GCCLTrovelCoreLayer.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "support/ForkedChild.h"

TEST(GPPPrinterProcessorLayer, CallsNestAndExtraFinalizeDoesNothing) {
    ASSERT_EQ(GPPIPCManager::GetInstance(), nullptr);
    EXPECT_TRUE(GPPPrinterProcessorLayer::Initialize());
    GPPIPCManager* const manager = GPPIPCManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(GPPPrinterProcessorLayer::Initialize());
    // The nested Initialize reuses the existing manager instead of creating a second one.
    EXPECT_EQ(GPPIPCManager::GetInstance(), manager);
    GPPPrinterProcessorLayer::Finalize();
    EXPECT_EQ(GPPIPCManager::GetInstance(), manager) << "still one user";
    GPPPrinterProcessorLayer::Finalize();
    EXPECT_EQ(GPPIPCManager::GetInstance(), nullptr);
    GPPPrinterProcessorLayer::Finalize();
    // The extra Finalize left the count at 0 rather than below it.
    EXPECT_EQ(GPPPrinterProcessorLayer::GetInitializeCount(), 0);
    // A Finalize too many leaves nothing owed: the next pair starts and stops again.
    EXPECT_TRUE(GPPPrinterProcessorLayer::Initialize());
    EXPECT_NE(GPPIPCManager::GetInstance(), nullptr);
    GPPPrinterProcessorLayer::Finalize();
    EXPECT_EQ(GPPIPCManager::GetInstance(), nullptr);
}

TEST(GPPPrinterProcessorLayer, TextsAreRegisteredInEnglish) {
    ASSERT_TRUE(GPPPrinterProcessorLayer::Initialize());
    GString text;
    EXPECT_TRUE(GStringPool::GetString(30050006, text));
    // The text is compared as ASCII bytes, so any difference in content or encoding shows as a
    // mismatch.
    EXPECT_EQ(GBuffer("Make Drop"), text.GetBuffer(GEncodingFallback::Get<GASCIIEncoding>()));
    GPPPrinterProcessorLayer::Finalize();
}

TEST(GPPPrinterProcessorLayer, FailedStartUndoesItselfAndTheNextStartWorks) {
    // In a child: the layers started for the tests are stopped there first, so that the start
    // below is a real one.
    const int result = ForkedChild::RunCheck([] {
        while (GCCLTrovelCoreLayer::GetInitCount() > 0)
            GCCLTrovelCoreLayer::Finalize();
        while (GBasicFrameworkCoreLayer::GetInitCount() > 0)
            GBasicFrameworkCoreLayer::Finalize();
        // Fails the foundation's string step, which lies beneath both layers this start needs.
        GBasicFrameworkCoreLayer::SetStepHook([](GBasicFrameworkCoreLayer::Step step) {
            return step != GBasicFrameworkCoreLayer::cStartStrings;
        });
        // Each nonzero return code names the check that failed; 0 means every check passed.
        if (GPPPrinterProcessorLayer::Initialize())
            return 1;
        // The failed start leaves neither a count nor a manager behind.
        if (GPPPrinterProcessorLayer::GetInitializeCount() != 0 || GPPIPCManager::GetInstance() != nullptr)
            return 2;
        // Unlike GCCLTrovelCoreLayer on its own, whose failed start still counts, this layer's
        // failed start also brings the lower layers' counts back to 0.
        if (GCCLTrovelCoreLayer::GetInitCount() != 0 || GBasicFrameworkCoreLayer::GetInitCount() != 0)
            return 3;
        GPPPrinterProcessorLayer::Finalize();  // owed nothing: changes nothing
        if (GPPPrinterProcessorLayer::GetInitializeCount() != 0 || GBasicFrameworkCoreLayer::GetInitCount() != 0)
            return 4;
        GBasicFrameworkCoreLayer::SetStepHook(nullptr);
        // Without the hook the same call succeeds, so the failed start left nothing that blocks
        // the next one.
        if (!GPPPrinterProcessorLayer::Initialize() || GPPIPCManager::GetInstance() == nullptr)
            return 5;
        GPPPrinterProcessorLayer::Finalize();
        if (GPPIPCManager::GetInstance() != nullptr || GBasicFrameworkCoreLayer::GetInitCount() != 0)
            return 6;
        return 0;
    });
    EXPECT_EQ(result, 0);
}
