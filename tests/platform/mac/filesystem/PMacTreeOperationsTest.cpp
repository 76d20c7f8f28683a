/*
 * Exercises the tree copy, move and removal calls on real temporary trees, checking the error code
 * each returns and what is left on disk afterwards. Refusals must leave the file system as it was:
 * a folder copied into itself, a taken destination, a path too long, or running out of
 * descriptors. Successful copies must reproduce names that are not text, FIFOs, sockets and sparse
 * holes. Races and permission cases run in forked or unprivileged children. The cross-device moves
 * run inside private mounts, with a temporary file system mounted on a folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "mac/filesystem/PMacTreeOperations.h"
#include "support/FileFixtures.h"
#include "support/ForkedChild.h"
#include "support/PrivateMounts.h"
#include "support/ScopedTempFolder.h"
#include "support/TreeListing.h"
#include "support/UnprivilegedChild.h"

namespace {

using Tree = PMacTreeOperations;

// Entries whose names begin with "." (hidden temporaries) in the folder.
int HiddenEntries(std::string const& folder) {
    // Counts listing lines that start with "/.", the form a leftover temporary at the top of the
    // folder takes; a clean folder gives 0.
    int count = 0;
    for (std::string const& line : TreeListing(folder))
        count += line.compare(0, 2, "/.") == 0 ? 1 : 0;
    return count;
}

class TreeOperations : public ::testing::Test {
protected:
    // Lets a test write (*this)("a") for the path of a inside the fixture's temporary folder.
    std::string operator()(std::string const& leaf) const { return mDir / leaf; }
    ScopedTempFolder mDir;
};

TEST_F(TreeOperations, AFolderCopiedIntoItselfIsRefusedBeforeAnythingIsMade) {
    ASSERT_EQ(mkdir((*this)("a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((*this)("a/b").c_str(), 0700), 0);
    WriteFile((*this)("a/f"), "x");
    // A destination inside the source is refused with EINVAL, and so is one below a folder that
    // does not exist yet; a/b staying empty shows that no intermediate folder was made.
    EXPECT_EQ(Tree::CopyItem((*this)("a"), (*this)("a/b/a"), Tree::Sync::cNone), EINVAL);
    EXPECT_EQ(Tree::CopyItem((*this)("a"), (*this)("a/b/new/a"), Tree::Sync::cNone), EINVAL);
    EXPECT_EQ(TreeListing((*this)("a/b")).size(), 0u);
}

TEST_F(TreeOperations, NamesWithoutTextFifosAndSocketsAreCopiedAsTheyAre) {
    const std::string src = (*this)("src");
    ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
    WriteFile(src + "/caf\xE9", "latin-1 name");
    ASSERT_EQ(mkdir((src + "/\xFF\xFE").c_str(), 0700), 0);
    WriteFile(src + "/\xFF\xFE/inner", "below a bad name");
    ASSERT_EQ(mkfifo((src + "/pipe").c_str(), 0640), 0);
    // mknod with S_IFSOCK makes a socket node without binding anything to it.
    ASSERT_EQ(mknod((src + "/socket").c_str(), S_IFSOCK | 0600, 0), 0);
    // Both sync modes must give the same detailed listing as the source.
    for (Tree::Sync sync : {Tree::Sync::cNone, Tree::Sync::cEachFile}) {
        const std::string dst = (*this)(sync == Tree::Sync::cNone ? "plain" : "synced");
        ASSERT_EQ(Tree::CopyItem(src, dst, sync), 0);
        EXPECT_EQ(TreeListing(dst, true), TreeListing(src, true));
    }
}

TEST_F(TreeOperations, ACopyToATakenNameLeavesWhatIsThere) {
    const std::string src = (*this)("src");
    WriteFile(src, "new");
    WriteFile((*this)("file"), "old");
    ASSERT_EQ(symlink("nowhere", (*this)("dangling").c_str()), 0);
    ASSERT_EQ(mkdir((*this)("folder").c_str(), 0700), 0);
    const auto before = TreeListing(mDir.Path(), true);
    for (char const* taken : {"file", "dangling", "folder"}) {
        EXPECT_EQ(Tree::CopyItem(src, (*this)(taken), Tree::Sync::cNone), EEXIST) << taken;
        // A missing source still reports the taken name.
        EXPECT_EQ(Tree::CopyItem((*this)("missing"), (*this)(taken), Tree::Sync::cNone), EEXIST) << taken;
    }
    // Out of descriptors, the copy cannot even make its file: what is at dst is not its to remove.
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free descriptor, so every one below it is in use; a soft limit equal
    // to it leaves no number free. If lowest is 5, descriptors 0 to 4 are taken and a limit of 5
    // allows no further open, hence EMFILE.
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit tight = limit;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int error = Tree::CopyItem(src, (*this)("file"), Tree::Sync::cNone);
    // The limit is restored before anything is checked, so the listing and reads below can open
    // files again.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(error, EMFILE);
    // The failed copy must not have touched file, although it was the destination.
    EXPECT_EQ(TreeListing(mDir.Path(), true), before);
    EXPECT_EQ(ReadFile((*this)("file")), "old");
}

TEST_F(TreeOperations, HolesOfASparseFileStayHoles) {
    const std::string src = (*this)("sparse");
    {
        const int fd = open(src.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        const std::string data(8192, 'd');
        // 8192 bytes at 1 GiB and the size set to 2 GiB: one data block between a leading and a
        // trailing hole.
        ASSERT_EQ(pwrite(fd, data.data(), data.size(), off_t(1) << 30), 8192);
        ASSERT_EQ(ftruncate(fd, (off_t(1) << 31)), 0);  // a trailing hole too
        close(fd);
    }
    struct stat source {};
    ASSERT_EQ(stat(src.c_str(), &source), 0);
    // st_blocks counts 512-byte units; more than 1 MiB allocated means the holes were filled in,
    // and there is nothing to test.
    if (source.st_blocks * 512 > (1 << 20))
        GTEST_SKIP() << "this file system keeps no holes";
    const std::string dst = (*this)("copy");
    ASSERT_EQ(Tree::CopyItem(src, dst, Tree::Sync::cNone), 0);
    struct stat copy {};
    ASSERT_EQ(stat(dst.c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, source.st_size);
    // The copy must keep the 2 GiB size under 1 MiB of allocation, with the data block intact and
    // bytes at 4096, inside the leading hole, reading back as zeros.
    EXPECT_LT(copy.st_blocks * 512, 1 << 20);
    const int fd = open(dst.c_str(), O_RDONLY);
    char block[8192];
    ASSERT_EQ(pread(fd, block, sizeof block, off_t(1) << 30), 8192);
    EXPECT_EQ(std::string(block, sizeof block), std::string(8192, 'd'));
    ASSERT_EQ(pread(fd, block, 16, 4096), 16);
    EXPECT_EQ(std::string(block, 16), std::string(16, '\0'));
    close(fd);
}

TEST_F(TreeOperations, SetuidAndSetgidGoWhenTheCopyHasAnotherOwner) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to give the file to another user";
    const std::string theirs = (*this)("theirs");
    const std::string ours = (*this)("ours");
    WriteFile(theirs, "program");
    WriteFile(ours, "program");
    ASSERT_EQ(chown(theirs.c_str(), UnprivilegedChild::Uid(), UnprivilegedChild::Gid()), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 06755), 0);
    ASSERT_EQ(chmod(ours.c_str(), 06755), 0);
    ASSERT_EQ(Tree::CopyItem(theirs, (*this)("theirs-copy"), Tree::Sync::cNone), 0);
    ASSERT_EQ(Tree::CopyItem(ours, (*this)("ours-copy"), Tree::Sync::cEachFile), 0);
    // theirs belongs to the unprivileged user, so its copy, owned by root, drops 06000 and stays
    // 0755; ours keeps the owner, and with it both bits.
    EXPECT_EQ(ModeOf((*this)("theirs-copy")), 0755);
    EXPECT_EQ(ModeOf((*this)("ours-copy")), 06755);
}

TEST_F(TreeOperations, ASourceSwappedForAFifoFailsInsteadOfBlocking) {
    const std::string src = (*this)("src");
    const std::string fifo = (*this)("fifo");
    // The swap races the copy's look and open many times over; a blocked open never ends, so
    // the child is bounded.
    const int result = ForkedChild::RunCheck(
        [&] {
            WriteFile(src, "data");
            mkfifo(fifo.c_str(), 0600);
            std::atomic<bool> stop{false};
            // The source's name changes between the file and the FIFO without ever standing empty.
            std::thread swapper([&] {
                // RENAME_EXCHANGE swaps the two names in one step, so src is at every moment
                // either the regular file or the FIFO.
                while (!stop)
                    renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
            });
            int bad = 0;
            // Up to 3000 copies, stopping at the first bad outcome.
            for (int i = 0; i < 3000 && bad == 0; ++i) {
                const std::string dst = mDir / ("copy" + std::to_string(i));
                // Plain, synced, and as a listing that saw a regular file asks for it.
                const Tree::CopyOptions options[] = {{Tree::Sync::cNone, false, false},
                                                     {Tree::Sync::cEachFile, false, false},
                                                     {Tree::Sync::cNone, false, true}};
                // i % 3 cycles through the three option sets.
                const int error = Tree::CopyItem(src, dst, options[i % 3]);
                struct stat info {};
                const bool made = lstat(dst.c_str(), &info) == 0;
                // bad 1: a success that made something that is neither a regular file nor a FIFO;
                // 2: a failure other than ENOTSUP or ENOENT; 3: a failure that still left
                // something at dst.
                if (error == 0 && made && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
                    bad = 1;
                if (error != 0 && error != ENOTSUP && error != ENOENT)
                    bad = 2;
                if (error != 0 && made)
                    bad = 3;
                // Removes this round's copy so the folder does not fill up.
                unlink(dst.c_str());
            }
            stop = true;
            swapper.join();
            return bad;
        },
        std::chrono::seconds(60));
    // The child returns bad, so 0 means every round behaved.
    EXPECT_EQ(result, 0);
}

TEST_F(TreeOperations, TreesBeyondThePathLimitFailWhole) {
    const std::string src = (*this)("deep");
    ASSERT_EQ(mkdir(src.c_str(), 0700), 0);
    ASSERT_TRUE(MakeTreeBeyondThePathLimit(src));
    const std::string dst = (*this)("copy");
    // The copy fails whole: no dst, and no hidden temporary left in the fixture folder.
    EXPECT_EQ(Tree::CopyItem(src, dst, Tree::Sync::cNone), ENAMETOOLONG);
    EXPECT_FALSE(Exists(dst));
    EXPECT_EQ(HiddenEntries(mDir.Path()), 0);
    // RemoveTree must still remove a tree this deep.
    EXPECT_EQ(Tree::RemoveTree(src), 0);
}

// ---- Moves across file systems ----

class TreeMoves : public TreeOperations {
protected:
    // src: a tree with a read-only subfolder; other: a tmpfs mount point.
    void SetUp() override {
        ASSERT_EQ(mkdir(Src().c_str(), 0755), 0);
        WriteFile(Src() + "/a", "a");
        ASSERT_EQ(mkdir((Src() + "/ro").c_str(), 0755), 0);
        WriteFile(Src() + "/ro/kept", "kept");
        // With ro read-only, kept cannot be unlinked except by root.
        ASSERT_EQ(chmod((Src() + "/ro").c_str(), 0555), 0);
        // other is writable by all, so the unprivileged child can create in it; it becomes the
        // mount point.
        ASSERT_EQ(mkdir(Other().c_str(), 0777), 0);
    }
    std::string Src() const { return mDir / "src"; }
    std::string Other() const { return mDir / "other"; }
};

TEST_F(TreeMoves, AMoveThatCannotRemoveItsSourceLeavesItWholeAndTheDestinationAsItWas) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to mount and to drop privileges";
    // The child must be able to pass through the fixture folder to reach src and other.
    ASSERT_EQ(chmod(mDir.Path().c_str(), 0755), 0);
    ASSERT_TRUE(GiveTreeToUnprivileged(Src()));
    const auto before = TreeListing(Src(), true);
    RUN_WITH_PRIVATE_MOUNTS([&] {
        ASSERT_TRUE(PrivateMounts::MountTemporary(Other()));
        EXPECT_EQ(UnprivilegedChild::Run([&] {
                      return RunCollectingFailures([&] {
                          // The move goes onto another mount and cannot unlink ro/kept from the
                          // read-only folder. EACCES is expected, with src unchanged and other
                          // empty, so nothing copied may remain.
                          const int error = Tree::MoveItem(Src(), Other() + "/src");
                          EXPECT_EQ(error, EACCES);
                          EXPECT_EQ(TreeListing(Src(), true), before);
                          EXPECT_TRUE(TreeListing(Other()).empty());
                          // A single file of the read-only folder cannot go either.
                          EXPECT_EQ(Tree::MoveItem(Src() + "/ro/kept", Other() + "/kept"), EACCES);
                          EXPECT_TRUE(TreeListing(Other()).empty());
                          EXPECT_EQ(ReadFile(Src() + "/ro/kept"), "kept");
                      });
                  }),
                  0);
    });
}

TEST_F(TreeMoves, AMoveAcrossFileSystemsCompletes) {
    // ro is writable again here, so the source can be removed once it is copied.
    ASSERT_EQ(chmod((Src() + "/ro").c_str(), 0755), 0);
    const auto before = TreeListing(Src(), true);
    RUN_WITH_PRIVATE_MOUNTS([&] {
        ASSERT_TRUE(PrivateMounts::MountTemporary(Other()));
        ASSERT_EQ(Tree::MoveItem(Src(), Other() + "/src"), 0);
        // Afterwards the source is gone, the tree arrives identical and no hidden temporary stays
        // on the mount.
        EXPECT_FALSE(Exists(Src()));
        EXPECT_EQ(TreeListing(Other() + "/src", true), before);
        EXPECT_EQ(HiddenEntries(Other()), 0);
    });
}

}  // namespace
