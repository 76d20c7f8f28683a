// HostFreeName: a folder named only while nothing stands at its name, and never a folder left at
// the name by a naming that failed; the hidden names the host's files and packages are made under.
// HostNewFileWays runs these cases again where links, and rename-no-replace too, are refused.
#include "hostsdk/files/HostFreeName.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>

#include "support/FileFixtures.h"
#include "support/ScopedTempFolder.h"

namespace {

dev_t DeviceOf(const std::string& folder) {
    struct stat info {};
    stat(folder.c_str(), &info);
    return info.st_dev;
}

// ".<leaf>.XXXXX": the pattern the start-up sweep knows a half package by.
TEST(HostFreeName, AHiddenNameIsBesideItsNameWithFiveRandomLettersOrDigits) {
    const std::string hidden = HostFreeName::HiddenBeside("/out/Brochure Folder");
    ASSERT_EQ(std::string("/out/.Brochure Folder.").size() + 5, hidden.size());
    EXPECT_EQ(0u, hidden.rfind("/out/.Brochure Folder.", 0)) << hidden;
    for (const char c : hidden.substr(hidden.size() - 5))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << hidden;
    EXPECT_EQ(255u, HostFreeName::HiddenBeside("/out/" + std::string(300, 'x')).size() - 5);
}

// A folder takes a free name; where anything stands it stays where it was, and what stands there
// stays as it was; a folder that went before it was named leaves nothing at the name.
TEST(HostFreeName, AFolderIsNamedOnlyWhileTheNameIsFreeAndAFailureLeavesNoFolder) {
    ScopedTempFolder folder;
    const dev_t device = DeviceOf(folder.Path());
    const auto hidden = [&](const std::string& name) {
        const std::string made = HostFreeName::HiddenBeside(folder / name);
        std::filesystem::create_directory(made);
        WriteFile(made + "/inside", name);
        return made;
    };
    std::string from = hidden("Free");
    EXPECT_EQ(0, HostFreeName::PlaceFolder(from, folder / "Free", device));
    EXPECT_EQ("Free", ReadFile(folder / "Free/inside"));
    EXPECT_FALSE(Exists(from));

    WriteFile(folder / "File", "theirs");
    ASSERT_TRUE(std::filesystem::create_directory(folder / "Empty"));
    std::filesystem::create_symlink(folder / "nowhere", folder / "Dangling");
    for (const char* taken : {"Free", "File", "Empty", "Dangling"}) {
        SCOPED_TRACE(taken);
        from = hidden(taken);
        EXPECT_EQ(EEXIST, HostFreeName::PlaceFolder(from, folder / taken, device));
        EXPECT_EQ(taken, ReadFile(from + "/inside"));
        std::filesystem::remove_all(from);
    }
    EXPECT_EQ("Free", ReadFile(folder / "Free/inside"));
    EXPECT_EQ("theirs", ReadFile(folder / "File"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "Empty"));

    from = hidden("Gone");
    std::filesystem::remove_all(from);
    EXPECT_EQ(ENOENT, HostFreeName::PlaceFolder(from, folder / "Gone", device));
    EXPECT_FALSE(Exists(folder / "Gone"));
}

}  // namespace
