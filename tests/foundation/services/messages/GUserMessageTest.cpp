/*
 * Tests the user-message singleton and the handler that queues commands for idle-time delivery.
 * Each test gets a fresh setup: the foundation, the signal system and the handler are started in
 * that order, and torn down in reverse. The tests check several behaviours. The built-in instance
 * gives fixed answers. An installed instance is owned and deleted by the singleton. Queued
 * commands run in order during an idle pass. A command that throws leaves the rest queued.
 * Finalize drops what is still queued. Several threads may queue while the main thread delivers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/signals/GBasicSignals.h"
#include "core/signals/GSignalBase.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "services/messages/GUserMessage.h"
#include "services/messages/GUserMessageHandler.h"
#include "services/paths/GPathName.h"
#include "support/FoundationStartup.h"
#include "support/Watchdog.h"

namespace {

// Records the error boxes it is asked to show.
std::string Text(GString const& s) {
    // Converts a GString to a UTF-8 std::string so results compare directly with string literals;
    // the length comes from the buffer, so no terminator is needed.
    GBuffer bytes = s.GetBuffer(GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<char const*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

// Message box that appends each error as "title:message" to a vector, answers yes/no questions
// with 0, and sets the optional flag when destroyed so a test can see the singleton delete it.
class RecordingMessage : public GUserMessage {
public:
    explicit RecordingMessage(std::vector<std::string>& shown, bool* deleted = nullptr)
        : mShown(shown), mDeleted(deleted) {}
    ~RecordingMessage() override {
        if (mDeleted != nullptr)
            *mDeleted = true;
    }
    // The method is const but can still append, because mShown is a reference; the caller's vector
    // sees every call.
    void ShowErrorMessage(GString const& title, GString const& message) const override {
        mShown.push_back(Text(title) + ":" + Text(message));
    }
    // Returns 0, unlike the built-in instance's 1, so a test can tell which instance answered.
    int ShowYesNoMessage(GString const&, GString const&) const override { return 0; }

private:
    // Refers to the fixture's vector, which must outlive this object; TearDown deletes the
    // installed instance while the fixture is still alive.
    std::vector<std::string>& mShown;
    bool* mDeleted;
};

// Wraps a std::function as a GCommand so a test can queue inline code; Execute simply runs it.
class Lambda : public GCommand {
public:
    explicit Lambda(std::function<void()> run) : mRun(std::move(run)) {}
    void Execute() override { mRun(); }

private:
    std::function<void()> mRun;
};

class GUserMessageTest : public ::testing::Test {
protected:
    // The handler watches the idle signal, so the signal system is initialised before it and
    // finalised after it.
    void SetUp() override {
        StartFoundation();
        GSignalBase::Initialize();
        GUserMessageHandler::Initialize();
    }
    void TearDown() override {
        GUserMessageHandler::Finalize();
        // Passing null deletes any instance a test installed and brings back the built-in one, as
        // the replacement test shows.
        GUserMessage::SetInstance(nullptr);
        GSignalBase::Finalize();
    }
    std::vector<std::string> mShown;
};

}  // namespace

// The built-in instance needs no user: questions get fixed answers, and outputs are cleared. The
// path list goes from one entry to zero, the 8-byte secret to length 0, and "old" to empty.
TEST_F(GUserMessageTest, DefaultInstanceAnswersWithoutAsking) {
    GUserMessage const* m = GUserMessage::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GUserMessage::GetInstance(), m);
    EXPECT_TRUE(GUserMessage::HasDefaultInstance());
    const GString t("Title"), s("Text");
    EXPECT_EQ(m->ShowMessage(t, s), 1);
    EXPECT_EQ(m->ShowWarningMessage(t, s), 1);
    EXPECT_EQ(m->ShowYesNoMessage(t, s), 1);
    GPathName path;
    EXPECT_EQ(m->ShowOpenFolder(t, path), 0);
    EXPECT_EQ(m->ChooseSave(t, s, nullptr, path), 0);
    EXPECT_EQ(m->ShowFileChooserDialog(t, static_cast<GFileType const*>(nullptr), path), 1);
    GTable<GPathName> paths;
    paths.AddItem(GPathName());
    EXPECT_EQ(m->ShowFileChooserDialog(t, static_cast<GFileType const*>(nullptr), paths), 1);
    EXPECT_EQ(paths.GetCount(), 0);
    bool remember = true;
    EXPECT_EQ(m->ShowPreferenceMessage(t, s, remember, true), 0);
    GBuffer secret;
    secret.SetLength(8);
    EXPECT_EQ(m->ShowPasswordDialog(t, s, secret), 0);
    EXPECT_EQ(secret.GetLength(), 0);
    GString text("old");
    EXPECT_EQ(m->CreatePasswordDialog(t, s, text), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(GUserMessageTest, InstalledInstanceIsDeletedWhenReplaced) {
    bool deleted = false;
    auto* mine = new RecordingMessage(mShown, &deleted);
    GUserMessage::SetInstance(mine);
    // Once an instance is installed, HasDefaultInstance is false until null is set again.
    EXPECT_FALSE(GUserMessage::HasDefaultInstance());
    EXPECT_EQ(GUserMessage::GetInstance(), mine);
    EXPECT_EQ(GUserMessage::GetInstance()->ShowYesNoMessage(GString("a"), GString("b")), 0);
    GUserMessage::SetInstance(nullptr);
    // Replacing the instance deleted the old one, which set the flag through its destructor.
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(GUserMessage::HasDefaultInstance());
    EXPECT_EQ(GUserMessage::GetInstance()->ShowYesNoMessage(GString("a"), GString("b")), 1);
}

TEST_F(GUserMessageTest, QueuedErrorsShowInOrderInOneIdleDelivery) {
    GUserMessage::SetInstance(new RecordingMessage(mShown));
    GUserMessageHandler* handler = GUserMessageHandler::GetInstance();
    ASSERT_NE(handler, nullptr);
    // Before anything is queued the handler is not on the idle signal.
    EXPECT_FALSE(handler->IsSubscribed(GBasicSignals::cIdleTime));
    handler->RegisterErrorMessage(GString("Export"), GString("first"));
    handler->RegisterErrorMessage(GString("Export"), GString("second"));
    // Two registrations still leave one idle subscription; the queue, not the subscription, holds
    // the count.
    EXPECT_EQ(handler->CountSubscriptions(GBasicSignals::cIdleTime), 1);
    EXPECT_TRUE(mShown.empty());
    // Nothing is shown until the idle signal runs, and one pass shows both errors in queue order.
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(mShown, (std::vector<std::string>{"Export:first", "Export:second"}));
    EXPECT_FALSE(handler->IsSubscribed(GBasicSignals::cIdleTime));
    // Only idle time delivers; a repeater pass adds nothing to the two shown.
    GBasicSignals::DevoteTimeToRepeaters();  // other signals run nothing
    EXPECT_EQ(mShown.size(), 2u);
}

TEST_F(GUserMessageTest, CommandQueuedByACommandRunsInTheSameDelivery) {
    GUserMessageHandler* handler = GUserMessageHandler::GetInstance();
    std::vector<int> order;
    // The outer command queues another while the queue is being delivered; the test expects it to
    // run in the same pass, after its parent.
    handler->RegisterMessage(GAutoPtr<GCommand>(new Lambda([&] {
        order.push_back(1);
        handler->RegisterMessage(GAutoPtr<GCommand>(new Lambda([&] { order.push_back(2); })));
    })));
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(handler->IsSubscribed(GBasicSignals::cIdleTime));
}

TEST_F(GUserMessageTest, ThrowingCommandLeavesTheRestForTheNextDelivery) {
    GUserMessageHandler* handler = GUserMessageHandler::GetInstance();
    std::vector<int> order;
    handler->RegisterMessage(GAutoPtr<GCommand>(new Lambda([] { throw std::runtime_error("boom"); })));
    handler->RegisterMessage(GAutoPtr<GCommand>(new Lambda([&] { order.push_back(2); })));
    // The exception leaves DevoteTimeToIdlers. The thrower is gone from the queue (one left) and
    // the idle subscription stays, so the next pass runs the rest.
    EXPECT_ANY_THROW(GBasicSignals::DevoteTimeToIdlers());
    EXPECT_EQ(handler->CountQueued(), 1);
    EXPECT_TRUE(handler->IsSubscribed(GBasicSignals::cIdleTime));
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST_F(GUserMessageTest, FinalizeDeletesQueuedCommandsWithoutRunning) {
    bool ran = false;
    GUserMessageHandler::GetInstance()->RegisterMessage(GAutoPtr<GCommand>(new Lambda([&] { ran = true; })));
    // A null GAutoPtr is not queued, so the count stays at 1.
    GUserMessageHandler::GetInstance()->RegisterMessage(GAutoPtr<GCommand>());  // null: ignored
    EXPECT_EQ(GUserMessageHandler::GetInstance()->CountQueued(), 1);
    // Finalize deletes the queued command without running it and clears the singleton; a later
    // idle pass runs nothing.
    GUserMessageHandler::Finalize();
    EXPECT_EQ(GUserMessageHandler::GetInstance(), nullptr);
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_FALSE(ran);
}

TEST_F(GUserMessageTest, ConcurrentThreadsQueueWhileTheMainThreadDelivers) {
    // Fails the run if the test hangs for 30 seconds.
    Watchdog watchdog(std::chrono::seconds(30), "message queue");
    GUserMessageHandler* handler = GUserMessageHandler::GetInstance();
    std::atomic<int> ran{0};
    // Four threads queue 500 commands each, 2000 in all, while the main thread delivers.
    constexpr int cThreads = 4, cEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < cEach; ++i)
                handler->RegisterMessage(GAutoPtr<GCommand>(new Lambda([&] { ++ran; })));
        });
    // Delivers until all 2000 have run, but at most 2000 passes, so a stalled queue cannot keep
    // the loop going forever.
    for (int i = 0; i < 2000 && ran.load() < cThreads * cEach; ++i) {
        GBasicSignals::DevoteTimeToIdlers();
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    // Commands queued after the loop's last pass run here, once every thread has joined.
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(ran.load(), cThreads * cEach);
    EXPECT_EQ(handler->CountQueued(), 0);
    EXPECT_FALSE(handler->IsSubscribed(GBasicSignals::cIdleTime));
}
