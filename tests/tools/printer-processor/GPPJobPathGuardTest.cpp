/*
 * Tests GPPJobPathGuard against a real folder tree. A guard built on a folder named through a
 * symbolic link must accept regular files and subfolders below it and report missing ones. It must
 * refuse other file kinds, links, dot components, outside paths, relative paths, the folder itself
 * and embedded zero bytes, each with its expected detail text. A guard on a folder that does not
 * exist reports itself unusable and refuses every path.
 */
#include "printer-processor/GPPJobPathGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/ScopedTempFolder.h"

TEST(GPPJobPathGuard, VerdictsForPathsInsideAndOutside) {
    ScopedTempFolder root;
    const std::string out = root / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((out + "/sub").c_str(), 0700), 0);
    // Three bytes, matching the detail "3" expected for each accepted path to this file.
    std::ofstream(out + "/sub/a.pdf") << "abc";
    ASSERT_EQ(mkfifo((out + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((out + "/sub").c_str(), (out + "/sublink").c_str()), 0);
    // The guard's folder is reached through this link at the root, while sublink is a link inside
    // the folder.
    ASSERT_EQ(symlink(out.c_str(), (root / "outlink").c_str()), 0);

    // The folder given through a link: paths may name it either way, and are opened below its
    // real place.
    const GPPJobPathGuard guard(root / "outlink/");
    ASSERT_TRUE(guard.IsUsable());
    // The zero-byte case is built with std::string(1, '\0') because a string literal would end at
    // the zero.
    struct Case {
        std::string path;
        GPPJobPathGuard::Verdict verdict;
        const char* detail;
    } const cases[] = {
        {root / "outlink/sub/a.pdf", GPPJobPathGuard::cAccepted, "3"},
        {out + "/sub/a.pdf", GPPJobPathGuard::cAccepted, "3"},
        {out + "//sub//a.pdf", GPPJobPathGuard::cAccepted, "3"},
        {out + "/sub", GPPJobPathGuard::cAccepted, "folder"},
        {out + "/sub/none.pdf", GPPJobPathGuard::cMissing, "missing"},
        {out + "/none/a.pdf", GPPJobPathGuard::cMissing, "missing"},
        {out + "/pipe", GPPJobPathGuard::cRefused, "not a regular file"},
        {out + "/sublink/a.pdf", GPPJobPathGuard::cRefused, "symbolic link"},
        {out + "/sublink", GPPJobPathGuard::cRefused, "symbolic link"},
        {out + "/sub/../sub/a.pdf", GPPJobPathGuard::cRefused, "dot component"},
        {out + "/sub/a.pdf/..", GPPJobPathGuard::cRefused, "dot component"},
        {out + "/../out/sub/a.pdf", GPPJobPathGuard::cRefused, "dot component"},
        {out + "/sub/a.pdf/x", GPPJobPathGuard::cRefused, "symbolic link"},
        {out + "x/sub/a.pdf", GPPJobPathGuard::cRefused, "outside folder"},
        {root / "other.pdf", GPPJobPathGuard::cRefused, "outside folder"},
        {"sub/a.pdf", GPPJobPathGuard::cRefused, "not absolute"},
        {"", GPPJobPathGuard::cRefused, "not absolute"},
        {out, GPPJobPathGuard::cRefused, "the folder itself"},
        {out + "/", GPPJobPathGuard::cRefused, "the folder itself"},
        {out + "/sub/a.pdf" + std::string(1, '\0') + "x", GPPJobPathGuard::cRefused, "zero byte"},
    };
    // Each case starts with an empty detail, and the path is streamed on failure so the failing
    // case can be identified.
    for (const Case& c : cases) {
        std::string detail;
        EXPECT_EQ(guard.Check(c.path, detail), c.verdict) << c.path;
        EXPECT_EQ(detail, c.detail) << c.path;
    }
}

TEST(GPPJobPathGuard, MissingFolderRefusesEverything) {
    ScopedTempFolder root;
    const GPPJobPathGuard guard(root / "nowhere");
    EXPECT_FALSE(guard.IsUsable());
    std::string detail;
    EXPECT_EQ(guard.Check(root / "nowhere/a.pdf", detail), GPPJobPathGuard::cRefused);
}
