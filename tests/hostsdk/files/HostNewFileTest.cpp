#include "hostsdk/files/HostNewFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostFaults.h"
#include "support/FileFixtures.h"
#include "support/ForkedChild.h"
#include "support/ScopedTempFolder.h"

namespace {

// The names in a folder.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The way new files are made in `folder` by this process: the one the run under a preloaded
// library that takes links away names, else the first the folder's file system takes.
std::string WayIn(const std::string& folder) {
    if (const char* way = std::getenv("TROVEL_TEST_NEW_FILE_WAY"))
        return way;
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return "hidden";
    close(descriptor);
    return "unnamed";
}

TEST(HostNewFile, IsWrittenWholeUnderItsNameWithTheUsersModeAndNoTemporaryLeft) {
    ScopedTempFolder folder;
    const ScopedUmask mask(022);
    bool taken = true;
    std::string error;
    ASSERT_TRUE(HostNewFile::WriteText(folder / "Sections.indd", "one", taken, error)) << error;
    EXPECT_FALSE(taken);
    EXPECT_EQ("one", ReadFile(folder / "Sections.indd"));
    EXPECT_EQ(0644, ModeOf(folder / "Sections.indd"));
    EXPECT_EQ((std::set<std::string>{"Sections.indd"}), NamesIn(folder.Path()));
}

// Whatever stands at the name stays as it is: a file, a folder, a link, one that leads nowhere too.
TEST(HostNewFile, NothingStandingAtTheNameIsReplaced) {
    ScopedTempFolder folder;
    WriteFile(folder / "file", "mine");
    ASSERT_TRUE(std::filesystem::create_directory(folder / "folder"));
    std::filesystem::create_symlink(folder / "file", folder / "link");
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");
    for (const char* leaf : {"file", "folder", "link", "dangling"}) {
        SCOPED_TRACE(leaf);
        bool taken = false;
        std::string error;
        EXPECT_FALSE(HostNewFile::WriteText(folder / leaf, "other", taken, error));
        EXPECT_TRUE(taken);
        EXPECT_NE(error.find(folder / leaf), std::string::npos) << error;
    }
    EXPECT_EQ("mine", ReadFile(folder / "file"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "folder"));
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
    EXPECT_EQ((std::set<std::string>{"file", "folder", "link", "dangling"}), NamesIn(folder.Path()));
}

TEST(HostNewFile, AFolderThatIsNotThereIsAReasonNotATakenName) {
    ScopedTempFolder folder;
    bool taken = true;
    std::string error;
    EXPECT_FALSE(HostNewFile::WriteText(folder / "absent/Sections.indd", "one", taken, error));
    EXPECT_FALSE(taken);
    EXPECT_EQ(folder / "absent/Sections.indd: cannot be written: No such file or directory", error);
}

// A writer killed while writing leaves nothing where the file system has unnamed files; else a
// hidden temporary beside the name, the name staying free; and only where it has no
// rename-no-replace either, the cut file under the name.
TEST(HostNewFile, AWriterKilledWhileWritingLeavesWhatItsWayLeaves) {
    ScopedTempFolder folder;
    // One file written whole first: from then on the process knows the way the folder takes.
    bool taken = true;
    std::string error;
    ASSERT_TRUE(HostNewFile::WriteText(folder / "First.indd", "first", taken, error)) << error;
    const std::string file = folder / "Sections.indd";
    const std::string half(1 << 16, 'x');
    ForkedChild child([&](ForkedChild& self) {
        HostNewFile made(file);
        std::string error;
        if (!made.Open(error) || !made.Write(half.data(), half.size(), error))
            return 1;
        self.Signal();
        self.AwaitGo();
        return 2;
    });
    ASSERT_TRUE(child.AwaitSignal());
    child.Kill();
    EXPECT_EQ(-2, child.Wait());
    std::set<std::string> left = NamesIn(folder.Path());
    left.erase("First.indd");
    const std::string way = WayIn(folder.Path());
    SCOPED_TRACE(way);
    if (way == "unnamed") {
        EXPECT_EQ(std::set<std::string>{}, left);
    } else if (way == "hidden") {
        ASSERT_EQ(1u, left.size());
        EXPECT_EQ(0u, left.begin()->rfind(".Sections.indd.", 0)) << *left.begin();
        EXPECT_EQ(half, ReadFile(folder / *left.begin()));
    } else {
        EXPECT_EQ(std::set<std::string>{"Sections.indd"}, left);
        EXPECT_EQ(half, ReadFile(file));
    }
}

// A failure the writer sees removes what it made, in every way: the name stays free.
TEST(HostNewFile, AFailureBeforeTheNameIsGivenLeavesNothing) {
    ScopedTempFolder folder;
    bool taken = true;
    std::string error;
    ASSERT_TRUE(HostNewFile::WriteText(folder / "First.indd", "first", taken, error)) << error;
    HostCallLog::Clear();
    HostFaults::Reset();
    HostFaults::Arm("HostNewFile::Commit", 1);
    EXPECT_FALSE(HostNewFile::WriteText(folder / "Sections.indd", "second", taken, error));
    HostFaults::Reset();
    EXPECT_FALSE(taken);
    EXPECT_EQ(folder / "Sections.indd: could not be written", error);
    EXPECT_EQ(std::vector<std::string>{"HostNewFile::Commit " + folder / "Sections.indd" + " -> injected failure"},
              HostCallLog::Calls());
    EXPECT_EQ(std::set<std::string>{"First.indd"}, NamesIn(folder.Path()));
}

// A folder removed while a file in it is written fails that file with the reason; the next file,
// in another folder of the same file system, is made the way that file system takes, as before:
// a name's folder gone says nothing of the file system.
TEST(HostNewFile, AFolderRemovedDuringOneSaveChangesNotHowTheNextIsMade) {
    ScopedTempFolder folder;
    const std::string way = WayIn(folder.Path());
    ASSERT_TRUE(std::filesystem::create_directory(folder / "gone"));
    {
        HostNewFile made(folder / "gone/A.txt");
        std::string error;
        ASSERT_TRUE(made.Open(error) && made.Write("a", 1, error)) << error;
        std::filesystem::remove_all(folder / "gone");
        // The exclusive way has given the name already: the file went with its folder.
        if (way != "exclusive") {
            EXPECT_FALSE(made.Commit(error));
            EXPECT_EQ(folder / "gone/A.txt: cannot be written: No such file or directory", error);
            EXPECT_FALSE(made.Taken());
        }
    }
    HostNewFile next(folder / "B.txt");
    std::string error;
    ASSERT_TRUE(next.Open(error) && next.Write("b", 1, error)) << error;
    // While it is written: nothing under an unnamed file's way, one hidden temporary under the
    // hidden way, the name itself under the exclusive way.
    const std::set<std::string> writing = NamesIn(folder.Path());
    SCOPED_TRACE(way);
    if (way == "unnamed") {
        EXPECT_EQ(std::set<std::string>{}, writing);
    } else if (way == "hidden") {
        ASSERT_EQ(1u, writing.size());
        EXPECT_EQ(0u, writing.begin()->rfind(".B.txt.", 0)) << *writing.begin();
    } else {
        EXPECT_EQ(std::set<std::string>{"B.txt"}, writing);
    }
    ASSERT_TRUE(next.Commit(error)) << error;
    EXPECT_EQ("b", ReadFile(folder / "B.txt"));
    EXPECT_EQ(std::set<std::string>{"B.txt"}, NamesIn(folder.Path()));
}

// A file that replaces (a PDF whose name the caller holds) is renamed over a file of its name,
// whole, and leaves no temporary; what is not a file stays.
TEST(HostNewFile, AReplacingFileTakesTheNameOfAFileButNotOfAFolder) {
    ScopedTempFolder folder;
    WriteFile(folder / "A.pdf", "old");
    ASSERT_TRUE(std::filesystem::create_directory(folder / "B.pdf"));
    for (int round = 0; round < 2; ++round) {
        HostNewFile made(folder / "A.pdf", HostNewFile::Replacing::File);
        std::string error;
        const std::string text = "new " + std::to_string(round);
        ASSERT_TRUE(made.Open(error) && made.Write(text.data(), text.size(), error) && made.Commit(error)) << error;
        EXPECT_EQ(text, ReadFile(folder / "A.pdf"));
    }
    std::string error;
    {
        HostNewFile made(folder / "B.pdf", HostNewFile::Replacing::File);
        EXPECT_FALSE(made.Open(error) && made.Write("x", 1, error) && made.Commit(error));
    }
    EXPECT_EQ(folder / "B.pdf: cannot be written: Is a directory", error);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "B.pdf"));
    EXPECT_EQ((std::set<std::string>{"A.pdf", "B.pdf"}), NamesIn(folder.Path()));
}

