#include "hostsdk/files/HostNewFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// A writer killed before its file got its name leaves the name free: never a cut file under it.
TEST(HostNewFile, AWriterKilledBeforeItsCommitLeavesTheNameFree) {
    ScopedTempFolder folder;
    const std::string file = folder / "Sections.indd";
    ForkedChild child([&](ForkedChild& self) {
        HostNewFile made(file);
        std::string error;
        const std::string half(1 << 16, 'x');
        if (!made.Open(error) || !made.Write(half.data(), half.size(), error))
            return 1;
        self.Signal();
        self.AwaitGo();
        return 2;
    });
    ASSERT_TRUE(child.AwaitSignal());
    child.Kill();
    EXPECT_EQ(-2, child.Wait());
    EXPECT_FALSE(std::filesystem::exists(file));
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

}  // namespace
