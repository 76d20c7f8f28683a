/*
 * Tests GPPNoticeLog. Appended notices must become tab-separated lines after any existing content,
 * with tabs, carriage returns, line feeds and backslashes escaped. A new log file must be created
 * with mode 0600, and a path that is a symbolic link must be neither opened nor written through.
 */
#include "printer-processor/GPPNoticeLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/FileFixtures.h"
#include "support/ScopedTempFolder.h"

namespace {

}  // namespace

TEST(GPPNoticeLog, AppendsEscapedTabSeparatedLinesEndingInLineFeeds) {
    ScopedTempFolder root;
    const std::string path = root / "log.txt";
    std::ofstream(path, std::ios::binary) << "earlier\n";
    {
        GPPNoticeLog log(path);
        ASSERT_TRUE(log.IsOpen());
        // The empty last field leaves a trailing tab before the line feed.
        EXPECT_TRUE(log.Append({"1", "a\tb", "c\rd\ne", "back\\slash", ""}));
        EXPECT_TRUE(log.Append({"2"}));
    }
    // A line break inside a field is escaped, so each notice is one line to any reader.
    EXPECT_EQ(ReadFile(path), "earlier\n1\ta\\tb\tc\\rd\\ne\tback\\\\slash\t\n2\n");
}

TEST(GPPNoticeLog, NewFileIsPrivateAndALinkIsNotFollowed) {
    ScopedTempFolder root;
    {
        GPPNoticeLog log(root / "new.txt");
        ASSERT_TRUE(log.IsOpen());
    }
    struct stat info {};
    ASSERT_EQ(stat((root / "new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::ofstream(root / "target.txt") << "keep";
    ASSERT_EQ(symlink((root / "target.txt").c_str(), (root / "link.txt").c_str()), 0);
    GPPNoticeLog linked(root / "link.txt");
    EXPECT_FALSE(linked.IsOpen());
    EXPECT_FALSE(linked.Append({"x"}));
    // The target still holding "keep" shows nothing was written through the link.
    EXPECT_EQ(ReadFile(root / "target.txt"), "keep");
}
