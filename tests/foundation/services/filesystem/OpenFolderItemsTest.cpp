// The facade's items of an open folder by name and its open files: nothing follows a link at the
// name, a name that leaves the folder is refused, a copy keeps the bytes of its time.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "FileSystemTestSupport.h"

namespace {

using Kind = GFileSystem::ItemKind;

// Fixture that builds its tree under a fresh temporary root. It makes a folder "in" holding a file
// with "abc", a subfolder, a link out of "in" to the sibling "elsewhere", and a link to the file.
// Then it opens "in" as mIn. The root is a member, so every test gets its own tree.
class OpenFolderItems : public ::testing::Test {
protected:
    // The ASSERTs stop SetUp at the first step that fails, so no test runs against a half-built
    // tree. The links are made before OpenFolder, so every lookup through mIn sees them.
    void SetUp() override {
        StartFoundation();
        ASSERT_EQ(mkdir((mRoot / "in").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((mRoot / "elsewhere").c_str(), 0700), 0);
        WriteFile(mRoot / "in/file", "abc");
        ASSERT_EQ(mkdir((mRoot / "in/folder").c_str(), 0700), 0);
        // symlink takes the target first and the link's path second: "in/linkToFolder" points out
        // of "in", so anything that followed it would leave the opened folder.
        ASSERT_EQ(symlink((mRoot / "elsewhere").c_str(), (mRoot / "in/linkToFolder").c_str()), 0);
        ASSERT_EQ(symlink((mRoot / "in/file").c_str(), (mRoot / "in/linkToFile").c_str()), 0);
        mIn = GFileSystem::OpenFolder(mRoot / "in");
        // A negative Get means the open failed, and every test below works through mIn.
        ASSERT_GE(mIn.Get(), 0);
    }
    // Opens a file by its path relative to the root; the missing flag is dropped, so a caller only
    // sees the handle, which is negative on failure.
    GFileSystem::FileHandle Read(std::string const& relative) const {
        bool missing = false;
        return GFileSystem::OpenFileToRead(mRoot / relative, missing);
    }

    ScopedTempFolder mRoot;
    GFileSystem::FolderHandle mIn;
};

// One parameter row. label becomes the generated test's suffix, name goes unchanged to both
// GetItemKindIn and EnterFolderIn, and kind is the answer expected for it.
struct ItemRow {
    char const* label;
    char const* name;
    Kind kind;
    bool enters;  // EnterFolderIn without making gives a descriptor
};

// Joins the fixture with the row parameter, so each row runs against its own freshly built tree.
class ItemsByName : public OpenFolderItems, public ::testing::WithParamInterface<ItemRow> {};

TEST_P(ItemsByName, AreLookedAtAndEnteredWithoutFollowingALink) {
    ItemRow const& row = GetParam();
    // Both calls get the same name: a link to a folder reports cLink and cannot be entered, which
    // shows that neither call follows it.
    EXPECT_EQ(GFileSystem::GetItemKindIn(mIn, row.name), row.kind);
    EXPECT_EQ(GFileSystem::EnterFolderIn(mIn, row.name, false).Get() >= 0, row.enters);
}

// A plain file reports cOther, and ".", "..", "" and a name with a slash report cUnknown rather
// than cMissing. Only "folder" can be entered. The lambda turns each label into a name such as
// ItemsByName/LinkToFolder.
INSTANTIATE_TEST_SUITE_P(
        OpenFolder, ItemsByName,
        ::testing::Values(ItemRow{"File", "file", Kind::cOther, false}, ItemRow{"Folder", "folder", Kind::cFolder, true},
                          ItemRow{"LinkToFolder", "linkToFolder", Kind::cLink, false},
                          ItemRow{"LinkToFile", "linkToFile", Kind::cLink, false},
                          ItemRow{"Missing", "missing", Kind::cMissing, false},
                          ItemRow{"Parent", "..", Kind::cUnknown, false}, ItemRow{"Self", ".", Kind::cUnknown, false},
                          ItemRow{"Empty", "", Kind::cUnknown, false},
                          ItemRow{"TwoNames", "folder/x", Kind::cUnknown, false}),
        [](::testing::TestParamInfo<ItemRow> const& info) { return std::string(info.param.label); });

// Making is refused wherever something already stands: a link, a file or the parent. "elsewhere"
// keeping 0700 shows that nothing was made or changed through the link.
TEST_F(OpenFolderItems, AFolderIsMadeOnlyWhereNothingStands) {
    ScopedUmask mask(022);
    GFileSystem::FolderHandle const made = GFileSystem::EnterFolderIn(mIn, "new", true);
    EXPECT_GE(made.Get(), 0);
    EXPECT_EQ(ModeOf(mRoot / "in/new"), 0755);
    EXPECT_LT(GFileSystem::EnterFolderIn(mIn, "linkToFolder", true).Get(), 0);
    EXPECT_LT(GFileSystem::EnterFolderIn(mIn, "file", true).Get(), 0);
    EXPECT_LT(GFileSystem::EnterFolderIn(mIn, "..", true).Get(), 0);
    EXPECT_EQ(ModeOf(mRoot / "elsewhere"), 0700);
}

TEST_F(OpenFolderItems, NewFilesAreMadeBesideWhatStandsAndRenamedOntoIt) {
    // taken starts true, so the EXPECT_FALSE below shows that a successful create clears it rather
    // than leaving it alone.
    bool taken = true;
    GFileSystem::FileHandle const fresh = GFileSystem::CreateNewFileIn(mIn, ".fresh", taken);
    ASSERT_GE(fresh.Get(), 0);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(GFileSystem::WriteAll(fresh, "new bytes", 9));
    // A name taken by anything, a link to a missing item too, is not written through.
    ASSERT_EQ(symlink((mRoot / "elsewhere/target").c_str(), (mRoot / "in/dangling").c_str()), 0);
    // ".fresh" already exists from the first create, so it counts as taken. "dangling" points at a
    // missing target, and the check after the loop shows that the target was not made through it.
    for (char const* name : {"file", "folder", "dangling", ".fresh"}) {
        EXPECT_LT(GFileSystem::CreateNewFileIn(mIn, name, taken).Get(), 0) << name;
        EXPECT_TRUE(taken) << name;
    }
    EXPECT_FALSE(Exists(mRoot / "elsewhere/target"));
    // A name that leaves the folder fails with taken false, which sets it apart from a taken name,
    // and nothing appears in the root.
    EXPECT_LT(GFileSystem::CreateNewFileIn(mIn, "../escaped", taken).Get(), 0);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(Exists(mRoot / "escaped"));

    // The rename replaces the existing "file"; the 9 bytes written earlier are exactly "new
    // bytes".
    EXPECT_TRUE(GFileSystem::RenameItemIn(mIn, ".fresh", "file"));
    EXPECT_EQ(ReadFile(mRoot / "in/file"), "new bytes");
    EXPECT_FALSE(GFileSystem::RenameItemIn(mIn, "file", "../moved"));
    // Removing a link removes only the link, and the folder it pointed to stays. A real folder is
    // refused by RemoveFileIn.
    EXPECT_TRUE(GFileSystem::RemoveFileIn(mIn, "linkToFolder"));
    EXPECT_TRUE(Exists(mRoot / "elsewhere"));
    EXPECT_FALSE(GFileSystem::RemoveFileIn(mIn, "folder"));
    EXPECT_TRUE(Exists(mRoot / "in/folder"));
}

TEST_F(OpenFolderItems, AddedPermissionsNeverLetOthersWrite) {
    // 0660 with 0077 added gives 0677, and the group and others' write bits are then cleared,
    // giving 0655: the group's write bit from before goes as well.
    chmod((mRoot / "in/file").c_str(), 0660);
    GFileSystem::FileHandle const file = Read("in/file");
    EXPECT_TRUE(GFileSystem::AddPermissions(file, 0077));
    EXPECT_EQ(ModeOf(mRoot / "in/file"), 0655);
    // Adding nothing to a folder handle succeeds and leaves 0700; a default FileHandle fails.
    EXPECT_TRUE(GFileSystem::AddPermissions(mIn, 0));
    EXPECT_EQ(ModeOf(mRoot / "in"), 0700);
    EXPECT_FALSE(GFileSystem::AddPermissions(GFileSystem::FileHandle(), 0700));
}

TEST_F(OpenFolderItems, ASealedCopyKeepsTheBytesOfItsTime) {
    // The limit 3 equals the file's size and is accepted. Later the rewritten file is 7 bytes,
    // which exceeds the limit 6 and is refused.
    GFileSystem::FileHandle const copy = GFileSystem::SealedCopyOf(Read("in/file"), 3);
    ASSERT_GE(copy.Get(), 0);
    // The source is rewritten after the copy; the copy still gives "abc" below.
    WriteFile(mRoot / "in/file", "changed");
    char bytes[8] = {};
    // ReadAt returns the count it read: 3 from offset 0, 2 from offset 1, and 0 past the end at
    // offset 9.
    EXPECT_EQ(GFileSystem::ReadAt(copy, 0, bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_EQ(GFileSystem::ReadAt(copy, 1, bytes, sizeof bytes), 2);
    EXPECT_EQ(GFileSystem::ReadAt(copy, 9, bytes, sizeof bytes), 0);
    EXPECT_FALSE(GFileSystem::WriteAll(copy, "x", 1));
    uint64_t size = 0;
    EXPECT_TRUE(GFileSystem::GetRegularFileSize(copy, size));
    EXPECT_EQ(size, 3u);
    // Too large, a folder, nothing open: no copy.
    EXPECT_LT(GFileSystem::SealedCopyOf(Read("in/file"), 6).Get(), 0);
    // Duplicate(mIn) is a folder handle; it is refused even under a limit of 1 << 20 = 1048576
    // bytes.
    EXPECT_LT(GFileSystem::SealedCopyOf(GFileSystem::Duplicate(mIn), 1 << 20).Get(), 0);
    EXPECT_LT(GFileSystem::SealedCopyOf(GFileSystem::FileHandle(), 1 << 20).Get(), 0);
    // When the file is absent the open fails and missing is set to true.
    bool missing = false;
    EXPECT_LT(GFileSystem::OpenFileToRead(mRoot / "in/none", missing).Get(), 0);
    EXPECT_TRUE(missing);
}

TEST_F(OpenFolderItems, ARegularFileIsTakenThroughALinkOnlyWhenAsked) {
    // The second argument says whether a link is followed: linkToFile counts only with true. A
    // folder, a missing item, a relative path and an empty path all give false.
    EXPECT_TRUE(GFileSystem::IsRegularFile(PathOf(mRoot / "in/file"), false));
    EXPECT_TRUE(GFileSystem::IsRegularFile(PathOf(mRoot / "in/linkToFile"), true));
    EXPECT_FALSE(GFileSystem::IsRegularFile(PathOf(mRoot / "in/linkToFile"), false));
    EXPECT_FALSE(GFileSystem::IsRegularFile(PathOf(mRoot / "in/folder"), true));
    EXPECT_FALSE(GFileSystem::IsRegularFile(PathOf(mRoot / "in/missing"), true));
    EXPECT_FALSE(GFileSystem::IsRegularFile(PathOf("in/file"), true));
    EXPECT_FALSE(GFileSystem::IsRegularFile(GPathName(), true));
}

}  // namespace