// Writers in several processes, let go at once, each for the same name: exactly one gets it,
// with its whole text; the others are told it is taken.
TEST(HostNewFile, OfWritersAtOnceForOneNameExactlyOneGetsIt) {
    ScopedTempFolder folder;
    const std::string file = folder / "Sections.indd";
    constexpr int cWriters = 8;
    std::vector<std::unique_ptr<ForkedChild>> writers;
    for (int i = 0; i < cWriters; ++i)
        writers.push_back(std::make_unique<ForkedChild>([&, i](ForkedChild& self) {
            const std::string text = "writer " + std::to_string(i) + std::string(1 << 16, '.');
            self.Signal();
            if (!self.AwaitGo())
                return 3;
            bool taken = false;
            std::string error;
            if (HostNewFile::WriteText(file, text, taken, error))
                return 0;
            return taken ? 1 : 2;
        }));
    for (auto& writer : writers)
        ASSERT_TRUE(writer->AwaitSignal());
    for (auto& writer : writers)
        writer->Go();
    int won = -1;
    int lost = 0;
    for (int i = 0; i < cWriters; ++i) {
        const int status = writers[static_cast<std::size_t>(i)]->Wait();
        if (status == 0) {
            EXPECT_EQ(-1, won) << "two writers got the name";
            won = i;
        } else {
            EXPECT_EQ(1, status) << "writer " << i;
            ++lost;
        }
    }
    ASSERT_NE(-1, won);
    EXPECT_EQ(cWriters - 1, lost);
    EXPECT_EQ("writer " + std::to_string(won) + std::string(1 << 16, '.'), ReadFile(file));
    EXPECT_EQ((std::set<std::string>{"Sections.indd"}), NamesIn(folder.Path()));
}

