/*
 * Tests the GFileSystem copy, move and permission calls on trees built in a temporary folder: a
 * folder copied into itself, names without a text form, overwriting that must never replace a
 * folder by a file, a tree of special files copied as root and as an unprivileged user, trees
 * deeper than the path limit, a move across mounts that cannot finish, SetWritable,
 * CreateUniqueFolder in a shared sticky folder, and calls that must not stall on a mount that
 * never answers. Failures are checked by the exception ID that ThrownID reports, results by
 * comparing TreeListing outputs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FileSystemTestSupport.h"
#include "services/filesystem/GFileSystemIterator.h"
#include "support/ChildCheck.h"
#include "support/PrivateMounts.h"
#include "support/TreeListing.h"
#include "support/UnprivilegedChild.h"
#include "support/Watchdog.h"

namespace {

// Exception IDs expected from GFileSystem for a refused operation and for a folder standing where
// a file would go.
constexpr int cInternalError = 40275;
constexpr int cIsDirectory = 40032;

class FolderCopy : public ::testing::Test {
protected:
    void SetUp() override { StartFoundation(); }
    // Calling the fixture with a relative path gives its path text inside the temporary folder; At
    // gives the same path as a GPathName.
    std::string operator()(std::string const& relative) const { return mFolder / relative; }
    GPathName At(std::string const& relative) const { return PathOf(mFolder / relative); }
    // An ASSERT in a helper ends only the helper, so a failed mkdir is reported with its path and
    // the test goes on.
    void Folder(std::string const& relative, mode_t mode = 0755) const {
        ASSERT_EQ(mkdir((mFolder / relative).c_str(), mode), 0) << relative;
    }
    ScopedTempFolder mFolder;
};

// ---- Into itself ----

TEST_F(FolderCopy, AFolderCopiedIntoItsOwnSubfolderIsRefusedAtOnce) {
    Folder("a");
    Folder("a/b");
    WriteFile((*this)("a/f"), "x");
    Watchdog watchdog(std::chrono::seconds(60), "copy into itself");
    GPathName copied;
    // Copying a into its own subfolder b would walk its own output; every variant, overwriting or
    // not and into a c not yet there, is refused with the internal error ID.
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyFolderTo(At("a"), At("a/b"), copied, true); }), cInternalError);
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyFolderContentsTo(At("a"), At("a/b"), true); }), cInternalError);
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyFolderTo(At("a"), At("a/b/c"), copied, false); }), cInternalError);
    // b is still empty, so each refusal came before anything was copied.
    EXPECT_TRUE(TreeListing((*this)("a/b")).empty());
    // Beside itself is fine.
    GFileSystem::CopyFolderTo(At("a"), At("elsewhere"), copied, false);
    EXPECT_EQ(TreeListing((*this)("elsewhere/a")), TreeListing((*this)("a")));
}

// ---- Names without a text form ----

TEST_F(FolderCopy, NamesWithoutATextFormAreCopiedNotLeftOut) {
    Folder("src");
    WriteFile((*this)("src/plain"), "plain");
    WriteFile((*this)("src/caf\xE9"), "latin-1");
    Folder("src/\xFF");
    WriteFile((*this)("src/\xFF/inner"), "inner");
    Folder("src/sub");
    WriteFile((*this)("src/sub/\xC3"), "cut UTF-8");
    GPathName copied;
    GFileSystem::CopyFolderTo(At("src"), At("to"), copied, false);
    // The copy must list the same as the source, so no entry was left out for its name.
    EXPECT_EQ(TreeListing((*this)("to/src")), TreeListing((*this)("src")));
    Folder("contents");
    GFileSystem::CopyFolderContentsTo(At("src"), At("contents"), false);
    EXPECT_EQ(TreeListing((*this)("contents")), TreeListing((*this)("src")));
    // Again over the copy: overwriting replaces, not overwriting keeps what is there.
    WriteFile((*this)("src/caf\xE9"), "changed");
    // Without overwrite the existing copy keeps latin-1, although the source now holds changed.
    GFileSystem::CopyFolderContentsTo(At("src"), At("contents"), false);
    EXPECT_EQ(ReadFile((*this)("contents/caf\xE9")), "latin-1");
    GFileSystem::CopyFolderContentsTo(At("src"), At("contents"), true);
    EXPECT_EQ(TreeListing((*this)("contents")), TreeListing((*this)("src")));
    GFileSystem::CopyFolderTo(At("src"), At("to"), copied, true);
    EXPECT_EQ(TreeListing((*this)("to/src")), TreeListing((*this)("src")));
}

// Unlike the copies, CopyPermissionsRecursive fails on such a name; its description must carry the
// name with the byte written as an escape, so the entry can be found.
TEST_F(FolderCopy, ARecursiveWalkThatCannotNameAnEntryThrowsNamingIt) {
    Folder("src");
    WriteFile((*this)("src/caf\xE9"), "x");
    Folder("dst");
    WriteFile((*this)("dst/caf\xE9"), "x");
    try {
        GFileSystem::CopyPermissionsRecursive(At("src"), At("dst"));
        ADD_FAILURE() << "no exception";
    } catch (GException const& e) {
        EXPECT_EQ(e.GetExceptionID(), cInternalError);
        EXPECT_NE(Text(e.GetLngDescription()).find("caf\\xE9"), std::string::npos) << Text(e.GetLngDescription());
    }
}

// ---- Overwriting never replaces a folder by a file ----

TEST_F(FolderCopy, OverwritingReplacesFilesButNeverAFolder) {
    Folder("src");
    WriteFile((*this)("src/item"), "file");
    Folder("dst");
    Folder("dst/item");
    WriteFile((*this)("dst/item/precious"), "keep");
    Folder("dst/src");
    Folder("dst/src/item");
    WriteFile((*this)("dst/src/item/precious"), "keep");
    GPathName copied;
    // Each call would put the file item where a folder stands: into dst, renamed onto dst/item
    // with either last flag, the whole src into dst over dst/src/item, and a move; all throw the
    // is-directory ID.
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyFileTo(At("src/item"), At("dst"), copied, true); }), cIsDirectory);
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyAndRenameFile(At("src/item"), At("dst/item"), true, true); }),
              cIsDirectory);
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyAndRenameFile(At("src/item"), At("dst/item"), true, false); }),
              cIsDirectory);
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyFolderTo(At("src"), At("dst"), copied, true); }), cIsDirectory);
    EXPECT_EQ(ThrownID([&] { GFileSystem::MoveFileTo(At("src/item"), At("dst"), true); }), cIsDirectory);
    // Both folders and the source file are left as they were.
    EXPECT_EQ(ReadFile((*this)("dst/item/precious")), "keep");
    EXPECT_EQ(ReadFile((*this)("dst/src/item/precious")), "keep");
    EXPECT_EQ(ReadFile((*this)("src/item")), "file");
    // A file there is replaced.
    WriteFile((*this)("dst/file"), "old");
    GFileSystem::CopyAndRenameFile(At("src/item"), At("dst/file"), true, false);
    EXPECT_EQ(ReadFile((*this)("dst/file")), "file");
}

// ---- The whole family over a hostile tree ----

// A tree with a name without text, a FIFO, a socket, a cycle of links, a sparse file and a
// read-only subfolder.
void MakeHostileTree(std::string const& root) {
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    WriteFile(root + "/plain", "plain");
    WriteFile(root + "/na\xEFve", "latin-1 name");
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0644), 0);
    // mknod with S_IFSOCK makes a socket node with no listener behind it.
    ASSERT_EQ(mknod((root + "/socket").c_str(), S_IFSOCK | 0644, 0), 0);
    // Two links pointing at each other, so following either fails with ELOOP.
    ASSERT_EQ(symlink("loop-b", (root + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (root + "/loop-b").c_str()), 0);
    const int fd = open((root + "/sparse").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    // 4 bytes at 4 MiB, then extension to 8 MiB, leave holes before and after the data.
    ASSERT_EQ(pwrite(fd, "data", 4, 1 << 22), 4);
    ASSERT_EQ(ftruncate(fd, 1 << 23), 0);
    close(fd);
    ASSERT_EQ(mkdir((root + "/ro").c_str(), 0755), 0);
    WriteFile(root + "/ro/inside", "inside");
    ASSERT_EQ(mkdir((root + "/ro/\xFE").c_str(), 0755), 0);
    WriteFile(root + "/ro/\xFE/deeper", "deeper");
    // ro becomes read-only only after its contents are made, since writing into it is then
    // refused.
    ASSERT_EQ(chmod((root + "/ro").c_str(), 0555), 0);
    // Sets the file modes explicitly, whatever mode WriteFile gave them.
    ASSERT_EQ(chmod((root + "/plain").c_str(), 0644), 0);
    ASSERT_EQ(chmod((root + "/na\xEFve").c_str(), 0644), 0);
    ASSERT_EQ(chmod((root + "/ro/inside").c_str(), 0644), 0);
    ASSERT_EQ(chmod((root + "/ro/\xFE/deeper").c_str(), 0644), 0);
}

// Every member of the folder-copy family, fresh and, with merge, again over its own copy (which
// needs the right to write into the copied read-only folder).
void CopyWithTheWholeFamily(std::string const& base, bool merge) {
    const std::string src = base + "/tree";
    // The source listing with true is taken before any copy and checked again at the end, so the
    // copies must leave the source untouched.
    const auto source = TreeListing(src, true);
    GPathName copied;
    GFileSystem::CopyFolderTo(PathOf(src), PathOf(base + "/fresh"), copied, false);
    EXPECT_EQ(TreeListing(base + "/fresh/tree", true), source);
    // Merging happens only in the root run; the unprivileged run passes false.
    if (merge)
        GFileSystem::CopyFolderTo(PathOf(src), PathOf(base + "/fresh"), copied, true);
    EXPECT_EQ(TreeListing(base + "/fresh/tree", true), source);
    ASSERT_EQ(mkdir((base + "/contents").c_str(), 0755), 0);
    GFileSystem::CopyFolderContentsTo(PathOf(src), PathOf(base + "/contents"), false);
    if (merge)
        GFileSystem::CopyFolderContentsTo(PathOf(src), PathOf(base + "/contents"), true);
    // This member gives folders no attributes of their source: names and contents only.
    EXPECT_EQ(TreeListing(base + "/contents"), TreeListing(src));
    struct stat sparse {};
    ASSERT_EQ(stat((base + "/fresh/tree/sparse").c_str(), &sparse), 0);
    // st_blocks counts 512-byte units; fewer than 4 MiB allocated for the 8 MiB file means its
    // holes were kept.
    EXPECT_LT(sparse.st_blocks * 512, 1 << 22);
    EXPECT_EQ(TreeListing(src, true), source);
}

TEST_F(FolderCopy, TheWholeFamilyCopiesAHostileTreeByteForByteAsRoot) {
    MakeHostileTree((*this)("tree"));
    CopyWithTheWholeFamily(mFolder.Path(), true);
}

TEST_F(FolderCopy, TheWholeFamilyCopiesAHostileTreeByteForByteUnprivileged) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to drop privileges";
    // 0777 lets the unprivileged child create fresh and contents in the temporary folder.
    ASSERT_EQ(chmod(mFolder.Path().c_str(), 0777), 0);
    MakeHostileTree((*this)("tree"));
    // The tree goes to the unprivileged user, so the child can read all of it.
    ASSERT_TRUE(GiveTreeToUnprivileged((*this)("tree")));
    // The copy runs in the unprivileged child without merge, and its status must be 0.
    EXPECT_EQ(UnprivilegedChild::Run([&] { return RunCollectingFailures([&] { CopyWithTheWholeFamily(mFolder.Path(), false); }); }),
              0);
}

// ---- Deep trees ----

TEST_F(FolderCopy, WalksBeyondThePathLimitReportItInsteadOfHandingOutPart) {
    Folder("deep");
    WriteFile((*this)("deep/top"), "top");
    ASSERT_TRUE(MakeTreeBeyondThePathLimit((*this)("deep")));
    // Which error depends on where the limit is met (a name too long for text or for a call).
    GPathName copied;
    // Each walker must throw, with any nonzero ID, instead of returning part of the tree.
    EXPECT_NE(ThrownID([&] { GFileSystem::CopyFolderTo(At("deep"), At("copy"), copied, false); }), 0);
    Folder("contents");
    EXPECT_NE(ThrownID([&] { GFileSystem::CopyFolderContentsTo(At("deep"), At("contents"), false); }), 0);
    EXPECT_NE(ThrownID([&] {
                  // A plain iteration over the deep tree must throw as well.
                  for (GFileSystemIterator it(At("deep"), -1, -1); it != GFileSystemIterator::cEnd; ++it) {
                  }
              }),
              0);
    // RemoveFolder still removes the whole tree and returns true.
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("deep"), -1, 10));
    EXPECT_FALSE(Exists((*this)("deep")));
}

// ---- Moves across file systems ----

TEST_F(FolderCopy, AMoveThatCannotCompleteThrowsAndLeavesBothSidesAsTheyWere) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to mount and to drop privileges";
    // 0755 lets the unprivileged child reach src and other.
    ASSERT_EQ(chmod(mFolder.Path().c_str(), 0755), 0);
    Folder("src");
    WriteFile((*this)("src/a"), "a");
    Folder("src/ro");
    WriteFile((*this)("src/ro/kept"), "kept");
    // The read-only ro keeps the unprivileged user from removing kept, so a move across file
    // systems, which must copy and then delete, cannot finish.
    ASSERT_EQ(chmod((*this)("src/ro").c_str(), 0555), 0);
    ASSERT_TRUE(GiveTreeToUnprivileged((*this)("src")));
    Folder("other", 0777);
    const auto before = TreeListing((*this)("src"), true);
    RUN_WITH_PRIVATE_MOUNTS([&] {
        // other becomes a separate temporary mount, so the move cannot be a rename.
        ASSERT_TRUE(PrivateMounts::MountTemporary((*this)("other")));
        WriteFile((*this)("other/existing"), "there before");
        ASSERT_EQ(chmod((*this)("other/existing").c_str(), 0644), 0);
        const auto destination = TreeListing((*this)("other"), true);
        EXPECT_EQ(UnprivilegedChild::Run([&] {
                      return RunCollectingFailures([&] {
                          GPathName moved;
                          for (bool overwrite : {false, true})
                              EXPECT_EQ(ThrownID([&] { GFileSystem::MoveFolderTo(At("src"), At("other"), moved, overwrite); }),
                                        cInternalError);
                          EXPECT_EQ(TreeListing((*this)("src"), true), before);
                          EXPECT_EQ(TreeListing((*this)("other"), true), destination);
                      });
                  }),
                  0);
        // Once the source can go, the move completes, overwriting or not.
        ASSERT_EQ(chmod((*this)("src/ro").c_str(), 0755), 0);
        const auto movable = TreeListing((*this)("src"), true);
        GPathName moved;
        GFileSystem::MoveFolderTo(At("src"), At("other"), moved, false);
        EXPECT_FALSE(Exists((*this)("src")));
        EXPECT_EQ(TreeListing((*this)("other/src"), true), movable);
        // Two more than the moved entries: existing and the folder src itself.
        EXPECT_EQ(TreeListing((*this)("other")).size(), movable.size() + 2);  // no hidden temporary
    });
}

// ---- Permissions and unique folders ----

TEST_F(FolderCopy, SetWritableFalseOnlyTakesWriteBitsAway) {
    WriteFile((*this)("mine"), "x");
    ASSERT_EQ(chmod((*this)("mine").c_str(), 0664), 0);
    // From 0664 only the three write bits go, leaving 0444.
    GFileSystem::SetWritable(At("mine"), false);
    EXPECT_EQ(ModeOf((*this)("mine")), 0444);
    if (!UnprivilegedChild::IsRoot())
        return;
    // An item of another user, where the caller falls in the others' class.
    WriteFile((*this)("theirs"), "x");
    ASSERT_EQ(chmod((*this)("theirs").c_str(), 0600), 0);
    ASSERT_EQ(chown((*this)("theirs").c_str(), UnprivilegedChild::Uid(), UnprivilegedChild::Gid()), 0);
    GFileSystem::SetWritable(At("theirs"), false);
    // Only the owner's write bit was set, so clearing write leaves 0400 with the read bit kept.
    EXPECT_EQ(ModeOf((*this)("theirs")), 0400);
}

TEST_F(FolderCopy, UniqueFoldersInASharedFolderLeaveFoldersTheyDidNotMake) {
    Folder("shared", 0777);
    // 01777 makes a world-writable sticky folder, as shared temporary folders are.
    ASSERT_EQ(chmod((*this)("shared").c_str(), 01777), 0);
    // A run of one X: ten names, nine of them taken by folders of others' modes.
    for (int i = 0; i < 9; ++i)
        Folder("shared/job_" + std::to_string(i), 0755);
    GPathName made;
    // The nine existing job_ folders must be skipped, not reused, so the call lands on job_9 and
    // creates it private, 0700.
    GFileSystem::CreateUniqueFolder(At("shared/job_X"), made);
    EXPECT_EQ(Utf8(made), (*this)("shared/job_9"));
    EXPECT_EQ(ModeOf((*this)("shared/job_9")), 0700);
    // The folders the call did not make keep their 0755.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ModeOf((*this)("shared/job_" + std::to_string(i))), 0755) << i;
}

// ---- Mounts ----

TEST_F(FolderCopy, LocalOperationsDoNotWaitForAHungMountElsewhere) {
    Folder("hung");
    WriteFile((*this)("file"), "x");
    RUN_WITH_PRIVATE_MOUNTS([&] {
        // A mount that never answers; where one cannot be made the child leaves with cUnavailable.
        if (PrivateMounts::MountUnanswered((*this)("hung")) < 0)
            _exit(PrivateMounts::cUnavailable);
        // Each call touches only the local file and must return without waiting on the hung mount.
        EXPECT_EQ(GFileSystem::GetObjectLocked(At("file")), 1);
        EXPECT_FALSE(GFileSystem::FileInUse(At("file")));
        EXPECT_TRUE(GFileSystem::IsWritable(At("file")));
        GFileSystem::SetWritable(At("file"), true);
        GFileSystem::CopyAndRenameFile(At("file"), At("copy"), false, true);
        EXPECT_EQ(ReadFile((*this)("copy")), "x");
        // Looking up an absent volume name must answer false without waiting on the hung mount.
        EXPECT_FALSE(GFileSystem::VolumeNameExists(GString("No Such Volume 7f3a")));
    });
}

}  // namespace
