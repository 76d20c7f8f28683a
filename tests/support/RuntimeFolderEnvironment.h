#pragma once
// Gives a test process, and the programs it starts, a private runtime folder (XDG_RUNTIME_DIR)
// when it has none: without one, every Qt application the tests make creates
// $TMPDIR/runtime-<user> and leaves it. The folder is this process's own (mkdtemp's, so 0700)
// and goes at the end; forked children never get to the tear-down. Register it once per test
// binary, or call SetUp and TearDown from the binary's own environment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "support/ScopedTempFolder.h"

class RuntimeFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::getenv("XDG_RUNTIME_DIR") != nullptr)
            return;
        mRuntime = std::make_unique<ScopedTempFolder>();
        setenv("XDG_RUNTIME_DIR", mRuntime->Path().c_str(), 1);
    }
    void TearDown() override {
        if (mRuntime == nullptr || mOwner != getpid())
            return;
        unsetenv("XDG_RUNTIME_DIR");
        mRuntime.reset();
    }

private:
    std::unique_ptr<ScopedTempFolder> mRuntime;
    pid_t mOwner = getpid();
};
