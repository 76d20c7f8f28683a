// PUNIXFreeName: an item gets its name only while nothing stands there, in whichever way the file
// system offers; the cases run again where links, and rename-no-replace as well, are refused.
#include "mac/filesystem/PUNIXFreeName.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/CaseInChild.h"
#include "support/FileFixtures.h"
#include "support/ScopedTempFolder.h"

namespace {

// What the file system of this run refuses: set in a child run under a preloaded library.
std::string Refused() {
    char const* refused = std::getenv("TROVEL_TEST_FILE_SYSTEM");
    return refused != nullptr ? refused : "";
}

std::set<std::string> NamesIn(std::string const& folder) {
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(PUNIXFreeName, AHiddenNameIsBesideItsNameAndFitsAName) {
    std::string const hidden = PUNIXFreeName::HiddenBeside("/out/Brochure Folder");
    ASSERT_EQ(hidden.size(), std::string("/out/.Brochure Folder.").size() + 5);
    EXPECT_EQ(0u, hidden.rfind("/out/.Brochure Folder.", 0)) << hidden;
    for (char const c : hidden.substr(hidden.size() - 5))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << hidden;
    EXPECT_NE(hidden, PUNIXFreeName::HiddenBeside("/out/Brochure Folder"));
    EXPECT_EQ(0u, PUNIXFreeName::HiddenBeside("Package.trovelor").rfind(".Package.trovelor.", 0));
    // "a" and 130 two-byte characters: cut before a whole one, within 255 bytes.
    std::string long_ = "a";
    for (int i = 0; i < 130; ++i)
        long_ += "\xC3\xA9";
    std::string const leaf = PUNIXFreeName::HiddenBeside("/out/" + long_).substr(5);
    EXPECT_EQ(254u, leaf.size());
    EXPECT_EQ("." + long_.substr(0, 247) + ".", leaf.substr(0, 249));
}

// A file, a folder and a link, each named where nothing stands and where each kind of item
// stands: named and gone from its old name, or left where it was with what stood there kept.
TEST(PUNIXFreeName, AnItemIsNamedOnlyWhileNothingStandsThere) {
    ScopedTempFolder folder;
    enum Kind { cFile, cFolder, cLink };
    enum Standing { cNothing, cAFile, cAnEmptyFolder, cAFolder, cALink, cADanglingLink };
    int n = 0;
    for (Kind const kind : {cFile, cFolder, cLink}) {
        for (Standing const standing : {cNothing, cAFile, cAnEmptyFolder, cAFolder, cALink, cADanglingLink}) {
            SCOPED_TRACE(std::to_string(kind) + " onto " + std::to_string(standing));
            std::string const from = folder / ("from" + std::to_string(++n));
            std::string const to = folder / ("to" + std::to_string(n));
            bool made = true;
            if (kind == cFile)
                WriteFile(from, "mine");
            else if (kind == cFolder)
                made = mkdir(from.c_str(), 0755) == 0;
            else
                made = symlink("target", from.c_str()) == 0;
            if (standing == cAFile)
                WriteFile(to, "theirs");
            if (standing == cAnEmptyFolder || standing == cAFolder)
                made = made && mkdir(to.c_str(), 0755) == 0;
            if (standing == cAFolder)
                WriteFile(to + "/inside", "theirs");
            if (standing == cALink)
                made = made && symlink(from.c_str(), to.c_str()) == 0;
            if (standing == cADanglingLink)
                made = made && symlink("nowhere", to.c_str()) == 0;
            ASSERT_TRUE(made);
            struct stat before {};
            lstat(to.c_str(), &before);
            int const answer = PUNIXFreeName::Rename(from, to);
            // Where neither a rename-no-replace nor a link is there, only a folder has a way.
            if (kind != cFolder && Refused() == "no-links-nor-noreplace") {
                EXPECT_EQ(ENOTSUP, answer);
                EXPECT_TRUE(Exists(from));
                continue;
            }
            if (standing == cNothing) {
                EXPECT_EQ(0, answer);
                EXPECT_FALSE(Exists(from));
                if (kind == cFile) {
                    EXPECT_EQ("mine", ReadFile(to));
                } else if (kind == cLink) {
                    EXPECT_EQ("target", std::filesystem::read_symlink(to).string());
                } else {
                    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(to)));
                }
                continue;
            }
            EXPECT_EQ(EEXIST, answer);
            EXPECT_TRUE(Exists(from));
            struct stat after {};
            ASSERT_EQ(0, lstat(to.c_str(), &after));
            EXPECT_EQ(before.st_ino, after.st_ino);
            if (standing == cAFolder) {
                EXPECT_EQ("theirs", ReadFile(to + "/inside"));
            }
        }
    }
}

// A new file placed: under its name, synced, its hidden name gone; refused where anything
// stands, and then removed, what stood there kept.
TEST(PUNIXFreeName, ANewFileIsPlacedOrRemoved) {
    ScopedTempFolder folder;
    const ScopedUmask mask(027);
    std::string const bytes(3 * (1 << 16) + 5, 'b');
    std::string const hidden = PUNIXFreeName::HiddenBeside(folder / "Package.trovelor");
    WriteFile(hidden, bytes);
    EXPECT_EQ(0, PUNIXFreeName::PlaceNewFile(hidden, folder / "Package.trovelor"));
    EXPECT_EQ(bytes, ReadFile(folder / "Package.trovelor"));
    // Made anew at its name where no other way is there, with the mode a new file gets.
    if (Refused() == "no-links-nor-noreplace") {
        EXPECT_EQ(0640, ModeOf(folder / "Package.trovelor"));
    }
    ASSERT_EQ(0, mkdir((folder / "Folder.trovelor").c_str(), 0755));
    ASSERT_EQ(0, symlink("nowhere", (folder / "Dangling.trovelor").c_str()));
    for (char const* taken : {"Package.trovelor", "Folder.trovelor", "Dangling.trovelor"}) {
        SCOPED_TRACE(taken);
        std::string const another = PUNIXFreeName::HiddenBeside(folder / taken);
        WriteFile(another, "another");
        EXPECT_EQ(EEXIST, PUNIXFreeName::PlaceNewFile(another, folder / taken));
        EXPECT_FALSE(Exists(another));
    }
    EXPECT_EQ(bytes, ReadFile(folder / "Package.trovelor"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "Folder.trovelor"));
    EXPECT_EQ((std::set<std::string>{"Package.trovelor", "Folder.trovelor", "Dangling.trovelor"}), NamesIn(folder.Path()));
}

// The cases above where the file system refuses links, and then rename-no-replace too.
TEST(PUNIXFreeNameWays, WhereTheFileSystemRefusesAWayTheNextIsTaken) {
    if (!Refused().empty())
        GTEST_SKIP() << "runs in its parent only";
    char const* sanitizer = std::getenv("ASAN_OPTIONS");
    std::string const asan = std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    struct {
        char const* library;
        char const* refused;
    } const cases[] = {{TROVEL_PRELOAD_NO_LINKS, "no-links"},
                       {TROVEL_PRELOAD_NO_LINKS_NOR_NOREPLACE, "no-links-nor-noreplace"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.refused);
        ChildCaseRun const run = RunCaseInChild(
            "PUNIXFreeName.*", {{"LD_PRELOAD", c.library}, {"ASAN_OPTIONS", asan}, {"TROVEL_TEST_FILE_SYSTEM", c.refused}});
        EXPECT_EQ(0, run.status) << run.log;
        EXPECT_NE(std::string::npos, run.log.find("[  PASSED  ] 3 tests")) << run.log;
    }
}

}  // namespace
