/*
 * Checks the GFileSystem facade against real items in a scratch folder: path checks and the Try
 * variants, recursive removal under remove and descend masks, folder copying, special paths,
 * unique names made from a template, private and open folders, file types read from extensions,
 * and fitting a name into a byte bound. Each FileSystem test builds its tree through the fixture
 * helpers, which resolve names under a fresh ScopedTempFolder. It then checks the outcome both
 * through the facade and with raw POSIX calls such as lstat. FileSystemTypes wraps each test in
 * GFileType initialisation, and FitName is a parameterised suite driven by a table of byte-level
 * cases.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FileSystemTestSupport.h"
#include "core/support/GStdSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/ThreadsTogether.h"
#include "support/TreeListing.h"
#include "support/UnprivilegedChild.h"

namespace {

// Fixture shared by every test in this file; the foundation is started in SetUp, and mFolder, as a
// member, exists before SetUp runs and lasts until the fixture is destroyed after the test. Every
// helper takes a path relative to mFolder.
class FileSystem : public ::testing::Test {
protected:
    void SetUp() override { StartFoundation(); }
    ScopedTempFolder mFolder;
    // At gives the GPathName form of a name under the scratch folder, the form every GFileSystem
    // call here takes, while mFolder / relative gives the plain string used with POSIX calls and
    // the read helpers.
    GPathName At(std::string const& relative) const { return PathOf(mFolder / relative); }
    void Folder(std::string const& relative) const { mkdir((mFolder / relative).c_str(), 0700); }
    // Content defaults to "x" so a file made only to exist is never empty.
    void File(std::string const& relative, std::string const& content = "x") const {
        WriteFile(mFolder / relative, content);
    }
    // A relative target is stored as given, so it is resolved against the link's own folder, as
    // the copy test relies on.
    void Link(std::string const& target, std::string const& relative) const {
        ASSERT_EQ(symlink(target.c_str(), (mFolder / relative).c_str()), 0);
    }
};

// ---- Checked paths and the Try variants ----

TEST_F(FileSystem, RelativeAndEmptyPathsAreRefusedBeforeAnythingIsTouched) {
    // An empty GPathName and a relative one must give the same ID from each throwing call, and
    // false from each Try call, rather than being resolved against the working folder.
    const GPathName relative = PathOf("a/b");
    for (GPathName const& path : {relative, GPathName()}) {
        EXPECT_EQ(ThrownID([&] { GFileSystem::FileExists(path); }), 40068);
        EXPECT_EQ(ThrownID([&] { GFileSystem::CreateFolder(path); }), 40068);
        EXPECT_EQ(ThrownID([&] { GFileSystem::CreatePrivateFolder(path); }), 40068);
        EXPECT_EQ(ThrownID([&] { GFileSystem::OpenFolder(path); }), 40068);
        EXPECT_EQ(ThrownID([&] { GFileSystem::RemoveFolder(path, -1, 10); }), 40068);
        EXPECT_FALSE(GFileSystem::TryFileExists(path));
        EXPECT_FALSE(GFileSystem::TryToRemoveFolder(path, -1, 10));
    }
    GPathName copied;
    // The source x was never made, yet the expected ID is the one the relative paths give, so the
    // destination is refused before the source is looked at.
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyFileTo(At("x"), relative, copied, false); }), 40068);
}

TEST_F(FileSystem, TryVariantsAnswerFalseInsteadOfThrowing) {
    // A folder that is not there counts as removed, so the Try call answers true, unlike the
    // relative path above, which answers false.
    EXPECT_TRUE(GFileSystem::TryToRemoveFolder(At("missing"), -1, 10));
    EXPECT_FALSE(GFileSystem::TryFolderExists(At("missing")));
    Folder("d");
    EXPECT_FALSE(GFileSystem::TryToRemoveFile(At("d")));  // 40032 inside
    EXPECT_TRUE(GFileSystem::TryToRemoveFile(At("missing")));
    EXPECT_TRUE(GFileSystem::TryFolderExists(At("d")));
}

// ---- Recursive removal ----

TEST_F(FileSystem, RemovalOverALinkLeavesTheOutsideFolder) {
    // A second temporary folder stands outside the tree, so its content can be checked after the
    // tree is gone.
    ScopedTempFolder outside;
    WriteFile(outside / "precious", "keep");
    mkdir((outside / "sub").c_str(), 0700);
    WriteFile(outside / "sub/inner", "keep");
    Folder("tree");
    Folder("tree/a");
    File("tree/a/f");
    // One link points at a folder and one at a file; with the default descend mask 10 both are
    // removed as links and neither target is entered.
    Link(outside.Path(), "tree/a/out");
    Link(outside / "precious", "tree/file-link");
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("tree"), -1, 10));
    EXPECT_FALSE(Exists(mFolder / "tree"));
    EXPECT_EQ(ReadFile(outside / "precious"), "keep");
    EXPECT_EQ(ReadFile(outside / "sub/inner"), "keep");
}

// The descend mask 2 | 4 | 8 differs from the default 10 (2 | 8) only by bit 4, so what changes
// here is that the alias is followed.
TEST_F(FileSystem, RemovalFollowsAnAliasOnlyWhenAskedTo) {
    ScopedTempFolder outside;
    WriteFile(outside / "f", "x");
    Folder("tree");
    Link(outside.Path(), "tree/alias");
    // Descend mask 4: the alias is followed, its target emptied and removed with it.
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("tree"), -1, 2 | 4 | 8));
    EXPECT_FALSE(Exists(mFolder / "tree"));
    EXPECT_FALSE(Exists(outside.Path()));
}

TEST_F(FileSystem, FollowingAnAliasBackToAnAncestorEnds) {
    Folder("tree");
    Folder("tree/sub");
    File("tree/sub/f");
    // The link points back at tree itself, so following it with bit 4 would reach the same folders
    // again.
    Link(mFolder / "tree", "tree/sub/loop");
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("tree"), -1, 2 | 4 | 8));
    // The loop's alias is kept, and with it the folders above it.
    EXPECT_TRUE(Exists(mFolder / "tree/sub/loop"));
    // The file beside the loop is still removed, so following stops only at the alias that leads
    // back.
    EXPECT_FALSE(Exists(mFolder / "tree/sub/f"));
}

TEST_F(FileSystem, RemovingALinkedFolderRemovesOnlyTheLink) {
    ScopedTempFolder outside;
    WriteFile(outside / "f", "keep");
    Link(outside.Path(), "alias");
    // The path given is itself a link to a folder; only that link goes, and the folder it names
    // keeps its file.
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("alias"), -1, 10));
    EXPECT_FALSE(Exists(mFolder / "alias"));
    EXPECT_EQ(ReadFile(outside / "f"), "keep");
}

// Each case rebuilds one tree, removes it with its remove and descend masks, and compares the set
// of survivors with the table. A .DS_Store file is never in a kept set, not even with both masks
// 0, so it is removed in every case.
TEST_F(FileSystem, MasksDecideWhatIsKept) {
    struct Case {
        char const* name;
        int removeKinds;
        int descendKinds;
        std::set<std::string> kept;
    };
    const Case cases[] = {
        {"everything", -1, 10, {}},
        {"hidden kept without bit 8", 1 | 2 | 4, 2, {"t/.hidden", "t/sub", "t/sub/.h2"}},
        {"files only, no descent", 1, 0, {"t/sub", "t/sub/.h2", "t/sub/g", "t/.hidden", "t/empty"}},
        {"folders only", 2, 2, {"t/sub", "t/sub/g", "t/sub/.h2", "t/f", "t/.hidden"}},
        {"nothing but .DS_Store", 0, 0, {"t/sub", "t/sub/g", "t/sub/.h2", "t/f", "t/.hidden", "t/empty"}},
    };
    for (Case const& c : cases) {
        Folder("t");
        Folder("t/sub");
        Folder("t/empty");
        File("t/f");
        File("t/.hidden");
        File("t/.DS_Store");
        File("t/sub/g");
        File("t/sub/.h2");
        GFileSystem::RemoveFolder(At("t"), c.removeKinds, c.descendKinds);
        std::set<std::string> kept;
        // The .DS_Store entry is checked too, so any case that kept it would fail.
        for (char const* name : {"t/sub", "t/sub/g", "t/sub/.h2", "t/f", "t/.hidden", "t/empty", "t/.DS_Store"}) {
            if (Exists(mFolder / name))
                kept.insert(name);
        }
        EXPECT_EQ(kept, c.kept) << c.name;
        // The top folder itself is expected to survive exactly when something inside it was kept.
        EXPECT_EQ(Exists(mFolder / "t"), !c.kept.empty()) << c.name;
        // Clears what is left so the next case starts from nothing; the Folder helper does not
        // stop on a folder that already stands.
        GFileSystem::RemoveFolder(At("t"), -1, 10);
    }
}

TEST_F(FileSystem, RemoveFolderContentKeepsTheFolder) {
    Folder("t");
    Folder("t/sub");
    File("t/sub/f");
    // Same masks as a full removal, but the named folder itself is expected to stay.
    GFileSystem::RemoveFolderContent(At("t"), -1, 10);
    EXPECT_TRUE(Exists(mFolder / "t"));
    EXPECT_FALSE(Exists(mFolder / "t/sub"));
}

// ---- Copying folders ----

TEST_F(FileSystem, CopyFolderToRefusesATakenNameUnlessOverwritingThenMerges) {
    // CopyFolderTo places src inside dest as dest/src; dest/src already stands with an older a and
    // a file src lacks.
    Folder("src");
    Folder("src/sub");
    File("src/a", "new-a");
    File("src/sub/b", "new-b");
    Link("a", "src/rel-link");
    Folder("dest");
    Folder("dest/src");
    File("dest/src/a", "old-a");
    File("dest/src/only-old", "old");
    GPathName copied;
    // Without overwriting, the taken name is refused and the old content is left as it was.
    EXPECT_EQ(ThrownID([&] { GFileSystem::CopyFolderTo(At("src"), At("dest"), copied, false); }), 40065);
    EXPECT_EQ(ReadFile(mFolder / "dest/src/a"), "old-a");
    // With overwriting the trees are merged: files in the source replace their namesakes, files
    // only in the destination stay, and copied names dest/src.
    GFileSystem::CopyFolderTo(At("src"), At("dest"), copied, true);
    EXPECT_EQ(Utf8(copied), mFolder / "dest/src");
    EXPECT_EQ(ReadFile(mFolder / "dest/src/a"), "new-a");
    EXPECT_EQ(ReadFile(mFolder / "dest/src/sub/b"), "new-b");
    EXPECT_EQ(ReadFile(mFolder / "dest/src/only-old"), "old");
    // A link to a file is copied as its content.
    EXPECT_EQ(ReadFile(mFolder / "dest/src/rel-link"), "new-a");
}

// The zone is set far from UTC and the time is just before midnight, so an hour offset between
// writing and reading a date would also change the day and the comparison would fail.
TEST_F(FileSystem, CopyFolderKeepsDatesAndPermissionsUnderAnotherZone) {
    ScopedEnvironment environment;
    environment.Set("TZ", "Asia/Tokyo");
    // tzset makes the C library read TZ again after the change.
    tzset();
    Folder("src");
    Folder("src/sub");
    File("src/sub/f");
    chmod((mFolder / "src/sub/f").c_str(), 0640);
    chmod((mFolder / "src/sub").c_str(), 0750);
    const GDateTime when(1, 3, 2019, 23, 59, 58, true);
    GFileSystem::SetModificationDateTime(At("src/sub/f"), when);
    GFileSystem::SetModificationDateTime(At("src/sub"), when);
    GPathName copied;
    // The folder is copied into dest, which does not exist yet, and the dates and modes of both
    // the file and the subfolder are compared below.
    GFileSystem::CopyFolderTo(At("src"), At("dest"), copied, false);
    GDateTime read;
    GFileSystem::GetModificationDateTime(At("dest/src/sub/f"), read);
    EXPECT_EQ(read, when);
    GFileSystem::GetModificationDateTime(At("dest/src/sub"), read);
    EXPECT_EQ(read, when);
    EXPECT_EQ(ModeOf(mFolder / "dest/src/sub/f"), 0640);
    EXPECT_EQ(ModeOf(mFolder / "dest/src/sub"), 0750);
    // TZ is removed and read again so later tests see the zone they started with.
    environment.Unset("TZ");
    tzset();
}

// Unlike the file link copied as content above, a link to a folder inside the copied tree must be
// copied as a link, which lstat below confirms.
TEST_F(FileSystem, CopyFolderDoesNotFollowAFolderLinkOutOfTheTree) {
    Folder("src");
    Link(mFolder / "src", "src/loop");  // would copy without end if followed
    GPathName copied;
    GFileSystem::CopyFolderTo(At("src"), At("dest"), copied, false);
    struct stat info {};
    ASSERT_EQ(lstat((mFolder / "dest/src/loop").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// CopyFolderContentsTo copies what is inside src straight into dest, not into dest/src; with false
// an existing file keeps its content while missing items are still added.
TEST_F(FileSystem, CopyFolderContentsToSkipsExistingFiles) {
    Folder("src");
    Folder("src/sub");
    File("src/a", "new");
    File("src/sub/b", "b");
    Folder("dest");
    File("dest/a", "old");
    GFileSystem::CopyFolderContentsTo(At("src"), At("dest"), false);
    EXPECT_EQ(ReadFile(mFolder / "dest/a"), "old");
    EXPECT_EQ(ReadFile(mFolder / "dest/sub/b"), "b");
}

// ---- Special paths ----

TEST_F(FileSystem, SpecialPathsDefaultOnFirstUse) {
    // Clears every entry first so nothing set by an earlier test changes the defaults; an ID with
    // nothing added gives an empty path.
    GFileSystem::RemoveAllSpecialPaths();
    EXPECT_TRUE(GFileSystem::GetSpecialPath(99).IsEmpty());
    // Only 11 is set, yet 22 resolves to Lng under it, so 22 is derived from 11 on first use.
    GFileSystem::AddSpecialPath(11, At("res"));
    EXPECT_EQ(Utf8(GFileSystem::GetSpecialPath(22)), mFolder / "res/Lng");
    // Replacing 11 leaves 22 as first derived, so the derived value is kept once made.
    GFileSystem::AddSpecialPath(11, At("other"));
    EXPECT_EQ(Utf8(GFileSystem::GetSpecialPath(22)), mFolder / "res/Lng");
    // Once 22 is removed it is derived again from the new 11, and 7, asked for the first time,
    // also follows the new 11.
    GFileSystem::RemoveSpecialPath(22);
    EXPECT_EQ(Utf8(GFileSystem::GetSpecialPath(7)), mFolder / "other/CMap");
    EXPECT_EQ(Utf8(GFileSystem::GetSpecialPath(22)), mFolder / "other/Lng");
    ScopedEnvironment environment;
    environment.Set("TMPDIR", mFolder.Path());
    // Removing -2 makes it be read again, here from the TMPDIR just set.
    GFileSystem::RemoveSpecialPath(-2);
    EXPECT_EQ(Utf8(GFileSystem::GetSpecialPath(-2)), mFolder.Path());
    // Clears again so later tests do not inherit paths into this test's scratch folder.
    GFileSystem::RemoveAllSpecialPaths();
}

// ---- Unique names ----

TEST_F(FileSystem, UniqueNamesFollowTheTemplate) {
    // Each case gives a template and the parts the made name must have. The first run of X's
    // becomes that many digits, with later X's left as text, as in a_XXb_X; with no X at all, five
    // digits go before the extension, as with report.pdf, or at the end, as with folder.
    struct Case {
        char const* tmpl;
        bool isFile;
        char const* prefix;
        int digits;
        char const* suffix;
    };
    const Case cases[] = {
        {"job_XXXX", false, "job_", 4, ""},
        {"report.pdf", true, "report", 5, ".pdf"},
        {"a_XXb_X", true, "a_", 2, "b_X"},
        {"folder", false, "folder", 5, ""},
        {"longXXXXXXXXXXX.tmp", true, "long", 11, ".tmp"},
    };
    for (Case const& c : cases) {
        GPathName made;
        // The folder u is not made by the test before this call.
        GFileSystem::CreateUniqueObject(At(std::string("u/") + c.tmpl), c.isFile, made);
        // The leaf is what follows the u/ prefix, so its size must equal prefix plus digits plus
        // suffix; for report.pdf that is 6 + 5 + 4 = 15.
        const std::string leaf = Utf8(made).substr((mFolder / "u/").size());
        const std::string prefix(c.prefix);
        const std::string suffix(c.suffix);
        ASSERT_EQ(leaf.size(), prefix.size() + static_cast<std::size_t>(c.digits) + suffix.size()) << leaf;
        EXPECT_EQ(leaf.substr(0, prefix.size()), prefix) << leaf;
        EXPECT_EQ(leaf.substr(leaf.size() - suffix.size()), suffix) << leaf;
        const std::string number = leaf.substr(prefix.size(), static_cast<std::size_t>(c.digits));
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << leaf;
        struct stat info {};
        ASSERT_EQ(lstat(Utf8(made).c_str(), &info), 0);
        // The item must exist and be a folder exactly when a folder was asked for.
        EXPECT_EQ(S_ISDIR(info.st_mode), !c.isFile) << leaf;
    }
}

// Two folders from one template are expected to take consecutive numbers, wrapping at four digits:
// after 9999 comes 0000, hence the modulo 10000.
TEST_F(FileSystem, SuccessiveUniqueFoldersCountUp) {
    GPathName first;
    GPathName second;
    GFileSystem::CreateUniqueFolder(At("job_XXXX"), first);
    GFileSystem::CreateUniqueFolder(At("job_XXXX"), second);
    const int a = std::stoi(Utf8(first).substr(Utf8(first).size() - 4));
    const int b = std::stoi(Utf8(second).substr(Utf8(second).size() - 4));
    EXPECT_EQ(b, (a + 1) % 10000);
}

// Two threads asking at once, for files and folders of one template in one folder: no name is
// handed out twice, each stands for an item made for that call, of the kind asked for, and no
// call fails while names are free.
TEST_F(FileSystem, UniqueNamesAskedForByTwoThreadsAtOnceAreAllDistinct) {
    // Both threads use the same template in the same folder, so they compete for one run of
    // numbers, and the even and odd calls make files and folders from that same run.
    constexpr int cThreads = 2;
    constexpr int cEach = 500;
    struct Made {
        GPathName path;
        bool isFile;
    };
    // Each thread appends only to its own vector, so the results need no lock; failures is atomic
    // because both threads count into it.
    std::vector<Made> made[cThreads];
    GPathName const templates[cThreads] = {At("many/job_XXXX"), At("many/job_XXXX")};
    std::atomic<int> failures{0};
    RunThreadsTogether(cThreads, [&](int t) {
        for (int i = 0; i < cEach; ++i) {
            const bool isFile = i % 2 == 0;
            GPathName path;
            try {
                GFileSystem::CreateUniqueObject(templates[t], isFile, path);
            } catch (GException const&) {
                ++failures;
                continue;
            }
            made[t].push_back({path, isFile});
        }
    });
    EXPECT_EQ(failures.load(), 0);
    std::set<std::string> names;
    for (std::vector<Made> const& mine : made) {
        for (Made const& item : mine) {
            const std::string path = Utf8(item.path);
            // insert answers false for a path already in the set, which would mean one name was
            // handed out twice.
            EXPECT_TRUE(names.insert(path).second) << path << " handed out twice";
            struct stat info {};
            ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
            EXPECT_EQ(S_ISDIR(info.st_mode), !item.isFile) << path;
        }
    }
    // 2 threads times 500 calls gives 1000 distinct names, which also requires that no call
    // failed.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(cThreads * cEach));
    // Nothing made that no call reported (the folders made are empty).
    EXPECT_EQ(TreeListing(mFolder / "many").size(), names.size());
}

// file0.txt to file9.txt take every one-digit name, so the single X in fileX.txt has no number
// left.
TEST_F(FileSystem, OneDigitRunsOutAfterTenNames) {
    for (int i = 0; i < 10; ++i)
        File("file" + std::to_string(i) + ".txt");
    GPathName made = At("keep");
    EXPECT_EQ(ThrownID([&] { GFileSystem::CreateUniqueFile(At("fileX.txt"), made); }), 40063);
    // made held a path before the call and is expected to be emptied when no name is found.
    EXPECT_TRUE(made.IsEmpty());
}

TEST_F(FileSystem, UniqueFolderInASharedFolderIsPrivate) {
    // With umask 022, a folder made by plain means gets 0777 & ~022 = 0755, which is what the
    // second folder shows.
    ScopedUmask mask(022);
    Folder("shared");
    // 01777 makes the folder writable by all with the sticky bit set; a unique folder made there
    // must be 0700 despite the umask.
    chmod((mFolder / "shared").c_str(), 01777);
    GPathName made;
    GFileSystem::CreateUniqueFolder(At("shared/job_XXXX"), made);
    EXPECT_EQ(ModeOf(Utf8(made)), 0700);
    GFileSystem::CreateUniqueFolder(At("plain_XXXX"), made);
    EXPECT_EQ(ModeOf(Utf8(made)), 0755);
}

// In an open folder the unique folder is made by name in that folder, 0700, never through a link
// standing at a candidate name; a failure other than a taken name ends the search at once.
TEST_F(FileSystem, UniqueFolderInAnOpenFolderIsPrivateAndSkipsWhatStands) {
    // Names job0 to job9 are all taken except job7: indices 0, 3, 6 and 9 are links to a target
    // that does not exist, 1 and 4 are files, and 2, 5 and 8 are folders.
    ScopedUmask mask(022);
    Folder("open");
    chmod((mFolder / "open").c_str(), 0700);
    GFileSystem::FolderHandle const folder = GFileSystem::OpenPrivateFolder(At("open"), At("open"));
    ASSERT_GE(folder.Get(), 0);
    // Every name but one is taken, by a link, a file or a folder.
    for (int i = 0; i < 10; ++i) {
        std::string const name = mFolder / ("open/job" + std::to_string(i));
        if (i == 7)
            continue;
        if (i % 3 == 0)
            ASSERT_EQ(symlink((mFolder / "target").c_str(), name.c_str()), 0);
        else if (i % 3 == 1)
            File("open/job" + std::to_string(i));
        else
            Folder("open/job" + std::to_string(i));
    }
    GPathName made;
    GFileSystem::CreateUniqueFolderIn(folder, At("open/jobX"), made);
    // The only free name is chosen, and no folder appears at the target of the dangling links, so
    // the search made nothing through them.
    EXPECT_EQ(Utf8(made), mFolder / "open/job7");
    EXPECT_EQ(ModeOf(Utf8(made)), 0700);
    EXPECT_FALSE(Exists(mFolder / "target"));
    // A second search finds all ten names taken; none is expected to be cleared from its earlier
    // value.
    GPathName none = At("keep");
    EXPECT_EQ(ThrownID([&] { GFileSystem::CreateUniqueFolderIn(folder, At("open/jobX"), none); }), 40063);
    EXPECT_TRUE(none.IsEmpty());
    // A default FolderHandle gives the same ID as a search with no name left.
    EXPECT_EQ(ThrownID([&] { GFileSystem::CreateUniqueFolderIn(GFileSystem::FolderHandle(), At("open/jobX"), none); }),
              40063);
}

// The facade's private folder and plain open folder; a folder that is not there gives no descriptor.
TEST_F(FileSystem, PrivateAndOpenFoldersGoThroughTheFacade) {
    // The umask 022 would give 0755 to a plain folder, so 0700 shows the private folder sets its
    // own mode.
    ScopedUmask mask(022);
    EXPECT_TRUE(GFileSystem::CreatePrivateFolder(At("private")));
    EXPECT_EQ(ModeOf(mFolder / "private"), 0700);
    // The mode is opened up so the second call meets a folder that is there but no longer private.
    chmod((mFolder / "private").c_str(), 0777);
    EXPECT_EQ(ThrownID([&] { GFileSystem::CreatePrivateFolder(At("private")); }), 40015);
    // With the second argument false, the same case answers false instead of throwing.
    EXPECT_FALSE(GFileSystem::CreatePrivateFolder(At("private"), false));

    GFileSystem::FolderHandle const open = GFileSystem::OpenFolder(At("private"));
    ASSERT_GE(open.Get(), 0);
    EXPECT_TRUE(GFileSystem::CreateNewItemIn(open, GString("a.pdf"), false));
    EXPECT_TRUE(Exists(mFolder / "private/a.pdf"));
    // A missing path and a path naming a file both give a negative descriptor, not an exception.
    EXPECT_LT(GFileSystem::OpenFolder(At("missing")).Get(), 0);
    EXPECT_LT(GFileSystem::OpenFolder(At("private/a.pdf")).Get(), 0);
}

// The locked folder is readable but not writable, so every candidate name fails for a reason other
// than being taken, and the search must give up at once.
TEST_F(FileSystem, UniqueNameInAnUnwritableFolderStopsAtOnce) {
    Folder("locked");
    chmod((mFolder / "locked").c_str(), 0555);
    // The scratch folder is opened to others so the check can still reach the locked folder when
    // it runs in an unprivileged child.
    chmod(mFolder.Path().c_str(), 0755);
    const GPathName tmpl = At("locked/many_XXXXXX");
    // The check returns 0 on success, 1 for a wrong ID and 2 for a slow search, so the same result
    // can be read from a child process.
    auto check = [&] {
        const std::time_t start = std::time(nullptr);
        GPathName made;
        const int id = ThrownID([&] { GFileSystem::CreateUniqueFolder(tmpl, made); });
        if (id != 40063)
            return 1;
        // A million tries would take far longer than this.
        return std::time(nullptr) - start < 5 ? 0 : 2;
    };
    // Permission bits do not stop root, so as root the check runs in an unprivileged child and its
    // result is compared instead.
    if (UnprivilegedChild::IsRoot())
        EXPECT_EQ(UnprivilegedChild::Run(check), 0);
    else
        EXPECT_EQ(check(), 0);
}

}  // namespace

// ---- File types ----

namespace {

// Adds GFileType setup to the base fixture: base SetUp first, so the foundation is running before
// the types are initialised, and Finalize after each test.
class FileSystemTypes : public FileSystem {
protected:
    void SetUp() override {
        FileSystem::SetUp();
        GFileType::Initialize();
    }
    void TearDown() override { GFileType::Finalize(); }
    // Pdf is the type with user ID 1; its pointer is used without a null check.
    static GFileType const& Pdf() { return *GFileType::GetFromUserID(1); }
    // The leaf is the name after the scratch folder and its separator.
    std::string Leaf(GPathName const& path) const { return Utf8(path).substr(mFolder.Path().size() + 1); }
};

// CreateFile takes the type's extension only when a type is given and setExtension is true,
// replacing an extension or adding one to a bare name, and it writes the made name back into path.
TEST_F(FileSystemTypes, CreateFileTakesTheTypesExtensionOnlyWhenAsked) {
    struct Case {
        char const* name;
        bool typed;
        bool setExtension;
        char const* made;
    };
    const Case cases[] = {
        {"a.txt", true, true, "a.pdf"},
        {"b.txt", true, false, "b.txt"},
        {"c.txt", false, true, "c.txt"},
        {"d", true, true, "d.pdf"},
    };
    for (Case const& c : cases) {
        GPathName path = At(c.name);
        EXPECT_TRUE(GFileSystem::CreateFile(path, c.typed ? &Pdf() : nullptr, c.setExtension)) << c.name;
        EXPECT_EQ(Leaf(path), c.made);
        EXPECT_TRUE(Exists(mFolder / c.made)) << c.made;
        // The retry starts from the original name, so it reaches the same made name and must
        // answer false because that item now exists.
        GPathName again = At(c.name);
        EXPECT_FALSE(GFileSystem::CreateFile(again, c.typed ? &Pdf() : nullptr, c.setExtension)) << c.name;
    }
    GPathName relative = PathOf("a.txt");
    EXPECT_EQ(ThrownID([&] { GFileSystem::CreateFile(relative, &Pdf(), true); }), 40068);
}

// RenameFile writes the new path back into its argument; with setExtension the type's extension
// replaces the given one, without it the given name stands.
TEST_F(FileSystemTypes, RenameFileWithATypeNamesTheNewPath) {
    File("a.txt");
    File("b.txt");
    GPathName a = At("a.txt");
    GFileSystem::RenameFile(a, GString("renamed.txt"), &Pdf(), true);
    EXPECT_EQ(Leaf(a), "renamed.pdf");
    EXPECT_TRUE(Exists(mFolder / "renamed.pdf"));
    EXPECT_FALSE(Exists(mFolder / "a.txt"));
    GPathName b = At("b.txt");
    GFileSystem::RenameFile(b, GString("kept"), &Pdf(), false);
    EXPECT_EQ(Leaf(b), "kept");
    GPathName missing = At("missing.txt");
    // A missing source throws and leaves the path argument as it was.
    EXPECT_EQ(ThrownID([&] { GFileSystem::RenameFile(missing, GString("x"), &Pdf(), true); }), 40010);
    EXPECT_EQ(Leaf(missing), "missing.txt");
}

// Types come from the extension: case does not matter, a folder is typed by its name, the link
// with no extension is typed as its target, and a path that is not there is typed from its name
// alone. An unknown extension still gives a type, with user ID 0 and that extension.
TEST_F(FileSystemTypes, TypeOfAnItemComesFromItsExtensionHere) {
    File("doc.PDF");
    File("data.xml");
    File("odd.xyz");
    Folder("folder.icc");
    Link("doc.PDF", "link");
    struct Case {
        char const* name;
        int userID;
    };
    const Case cases[] = {
        {"doc.PDF", 1}, {"data.xml", 26}, {"folder.icc", 6}, {"link", 1}, {"absent.ps", 15}, {"odd.xyz", 0},
    };
    for (Case const& c : cases) {
        GFileType const* type = GFileSystem::GetFileTypePtr(At(c.name));
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->GetUserID(), c.userID) << c.name;
    }
    EXPECT_EQ(Text(GFileSystem::GetFileTypePtr(At("odd.xyz"))->GetExtension()), "xyz");
}

// SetFileType renames to the type's extension and keeps the content; a second call on the renamed
// path leaves the name alone.
TEST_F(FileSystemTypes, SetFileTypeRenamesOnlyToAnotherExtension) {
    File("a.txt", "content");
    GPathName path = At("a.txt");
    GFileSystem::SetFileType(path, Pdf(), true);
    EXPECT_EQ(Leaf(path), "a.pdf");
    EXPECT_EQ(ReadFile(mFolder / "a.pdf"), "content");
    EXPECT_FALSE(Exists(mFolder / "a.txt"));
    GFileSystem::SetFileType(path, Pdf(), true);  // already right: codes only
    GPathName untouched = At("a.pdf");
    // With false, the name is left unchanged even though a different type is set.
    GFileSystem::SetFileType(untouched, *GFileType::GetFromUserID(14), false);
    EXPECT_EQ(Leaf(untouched), "a.pdf");
}

// Through a link the target is renamed and the link stays as it was; a folder and a missing path
// give the same ID.
TEST_F(FileSystemTypes, SetFileTypeFollowsAnAliasAndRefusesWhatIsNoFile) {
    File("target.txt");
    Link("target.txt", "alias");
    GPathName alias = At("alias");
    GFileSystem::SetFileType(alias, Pdf(), true);
    EXPECT_EQ(Leaf(alias), "target.pdf");
    EXPECT_TRUE(Exists(mFolder / "target.pdf"));
    EXPECT_TRUE(Exists(mFolder / "alias"));  // the alias itself is left as it was
    Folder("folder");
    for (char const* name : {"folder", "missing.pdf"}) {
        GPathName path = At(name);
        EXPECT_EQ(ThrownID([&] { GFileSystem::SetFileType(path, Pdf(), false); }), 40032) << name;
    }
}

// SetExtensionFromType only edits the GPathName: an extension is replaced or added, an empty one
// leaves the name, and no item is made on disk.
TEST_F(FileSystemTypes, SetExtensionFromTypeTouchesOnlyThePath) {
    struct Case {
        char const* name;
        char const* extension;
        char const* result;
    };
    const Case cases[] = {{"a.txt", "pdf", "a.pdf"}, {"a", "pdf", "a.pdf"}, {"a.txt", "", "a.txt"}};
    for (Case const& c : cases) {
        GPathName path = At(c.name);
        PMacFileSystemImp::SetExtensionFromType(path, GFileType(GString(c.extension)));
        EXPECT_EQ(Leaf(path), c.result);
        EXPECT_FALSE(Exists(mFolder / c.result));
    }
}

// Three types are added with user IDs 90 to 92; the items of types 90 and 91 are expected to count
// as being copied, while those of 92 and of pdf are not.
TEST_F(FileSystemTypes, ItemsOfABusyTypeAreBeingCopied) {
    GFileType::AddFileType(GString("busy"), GString("bsy"), GBuffer("????"), GBuffer("brok"), 90);
    GFileType::AddFileType(GString("busy family"), GString("bz1"), GBuffer("????"), GBuffer("bzy1"), 91);
    GFileType::AddFileType(GString("not busy"), GString("bzx"), GBuffer("????"), GBuffer("bzyA"), 92);
    struct Case {
        char const* name;
        bool busy;
    };
    const Case cases[] = {{"a.bsy", true}, {"a.bz1", true}, {"a.bzx", false}, {"a.pdf", false}};
    for (Case const& c : cases) {
        File(c.name);
        EXPECT_EQ(GFileSystem::IsBeingCopied(At(c.name)), c.busy) << c.name;
    }
    // Even this query refuses a relative path.
    EXPECT_EQ(ThrownID([] { GFileSystem::IsBeingCopied(PathOf("a.pdf")); }), 40068);
}

// With no X in report.txt five digits follow the stem, so the leaf is 6 + 5 = 11 bytes before the
// extension, and substr(11) is the extension alone: the type's .pdf when asked, the template's
// .txt otherwise.
TEST_F(FileSystemTypes, UniqueFileTakesTheTypesExtensionWhenAsked) {
    GPathName made;
    GFileSystem::CreateUniqueFile(At("report.txt"), made, &Pdf(), true);
    EXPECT_EQ(Leaf(made).substr(0, 6), "report");
    EXPECT_EQ(Leaf(made).size(), std::string("report00000.pdf").size());
    EXPECT_EQ(Leaf(made).substr(11), ".pdf");
    EXPECT_TRUE(Exists(Utf8(made)));
    GFileSystem::CreateUniqueFile(At("report.txt"), made, &Pdf(), false);
    EXPECT_EQ(Leaf(made).substr(11), ".txt");
    EXPECT_TRUE(Exists(Utf8(made)));
}

// ---- Names ----

struct FitCase {
    char const* what;
    std::string stem;
    std::string ending;
    std::size_t maxBytes;
    std::string expected;
};

// gtest calls this to print a parameter, so a failing case is reported by its what text rather
// than as raw bytes.
void PrintTo(FitCase const& c, std::ostream* os) { *os << c.what; }

class FitName : public ::testing::TestWithParam<FitCase> {};

// The stem is cut at its end before a whole character, the ending kept, the whole at most the
// bound; "é" is two bytes, "€" three, "𝄞" four.
TEST_P(FitName, KeepsTheEndingAndWholeCharacters) {
    FitCase const& c = GetParam();
    std::string const fitted = GStdSupport::ToUTF8(
            GFileSystem::FitName(GStdSupport::FromUTF8(c.stem), GStdSupport::FromUTF8(c.ending), c.maxBytes));
    EXPECT_EQ(c.expected, fitted);
    // The bound is maxBytes unless the ending alone is longer, since an ending is never cut; with
    // ".pdf" and a bound of 2 the result is 4 bytes.
    EXPECT_LE(fitted.size(), std::max(c.maxBytes, c.ending.size()));
}

// Worked cases: 244 + 4 = 248 fits exactly, so 245 drops one byte; with the 7-byte " Folder" the
// stem keeps 248 - 7 = 241 bytes. For "ab" plus a three-byte character and ".pdf" under 7, the
// stem may keep 3 bytes, which cuts the character, so only "ab" is left. For "a", a four-byte
// character and "b" under 8, 4 bytes remain for the stem and only "a" fits; under 9, 5 remain and
// "a" with the whole character fits.
INSTANTIATE_TEST_SUITE_P(
        Names, FitName,
        ::testing::Values(
                FitCase{"short ASCII", "Brochure", ".pdf", 248, "Brochure.pdf"},
                FitCase{"ASCII exactly at the bound", std::string(244, 'x'), ".pdf", 248, std::string(244, 'x') + ".pdf"},
                FitCase{"ASCII one past", std::string(245, 'x'), ".pdf", 248, std::string(244, 'x') + ".pdf"},
                FitCase{"ASCII far past", std::string(1000, 'x'), " Folder", 248, std::string(241, 'x') + " Folder"},
                FitCase{"exactly 255", std::string(250, 'x'), ".indd", 255, std::string(250, 'x') + ".indd"},
                FitCase{"256 to 255", std::string(251, 'x'), ".indd", 255, std::string(250, 'x') + ".indd"},
                FitCase{"two-byte character across the cut", "a" + std::string(200, 'x') + "\xC3\xA9", "", 202,
                        "a" + std::string(200, 'x')},
                FitCase{"two-byte characters only", [] {
                            // 128 two-byte characters make a 256-byte stem; with the 5-byte
                            // ".indd" under 255 the stem may keep 250 bytes.
                            std::string e;
                            for (int i = 0; i < 128; ++i)
                                e += "\xC3\xA9";
                            return e;
                        }(),
                        ".indd", 255,
                        [] {
                            // 250 bytes hold exactly 125 two-byte characters, so no character is
                            // split.
                            std::string e;
                            for (int i = 0; i < 125; ++i)
                                e += "\xC3\xA9";
                            return e + ".indd";
                        }()},
                FitCase{"three-byte character cut after its first byte", "ab\xE2\x82\xAC", ".pdf", 7, "ab.pdf"},
                FitCase{"four-byte character cut inside", "a\xF0\x9D\x84\x9E" "b", ".pdf", 8, "a.pdf"},
                FitCase{"four-byte character whole at the bound", "a\xF0\x9D\x84\x9E" "b", ".pdf", 9,
                        "a\xF0\x9D\x84\x9E.pdf"},
                FitCase{"no ending", std::string(300, 'x'), "", 200, std::string(200, 'x')},
                FitCase{"an ending longer than the bound stays whole", "abc", ".pdf", 2, ".pdf"}));

}  // namespace
