// The logger fan-out: the global logger first, then every self-registered logger, each once.
#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "plugin/logging/ILogInterface.h"

using Kelvora::ILogInterface;

namespace {

// One record per DoLog call, keeping which logger heard it, so the tests can check order and
// counts across several loggers at once.
struct Entry {
    QString logger;
    int severity;
    QString message;
    QString location;
};

// A function-local static shared by every RecordingLogger in the process; it outlives each test,
// so the fixture clears it in SetUp.
std::vector<Entry>& Journal() {
    static std::vector<Entry> fJournal;
    return fJournal;
}

// Passes registerSelf to the base to choose whether it joins the registered loggers, records each
// call in the journal, and offers a flag set on destruction and a hook run after recording, so
// tests can watch deletions and act in the middle of a logging walk.
class RecordingLogger : public ILogInterface {
public:
    RecordingLogger(QString name, bool registerSelf, bool* deleted = nullptr)
        : ILogInterface(registerSelf), mName(std::move(name)), mDeleted(deleted) {}
    // The flag is optional; with it, a test sees whether InitializeGlobalLogger or
    // FinalizeGlobalLogger deleted this logger.
    ~RecordingLogger() override {
        if (mDeleted)
            *mDeleted = true;
    }
    // The entry is pushed before onLog runs, so a logger that destroys another during the walk has
    // still been recorded, which gives exactly one entry in that test.
    void DoLog(Severity severity, const QString& message, const QString& location) override {
        Journal().push_back({mName, severity, message, location});
        if (onLog)
            onLog();
    }
    std::function<void()> onLog;

private:
    QString mName;
    bool* mDeleted;
};

// Counts the journal entries of one logger; a logger that is both global and registered scores 2
// for one call.
int CountFor(const QString& logger) {
    int n = 0;
    for (const Entry& e : Journal())
        n += e.logger == logger;
    return n;
}

class ILogInterfaceTest : public ::testing::Test {
protected:
    // The global logger is finalized before the journal is cleared so nothing left from an earlier
    // test is installed when this one starts; TearDown finalizes again so a logger handed over by
    // the test is deleted.
    void SetUp() override {
        ILogInterface::FinalizeGlobalLogger();
        Journal().clear();
    }
    void TearDown() override { ILogInterface::FinalizeGlobalLogger(); }
};

// With neither a global nor a registered logger, every entry point returns without recording
// anything.
TEST_F(ILogInterfaceTest, WithoutLoggersEveryCallIsWithoutEffect) {
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), nullptr);
    log_assert("a", "here");
    log_debug("b", "here");
    log_error("c", "here");
    ILogInterface::Log("d", "here");
    ILogInterface::Log(7, "e", "here");
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ILogInterfaceTest, EachCallCarriesItsSeverityMessageAndLocation) {
    RecordingLogger logger("r", true);
    struct Case {
        std::function<void()> call;
        int severity;
        const char* message;
    };
    // Each helper's severity as the logger receives it: assert -2, debug -1, the Log overload
    // without a severity 1, error 3, and an explicit value passed through unchanged.
    const Case cases[] = {
        {[] { log_assert("assert", "OpenArchive"); }, -2, "assert"},
        {[] { log_debug("debug", "OpenArchive"); }, -1, "debug"},
        {[] { ILogInterface::Log("plain", "OpenArchive"); }, 1, "plain"},
        {[] { log_error("error", "OpenArchive"); }, 3, "error"},
        {[] { ILogInterface::Log(5, "other", "OpenArchive"); }, 5, "other"},
    };
    for (const Case& c : cases) {
        // Cleared per case so index 0 is always this case's only entry.
        Journal().clear();
        c.call();
        ASSERT_EQ(Journal().size(), 1u) << c.message;
        EXPECT_EQ(Journal()[0].severity, c.severity) << c.message;
        EXPECT_EQ(Journal()[0].message, c.message);
        EXPECT_EQ(Journal()[0].location, "OpenArchive");
    }
}

