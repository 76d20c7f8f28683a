// The notifier without a receiver; with the real receiver program it is tested end to end in
// tests/tools/printer-processor.
#include "printerprocessor/jobs/GPPJobNotifier.h"

#include <gtest/gtest.h>

#include "printerprocessor/ipc/GPPIPCManager.h"
#include "printerprocessor/layers/GPPPrinterProcessorLayer.h"
#include "support/NativePathText.h"
#include "support/ScopedEnvironment.h"
#include "support/Watchdog.h"

namespace {

GPPJobInfo ValidNotice() { return GPPJobInfo(G("dave"), GPathName(G("/tmp/x.pdf")), G("P"), G("10987"), 1, GString()); }

}  // namespace

TEST(GPPJobNotifier, WithoutTheLayerNothingIsSentAndNothingThrows) {
    ASSERT_EQ(GPPIPCManager::GetInstance(), nullptr);
    const GPPJobInfo info = ValidNotice();
    EXPECT_FALSE(GPPJobNotifier(info).TrySendNotification());
    EXPECT_FALSE(GPPJobNotifier::TrySendTerminateNotification(false));
    EXPECT_FALSE(GPPJobNotifier::TrySendTerminateNotification(true));
}

TEST(GPPJobNotifier, NoListeningPrinterProcessorGivesFalseWithoutWaiting) {
    // A send that waited for a receiver would take its whole wait: ten minutes here (the wait is
    // read at the process's first send), which the watchdog ends as a failure. No machine is that
    // slow, and a fast one proves nothing more by a shorter bound.
    ScopedEnvironment environment;
    environment.Set("TROVEL_NOTICE_WAIT_MS", "600000");
    const Watchdog watchdog(std::chrono::seconds(300), "a notice with no receiver");
    ASSERT_TRUE(GPPPrinterProcessorLayer::Initialize());
    // Printer-processor programs of other tests may run, each in its own shared-memory namespace:
    // none of them is registered in this one.
    const GPPJobInfo info = ValidNotice();
    EXPECT_FALSE(GPPJobNotifier(info).TrySendNotification());
    EXPECT_FALSE(GPPJobNotifier::TrySendTerminateNotification(true));
    GPPPrinterProcessorLayer::Finalize();
}

TEST(GPPJobNotifier, InvalidNoticeIsRefused) {
    ASSERT_TRUE(GPPPrinterProcessorLayer::Initialize());
    const GPPJobInfo parsed(G("not a notice"));
    EXPECT_FALSE(parsed.IsValid());
    EXPECT_FALSE(GPPJobNotifier(parsed).TrySendNotification());
    GPPPrinterProcessorLayer::Finalize();
}
