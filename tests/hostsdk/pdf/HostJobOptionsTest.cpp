/*
 * Checks HostJobOptions: Parse turns job options text into HostPdfSettings, Format writes settings
 * as such text, and Read loads a file from disk and parses it. Keys the text leaves out come back
 * at their defaults. A refused text or file leaves the settings untouched and explains itself in
 * the error string, which for a bad line begins with "line ". Format's output parses back to equal
 * settings, and numbers use a decimal point whatever the numeric locale.
 */
#include "hostsdk/pdf/HostJobOptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <fstream>

#include "support/ScopedTempFolder.h"

namespace {

TEST(HostJobOptionsTest, ReadsEveryKeyAndKeepsDefaultsForOthers) {
    HostPdfSettings settings;
    // colorBars is set before parsing yet is false in expected: Parse starts from defaults, not
    // from the caller's settings.
    settings.colorBars = true;
    std::string error;
    // Lines here end in "\r\n", a lone "\r" or "\n". The "#" line and the empty line are skipped,
    // and spaces around keys, "=" and values are ignored.
    ASSERT_TRUE(HostJobOptions::Parse("# job\r\n\r\nspreads = true\rbleedTop=4.5\n  marksWeight =  0.125 \n",
                                      settings, error))
        << error;
    HostPdfSettings expected;
    expected.spreads = true;
    expected.bleed.top = 4.5;
    expected.marksWeight = 0.125;
    EXPECT_EQ(settings, expected);
    // What Format writes reads back as the same settings.
    expected.useDocumentBleed = expected.includeSlug = expected.cropMarks = expected.bleedMarks = true;
    expected.registrationMarks = expected.colorBars = expected.pageInformation = true;
    expected.bleed = {1, 2, 3, 4.25};
    expected.marksOffset = 72;
    ASSERT_TRUE(HostJobOptions::Parse(HostJobOptions::Format(expected), settings, error)) << error;
    EXPECT_EQ(settings, expected);
}

struct InvalidOptions {
    const char* name;
    const char* text;
};

void PrintTo(InvalidOptions const& options, std::ostream* os) { *os << options.text; }

class HostJobOptionsInvalid : public ::testing::TestWithParam<InvalidOptions> {};

TEST_P(HostJobOptionsInvalid, IsRefusedByLineAndChangesNothing) {
    HostPdfSettings settings;
    settings.cropMarks = true;
    std::string error;
    EXPECT_FALSE(HostJobOptions::Parse(GetParam().text, settings, error));
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    EXPECT_TRUE(settings.cropMarks);
}

// These cases probe the edges of the limits: marksOffset 72 and marksWeight 0.125 pass in the
// first test, while 73, 0 and 10.5 fail here. 1e999 overflows a double, and "1,5" and "1pt" leave
// text after the number.
INSTANTIATE_TEST_SUITE_P(Lines, HostJobOptionsInvalid,
                         ::testing::Values(InvalidOptions{"NotABoolean", "spreads = yes"},
                                           InvalidOptions{"KeyAlone", "spreads"},
                                           InvalidOptions{"UnknownKey", "colour = true"},
                                           InvalidOptions{"KeyTwice", "spreads = true\nspreads = false"},
                                           InvalidOptions{"NegativeBleed", "bleedTop = -1"},
                                           InvalidOptions{"BleedAboveTheLimit", "bleedTop = 433"},
                                           InvalidOptions{"BleedOverflows", "bleedTop = 1e999"},
                                           InvalidOptions{"BleedNotANumber", "bleedTop = nan"},
                                           InvalidOptions{"DecimalComma", "bleedTop = 1,5"},
                                           InvalidOptions{"NumberWithUnit", "bleedTop = 1pt"},
                                           InvalidOptions{"MarksOffsetAboveTheLimit", "marksOffset = 73"},
                                           InvalidOptions{"MarksWeightZero", "marksWeight = 0"},
                                           InvalidOptions{"MarksWeightAboveTheLimit", "marksWeight = 10.5"},
                                           InvalidOptions{"NoKey", "= true"},
                                           InvalidOptions{"NoValue", "bleedTop ="}),
                         [](::testing::TestParamInfo<InvalidOptions> const& info) {
                             return std::string(info.param.name);
                         });

TEST(HostJobOptionsTest, AnOversizedOrAbsentFileIsRefused) {
    HostPdfSettings settings;
    std::string error;
    // 65,537 bytes of "#" is one byte over 64 KiB; it is all comment, so only its size refuses it.
    EXPECT_FALSE(HostJobOptions::Parse(std::string(64 * 1024 + 1, '#'), settings, error));
    ScopedTempFolder folder;
    EXPECT_FALSE(HostJobOptions::Read(folder / "absent", settings, error));
    EXPECT_EQ(error, folder / "absent: cannot be read: No such file or directory");
}

// Job options are read as the host reads every file it takes: what is not a regular file is
// refused at once with what it is (a pipe without a writer never holds the reader, a device is
// never read on and on), and of a huge file no more than the largest size and a byte is read.
TEST(HostJobOptionsTest, WhatIsNotASmallRegularFileIsRefusedAtOnce) {
    ScopedTempFolder folder;
    const std::string pipe = folder / "pipe.joboptions";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string sparse = folder / "sparse.joboptions";
    // The comma expression makes an empty file through a temporary ofstream, then truncate extends
    // it to 3 << 30 bytes (3 GiB) as a sparse file, so nothing of that size is written.
    ASSERT_EQ(truncate((std::ofstream(sparse), sparse.c_str()), off_t(3) << 30), 0);
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
            {pipe, pipe + ": is not a regular file (a named pipe)"},
            {"/dev/zero", "/dev/zero: is not a regular file (a device)"},
            {folder.Path(), folder.Path() + ": is not a regular file (a folder)"},
            {sparse, sparse + ": larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        HostPdfSettings settings;
        settings.spreads = true;
        std::string error;
        EXPECT_FALSE(HostJobOptions::Read(c.file, settings, error)) << c.file;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(settings.spreads) << "the settings are left as they were";
    }
}

TEST(HostJobOptionsTest, NumbersAreReadInTheCLocale) {
    // A de_DE numeric locale uses a decimal comma, so code going by the current C locale would
    // misread "1.5". setlocale gives null when that locale is missing.
    const char* before = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (before == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated (scripts/install-deps makes it)";
    HostPdfSettings settings;
    std::string error;
    EXPECT_TRUE(HostJobOptions::Parse("bleedTop = 1.5", settings, error)) << error;
    EXPECT_EQ(settings.bleed.top, 1.5);
    EXPECT_NE(HostJobOptions::Format(settings).find("bleedTop = 1.5\n"), std::string::npos);
    // This line is reached even after a failed EXPECT, so later tests run in the C locale again.
    std::setlocale(LC_NUMERIC, "C");
}

// A written file reads back as the same settings, whatever digits a number had.
TEST(HostJobOptionsTest, WrittenNumbersReadBackExactly) {
    HostPdfSettings settings;
    std::string error;
    // No double holds the 22-digit weight exactly, so it must round-trip through whatever digits
    // Format writes, while 0.1 and 6 come back as "0.1" and "6".
    ASSERT_TRUE(HostJobOptions::Parse("bleedTop = 0.1\nmarksOffset = 6\nmarksWeight = 0.5555555555555555555555", settings,
                                      error))
        << error;
    const std::string written = HostJobOptions::Format(settings);
    EXPECT_NE(written.find("bleedTop = 0.1\n"), std::string::npos) << written;
    EXPECT_NE(written.find("marksOffset = 6\n"), std::string::npos) << written;
    HostPdfSettings again;
    ASSERT_TRUE(HostJobOptions::Parse(written, again, error)) << error;
    EXPECT_TRUE(again == settings) << written;
}

}  // namespace
