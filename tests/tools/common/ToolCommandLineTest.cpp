#include "common/ToolCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An argument is bytes: every argument, UTF-8 or not, comes back from the parser's text as given.
TEST(ToolCommandLineTest, EveryArgumentComesBackAsTheBytesGiven) {
    std::vector<std::string> given = {"plain.json", "caf\xC3\xA9/\xE2\x82\xAC \xF0\x9F\x98\x80", "u\xFF.json",
                                      "caf\xE9/b.json", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xEF\xBF\xBD",
                                      "name\n", "\xF4\x90\x80\x80x"};
    for (int byte = 1; byte < 256; ++byte)
        given.push_back(std::string(1, static_cast<char>(byte)) + "\xC3\xA9");
    std::vector<char const*> argv = {"program"};
    for (std::string const& argument : given)
        argv.push_back(argument.c_str());
    QStringList const texts = ToolCommandLine::Arguments(static_cast<int>(argv.size()), argv.data(), "program");
    ASSERT_EQ(texts.size(), static_cast<int>(argv.size()));
    for (std::size_t i = 0; i < given.size(); ++i)
        EXPECT_EQ(ToolCommandLine::Bytes(texts[static_cast<int>(i) + 1]), given[i]) << i;
    // UTF-8 reads as the text it is.
    EXPECT_EQ(texts[2], QString::fromUtf8("caf\xC3\xA9/\xE2\x82\xAC \xF0\x9F\x98\x80"));
}

}  // namespace
