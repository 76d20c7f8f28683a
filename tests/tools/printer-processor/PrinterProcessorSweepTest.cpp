// What a receiver killed outright leaves in shared memory goes with the next receiver's start or
// the next send, also when the registration table no longer names it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "printerprocessor/queues/GPPIPCMessageQueueMgr.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"
#include "support/SharedMemoryWords.h"
#include "support/Watchdog.h"
#include "tools/printer-processor/StandInFixture.h"

using namespace standin;

namespace {

// The shared-memory objects of one receiver's queue (data and mutex) under this test's prefix.
std::vector<std::string> QueueObjectsOf(int pid, int registration) {
    const std::string queue = "P" + std::to_string(pid) + "MQ" + std::to_string(registration);
    const std::string prefix = ShmTestEnvironment::Prefix();
    std::vector<std::string> found;
    for (const std::string& name : ShmTestEnvironment::Leftovers(prefix)) {
        if (name == prefix + "KvoShD" + queue || name == prefix + "KvoShL" + queue)
            found.push_back(name);
    }
    return found;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text;
}

// How the table is damaged after the kill; each way hides the dead receiver's entry from every
// later reader, so only its queue's names can lead to it.
enum class Damage { cNone, cEndWordBelowTheEntries, cEndWordCutToNothing };

void DamageTable(Damage damage) {
    if (damage == Damage::cNone)
        return;
    GPPIPCMessageQueueMgr registrations(false, 0);
    GPPIPCMessageQueueMgr::Table& table = registrations.GetTable();
    GSharedMemoryLocker<GPPIPCMessageQueueMgr::Table> lock(table);
    // Read as the nearest possible end (12: no entry); the next registration writes it back.
    SetWord(table, 8, damage == Damage::cEndWordBelowTheEntries ? -77 : 12);
}

struct SweepCase {
    const char* name;
    Damage damage;
    // Whether a fresh receiver starts before the second export (else the export finds nobody).
    bool freshBeforeExport;
};

class KilledReceiverSweep : public ::testing::TestWithParam<SweepCase> {};

}  // namespace

TEST_P(KilledReceiverSweep, LeavesNoObjectOfTheDeadReceiverAfterAnExportAndACleanStop) {
    const SweepCase& sweep = GetParam();
    const Watchdog watchdog(std::chrono::seconds(90), sweep.name);
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    StandIn dead;
    {
        LayerScope layer;
        ASSERT_TRUE(layer.Started());
        ASSERT_TRUE(dead.Start(sandbox.Out() + "/dead.txt"));
        ASSERT_TRUE(Notify(Notice("first", job)));
        ASSERT_EQ(Count(dead.AwaitLines(1), "first"), 1);
        // At once after its line: it may still hold its queue's lock or be half-way through a read.
        dead.Program().Signal(SIGKILL);
        ASSERT_EQ(dead.Program().Wait(5000), 100 + SIGKILL);
    }
    ASSERT_FALSE(QueueObjectsOf(dead.Pid(), dead.Registration()).empty()) << "a kill leaves its queue";
    DamageTable(sweep.damage);

    StandIn fresh;
    {
        LayerScope layer;
        ASSERT_TRUE(layer.Started());
        if (sweep.freshBeforeExport) {
            ASSERT_TRUE(fresh.Start(sandbox.Out() + "/fresh.txt"));
        }
        const bool delivered = Notify(Notice("second", job));
        EXPECT_EQ(delivered, sweep.freshBeforeExport);
        if (!sweep.freshBeforeExport) {
            ASSERT_TRUE(fresh.Start(sandbox.Out() + "/fresh.txt"));
        }
        EXPECT_EQ(fresh.Terminate(), 0);
    }
    EXPECT_EQ(Count(fresh.Lines(), "second"), sweep.freshBeforeExport ? 1 : 0);
    const std::vector<std::string> left = QueueObjectsOf(dead.Pid(), dead.Registration());
    EXPECT_TRUE(left.empty()) << "left of the killed receiver:" << Joined(left);
    // The table's mutex keeps the killed receiver's reference: shared with every peer, it lives on
    // and is reused by the next one. Anything else left would be a leak of ours.
    EXPECT_TRUE(RemoveLeftoversOfKilled(dead.Pid(), dead.Registration()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledReceiverSweep,
    ::testing::Values(SweepCase{"intact table, export finds the fresh receiver", Damage::cNone, true},
                      SweepCase{"intact table, export before the fresh receiver", Damage::cNone, false},
                      SweepCase{"end word below the entries", Damage::cEndWordBelowTheEntries, true},
                      SweepCase{"end word cut to an empty table", Damage::cEndWordCutToNothing, true},
                      SweepCase{"end word cut, export first", Damage::cEndWordCutToNothing, false}),
    [](const ::testing::TestParamInfo<SweepCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });
