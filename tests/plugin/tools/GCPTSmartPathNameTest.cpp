// Temporary paths recorded in the plug-in's preferences: their numbering, their removal with the
// object, and the clean-up of what an earlier run left, which deletes only below the plug-in's own
// temporary folder and never through or of a link.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/tools/GCPTSmartPathName.h"
#include "plugin/tools/PluginPrefTestSupport.h"

using namespace plugintest;
using namespace GCPTPluginPrefTool;

namespace {

// Fixture over PluginPrefs that makes sure the plug-in's temporary root exists and keeps the root
// and this process's instance folder as UTF-8 strings, so each case builds its paths below them by
// concatenation.
class SmartPathName : public PluginPrefs {
protected:
    // PluginPrefs::SetUp must run first: it installs the fresh counting module and forgets the
    // special paths, so EnsureRoot works under the sandbox's folders and not the real user's.
    void SetUp() override {
        PluginPrefs::SetUp();
        ASSERT_TRUE(GCPTTemporaryFolder::EnsureRoot());
        mRoot = U8(GCPTTemporaryFolder::GetRoot());
        mInstance = U8(GCPTTemporaryFolder::GetInstanceFolder());
        // With an empty instance folder, a path such as mInstance + "/a" would become "/a" at the
        // filesystem root, so the case stops here before anything is written or deleted.
        ASSERT_FALSE(mInstance.empty());
    }

    // U8 and P convert between GPathName and UTF-8 strings through the shared Text and T helpers,
    // so expectations compare plain std::string values.
    static std::string U8(GPathName const& path) { return Text(path.GetNativePathString()); }
    static GPathName P(std::string const& path) { return GPathName(T(path)); }

    // Records a path under the next key, as a crashed run would have left it.
    static void Record(std::string const& path) {
        // The key is dropped, so no object owns this record and nothing deletes it until a
        // clean-up pass reads the preferences.
        GBuffer key;
        GCPTSmartPathName::RegisterFilePath(P(path), key);
    }
    // Counts only the recorded paths in the group: MaxCount and any other key not starting with
    // "FilePathName_" count zero.
    int CountPathKeys() const {
        GTable<GBuffer> keys;
        mModule->GetGroupPreferences(cFilePath_GroupId, keys);
        int n = 0;
        for (GBuffer const& key : keys)
            n += S(key).rfind("FilePathName_", 0) == 0 ? 1 : 0;
        return n;
    }

