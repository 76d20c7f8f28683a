#pragma once
// Runs one case of this test executable again in a fresh process (the executable filtered to
// the case), for state that a process keeps once it is made and that the case's own steps must
// make (Qt's font caches, say, which the first text set fills). A case that runs itself again
// checks in the child when the child's variable is set, so it is one CTest case, not two.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/SpawnedProgram.h"

struct ChildCaseRun {
    int status = -1;
    bool passed = false;   // at least one case passed (a failed one shows in status)
    bool skipped = false;  // a case skipped itself
    std::string log;
};

// The case that runs now, by the name --gtest_filter takes.
inline std::string ThisCase() {
    ::testing::TestInfo const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Runs `caseName` in a child with `environment` set beside the parent's; its output and verdict.
inline ChildCaseRun RunCaseInChild(std::string const& caseName,
                                   std::vector<std::pair<std::string, std::string>> const& environment) {
    ChildCaseRun result;
    ScopedEnvironment scoped;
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

// Outside its child (childVariable unset) the case runs itself again in a fresh process with
// childVariable set, expects it to pass (or skip, when childMaySkip, which skips the parent too)
// and returns true, and the case then returns; in the child it returns false and the case goes
// on to its checks.
inline bool RanItselfInChild(char const* childVariable, bool childMaySkip = false) {
    if (std::getenv(childVariable) != nullptr)
        return false;
    const ChildCaseRun run = RunCaseInChild(ThisCase(), {{childVariable, "1"}});
    EXPECT_EQ(0, run.status) << run.log;
    if (childMaySkip && run.skipped) {
        // (A skip returns from the function it is in: here the lambda.)
        [&] { GTEST_SKIP() << run.log; }();
        return true;
    }
    EXPECT_FALSE(run.skipped) << run.log;
    EXPECT_TRUE(run.passed) << run.log;
    return true;
}