// The tests above, the free names', the untitled saves' and a package's with its report and one
// placed where a folder was put at its name, run again in a process
// whose link calls fail as on a file system without hard links (vfat, exFAT, some FUSE and SMB
// mounts), and then without rename-no-replace too: each still makes its files, replacing
// nothing, the next way.
TEST(HostNewFileWays, WhereTheFileSystemRefusesAWayTheNextIsTaken) {
    const struct {
        const char* library;
        const char* way;
    } cases[] = {{TROVEL_PRELOAD_NO_LINKS, "hidden"}, {TROVEL_PRELOAD_NO_LINKS_NOR_NOREPLACE, "exclusive"}};
    ScopedTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        const std::string output = folder / (std::string(c.way) + ".txt");
        ForkedChild run([&](ForkedChild&) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
                return 90;
            const char* sanitizer = std::getenv("ASAN_OPTIONS");
            // The preloaded library comes before the sanitizer's runtime.
            const std::string asan = std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
            setenv("LD_PRELOAD", c.library, 1);
            setenv("TROVEL_TEST_NEW_FILE_WAY", c.way, 1);
            // All of the cases named, whatever share of the cases this process was given.
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
            unsetenv("GTEST_SHARD_STATUS_FILE");
            execl("/proc/self/exe", "test_hostsdk",
                  "--gtest_filter=HostNewFile.*:HostFreeName.*:"
                  "HostPackageCommandTest.APackageHoldsTheDocumentItsFontsAndTheReport:"
                  "HostPackageCommandTest.APackageNeverTakesTheNameOfAFolderPutThereWhileItIsMade:"
                  "HostPackageCommandTest.SavesIntoOneFolderKeepEveryFileAndTakeTheNextFreeNumber:"
                  "HostPackageCommandTest.ASaveAmongManyTakenNamesWritesItsFileOnce",
                  static_cast<char*>(nullptr));
            return 91;
        });
        EXPECT_EQ(0, run.Wait(10 * 60 * 1000)) << ReadFile(output);
        const std::string said = ReadFile(output);
        for (const char* test : {"HostNewFile.AWriterKilledWhileWritingLeavesWhatItsWayLeaves",
                                 "HostNewFile.AFolderRemovedDuringOneSaveChangesNotHowTheNextIsMade",
                                 "HostFreeName.AFolderIsNamedOnlyWhileTheNameIsFreeAndAFailureLeavesNoFolder",
                                 "HostPackageCommandTest.APackageHoldsTheDocumentItsFontsAndTheReport",
                                 "HostPackageCommandTest.APackageNeverTakesTheNameOfAFolderPutThereWhileItIsMade",
                                 "HostPackageCommandTest.ASaveAmongManyTakenNamesWritesItsFileOnce"})
            EXPECT_NE(std::string::npos, said.find(std::string("[       OK ] ") + test)) << said;
    }
}

}  // namespace
