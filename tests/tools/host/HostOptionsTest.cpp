/*
 * Checks how the host's command line becomes HostOptions and how a script file becomes steps.
 * Parse passes the arguments to HostOptions::Parse as main would get them. The cases show repeated
 * options kept in order, IDs given in hexadecimal with 0x or 0X or in decimal, and every unusable
 * command line refused with an error that is not empty.
 */
#include "host/HostOptions.h"

#include <gtest/gtest.h>

#include "host/HostScript.h"
#include "support/ScopedTempFolder.h"

#include <fstream>

namespace {

// Takes the vector by value and puts the program's name in front, so the option list starts at
// index 1 of an argc and argv like main's.
bool Parse(std::vector<const char*> arguments, HostOptions& options, std::string& error) {
    arguments.insert(arguments.begin(), "trovel-host");
    return HostOptions::Parse(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(HostOptionsTest, ReadsRepeatedOptionsInOrder) {
    HostOptions options;
    std::string error;
    // 1674240 is decimal for 0x198C00, and "0X1206" shows the upper-case prefix is read. The
    // bundle may stand between options, and --calls takes no value.
    ASSERT_TRUE(Parse({"--document", "a.json", "B.plugin", "--document", "b.json", "--book", "c.json", "--run",
                       "0x198C04", "--run", "1674240", "--unit", "0X1206", "--fail", "IMenuManager#2", "--calls", "--save-folder", "/x/new", "--pace", "700"},
                      options, error))
        << error;
    EXPECT_EQ(options.bundle, "B.plugin");
    EXPECT_EQ(options.documents, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(options.books, (std::vector<std::string>{"c.json"}));
    EXPECT_EQ(options.runs, (std::vector<std::uint32_t>{0x198C04, 0x198C00}));
    EXPECT_EQ(options.unit, 0x1206u);
    EXPECT_EQ(options.faults, (std::vector<std::string>{"IMenuManager#2"}));
    EXPECT_TRUE(options.calls);
    EXPECT_EQ(options.saveFolder, "/x/new");
    EXPECT_EQ(options.paceMs, 700);
}

// --check reads a file and ends: it needs no bundle, and takes none.
TEST(HostOptionsTest, ACheckNeedsNoBundle) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--check", "book.json", "--events", "e.jsonl"}, options, error)) << error;
    EXPECT_EQ(options.check, "book.json");
    EXPECT_EQ(options.events, "e.jsonl");
    EXPECT_TRUE(options.bundle.empty());
    // A bundle given beside --check is refused, and the error names it.
    EXPECT_FALSE(Parse({"--check", "book.json", "A.plugin"}, options, error));
    EXPECT_EQ(error, "--check loads no bundle: A.plugin");
}

TEST(HostOptionsTest, RejectsWhatCannotRun) {
    const std::vector<std::vector<const char*>> cases = {
        {},                                 // no bundle
        {"A.plugin", "B.plugin"},           // two bundles
        {"A.plugin", "--run"},              // no value
        {"A.plugin", "--run", "0x"},        // no digits
        {"A.plugin", "--run", "0x100000000"},  // above 32 bits
        {"A.plugin", "--run", "-1"},
        {"A.plugin", "--unit", "12a"},
        {"A.plugin", "--what", "x"},
        {"A.plugin", "--save-folder"},
        {"A.plugin", "--pace", "0x10"},     // milliseconds are decimal
        {"A.plugin", "--pace", "60001"},
    };
    // Each case must fail with an error; the failure message shows its last argument.
    for (const auto& arguments : cases) {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(Parse(arguments, options, error)) << (arguments.empty() ? "" : arguments.back());
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostScriptTest, ReadsStepsAndSkipsCommentsAndBlankLines) {
    ScopedTempFolder folder;
    std::ofstream(folder / "script") << "# choices\n\nbutton OK\r\n  choose  Trovelor A  \npress-ok\n";
    HostScript script;
    std::string error;
    ASSERT_TRUE(script.Read(folder / "script", error)) << error;
    ASSERT_EQ(script.Steps().size(), 3u);
    EXPECT_EQ(script.Steps()[0].word, "button");
    EXPECT_EQ(script.Steps()[0].value, "OK");
    EXPECT_EQ(script.Steps()[1].line, 4);
    EXPECT_EQ(script.Steps()[1].value, "Trovelor A");
    EXPECT_EQ(script.Steps()[2].word, "press-ok");
    EXPECT_EQ(script.Steps()[2].value, "");
}

TEST(HostScriptTest, ALineThatIsNoStepOrAMissingFileIsAnError) {
    ScopedTempFolder folder;
    std::ofstream(folder / "script") << "button OK\nbutton=OK\n";
    HostScript script;
    std::string error;
    EXPECT_FALSE(script.Read(folder / "script", error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(script.Read(folder / "absent", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

}  // namespace
