#pragma once
// Runs one case of this test executable again in a child on a private Xvfb display, for cases
// that need a real X screen (sizes, several screens, a scale factor). The server listens on no
// file-system socket and is ended with SIGTERM, so it leaves nothing under /tmp.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/SpawnedProgram.h"

struct XvfbChildResult {
    bool serverStarted = false;  // false: Xvfb is missing or did not start here
    int status = -1;
    bool passed = false;   // at least one case passed (a failed one shows in status)
    bool skipped = false;  // a case skipped itself
    std::string log;
};

// The case that runs now, by the name --gtest_filter takes: a case that runs itself again in the
// child (and checks there when the child's variable is set) is one CTest case, not two.
inline std::string ThisCase() {
    ::testing::TestInfo const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// screenArguments: Xvfb's own screen options ("-screen", "0", "1600x1000x24", ...);
// environment: what the child gets beside DISPLAY and QT_QPA_PLATFORM=xcb.
inline XvfbChildResult RunCaseOnXvfb(std::string const& caseName, std::vector<std::string> const& screenArguments,
                                     std::vector<std::pair<std::string, std::string>> const& environment) {
    XvfbChildResult result;
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return result;
    std::vector<std::string> arguments{"-displayfd", "1", "-nolisten", "tcp", "-nolisten", "unix"};
    arguments.insert(arguments.end(), screenArguments.begin(), screenArguments.end());
    SpawnedProgram server;
    if (!server.Start("/usr/bin/Xvfb", arguments))
        return result;
    struct Ender {
        SpawnedProgram& server;
        ~Ender() {
            server.Signal(SIGTERM);
            server.Wait(20000);
        }
    } const ender{server};
    std::string display;
    if (!server.ReadLine(display, 20000))
        return result;
    result.serverStarted = true;
    ScopedEnvironment scoped;
    scoped.Set("DISPLAY", ":" + display);
    scoped.Set("QT_QPA_PLATFORM", "xcb");
    // The child runs the one case it is named, whichever share of the cases its parent runs.
    scoped.Unset("GTEST_TOTAL_SHARDS");
    scoped.Unset("GTEST_SHARD_INDEX");
    for (auto const& variable : environment)
        scoped.Set(variable.first, variable.second);
    SpawnedProgram child;
    if (!child.Start("/proc/self/exe", {"--gtest_filter=" + caseName}))
        return result;
    std::string const cPassed = "[  PASSED  ] ";
    std::string line;
    while (child.ReadLine(line, 60000)) {
        result.log += line + "\n";
        // The summary's count: a filter that matched nothing passes no case.
        if (line.rfind(cPassed, 0) == 0)
            result.passed = std::atoi(line.c_str() + cPassed.size()) > 0;
        result.skipped = result.skipped || line.rfind("[  SKIPPED ] ", 0) == 0;
    }
    result.status = child.Wait(60000);
    return result;
}

// The parent's verdict on a child run: skipped where no Xvfb could start; else the child ended
// well and passed its case. A child that skipped its case fails, unless childMaySkip (a case that
// needs what this Xvfb may lack), which skips the parent too. `what` names the case in the skip.
inline void CheckXvfbChild(XvfbChildResult const& run, char const* what, bool childMaySkip = false) {
    if (!run.serverStarted)
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb) or did not start; " << what << " is not run";
    EXPECT_EQ(0, run.status) << run.log;
    if (childMaySkip && run.skipped)
        GTEST_SKIP() << what << " could not run on Xvfb:\n" << run.log;
    EXPECT_FALSE(run.skipped) << run.log;
    EXPECT_TRUE(run.passed) << run.log;
}

// For a case that checks on a real X screen: outside its child (childVariable unset) it runs
// itself again on Xvfb with childVariable set, checks the child's run and returns true, and the
// case then returns; in the child it returns false and the case goes on to its checks.
inline bool RanItselfOnXvfb(char const* childVariable, std::vector<std::string> const& screenArguments,
                            std::vector<std::pair<std::string, std::string>> environment, char const* what,
                            bool childMaySkip = false) {
    if (std::getenv(childVariable) != nullptr)
        return false;
    environment.emplace_back(childVariable, "1");
    CheckXvfbChild(RunCaseOnXvfb(ThisCase(), screenArguments, environment), what, childMaySkip);
    return true;
}
