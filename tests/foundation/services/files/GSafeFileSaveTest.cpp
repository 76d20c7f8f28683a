/*
 * Tests GSafeFileSave, which replaces the whole contents of a file so that a save cut short leaves
 * either the old or the new file, and which can keep a backup beside it. The fixture works in a
 * temporary folder, and Entries counts what is there, so a leftover temporary file shows up as a
 * second entry. The cases cover umask and missing folders for new files, keeping the mode of a
 * replaced file, saving through chains of symbolic links, refusing folders, link loops and
 * relative paths, backup naming, and a writer killed at random moments.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "mac/filesystem/PUNIXSystemException.h"
#include "services/files/GSafeFileSave.h"
#include "support/FileFixtures.h"
#include "support/FoundationStartup.h"
#include "support/PrefTestText.h"
#include "support/ScopedTempFolder.h"
#include "support/Watchdog.h"

using namespace preftest;

namespace {

class SafeFileSave : public ::testing::Test {
protected:
    void SetUp() override {
        StartFoundation();
        mPath = mTemp / "file.prefs";
    }
    // directory_iterator lists entries and exists() follows links, so a dangling link is not
    // counted.
    int Entries() const {
        int n = 0;
        for (auto const& item : std::filesystem::directory_iterator(mTemp.Path()))
            n += item.exists() ? 1 : 0;
        return n;
    }

    ScopedTempFolder mTemp;
    std::string mPath;
};

}  // namespace

TEST_F(SafeFileSave, NewFileTakesTheUmaskAndMissingFolders) {
    // With umask 027 a new file comes out 0640, which is 0666 less the mask.
    ScopedUmask mask(027);
    std::string const path = mTemp / "a/b/new.prefs";
    GSafeFileSave::Save(P(path), B("hello"));
    EXPECT_EQ(ReadFile(path), "hello");
    EXPECT_EQ(ModeOf(path), 0640);
}

TEST_F(SafeFileSave, ReplacesWholeKeepsModeLeavesNoTemporaryFile) {
    WriteFile(mPath, std::string(10000, 'x'));
    // An unusual mode shows whether the replacement kept it.
    ASSERT_EQ(::chmod(mPath.c_str(), 0604), 0);
    GSafeFileSave::Save(P(mPath), B("short"));
    EXPECT_EQ(ReadFile(mPath), "short");
    EXPECT_EQ(ModeOf(mPath), 0604);
    // A single entry: the replaced file, with no temporary left beside it.
    EXPECT_EQ(Entries(), 1);
    // Saving an empty buffer still replaces the file, leaving it zero bytes long.
    GSafeFileSave::Save(P(mPath), GBuffer());
    EXPECT_EQ(ReadFile(mPath), "");
}

TEST_F(SafeFileSave, FollowsLinksToTheirTargetAndKeepsTheLink) {
    ASSERT_EQ(::mkdir((mTemp / "real").c_str(), 0700), 0);
    WriteFile(mTemp / "real/target", "old");
    // A chain of two links: second points to file.prefs, which points to real/target; the save
    // must resolve both, write the target, and leave mPath a link.
    ASSERT_EQ(::symlink("real/target", mPath.c_str()), 0);
    ASSERT_EQ(::symlink("file.prefs", (mTemp / "second").c_str()), 0);
    GSafeFileSave::Save(P(mTemp / "second"), B("new"));
    EXPECT_EQ(ReadFile(mTemp / "real/target"), "new");
    struct stat st {};
    ASSERT_EQ(::lstat(mPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // A link whose target is not there yet makes the target.
    ASSERT_EQ(::symlink("real/later", (mTemp / "dangling").c_str()), 0);
    GSafeFileSave::Save(P(mTemp / "dangling"), B("made"));
    EXPECT_EQ(ReadFile(mTemp / "real/later"), "made");
}

TEST_F(SafeFileSave, RefusesWhatIsNotAPlainFile) {
    struct Case {
        char const* name;
        std::string path;
        int error;
    } const cases[] = {
        {"folder", mTemp.Path(), EISDIR},
        {"link loop", mTemp / "loop", ELOOP},
        {"relative", "relative/file", EINVAL},
    };
    // A link to itself makes resolution fail with ELOOP.
    ASSERT_EQ(::symlink("loop", (mTemp / "loop").c_str()), 0);
    // Each case must throw PUNIXSystemException with its errno; a relative path is refused with
    // EINVAL.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            GSafeFileSave::Save(P(c.path), B("x"));
            ADD_FAILURE() << "no failure reported";
        } catch (PUNIXSystemException const& e) {
            EXPECT_EQ(e.GetErrno(), c.error);
        }
    }
}

TEST_F(SafeFileSave, KeepBackupLinksTheOldContentsBeside) {
    // With no file there yet, KeepBackup makes nothing and returns an empty path.
    EXPECT_TRUE(GSafeFileSave::KeepBackup(P(mPath)).IsEmpty());
    WriteFile(mPath, "original");
    // The first backup takes the name with .bak appended and still holds the old contents after
    // the save.
    GPathName backup = GSafeFileSave::KeepBackup(P(mPath));
    EXPECT_EQ(U8(backup.GetNativePathString()), mPath + ".bak");
    GSafeFileSave::Save(P(mPath), B("replaced"));
    EXPECT_EQ(ReadFile(mPath + ".bak"), "original");
    // With .bak taken, the next backup gets .bak1 and holds the contents of that moment.
    EXPECT_EQ(U8(GSafeFileSave::KeepBackup(P(mPath)).GetNativePathString()), mPath + ".bak1");
    EXPECT_EQ(ReadFile(mPath + ".bak1"), "replaced");
}

// A writer killed at any moment leaves the old file or the new one, never a cut one.
TEST_F(SafeFileSave, WriterKilledAtRandomMomentsLeavesOldOrNewFile) {
    Watchdog watchdog(std::chrono::seconds(240), "the kill loop");
    // 1 MiB of a and 1 MiB plus 4096 of b, so a cut file differs from both in length or in
    // content.
    std::string const a(1 << 20, 'a');
    std::string const b((1 << 20) + 4096, 'b');
    // Kills fall within about two saves, however fast this build and machine save.
    GBuffer const sample = B(a);
    auto const before = std::chrono::steady_clock::now();
    GSafeFileSave::Save(P(mPath), sample);
    auto const saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);
    std::mt19937 random(12345);
    // Delays reach twice one measured save, at least 1000 microseconds: a save of 3000
    // microseconds gives delays of 0 to 6000.
    std::uniform_int_distribution<int> delay(0, std::max(1000, static_cast<int>(2 * saveTime.count())));
    int sawA = 0;
    int sawB = 0;
    int cut = 0;
    // 200 kills, or as many as fit in 60 s where forking is slow (sanitizers, a loaded machine).
    auto const loopStart = std::chrono::steady_clock::now();
    int kills = 0;
    // At least 20 kills run whatever the time; past that the loop stops at 200 kills or after 60
    // seconds.
    for (int kill = 0; kill < 200 && (kill < 20 || std::chrono::steady_clock::now() - loopStart < std::chrono::seconds(60));
         ++kill, ++kills) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child saves b then a for ever, so whenever it dies the file should hold one of them
        // whole.
        if (child == 0) {
            GBuffer const contentA = B(a);
            GBuffer const contentB = B(b);
            // The delay counts from the first save, not from the fork: on a busy machine a
            // child may not even reach its loop within the longest delay.
            (void)!write(started[1], "s", 1);
            for (;;) {
                GSafeFileSave::Save(P(mPath), contentB);
                GSafeFileSave::Save(P(mPath), contentA);
            }
        }
        close(started[1]);
        char byte = 0;
        // Blocks until the child is about to start saving, so the random delay counts from there.
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaps the child before reading, so no save is still under way.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::string const now = ReadFile(mPath);
        ASSERT_TRUE(now == a || now == b) << "cut file of " << now.size() << " bytes after kill " << kill;
        (now == a ? sawA : sawB) += 1;
        // A kill inside a save leaves its temporary file (the next save removes it): proof that
        // the kills hit writes under way.
        cut += Entries() > 1 ? 1 : 0;
    }
    std::printf("kills %d: old %d, new %d, writes cut %d\n", kills, sawA, sawB, cut);
    // More than a tenth of the kills must have left a temporary behind: 200 kills need at least
    // 21.
    EXPECT_GT(cut, kills / 10);
}
