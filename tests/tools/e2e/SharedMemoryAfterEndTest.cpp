// Both programs run by hand, in a shared-memory namespace of the case's own: however their ends
// fall (the receiver first or last, a notice sent or not, sent after the receiver ended, after a
// receiver that was killed), once both have ended cleanly nothing with the prefix is left.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FileFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/Watchdog.h"
#include "tools/printer-processor/StandInFixture.h"

using namespace standin;

// Named: the end-to-end files are compiled together.
namespace shmend {

constexpr const char* cRunDocumentAction = "0x198C04";

enum class Order {
    cReceiverEndsLast,
    cReceiverEndsFirst,
    cHostNeverSends,
    cNoticeAfterTheReceiverEnded,
    cAfterAKilledReceiver,
};

struct Case {
    const char* name;
    Order order;
};

std::string SampleFile(const std::string& leaf) { return std::string(TROVEL_SAMPLES) + "/" + leaf; }

class SharedMemoryAfterEnd : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        mPrefix = ShmTestEnvironment::Prefix() + "end" + GetParam().name + "_";
        mEnvironment.Set("TROVEL_SHM_PREFIX", mPrefix);
        mEnvironment.Set("QT_QPA_PLATFORM", "offscreen");
        // The receiver that is meant to take the notice must not miss it because a busy machine
        // ran it late: its read wakes the host's send at once, and the bound only ends a send
        // to a receiver that never reads. The other orders leave no receiver to wait for.
        mEnvironment.Set("TROVEL_NOTICE_WAIT_MS", "30000");
        SpawnedProgram make;
        ASSERT_TRUE(make.Start(TROVEL_PRINTER_PROCESSOR, {"--make-trovelor", "Proof Press", "--job-options",
                                                          SampleFile("Press.joboptions"), "--guid", "end-press"}));
        ASSERT_EQ(0, make.Wait(30000));
    }

    void TearDown() override {
        for (const std::string& name : ShmTestEnvironment::Leftovers(mPrefix))
            shm_unlink(("/" + name).c_str());
    }

    bool StartReceiver(StandIn& receiver) {
        return receiver.Start(mSandbox.Out() + "/notices-" + std::to_string(++mReceivers) + ".txt",
                              {"--folder", mSandbox.Root() + "/tmp"});
    }

    static int Stop(StandIn& receiver) {
        receiver.Program().Signal(SIGTERM);
        return receiver.Program().Wait();
    }

    // Starts the host on the sample document with this script; its events go to the sandbox.
    bool StartHost(SpawnedProgram& host, const std::string& script, const std::vector<std::string>& extra = {}) {
        const std::string file = mSandbox.Out() + "/script.txt";
        std::ofstream(file) << script;
        std::vector<std::string> arguments{"--document", SampleFile("Brochure.json"), "--script", file, "--run",
                                           cRunDocumentAction, "--events", Events()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(TROVEL_EXPORT_BUNDLE);
        return host.Start(TROVEL_HOST, arguments);
    }

    std::string Events() const { return mSandbox.Out() + "/events.jsonl"; }

    // Polls until the host's events hold this text (the bound, a minute at least, only ends a
    // wait for an event that never comes).
    bool AwaitEvent(const std::string& text) const {
        for (int i = 0; i < 12000; ++i) {
            if (ReadFile(Events()).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    const Watchdog mWatchdog{std::chrono::seconds(180), "shared memory after the programs end"};
    Sandbox mSandbox;
    ScopedEnvironment mEnvironment;
    std::string mPrefix;
    int mReceivers = 0;
};

TEST_P(SharedMemoryAfterEnd, NothingWithThePrefixIsLeft) {
    const Order order = GetParam().order;
    if (order == Order::cAfterAKilledReceiver) {
        StandIn killed;
        ASSERT_TRUE(StartReceiver(killed));
        killed.Program().Signal(SIGKILL);
        killed.Program().Wait();
    }
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    if (order == Order::cReceiverEndsFirst) {
        ASSERT_EQ(0, Stop(receiver));
    }

    SpawnedProgram host;
    const std::string script = order == Order::cHostNeverSends ? "key Escape\n" : "choose Press Quality\nbutton OK\n";
    // Slow steps: the receiver ends while the dialog is open, before OK sends the notice.
    const std::vector<std::string> pace =
            order == Order::cNoticeAfterTheReceiverEnded ? std::vector<std::string>{"--pace", "300"}
                                                         : std::vector<std::string>{};
    ASSERT_TRUE(StartHost(host, script, pace));
    if (order == Order::cNoticeAfterTheReceiverEnded) {
        ASSERT_TRUE(AwaitEvent("\"event\":\"modal-state-acquired\""));
        ASSERT_EQ(0, Stop(receiver));
    }
    // With no receiver left to take the notice, the user is asked to launch the Trovelor: an
    // error shown, which the host's status says.
    const bool unheard = order == Order::cReceiverEndsFirst || order == Order::cNoticeAfterTheReceiverEnded;
    ASSERT_EQ(unheard ? 4 : 0, host.Wait(60000)) << ReadFile(Events());
    if (order == Order::cReceiverEndsLast || order == Order::cAfterAKilledReceiver) {
        EXPECT_FALSE(receiver.AwaitLines(1).empty());
    }
    if (order != Order::cReceiverEndsFirst && order != Order::cNoticeAfterTheReceiverEnded) {
        ASSERT_EQ(0, Stop(receiver));
    }

    EXPECT_EQ(std::vector<std::string>(), ShmTestEnvironment::Leftovers(mPrefix));
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedMemoryAfterEnd,
                         ::testing::Values(Case{"ReceiverEndsLast", Order::cReceiverEndsLast},
                                           Case{"ReceiverEndsFirst", Order::cReceiverEndsFirst},
                                           Case{"HostNeverSends", Order::cHostNeverSends},
                                           Case{"NoticeAfterTheReceiverEnded", Order::cNoticeAfterTheReceiverEnded},
                                           Case{"AfterAKilledReceiver", Order::cAfterAKilledReceiver}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace shmend