TEST_F(ILogInterfaceTest, TheGlobalLoggerHearsFirstAndARegisteredGlobalHearsTwice) {
    RecordingLogger registered("registered", true);
    ILogInterface::InitializeGlobalLogger(new RecordingLogger("global", false));
    log_error("x", "y");
    // Two entries for one call: the global logger at index 0, then the registered one.
    ASSERT_EQ(Journal().size(), 2u);
    EXPECT_EQ(Journal()[0].logger, "global");
    EXPECT_EQ(Journal()[1].logger, "registered");

    Journal().clear();
    // Replacing the global deletes "global", which is why it gets no entry; "both" hears once as
    // global and once as registered.
    ILogInterface::InitializeGlobalLogger(new RecordingLogger("both", true));
    log_error("x", "y");
    EXPECT_EQ(CountFor("both"), 2);
    EXPECT_EQ(CountFor("registered"), 1);
    EXPECT_EQ(CountFor("global"), 0);
}

TEST_F(ILogInterfaceTest, AnUnregisteredLoggerHearsOnlyAsTheGlobalLogger) {
    auto* plain = new RecordingLogger("plain", false);
    // Before installation the unregistered logger is in no list, so it hears nothing.
    log_debug("before", "loc");
    EXPECT_EQ(CountFor("plain"), 0);
    ILogInterface::InitializeGlobalLogger(plain);
    log_debug("after", "loc");
    EXPECT_EQ(CountFor("plain"), 1);
    // Becoming the global logger does not register it.
    EXPECT_FALSE(plain->IsRegistered());
}

TEST_F(ILogInterfaceTest, InstallingAGlobalLoggerDeletesThePreviousOne) {
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* first = new RecordingLogger("first", false, &firstDeleted);
    ILogInterface::InitializeGlobalLogger(first);
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), first);

    // Installing the same logger again keeps it alive.
    ILogInterface::InitializeGlobalLogger(first);
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), first);

    auto* second = new RecordingLogger("second", false, &secondDeleted);
    ILogInterface::InitializeGlobalLogger(second);
    // Installing a different logger deletes the one it replaces, while installing the same one
    // again did not.
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    log_error("x", "y");
    EXPECT_EQ(CountFor("second"), 1);

    ILogInterface::FinalizeGlobalLogger();
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(ILogInterface::GetGlobalLogger(), nullptr);
    ILogInterface::FinalizeGlobalLogger();  // none installed: nothing to do
}

TEST_F(ILogInterfaceTest, RegisteredLoggersHearUntilTheyAreDestroyed) {
    RecordingLogger a("a", true);
    auto b = std::make_unique<RecordingLogger>("b", true);
    RecordingLogger c("c", true);
    log_error("1", "loc");
    EXPECT_EQ(CountFor("a"), 1);
    EXPECT_EQ(CountFor("b"), 1);
    EXPECT_EQ(CountFor("c"), 1);
    // Destroying b takes it out of the walk: it keeps its single entry while a and c get a second.
    b.reset();
    log_error("2", "loc");
    EXPECT_EQ(CountFor("a"), 2);
    EXPECT_EQ(CountFor("b"), 1);
    EXPECT_EQ(CountFor("c"), 2);
}

TEST_F(ILogInterfaceTest, ALoggerDestroyedDuringTheWalkIsNotCalled) {
    // Whichever of the two hears first destroys the other; the other must not be called.
    auto first = std::make_unique<RecordingLogger>("first", true);
    auto second = std::make_unique<RecordingLogger>("second", true);
    first->onLog = [&] { second.reset(); };
    second->onLog = [&] { first.reset(); };
    log_error("x", "y");
    // One entry and one surviving logger, whichever of the two the walk reaches first.
    EXPECT_EQ(Journal().size(), 1u);
    EXPECT_EQ((first ? 1 : 0) + (second ? 1 : 0), 1);
}

TEST_F(ILogInterfaceTest, ALoggerCreatedDuringTheWalkHearsFromTheNextCall) {
    std::unique_ptr<RecordingLogger> late;
    RecordingLogger creator("creator", true);
    // The guard makes only one late logger; on the second call the creator runs again but late
    // already exists.
    creator.onLog = [&] {
        if (!late)
            late = std::make_unique<RecordingLogger>("late", true);
    };
    log_error("1", "loc");
    // Made during the first walk, late is not called by it.
    EXPECT_EQ(CountFor("late"), 0);
    log_error("2", "loc");
    EXPECT_EQ(CountFor("late"), 1);
}

}  // namespace
