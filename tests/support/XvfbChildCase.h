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

#include "support/CaseInChild.h"
#include "support/SpawnedProgram.h"

struct XvfbChildResult : ChildCaseRun {
    bool serverStarted = false;  // false: Xvfb is missing or did not start here
};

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
    std::vector<std::pair<std::string, std::string>> childEnvironment{{"DISPLAY", ":" + display},
                                                                      {"QT_QPA_PLATFORM", "xcb"}};
    childEnvironment.insert(childEnvironment.end(), environment.begin(), environment.end());
    static_cast<ChildCaseRun&>(result) = RunCaseInChild(caseName, childEnvironment);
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
