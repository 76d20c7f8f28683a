/*
 * Tests PUNIXFileSystemImp's errno check and its FileInUse probe, which tells whether some process
 * or handle holds a lock on a file. Handle is a minimal PUNIXFileImp that opens files with
 * different mode bits, so that a lock is either taken or not. AskedFromAChild forks a child that
 * repeats the probe from another process and returns the answer through its exit status. Each test
 * works in its own temporary folder, and Foundation is started once for the suite.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "mac/filesystem/PUNIXFileImp.h"
#include "mac/filesystem/PUNIXFileSystemImp.h"
#include "mac/paths/PMacPathText.h"
#include "mac/filesystem/PUNIXSystemException.h"
#include "support/FoundationStartup.h"
#include "support/NativePathText.h"
#include "support/ScopedTempFolder.h"

namespace {

// Supplies the path and position hooks that PUNIXFileImp needs and caches the position in mPos.
// The length is never cached, since the getter always returns -1, and reopening for writing is
// never asked for.
class Handle : public PUNIXFileImp {
public:
    explicit Handle(std::string const& path) : mPath(G(path)) {}
    // A cached position of -1 is filled from GetFilePosition on the first read and reused after
    // that.
    std::int64_t GetPos() override { return mPos == -1 ? (mPos = GetFilePosition()) : mPos; }
    GString GetFilePath() const override { return mPath; }
    std::int64_t GetCachedPos() const override { return mPos; }
    void SetCachedPos(std::int64_t position) override { mPos = position; }
    std::int64_t GetCachedLength() const override { return -1; }
    void SetCachedLength(std::int64_t) override {}
    bool GetReopenWritable() const override { return false; }

private:
    GString mPath;
    std::int64_t mPos = 0;
};

void Touch(std::string const& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_GE(fd, 0);
    close(fd);
}

// The answer of FileInUse asked from another process: 1 in use, 0 not, 2 thrown.
int AskedFromAChild(std::string const& path) {
    // The child leaves through _exit, so it runs no exit handlers or gtest teardown that belong to
    // the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            _exit(PUNIXFileSystemImp::FileInUse(G(path)) ? 1 : 0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Returns -1 when the child did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PUNIXFileSystemImpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartFoundation(); }
    ScopedTempFolder mTemp;
};

// CheckErrno throws only when the call failed (false) and errno is nonzero. For example, errno
// ENOENT with false gives a PUNIXSystemException with code ENOENT and ID 40074.
TEST_F(PUNIXFileSystemImpTest, CheckErrnoThrowsOnlyForAFailureWithAnError) {
    errno = 0;
    EXPECT_NO_THROW(PUNIXFileSystemImp::CheckErrno(false));
    errno = EACCES;
    EXPECT_NO_THROW(PUNIXFileSystemImp::CheckErrno(true));
    errno = ENOENT;
    try {
        PUNIXFileSystemImp::CheckErrno(false);
        FAIL() << "nothing thrown";
    } catch (PUNIXSystemException const& e) {
        EXPECT_EQ(e.GetSystemErrorCode(), ENOENT);
        EXPECT_EQ(e.GetExceptionID(), 40074);
    }
}

TEST_F(PUNIXFileSystemImpTest, AFileNobodyLocksIsNotInUse) {
    Touch(mTemp / "free");
    EXPECT_FALSE(PUNIXFileSystemImp::FileInUse(G(mTemp / "free")));
    // Open without a lock (both share bits): still free.
    Handle handle(mTemp / "free");
    handle.Open(1 | 2 | 16 | 32);
    EXPECT_FALSE(PUNIXFileSystemImp::FileInUse(G(mTemp / "free")));
}

TEST_F(PUNIXFileSystemImpTest, ALockOfAnotherProcessOrHandleMakesItInUse) {
    const std::string path = mTemp / "held";
    Touch(path);
    // Each of modes 1, 2 and 3 takes a lock that both a child and this process see. The handle is
    // destroyed at the end of each pass, so after the loop the child answers 0.
    for (int mode : {1, 2, 3}) {
        Handle handle(path);
        handle.Open(mode);
        EXPECT_EQ(AskedFromAChild(path), 1) << "mode " << mode;
        EXPECT_TRUE(PUNIXFileSystemImp::FileInUse(G(path))) << "mode " << mode;
    }
    EXPECT_EQ(AskedFromAChild(path), 0);
}

TEST_F(PUNIXFileSystemImpTest, ProbingDoesNotDropTheLockItFinds) {
    const std::string path = mTemp / "probed";
    Touch(path);
    Handle handle(path);
    handle.Open(6);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(PUNIXFileSystemImp::FileInUse(G(path)));
    // The probes opened and closed descriptors of the file; another process is still kept out.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(path.c_str(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        _exit(fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child took a lock the handle holds";
}

TEST_F(PUNIXFileSystemImpTest, AnAliasStandsForItsTarget) {
    const std::string target = mTemp / "target";
    Touch(target);
    // The relative link target is resolved against mTemp.
    ASSERT_EQ(symlink("target", (mTemp / "alias").c_str()), 0);
    Handle handle(target);
    handle.Open(2);
    EXPECT_EQ(AskedFromAChild(mTemp / "alias"), 1);
    handle.Close();
    EXPECT_EQ(AskedFromAChild(mTemp / "alias"), 0);
}

TEST_F(PUNIXFileSystemImpTest, WhatCannotBeOpenedThrows) {
    try {
        PUNIXFileSystemImp::FileInUse(G(mTemp / "missing"));
        FAIL() << "nothing thrown";
    } catch (PUNIXSystemException const& e) {
        EXPECT_EQ(e.GetSystemErrorCode(), ENOENT);
    }
    // The link points at itself, so opening it fails with ELOOP.
    ASSERT_EQ(symlink("loop", (mTemp / "loop").c_str()), 0);
    try {
        PUNIXFileSystemImp::FileInUse(G(mTemp / "loop"));
        FAIL() << "nothing thrown";
    } catch (PUNIXSystemException const& e) {
        EXPECT_EQ(e.GetSystemErrorCode(), ELOOP);
    }
    // Appends a NUL unit to the path; FileInUse must still throw instead of probing the shortened
    // path.
    const GString zero = PMacPathText::FromUnits(PMacPathText::Units(G(mTemp / "x")) + std::u16string(1, u'\0'));
    EXPECT_THROW(PUNIXFileSystemImp::FileInUse(zero),
                 PUNIXSystemException);
}

}  // namespace
