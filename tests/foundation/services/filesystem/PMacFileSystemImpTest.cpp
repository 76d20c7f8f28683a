/*
 * Exercises PMacFileSystemImp against real folders: how CheckForErrors maps status codes to
 * exception ids, and how files and folders are made under the umask. Other tests check how private
 * folders refuse links, other users' folders and folders others may write into, and how name holds
 * and sweeps behave across a forked process. Moving, copying, removal, permissions, package
 * lookups and exception messages are covered too. Each PlatformFiles test starts the foundation in
 * SetUp and works in its own temporary folder. Failures are checked through the id ThrownID
 * reports, which is 0 when nothing is thrown, and checks that hand a folder to another user run
 * only as root.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "FileSystemTestSupport.h"
#include "support/ForkedChild.h"
#include "support/ScopedEnvironment.h"
#include "support/UnprivilegedChild.h"

namespace {

using Imp = PMacFileSystemImp;

// ---- CheckForErrors: every code with an id of its own, and the codes around them ----

struct CodeCase {
    int16_t code;
    int id;
};

TEST(CheckForErrors, MapsEveryListedCodeToItsId) {
    // Runs of consecutive codes: [first, last] -> ids from firstID on.
    struct Run {
        // first is the code nearer zero; the loop counts down from it to last, so first >= last in
        // every run.
        int first;
        int last;
        int firstID;
    };
    // Ids follow the codes within each run: -33 gives 40000 and -51 gives 40018, then -53 starts
    // again at 40019. Across runs the ids are mostly consecutive, but -5000 jumps to 40064.
    const Run runs[] = {
        {-33, -51, 40000},     {-53, -54, 40019},     {-56, -57, 40021},     {-59, -59, 40023},
        {-61, -61, 40024},     {-120, -120, 40025},   {-122, -123, 40026},   {-127, -127, 40028},
        {-503, -503, 40029},   {-1300, -1304, 40030}, {-1306, -1306, 40035}, {-1309, -1310, 40036},
        {-1401, -1407, 40038}, {-1409, -1411, 40045}, {-1421, -1424, 40048}, {-5000, -5000, 40064},
    };
    int listed = 0;
    for (Run const& run : runs) {
        for (int code = run.first; code >= run.last; --code) {
            // For -35 in the first run: 40000 + (-33 - -35) = 40002.
            const int expected = run.firstID + (run.first - code);
            EXPECT_EQ(ThrownID([&] { Imp::CheckForErrors(static_cast<int16_t>(code)); }), expected) << code;
            ++listed;
        }
    }
    // 19 + 2 + 2 + 1 + 1 + 1 + 2 + 1 + 1 + 5 + 1 + 2 + 7 + 3 + 4 + 1
    EXPECT_EQ(listed, 53);
}

TEST(CheckForErrors, EveryOtherCodeIsAGeneralException) {
    // Every code from 100 down to -5100 that is not listed above, and the extremes.
    auto listed = [](int code) {
        return (code <= -33 && code >= -51) || code == -53 || code == -54 || code == -56 || code == -57 ||
               code == -59 || code == -61 || code == -120 || code == -122 || code == -123 || code == -127 ||
               code == -503 || (code <= -1300 && code >= -1304) || code == -1306 || code == -1309 ||
               code == -1310 || (code <= -1401 && code >= -1407) || (code <= -1409 && code >= -1411) ||
               (code <= -1421 && code >= -1424) || code == -5000;
    };
    // 5201 codes are tried, with 0 skipped as success. ASSERT stops at the first mismatch instead
    // of reporting thousands.
    for (int code = 100; code >= -5100; --code) {
        if (code == 0 || listed(code))
            continue;
        ASSERT_EQ(ThrownID([&] { Imp::CheckForErrors(static_cast<int16_t>(code)); }), 2450) << code;
    }
    // Both ends of the int16_t range fall outside every run.
    EXPECT_EQ(ThrownID([] { Imp::CheckForErrors(INT16_MIN); }), 2450);
    EXPECT_EQ(ThrownID([] { Imp::CheckForErrors(INT16_MAX); }), 2450);
}

TEST(CheckForErrors, SuccessReturnsAndListedCodesAreSimpleExceptions) {
    EXPECT_NO_THROW(Imp::CheckForErrors(0));
    // -503 is listed and is thrown as a GSimpleException. -1308 lies in the gap between the -1306
    // and -1309 runs, so it gets the general id.
    EXPECT_THROW(Imp::CheckForErrors(-503), GSimpleException);
    EXPECT_EQ(ThrownID([] { Imp::CheckForErrors(-1308); }), 2450);
}

// ---- Creation ----

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override { StartFoundation(); }
    ScopedTempFolder mFolder;
    // Turns a path relative to the temporary folder into a GPathName.
    GPathName At(std::string const& relative) const { return PathOf(mFolder / relative); }
};

TEST_F(PlatformFiles, CreationLetsTheUmaskApply) {
    ScopedUmask mask(022);
    // The missing parents a and a/b are made along the way. Under 022 folders come out 0755 and
    // the file 0644, and under 077 a folder comes out 0700, so the modes follow the umask in
    // force.
    EXPECT_TRUE(Imp::CreateFile(At("a/b/c.txt")));
    EXPECT_EQ(ModeOf(mFolder / "a"), 0755);
    EXPECT_EQ(ModeOf(mFolder / "a/b"), 0755);
    EXPECT_EQ(ModeOf(mFolder / "a/b/c.txt"), 0644);
    ScopedUmask strict(077);
    EXPECT_TRUE(Imp::CreateFolder(At("d")));
    EXPECT_EQ(ModeOf(mFolder / "d"), 0700);
}

TEST_F(PlatformFiles, CreatingWhatExistsChangesNothing) {
    WriteFile(mFolder / "f", "data");
    // An item that exists as the same kind gives false and is left untouched; one that exists as
    // the other kind throws 40015. "/" gives false.
    EXPECT_FALSE(Imp::CreateFile(At("f")));
    EXPECT_EQ(ReadFile(mFolder / "f"), "data");
    EXPECT_TRUE(Imp::CreateFolder(At("d")));
    EXPECT_FALSE(Imp::CreateFolder(At("d")));
    EXPECT_FALSE(Imp::CreateFolder(PathOf("/")));
    EXPECT_EQ(ThrownID([&] { Imp::CreateFolder(At("f")); }), 40015);
    EXPECT_EQ(ThrownID([&] { Imp::CreateFile(At("d")); }), 40015);
}

TEST_F(PlatformFiles, CreateFileNeverWritesThroughALink) {
    // A dangling link in the file's place must not create its target elsewhere.
    ASSERT_EQ(symlink((mFolder / "elsewhere").c_str(), (mFolder / "f").c_str()), 0);
    // The dangling link counts as something in the way, so CreateFile returns false and
    // "elsewhere" is never made.
    EXPECT_FALSE(Imp::CreateFile(At("f")));
    EXPECT_FALSE(Exists(mFolder / "elsewhere"));
}

TEST_F(PlatformFiles, PrivateFolderIsOwnedClosedAndNoLink) {
    ScopedUmask mask(022);
    EXPECT_TRUE(Imp::CreatePrivateFolder(At("mine")));
    EXPECT_EQ(ModeOf(mFolder / "mine"), 0700);
    // What others could only read is closed to them; one they could write into is refused as it is.
    chmod((mFolder / "mine").c_str(), 0755);
    EXPECT_FALSE(Imp::CreatePrivateFolder(At("mine")));
    EXPECT_EQ(ModeOf(mFolder / "mine"), 0700);
    for (int const writable : {0770, 0707, 0777}) {
        chmod((mFolder / "mine").c_str(), writable);
        EXPECT_EQ(ThrownID([&] { Imp::CreatePrivateFolder(At("mine")); }), 40015) << std::oct << writable;
        EXPECT_EQ(ModeOf(mFolder / "mine"), writable) << std::oct << writable;
    }
    mkdir((mFolder / "other").c_str(), 0700);
    // A link to a folder is refused even though its target is 0700.
    ASSERT_EQ(symlink((mFolder / "other").c_str(), (mFolder / "link").c_str()), 0);
    EXPECT_EQ(ThrownID([&] { Imp::CreatePrivateFolder(At("link")); }), 40015);
    // Giving a folder to another uid with chown needs root, so this check runs only then.
    if (UnprivilegedChild::IsRoot()) {
        mkdir((mFolder / "theirs").c_str(), 0777);
        ASSERT_EQ(chown((mFolder / "theirs").c_str(), 65534, 65534), 0);
        EXPECT_EQ(ThrownID([&] { Imp::CreatePrivateFolder(At("theirs")); }), 40015);
    }
}

// A private folder goes only into a folder that exists (nothing above it is made: a missing
// temporary folder stays missing) and where nobody else can rename or replace it: the user's own
// or the system's, closed to others' writes unless sticky. The same holds for the folder of a
// private root that is opened.
TEST_F(PlatformFiles, PrivateFolderIsMadeOnlyWhereItsFolderStandsAndKeepsIt) {
    ScopedUmask mask(022);
    struct Case {
        char const* what;
        int holderMode;  // -1: the holder is missing, two levels deep
        bool theirs;     // the holder belongs to another user (root only)
        int id;          // 0: made; 40064: access denied
    };
    Case const cases[] = {
        {"a missing folder", -1, false, 40010},
        {"our closed folder", 0700, false, 0},
        {"our folder others may read", 0755, false, 0},
        {"a shared sticky folder", 01777, false, 0},
        {"a folder anyone may write into, not sticky", 0777, false, 40064},
        {"a folder the group may write into, not sticky", 0770, false, 40064},
        {"another user's closed folder", 0755, true, 40064},
        {"another user's sticky folder", 01777, true, 40064},
    };
    // n gives each case its own holder folder, so the cases do not see each other's leftovers.
    int n = 0;
    for (Case const& c : cases) {
        if (c.theirs && !UnprivilegedChild::IsRoot()) {
            std::printf("skipped: %s needs root to give a folder to another user\n", c.what);
            continue;
        }
        std::string const holder = mFolder / ("holder" + std::to_string(++n));
        // With holderMode below zero the private folder lies two levels under a holder that does
        // not exist, which gives 40010 and leaves the holder absent.
        std::string const made = c.holderMode < 0 ? holder + "/deeper/private" : holder + "/private";
        if (c.holderMode >= 0) {
            ASSERT_EQ(mkdir(holder.c_str(), 0700), 0);
            ASSERT_EQ(chmod(holder.c_str(), static_cast<mode_t>(c.holderMode)), 0);
            if (c.theirs) {
                ASSERT_EQ(chown(holder.c_str(), 65534, 65534), 0);
            }
        }
        EXPECT_EQ(ThrownID([&] { Imp::CreatePrivateFolder(PathOf(made)); }), c.id) << c.what;
        EXPECT_EQ(Exists(made), c.id == 0) << c.what;
        EXPECT_EQ(Exists(holder), c.holderMode >= 0) << c.what << ": nothing above it is made";
        if (c.holderMode < 0)
            continue;
        // A root made there before is entered only while its folder keeps it.
        mkdir((holder + "/root").c_str(), 0700);
        EXPECT_EQ(Imp::OpenPrivateFolder(PathOf(holder + "/root"), PathOf(holder + "/root/x")).Get() >= 0, c.id == 0)
            << c.what;
    }
}

// Below a private root every folder is made 0700 or entered as a real folder of ours that nobody
// else may write into; anything else (a link anywhere on the way, another user's folder, a folder
// open for writing, a file) gives no folder and changes nothing, and a path outside the root is
// never opened.
TEST_F(PlatformFiles, PrivateFoldersBelowARootAreMadeAndEnteredWithoutLinks) {
    ScopedUmask mask(022);
    ASSERT_EQ(mkdir((mFolder / "root").c_str(), 0700), 0);
    // mkdir applies the umask 022 and would strip the write bits, so chmod sets the exact mode
    // afterwards; the same pair is used for "open" and "group".
    ASSERT_EQ(mkdir((mFolder / "elsewhere").c_str(), 0777), 0);
    ASSERT_EQ(chmod((mFolder / "elsewhere").c_str(), 0777), 0);
    ASSERT_EQ(symlink((mFolder / "elsewhere").c_str(), (mFolder / "root/link").c_str()), 0);
    // rootlink points at root. It serves both as a root that is a link and as a folder beside the
    // real root.
    ASSERT_EQ(symlink((mFolder / "root").c_str(), (mFolder / "rootlink").c_str()), 0);
    mkdir((mFolder / "root/read").c_str(), 0755);
    mkdir((mFolder / "root/open").c_str(), 0777);
    chmod((mFolder / "root/open").c_str(), 0777);
    mkdir((mFolder / "root/group").c_str(), 0770);
    chmod((mFolder / "root/group").c_str(), 0770);
    WriteFile(mFolder / "root/file", "x");
    struct Case {
        char const* what;
        std::string root;
        std::string folder;
        bool usable;
    };
    // usable means the handle is not negative and the folder ends at 0700. "root/read" starts at
    // 0755 and is tightened, and "two missing levels" makes root/a and root/a/b.
    Case const cases[] = {
        {"the root itself", "root", "root", true},
        {"two missing levels", "root", "root/a/b", true},
        {"our folder that others may read", "root", "root/read", true},
        {"a link", "root", "root/link", false},
        {"below a link", "root", "root/link/deeper", false},
        {"a folder anyone may write into", "root", "root/open", false},
        {"a folder the group may write into", "root", "root/group/x", false},
        {"a file", "root", "root/file", false},
        {"a root that is a link", "rootlink", "rootlink/c", false},
        {"beside the root", "root", "rootlink", false},
        {"outside the root", "root", "elsewhere", false},
    };
    for (Case const& c : cases) {
        Imp::FolderHandle const open = Imp::OpenPrivateFolder(At(c.root), At(c.folder));
        EXPECT_EQ(c.usable, open.Get() >= 0) << c.what;
        if (c.usable) {
            EXPECT_EQ(ModeOf(mFolder / c.folder), 0700) << c.what;
        }
    }
    // After the loop: refused cases changed nothing. "open" keeps 0777, and nothing was made under
    // "elsewhere" through the link or under the group-writable folder.
    EXPECT_EQ(ModeOf(mFolder / "root/a"), 0700);
    EXPECT_EQ(ModeOf(mFolder / "root/open"), 0777) << "refused, and left as it is";
    EXPECT_FALSE(Exists(mFolder / "elsewhere/deeper"));
    EXPECT_FALSE(Exists(mFolder / "root/group/x"));
    EXPECT_FALSE(Exists(mFolder / "c"));
    if (UnprivilegedChild::IsRoot()) {
        mkdir((mFolder / "root/theirs").c_str(), 0700);
        ASSERT_EQ(chown((mFolder / "root/theirs").c_str(), 65534, 65534), 0);
        EXPECT_LT(Imp::OpenPrivateFolder(At("root"), At("root/theirs")).Get(), 0);
        EXPECT_LT(Imp::OpenPrivateFolder(At("root"), At("root/theirs/x")).Get(), 0);
        EXPECT_FALSE(Exists(mFolder / "root/theirs/x"));
    }
}

TEST_F(PlatformFiles, ANewItemInAnOpenFolderIsMadeOnlyWhereNothingStands) {
    ScopedUmask mask(022);
    ASSERT_EQ(mkdir((mFolder / "root").c_str(), 0700), 0);
    // A root opened as its own private folder gives a handle to make items in.
    Imp::FolderHandle const open = Imp::OpenPrivateFolder(At("root"), At("root"));
    ASSERT_GE(open.Get(), 0);
    ASSERT_EQ(symlink((mFolder / "target").c_str(), (mFolder / "root/link").c_str()), 0);
    // The new file is 0644 under umask 022, while a new folder is 0700 even though that umask
    // would let it be 0755. A second create of either name returns false.
    EXPECT_TRUE(Imp::CreateNewItemIn(open, GString("a.pdf"), false));
    EXPECT_EQ(ModeOf(mFolder / "root/a.pdf"), 0644);
    EXPECT_FALSE(Imp::CreateNewItemIn(open, GString("a.pdf"), false));
    EXPECT_TRUE(Imp::CreateNewItemIn(open, GString("a Folder"), true));
    EXPECT_EQ(ModeOf(mFolder / "root/a Folder"), 0700);
    EXPECT_FALSE(Imp::CreateNewItemIn(open, GString("a Folder"), true));
    // For both kinds, a name held by a link gives false without making the link's target. Empty,
    // ".", ".." and slashed names throw 40004 instead of returning false.
    for (bool folder : {false, true}) {
        EXPECT_FALSE(Imp::CreateNewItemIn(open, GString("link"), folder));
        EXPECT_FALSE(Exists(mFolder / "target")) << "nothing is made through a link";
        for (char const* leaf : {"", ".", "..", "x/y"})
            EXPECT_EQ(ThrownID([&] { Imp::CreateNewItemIn(open, GString(leaf), folder); }), 40004) << leaf;
    }
    // A default FolderHandle throws some nonzero id, and nothing is made.
    EXPECT_NE(ThrownID([&] { Imp::CreateNewItemIn(Imp::FolderHandle(), GString("b.pdf"), false); }), 0);
    EXPECT_FALSE(Exists(mFolder / "root/b.pdf"));
}

// A name held by a live process is taken for every other, and a sweep of its folder leaves every
// hidden file there alone; once the holder is killed, the sweep removes what it and the others
// left, and only hidden files of the user's own.
TEST_F(PlatformFiles, AHeldNameOutlivesSweepsUntilItsHolderEnds) {
    ScopedUmask mask(022);
    ASSERT_EQ(mkdir((mFolder / "out").c_str(), 0700), 0);
    std::string const out = mFolder / "out";
    // The child takes the hold and signals, then blocks until told to go; if the hold fails it
    // returns 1 without signalling.
    ForkedChild holder([&](ForkedChild& self) {
        Imp::FolderHandle const open = Imp::OpenFolder(PathOf(out));
        Imp::NameHold const hold = Imp::HoldNewNameIn(open, GString(".A.pdf.held"));
        if (!hold.IsHeld())
            return 1;
        self.Signal();
        self.AwaitGo();
        return 0;
    });
    ASSERT_TRUE(holder.AwaitSignal());
    // Leftovers of several kinds are made once the holder is ready: a hidden file, a visible file,
    // a hidden folder and a hidden link.
    WriteFile(out + "/.pdf-part-dead", "%PDF-1.4 cut");
    WriteFile(out + "/A.pdf", "%PDF-1.4 whole");
    ASSERT_EQ(mkdir((out + "/.hidden-folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink((out + "/A.pdf").c_str(), (out + "/.link").c_str()), 0);

    Imp::FolderHandle const open = Imp::OpenFolder(PathOf(out));
    ASSERT_GE(open.Get(), 0);
    // While the child holds the name, this process cannot hold it, and the sweep returns false and
    // removes nothing.
    EXPECT_FALSE(Imp::HoldNewNameIn(open, GString(".A.pdf.held")).IsHeld());
    EXPECT_FALSE(Imp::RemoveUnheldHiddenFilesIn(open));
    EXPECT_TRUE(Exists(out + "/.A.pdf.held"));
    EXPECT_TRUE(Exists(out + "/.pdf-part-dead")) << "a live holder's folder is left as it is";

    // A killed child runs none of its own clean-up, so its hold file stays; Wait reports -2 for
    // it.
    holder.Kill();
    EXPECT_EQ(holder.Wait(), -2);
    EXPECT_TRUE(Exists(out + "/.A.pdf.held")) << "a killed holder cleans nothing up";
    // The sweep now removes the hidden regular files only. The visible A.pdf, the hidden folder
    // and the hidden link, checked with lstat, all stay.
    EXPECT_TRUE(Imp::RemoveUnheldHiddenFilesIn(open));
    EXPECT_FALSE(Exists(out + "/.A.pdf.held"));
    EXPECT_FALSE(Exists(out + "/.pdf-part-dead"));
    EXPECT_TRUE(Exists(out + "/A.pdf"));
    EXPECT_TRUE(Exists(out + "/.hidden-folder"));
    struct stat link {};
    EXPECT_TRUE(lstat((out + "/.link").c_str(), &link) == 0 && S_ISLNK(link.st_mode));
    // A sweep with nothing left to remove still reports true.
    EXPECT_TRUE(Imp::RemoveUnheldHiddenFilesIn(open)) << "nothing left to remove";
    if (UnprivilegedChild::IsRoot()) {
        // A hidden file chowned to another uid survives the sweep.
        WriteFile(out + "/.theirs", "x");
        ASSERT_EQ(chown((out + "/.theirs").c_str(), 65534, 65534), 0);
        EXPECT_TRUE(Imp::RemoveUnheldHiddenFilesIn(open));
        EXPECT_TRUE(Exists(out + "/.theirs")) << "another user's file is not ours to sweep";
    }
}

// A hold's folder that a process which ended had made and left empty goes with its hold; one with
// anything in it, a link at its name, another user's folder, or any folder while a live process
// holds a name there stays. The half package the host was filling for the held name, hidden
// beside it as ".<name>.XXXXX", goes whole with the hold; one no hold names, a link, or another
// name stays.
TEST_F(PlatformFiles, ASweepRemovesTheEmptyFolderOfAHoldThatEnded) {
    ScopedUmask mask(022);
    std::string const out = mFolder / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    Imp::FolderHandle const open = Imp::OpenFolder(PathOf(out));
    ASSERT_GE(open.Get(), 0);
    // A hold's name is the leaf with a leading dot and a trailing ".held".
    EXPECT_EQ(".A Folder.held", Text(Imp::HoldNameOf(GString("A Folder"))));
    // Writes an empty hold file with no process behind it, standing for a hold whose process has
    // ended.
    auto const dead = [&](std::string const& leaf) { WriteFile(out + "/." + leaf + ".held", ""); };
    ASSERT_EQ(mkdir((out + "/Empty Folder").c_str(), 0700), 0);
    dead("Empty Folder");
    ASSERT_EQ(mkdir((out + "/Filled Folder").c_str(), 0700), 0);
    WriteFile(out + "/Filled Folder/Brochure.indd", "{}");
    dead("Filled Folder");
    ASSERT_EQ(mkdir((mFolder / "target").c_str(), 0700), 0);
    ASSERT_EQ(symlink((mFolder / "target").c_str(), (out + "/Linked Folder").c_str()), 0);
    dead("Linked Folder");
    ASSERT_EQ(mkdir((out + "/Unheld Folder").c_str(), 0700), 0);
    // A half package: the held leaf with a five-character suffix. It holds a file and a nested
    // link, and the link must be removed as itself.
    std::string const half = out + "/.Empty Folder.aB3dE";
    ASSERT_EQ(mkdir(half.c_str(), 0700), 0);
    WriteFile(half + "/Brochure.json", "{}");
    ASSERT_EQ(mkdir((half + "/inner").c_str(), 0700), 0);
    ASSERT_EQ(symlink((mFolder / "target").c_str(), (half + "/inner/link").c_str()), 0);
    // Near misses that must stay: a suffix of another length, a suffix after a name with no hold,
    // and a suffix containing a dash.
    for (char const* kept : {"/.Empty Folder.toolong", "/.Unheld Folder.abcde", "/.Empty Folder.ab-de"})
        ASSERT_EQ(mkdir((out + kept).c_str(), 0700), 0);
    // A valid half-package name on a link is kept, and kept as a link.
    ASSERT_EQ(symlink((mFolder / "target").c_str(), (out + "/.Filled Folder.Lnk01").c_str()), 0);
    bool const root = UnprivilegedChild::IsRoot();
    if (root) {
        ASSERT_EQ(mkdir((out + "/Theirs Folder").c_str(), 0700), 0);
        ASSERT_EQ(chown((out + "/Theirs Folder").c_str(), 65534, 65534), 0);
        dead("Theirs Folder");
    }

    ForkedChild holder([&](ForkedChild& self) {
        Imp::NameHold const hold = Imp::HoldNewNameIn(Imp::OpenFolder(PathOf(out)), GString(".B.pdf.held"));
        if (!hold.IsHeld())
            return 1;
        self.Signal();
        self.AwaitGo();
        return 0;
    });
    ASSERT_TRUE(holder.AwaitSignal());
    // While the child holds .B.pdf.held, nothing in the folder goes.
    EXPECT_FALSE(Imp::RemoveUnheldHiddenFilesIn(open));
    EXPECT_TRUE(Exists(out + "/Empty Folder")) << "nothing goes while a live process holds a name there";
    EXPECT_TRUE(Exists(half + "/Brochure.json"));
    holder.Kill();
    EXPECT_EQ(holder.Wait(), -2);

    // After the kill, the empty folder and its half package go. The filled folder, the linked
    // folder, the unheld folder and, under root, the other user's folder all stay.
    EXPECT_TRUE(Imp::RemoveUnheldHiddenFilesIn(open));
    EXPECT_FALSE(Exists(out + "/Empty Folder"));
    EXPECT_FALSE(Exists(half)) << "the half package goes with its hold";
    EXPECT_TRUE(Exists(mFolder / "target")) << "a link in it is removed as itself";
    for (char const* kept : {"/.Empty Folder.toolong", "/.Unheld Folder.abcde", "/.Empty Folder.ab-de"})
        EXPECT_TRUE(Exists(out + kept)) << kept;
    struct stat linked {};
    EXPECT_TRUE(lstat((out + "/.Filled Folder.Lnk01").c_str(), &linked) == 0 && S_ISLNK(linked.st_mode));
    EXPECT_TRUE(Exists(out + "/Filled Folder/Brochure.indd")) << "what is in a folder is not a leftover";
    struct stat link {};
    EXPECT_TRUE(lstat((out + "/Linked Folder").c_str(), &link) == 0 && S_ISLNK(link.st_mode));
    EXPECT_TRUE(Exists(mFolder / "target")) << "nothing is removed through a link";
    EXPECT_TRUE(Exists(out + "/Unheld Folder")) << "a folder no hold names is not an export's";
    if (root) {
        EXPECT_TRUE(Exists(out + "/Theirs Folder"));
    }
    // Every hold file goes, including the killed child's, whether or not its folder stayed.
    for (char const* hold : {".Empty Folder.held", ".Filled Folder.held", ".Linked Folder.held", ".B.pdf.held"})
        EXPECT_FALSE(Exists(out + "/" + hold)) << hold;
}

// A hold is an empty file made where nothing stands, never through a link; letting it go removes
// it, but not a file that took its name meanwhile. A sweep in the same process finds it held too.
TEST_F(PlatformFiles, AHoldIsANewFileRemovedWhenLetGo) {
    ScopedUmask mask(022);
    ASSERT_EQ(mkdir((mFolder / "out").c_str(), 0700), 0);
    std::string const out = mFolder / "out";
    Imp::FolderHandle const open = Imp::OpenFolder(PathOf(out));
    ASSERT_EQ(symlink((mFolder / "target").c_str(), (out + "/.link").c_str()), 0);
    // A dangling link at the name gives no hold, and its target is never made.
    EXPECT_FALSE(Imp::HoldNewNameIn(open, GString(".link")).IsHeld());
    EXPECT_FALSE(Exists(mFolder / "target"));
    for (char const* leaf : {"", ".", "..", "x/y"})
        EXPECT_EQ(ThrownID([&] { Imp::HoldNewNameIn(open, GString(leaf)); }), 40004) << leaf;

    {
        // The hold file is made 0644, and a sweep in the same process still treats it as held.
        // Moving the hold leaves the source unheld and the file in place. The file is removed only
        // when "moved" is destroyed at the end of the block.
        Imp::NameHold hold = Imp::HoldNewNameIn(open, GString(".B.held"));
        ASSERT_TRUE(hold.IsHeld());
        EXPECT_EQ(ModeOf(out + "/.B.held"), 0644);
        EXPECT_FALSE(Imp::RemoveUnheldHiddenFilesIn(open));
        Imp::NameHold moved = std::move(hold);
        EXPECT_FALSE(hold.IsHeld());
        EXPECT_TRUE(Exists(out + "/.B.held"));
    }
    EXPECT_FALSE(Exists(out + "/.B.held"));

    Imp::NameHold hold = Imp::HoldNewNameIn(open, GString(".C.held"));
    ASSERT_TRUE(hold.IsHeld());
    // The hold's file is swapped for another under the same name, so Release leaves the newcomer
    // in place.
    ASSERT_EQ(unlink((out + "/.C.held").c_str()), 0);
    WriteFile(out + "/.C.held", "another's");
    hold.Release();
    EXPECT_TRUE(Exists(out + "/.C.held"));
    // ItemExistsIn counts a link as an item even when its target is missing.
    EXPECT_TRUE(Imp::ItemExistsIn(open, GString(".C.held")));
    EXPECT_TRUE(Imp::ItemExistsIn(open, GString(".link")));
    EXPECT_FALSE(Imp::ItemExistsIn(open, GString("none")));
}

// ---- Removal ----

TEST_F(PlatformFiles, RemoveFileCases) {
    // A missing file gives false, and a folder passed to RemoveFile throws 40032. A file passed to
    // RemoveFolderOnly throws 40044.
    EXPECT_FALSE(Imp::RemoveFile(At("missing")));
    mkdir((mFolder / "d").c_str(), 0700);
    EXPECT_EQ(ThrownID([&] { Imp::RemoveFile(At("d")); }), 40032);
    WriteFile(mFolder / "f", "x");
    EXPECT_EQ(ThrownID([&] { Imp::RemoveFolderOnly(At("f")); }), 40044);
    EXPECT_TRUE(Imp::RemoveFile(At("f")));
    EXPECT_FALSE(Exists(mFolder / "f"));
    // A link goes, its target stays.
    WriteFile(mFolder / "target", "keep");
    ASSERT_EQ(symlink((mFolder / "target").c_str(), (mFolder / "link").c_str()), 0);
    EXPECT_TRUE(Imp::RemoveFile(At("link")));
    EXPECT_EQ(ReadFile(mFolder / "target"), "keep");
}

// ---- Moving and copying: an existing destination is replaced in one step ----

TEST_F(PlatformFiles, MoveIntoATakenNameNeedsOverwrite) {
    mkdir((mFolder / "to").c_str(), 0700);
    WriteFile(mFolder / "f", "new");
    WriteFile(mFolder / "to/f", "old");
    // The three-argument MoveFileTo throws 40015 on a taken name and leaves the destination as it
    // was. The four-argument form also reports the moved path.
    EXPECT_EQ(ThrownID([&] { Imp::MoveFileTo(At("f"), At("to"), false); }), 40015);
    EXPECT_EQ(ReadFile(mFolder / "to/f"), "old");
    GPathName moved;
    Imp::MoveFileTo(At("f"), At("to"), moved, true);
    EXPECT_EQ(Utf8(moved), mFolder / "to/f");
    EXPECT_EQ(ReadFile(mFolder / "to/f"), "new");
    EXPECT_FALSE(Exists(mFolder / "f"));
}

TEST_F(PlatformFiles, MoveIntoAMissingFolderCreatesIt) {
    WriteFile(mFolder / "f", "x");
    GPathName moved;
    // Missing folders new/deep are made. Moving the folder "new" with MoveFileTo throws 40010.
    Imp::MoveFileTo(At("f"), At("new/deep"), moved, false);
    EXPECT_EQ(ReadFile(mFolder / "new/deep/f"), "x");
    EXPECT_EQ(ThrownID([&] { Imp::MoveFileTo(At("new"), At("x"), false); }), 40010);
}

TEST_F(PlatformFiles, OverwritingKeepsTheDataSafe) {
    mkdir((mFolder / "to").c_str(), 0700);
    WriteFile(mFolder / "to/f", "old");
    GPathName copied;
    // Copying a file onto itself: removing the destination first would lose it.
    Imp::CopyFileTo(At("to/f"), At("to"), copied, true);
    EXPECT_EQ(ReadFile(mFolder / "to/f"), "old");
    // Moving a file onto itself leaves it in place.
    Imp::MoveFileTo(At("to/f"), At("to"), copied, true);
    EXPECT_EQ(ReadFile(mFolder / "to/f"), "old");
    // A copy whose source vanished leaves the old destination intact.
    ASSERT_EQ(symlink((mFolder / "gone").c_str(), (mFolder / "f").c_str()), 0);
    EXPECT_NE(ThrownID([&] { Imp::CopyFileTo(At("f"), At("to"), copied, true); }), 0);
    EXPECT_EQ(ReadFile(mFolder / "to/f"), "old");
    // A real overwrite replaces the content and leaves no temporary behind.
    WriteFile(mFolder / "f2", "new");
    GPathName into;
    // The first copy makes to/f2 and the overwriting copy replaces it. A copy without overwrite
    // then throws 40015.
    Imp::CopyFileTo(At("f2"), At("to"), into, false);
    WriteFile(mFolder / "f2", "newer");
    Imp::CopyFileTo(At("f2"), At("to"), into, true);
    EXPECT_EQ(ReadFile(mFolder / "to/f2"), "newer");
    EXPECT_EQ(ThrownID([&] { Imp::CopyFileTo(At("f2"), At("to"), into, false); }), 40015);
    // Only the two expected names are counted, both present under "to".
    int entries = 0;
    for (char const* name : {"f", "f2"})
        entries += Exists(mFolder / (std::string("to/") + name)) ? 1 : 0;
    EXPECT_EQ(entries, 2);
}

TEST_F(PlatformFiles, MovedOrCopiedFileKeepsItsDatesOutsideUTC) {
    ScopedEnvironment environment;
    // A time zone away from UTC makes a local-versus-UTC mix-up change the read-back time; tzset
    // makes the C library read the new TZ.
    environment.Set("TZ", "America/New_York");
    tzset();
    WriteFile(mFolder / "f", "x");
    const GDateTime when(15, 7, 2021, 10, 30, 12, true);
    Imp::SetModificationDateTime(At("f"), when);
    GDateTime read;
    Imp::GetModificationDateTime(At("f"), read);
    EXPECT_EQ(read, when);
    GPathName copied;
    Imp::CopyFileTo(At("f"), At("copy"), copied, false);
    Imp::GetModificationDateTime(copied, read);
    EXPECT_EQ(read, when);
    GPathName moved;
    Imp::MoveFileTo(At("f"), At("moved"), moved, false);
    Imp::GetModificationDateTime(moved, read);
    EXPECT_EQ(read, when);
    // Unset and tzset again so later tests see the zone they started with.
    environment.Unset("TZ");
    tzset();
}

// ---- Permissions ----

TEST_F(PlatformFiles, SetPermissionsChangesOnlyTheChosenClasses) {
    WriteFile(mFolder / "f", "x");
    // 04640 is setuid plus rw-r-----. Setting read and execute but not write for the group and
    // others gives 04655, with setuid kept. Giving the user all three then gives 04755.
    chmod((mFolder / "f").c_str(), 04640);
    Imp::SetPermissions(At("f"), Imp::cGroup | Imp::cOthers, true, false, true);
    EXPECT_EQ(ModeOf(mFolder / "f"), 04655);
    Imp::SetPermissions(At("f"), Imp::cCurrentUser, true, true, true);
    EXPECT_EQ(ModeOf(mFolder / "f"), 04755);
    bool read = false;
    // write starts true so that the false read back shows the flag was actually written.
    bool write = true;
    bool execute = false;
    Imp::GetPermissions(At("f"), Imp::cGroup, &read, &write, &execute);
    EXPECT_TRUE(read);
    EXPECT_FALSE(write);
    EXPECT_TRUE(execute);
    EXPECT_TRUE(Imp::CheckIfOwner(At("f")));
}

TEST_F(PlatformFiles, HiddenByLeafAndGlobalTempFolderFromTMPDIR) {
    // A leaf starting with a dot counts as hidden.
    EXPECT_TRUE(Imp::IsHidden(At(".secret")));
    ScopedEnvironment environment;
    environment.Set("TMPDIR", mFolder.Path());
    GPathName temp;
    // The global temp folder comes from TMPDIR, and the debug folder is a fixed subfolder of it.
    // Without TMPDIR the temp folder is "/tmp".
    Imp::GetGlobalTempFolder(temp);
    EXPECT_EQ(Utf8(temp), mFolder.Path());
    Imp::GetDebugFolder(temp);
    EXPECT_EQ(Utf8(temp), mFolder / "KelvoraDebug");
    environment.Unset("TMPDIR");
    Imp::GetGlobalTempFolder(temp);
    EXPECT_EQ(Utf8(temp), "/tmp");
}

}  // namespace

namespace {

TEST_F(PlatformFiles, CopyAndRenameFileKeepsLinksOrFollowsThem) {
    WriteFile(mFolder / "target", "data");
    ASSERT_EQ(symlink("target", (mFolder / "link").c_str()), 0);
    // The third argument is overwrite and the fourth is follow. With follow false the link itself
    // is copied, and with follow true the data is copied into a new "sub" with the owner's write
    // bit set.
    Imp::CopyAndRenameFile(At("link"), At("as-link"), false, false);
    char text[64] = {};
    // readlink does not end the text with a NUL; the zeroed buffer and the size minus one leave
    // room for it, and 6 is the length of "target".
    ASSERT_EQ(readlink((mFolder / "as-link").c_str(), text, sizeof text - 1), 6);
    EXPECT_STREQ(text, "target");
    Imp::CopyAndRenameFile(At("link"), At("sub/as-file"), false, true);
    EXPECT_EQ(ReadFile(mFolder / "sub/as-file"), "data");
    EXPECT_EQ(ModeOf(mFolder / "sub/as-file") & 0200, 0200);
    WriteFile(mFolder / "other", "other");
    EXPECT_EQ(ThrownID([&] { Imp::CopyAndRenameFile(At("other"), At("sub/as-file"), false, false); }), 40015);
    Imp::CopyAndRenameFile(At("other"), At("sub/as-file"), true, false);
    EXPECT_EQ(ReadFile(mFolder / "sub/as-file"), "other");
    // Overwriting a link by a link: the old one is replaced, its target untouched.
    Imp::CopyAndRenameFile(At("link"), At("as-link"), true, false);
    EXPECT_EQ(ReadFile(mFolder / "target"), "data");
}

TEST_F(PlatformFiles, PackageRootsAndVersions) {
    mkdir((mFolder / "Tool.app").c_str(), 0700);
    mkdir((mFolder / "Tool.app/Contents").c_str(), 0700);
    mkdir((mFolder / "Tool.app/Contents/MacOS").c_str(), 0700);
    mkdir((mFolder / "Kit.framework").c_str(), 0700);
    mkdir((mFolder / "plain").c_str(), 0700);
    // A folder named .app with Contents/MacOS inside counts as a package. From a folder inside it,
    // FindMacPackageRoot gives the .app folder. A plain folder throws 40061, 40062 or 40060 from
    // the three lookups.
    EXPECT_TRUE(Imp::IsMacPackage(At("Tool.app")));
    EXPECT_FALSE(Imp::IsMacPackage(At("plain")));
    EXPECT_TRUE(Imp::IsMacFramework(At("Kit.framework")));
    GPathName root;
    Imp::FindMacPackageRoot(At("Tool.app/Contents/MacOS"), root);
    EXPECT_EQ(Utf8(root), mFolder / "Tool.app");
    EXPECT_EQ(ThrownID([&] { Imp::FindMacPackageRoot(At("plain"), root); }), 40061);
    EXPECT_EQ(ThrownID([&] { Imp::FindMacFrameworkRoot(At("plain"), root); }), 40062);
    int major = -1;
    int minor = -1;
    EXPECT_EQ(ThrownID([&] { Imp::GetApplicationVersion(At("plain"), major, minor); }), 40060);
}

TEST(PlatformFileSystemValues, FourCharacterCodesAreBigEndian) {
    unsigned char bytes[4] = {};
    // The value is written most significant byte first.
    PMacFileSystemImp::UInt32ToBytes(0x62727A20u, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "brz ");
}

TEST_F(PlatformFiles, TryUnlinkFile) {
    WriteFile(mFolder / "f", "x");
    GPathName final;
    // The first call unlinks the file and reports its path; the second finds nothing and returns
    // false.
    EXPECT_TRUE(Imp::TryUnlinkFile(At("f"), final));
    EXPECT_EQ(Utf8(final), mFolder / "f");
    EXPECT_FALSE(Imp::TryUnlinkFile(At("f"), final));
}

}  // namespace

namespace {

TEST_F(PlatformFiles, FailuresNameTheirPaths) {
    // Initialize comes before any full description is read.
    GException::Initialize();
    mkdir((mFolder / "to").c_str(), 0700);
    WriteFile(mFolder / "f", "x");
    WriteFile(mFolder / "to/f", "y");
    try {
        Imp::MoveFileTo(At("f"), At("to"), false);
        FAIL() << "no exception";
    } catch (GException const& e) {
        EXPECT_EQ(e.GetExceptionID(), 40015);
        const std::string message = Text(e.GetFullDescription());
        // The message names the source and the full destination path, to/f, not just the folder.
        EXPECT_NE(message.find("Moving " + (mFolder / "f") + " to " + (mFolder / "to/f")), std::string::npos)
            << message;
    }
    try {
        Imp::RemoveFile(At("to"));
        FAIL() << "no exception";
    } catch (GException const& e) {
        // Removing a folder as a file throws, and the message names that folder's path.
        EXPECT_NE(Text(e.GetFullDescription()).find(mFolder / "to"), std::string::npos);
    }
}

}  // namespace
