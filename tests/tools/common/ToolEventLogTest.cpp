/*
 * Checks the line-per-event file that ToolEventLog writes and what it refuses. ReadEvents parses
 * the file one line at a time into JSON objects. The first case opens two logs on one path under
 * two program names and writes three events, then checks each line's fields and that the times
 * rise within clock readings taken before and after. The second case checks that an unopened log
 * accepts writes and that Open refuses a symbolic link and a missing folder.
 */
#include "common/ToolEventLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "support/ScopedTempFolder.h"

namespace {

// A line that is not JSON fails the case but still adds an empty object, so the count stays one
// per line.
std::vector<QJsonObject> ReadEvents(const std::string& path) {
    std::ifstream in(path);
    std::vector<QJsonObject> events;
    for (std::string line; std::getline(in, line);) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        events.push_back(document.object());
    }
    return events;
}

TEST(ToolEventLogTest, EachLineIsOneJsonObjectWithItsFieldsAndTheTimeOfOneClock) {
    ScopedTempFolder folder;
    const std::string path = folder / "events.jsonl";
    const std::int64_t before = ToolEventLog::NowMicroseconds();
    {
        ToolEventLog first;
        ToolEventLog second;
        ASSERT_TRUE(first.Open(path, "one"));
        ASSERT_TRUE(second.Open(path, "two"));
        EXPECT_TRUE(first.Write("opened", {{"name", "Mein \"Buch\"\n\\ 日本"}, {"pages", 3}, {"done", true}}));
        EXPECT_TRUE(second.Write("notice", {{"size", static_cast<std::int64_t>(1) << 40}}));
        EXPECT_TRUE(first.Write("ended"));
    }
    const std::int64_t after = ToolEventLog::NowMicroseconds();
    const std::vector<QJsonObject> events = ReadEvents(path);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["program"].toString(), "one");
    EXPECT_EQ(events[0]["event"].toString(), "opened");
    EXPECT_EQ(events[0]["name"].toString().toStdString(), "Mein \"Buch\"\n\\ 日本");
    EXPECT_EQ(events[0]["pages"].toInt(), 3);
    EXPECT_TRUE(events[0]["done"].isBool());
    EXPECT_EQ(events[1]["program"].toString(), "two");
    EXPECT_EQ(static_cast<std::int64_t>(events[1]["size"].toDouble()), static_cast<std::int64_t>(1) << 40);
    EXPECT_EQ(events[2]["event"].toString(), "ended");
    // Starting from `before`, each time must be no earlier than the one before it, across both
    // logs.
    std::int64_t last = before;
    for (const QJsonObject& event : events) {
        const auto time = static_cast<std::int64_t>(event["time_us"].toDouble());
        EXPECT_GE(time, last);
        last = time;
        EXPECT_GT(event["pid"].toInt(), 0);
    }
    EXPECT_LE(last, after);
}

TEST(ToolEventLogTest, WithoutAFileNothingIsWrittenAndALinkIsNotFollowed) {
    ScopedTempFolder folder;
    ToolEventLog none;
    EXPECT_FALSE(none.IsOpen());
    // An unopened log writes nothing, and the write still reports success.
    EXPECT_TRUE(none.Write("anything"));
    std::ofstream(folder / "target") << "";
    ASSERT_EQ(symlink((folder / "target").c_str(), (folder / "link").c_str()), 0);
    ToolEventLog linked;
    // Refused although the link's target exists.
    EXPECT_FALSE(linked.Open(folder / "link", "x"));
    EXPECT_FALSE(linked.Open(folder / "absent/events", "x"));
}

}  // namespace