    std::string mRoot;
    std::string mInstance;
};

// The PID of a process that has ended and been reaped.
int DeadProcessID() {
    // The child exits at once through _exit, so it runs none of the parent's exit handlers and
    // flushes none of its copied stdio buffers.
    pid_t const child = fork();
    if (child == 0)
        _exit(0);
    // Reaping matters: an unreaped child stays a zombie whose PID still names a process, so a
    // folder named after it would not count as a dead run's.
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

// Each row gives the stored MaxCount, the expected new key and the expected count. Only "7"
// continues, giving key 8 and count 8. An absent count, "0", "", "-5", "2147483647" (one more
// would overflow int) and "junk" all restart at 1.
TEST_F(SmartPathName, KeysAreNumberedOnFromAValidMaxCount) {
    struct Case {
        char const* stored;  // null: absent
        char const* key;
        char const* maxCount;
    };
    for (Case c : {Case{nullptr, "FilePathName_1", "1"}, Case{"7", "FilePathName_8", "8"}, Case{"0", "FilePathName_1", "1"},
                   Case{"", "FilePathName_1", "1"}, Case{"-5", "FilePathName_1", "1"},
                   Case{"2147483647", "FilePathName_1", "1"}, Case{"junk", "FilePathName_1", "1"}}) {
        // The whole group is cleared so that the previous row's keys and count do not carry over.
        GPreferences::Remove(GPreferences::cUserLevel, cFilePath_GroupId);
        if (c.stored != nullptr)
            GPreferences::Set(GPreferences::cUserLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount, T(c.stored));
        // Snapshot of the save counter, so the check below sees at least one save caused by the
        // register itself.
        int const writes = mModule->mWrites;
        GBuffer key;
        GCPTSmartPathName::RegisterFilePath(P(mInstance + "/a"), key);
        EXPECT_EQ(c.key, S(key)) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(c.maxCount, Value(cFilePath_GroupId, cFilePath_PrefIdMaxCount));
        EXPECT_EQ(mInstance + "/a", Value(cFilePath_GroupId, key));
        EXPECT_GT(mModule->mWrites, writes) << "the record is flushed before the file is made";
    }
    GBuffer none;
    // A default, empty path registers nothing and leaves the key buffer empty.
    GCPTSmartPathName::RegisterFilePath(GPathName(), none);
    EXPECT_TRUE(none.IsEmpty());
}

// Keys follow construction order, 1 then 2. On leaving the scope, each destructor deletes its own
// target (the folder with its nested Links file) and drops its record.
TEST_F(SmartPathName, TheObjectDeletesItsFileOrFolderAndItsRecord) {
    std::string const file = mInstance + "/job.pdf";
    WriteFile(file);
    std::string const folder = mInstance + "/package";
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/Links").c_str(), 0700);
    WriteFile(folder + "/Links/image.tif");
    std::string outsideKey;
    {
        GCPTSmartPathName path(P(file));
        GCPTSmartPathName package(P(folder));
        EXPECT_EQ("FilePathName_1", S(path.GetKey()));
        EXPECT_EQ("FilePathName_2", S(package.GetKey()));
        EXPECT_EQ(2, CountPathKeys());
    }
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(0, CountPathKeys());
    EXPECT_TRUE(Exists(mInstance)) << "only what was recorded goes";
}

// Remove deletes the file and empties the path but keeps the record, so the next SetPath stores
// the new path under the same key, 1.
TEST_F(SmartPathName, RemoveKeepsTheRecordAndSetPathReusesIt) {
    std::string const first = mInstance + "/first";
    std::string const second = mInstance + "/second";
    WriteFile(first);
    WriteFile(second);
    GCPTSmartPathName path(P(first));
    path.Remove();
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(path.GetPath().IsEmpty());
    EXPECT_EQ(first, Value(cFilePath_GroupId, path.GetKey()));

    path.SetPath(P(second));
    EXPECT_EQ("FilePathName_1", S(path.GetKey()));
    EXPECT_EQ(second, Value(cFilePath_GroupId, path.GetKey()));

    // A record dropped meanwhile (a clean-up) gets a new key.
    GPreferences::Remove(GPreferences::cUserLevel, cFilePath_GroupId, path.GetKey());
    // The count is not lowered when a key is removed, so SetPath below takes key 2, not the freed
    // 1.
    std::string const third = mInstance + "/third";
    WriteFile(third);
    path.SetPath(P(third));
    EXPECT_FALSE(Exists(second)) << "the object's current file goes whether recorded or not";
    EXPECT_EQ("FilePathName_2", S(path.GetKey()));

    // An empty path also deletes the current file, like any other replacement.
    path.SetPath(GPathName());
    EXPECT_FALSE(Exists(third));
}

// Each entry pairs a recorded path with what must survive the clean-up. Links are neither followed
// nor removed, paths outside the root or above it through ".." are left alone, the root itself
// stays, and "/" and relative paths delete nothing.
TEST_F(SmartPathName, TheCleanUpDeletesOnlyBelowItsOwnRootWithoutFollowingLinks) {
    std::string const outside = mSandbox.Out();
    WriteFile(outside + "/precious.txt");
    mkdir((outside + "/folder").c_str(), 0700);
    WriteFile(outside + "/folder/inside.txt");

    std::string const leftover = mInstance + "/leftover.pdf";
    WriteFile(leftover);
    // The folder is named by a PID that no longer runs, the form of a folder an ended run left
    // under the root.
    std::string const deadFolder = mRoot + "/" + std::to_string(DeadProcessID());
    mkdir(deadFolder.c_str(), 0700);
    WriteFile(deadFolder + "/job.pdf");
    // getppid names the process that started this one, which is still running, so this folder
    // belongs to a live run and its file stays.
    std::string const liveFolder = mRoot + "/" + std::to_string(getppid());
    mkdir(liveFolder.c_str(), 0700);
    WriteFile(liveFolder + "/live.pdf");
    std::string const fileLink = mInstance + "/link-to-file";
    // Links inside the instance folder that point outside the root: one to a file and one to a
    // folder.
    symlink((outside + "/precious.txt").c_str(), fileLink.c_str());
    std::string const folderLink = mInstance + "/link-to-folder";
    symlink((outside + "/folder").c_str(), folderLink.c_str());

    struct Entry {
        std::string path;
        std::string survivor;  // what must still be there afterwards, empty: nothing
    };
    std::vector<Entry> const entries = {
        {leftover, ""},
        {mInstance + "/vanished.pdf", ""},
        {deadFolder, ""},
        {liveFolder + "/live.pdf", liveFolder + "/live.pdf"},
        {fileLink, outside + "/precious.txt"},
        {fileLink, fileLink},
        {folderLink + "/inside.txt", outside + "/folder/inside.txt"},
        {folderLink, outside + "/folder"},
        {outside + "/precious.txt", outside + "/precious.txt"},
        {outside + "/folder", outside + "/folder/inside.txt"},
        {mRoot, mInstance},
        {mRoot + "/../../out/precious.txt", outside + "/precious.txt"},
        {"/", "/"},
        {"relative/path", ""},
    };
    // Each entry takes the next key, 1 to 14, and MaxCount rises to 14. fileLink is recorded twice
    // under two keys.
    for (Entry const& e : entries)
        Record(e.path);
    GCPTSmartPathName::ClearOldFilePaths();

    for (Entry const& e : entries) {
        if (!e.survivor.empty()) {
            EXPECT_TRUE(Exists(e.survivor)) << e.path;
        }
    }
    // Only these two really go: the instance folder's own file and the dead run's folder with its
    // contents.
    EXPECT_FALSE(Exists(leftover));
    EXPECT_FALSE(Exists(deadFolder));
    EXPECT_EQ(0, CountPathKeys()) << "every record is dropped, deleted or not";
    // After the pass the count is reset to "0", so the next record starts again at key 1.
    EXPECT_EQ("0", Value(cFilePath_GroupId, cFilePath_PrefIdMaxCount));
}

TEST_F(SmartPathName, TheCleanUpLooksOnlyAtTheKeysThatExist) {
    std::string const inRange = mInstance + "/in-range";
    std::string const beyond = mInstance + "/beyond";
    WriteFile(inRange);
    WriteFile(beyond);
    GPreferences::Set(GPreferences::cUserLevel, cFilePath_GroupId, GBuffer("FilePathName_3"), P(inRange));
    GPreferences::Set(GPreferences::cUserLevel, cFilePath_GroupId, GBuffer("FilePathName_12"), P(beyond));
    GPreferences::Set(GPreferences::cUserLevel, cFilePath_GroupId, GBuffer("FilePathName_x"), P(beyond));
    // With a count of 10, key 3 lies in the range 1 to 10, key 12 lies past it, and
    // "FilePathName_x" is no number at all.
    GPreferences::Set(GPreferences::cUserLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount, T("10"));
    GCPTSmartPathName::ClearOldFilePaths();
    EXPECT_FALSE(Exists(inRange));
    EXPECT_TRUE(Exists(beyond)) << "keys past MaxCount and foreign keys are not the list's";
    // The record for key 12 stays as well, not only its file.
    EXPECT_TRUE(GPreferences::Has(GPreferences::cUserLevel, cFilePath_GroupId, GBuffer("FilePathName_12")));

    // A planted count of two billion costs no more than the keys there are.
    GPreferences::Set(GPreferences::cUserLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount, T("2000000000"));
    GCPTSmartPathName::ClearOldFilePaths();
    // With the huge count, key 12 now lies in range, so the pass deletes its file.
    EXPECT_FALSE(Exists(beyond));
    EXPECT_EQ("0", Value(cFilePath_GroupId, cFilePath_PrefIdMaxCount));
}

// Without MaxCount the pass touches no key and does not create a count either.
TEST_F(SmartPathName, WithoutMaxCountTheCleanUpDoesNothing) {
    std::string const file = mInstance + "/kept";
    WriteFile(file);
    GPreferences::Set(GPreferences::cUserLevel, cFilePath_GroupId, GBuffer("FilePathName_1"), P(file));
    GCPTSmartPathName::ClearOldFilePaths();
    EXPECT_TRUE(Exists(file));
    EXPECT_FALSE(GPreferences::Has(GPreferences::cUserLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount));
}

TEST_F(SmartPathName, ARootThatIsNotAPrivateFolderOfOursIsNeverDeletedFrom) {
    std::string const file = mInstance + "/job.pdf";
    WriteFile(file);
    Record(file);
    // Group and others get write permission on the root.
    chmod(mRoot.c_str(), 0777);
    GCPTSmartPathName::ClearOldFilePaths();
    EXPECT_TRUE(Exists(file)) << "a root others may write to is not trusted";
    EXPECT_FALSE(GCPTTemporaryFolder::EnsureRoot()) << "nor taken back: what they put there would stay";
    // A root others could only read or search is closed to them and used.
    chmod(mRoot.c_str(), 0750);
    EXPECT_TRUE(GCPTTemporaryFolder::EnsureRoot());
    struct stat info {};
    ASSERT_EQ(0, lstat(mRoot.c_str(), &info));
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so a leftover group
    // read or search bit would fail this check: EnsureRoot narrowed 0750 to 0700.
    EXPECT_EQ(0700u, info.st_mode & 07777);
    Record(file);
    // chown needs root, so other users skip the ownership case.
    if (geteuid() == 0) {
        // Another user's folder under our root's name (the tests run as root, who can make one).
        ASSERT_EQ(0, chown(mRoot.c_str(), 65534, 65534));
        GCPTSmartPathName::ClearOldFilePaths();
        EXPECT_TRUE(Exists(file)) << "a root owned by someone else is not ours";
        EXPECT_FALSE(GCPTTemporaryFolder::EnsureRoot());
        // Ownership goes back so that the link case below starts from a root this process owns.
        ASSERT_EQ(0, chown(mRoot.c_str(), 0, 0));
    }

    // The root replaced by a link to another folder.
    std::string const elsewhere = mSandbox.Out() + "/elsewhere";
    mkdir(elsewhere.c_str(), 0700);
    WriteFile(elsewhere + "/victim");
    std::string const moved = mSandbox.Root() + "/tmp/moved-root";
    // The real root moves into the sandbox, freeing its name for the link.
    ASSERT_EQ(0, rename(mRoot.c_str(), moved.c_str()));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), mRoot.c_str()));
    // This path resolves through the link to elsewhere/victim.
    Record(mRoot + "/victim");
    GCPTSmartPathName::ClearOldFilePaths();
    EXPECT_TRUE(Exists(elsewhere + "/victim"));
    EXPECT_FALSE(GCPTTemporaryFolder::EnsureRoot());
    // Once the root is refused, no instance folder is given either.
    EXPECT_TRUE(GCPTTemporaryFolder::GetInstanceFolder().IsEmpty());
}

// Starts and stops are counted: only the first Initialize clears what an earlier run left, and
// only the stop that brings the count back to zero clears this run's records.
TEST_F(SmartPathName, StartAndStopOfTheCountedLayerClearTheList) {
    std::string const first = mInstance + "/from-last-run";
    WriteFile(first);
    Record(first);
    GCPTSmartPathName::Initialize();
    EXPECT_FALSE(Exists(first));
    // This raises the count to 2; the file made after it must outlive the inner Finalize.
    GCPTSmartPathName::Initialize();
    std::string const second = mInstance + "/this-run";
    WriteFile(second);
    Record(second);
    GCPTSmartPathName::Finalize();
    EXPECT_TRUE(Exists(second)) << "an inner stop does nothing";
    GCPTSmartPathName::Finalize();
    EXPECT_FALSE(Exists(second));
}
