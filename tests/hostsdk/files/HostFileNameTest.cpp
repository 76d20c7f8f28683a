/*
 * Checks the HostFileName functions that turn names into host file names of at most
 * HostFileName::cMaxBytes bytes. OfDocument adds the ".indd" extension, Fit and OfCopy keep a
 * name's own extension, and Numbered puts a number before that extension. Two parameterized suites
 * run each table row through one set of assertions, and the remaining tests are plain checks. Long
 * names are built from repeated bytes so that each cut point can be counted.
 */
#include "hostsdk/files/HostFileName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Builds long UTF-8 names from one multi-byte character; a times of zero or less gives an empty
// string.
std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

struct NameCase {
    const char* what;
    std::string name;  // the document's name
    std::string file;  // the name of its file
};

// GoogleTest finds this through argument lookup, so a failing row prints its what label instead of
// raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class HostFileNameTest : public ::testing::TestWithParam<NameCase> {};

// One ".indd", at most 248 bytes, cut before it and before a whole character ("é" is two bytes,
// "€" three).
TEST_P(HostFileNameTest, ADocumentsFileKeepsOneExtensionAndWholeCharacters) {
    const std::string file = HostFileName::OfDocument(GetParam().name);
    EXPECT_EQ(GetParam().file, file);
    EXPECT_LE(file.size(), HostFileName::cMaxBytes);
    // Feeding the result back checks that a name already cut and ending in ".indd" comes through
    // unchanged.
    EXPECT_EQ(file, HostFileName::OfDocument(file)) << "a file's name is its own file's name";
}

// The rows trace the bound: 243 bytes plus ".indd" is 248, so names of 244 and 251 bytes are cut
// back to 243. Also, 121 "é" take 242 bytes and fit, while 122 would need 249. A 242-byte stem
// plus a three-byte "€" would end at 250, so the whole "€" is dropped. The "X.INDD" row shows that
// the extension match is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
        Names, HostFileNameTest,
        ::testing::Values(NameCase{"short", "Untitled-1", "Untitled-1.indd"},
                          NameCase{"already ending in the extension", "X.indd", "X.indd"},
                          NameCase{"another extension", "X.indb", "X.indb.indd"},
                          NameCase{"the extension in another case", "X.INDD", "X.INDD.indd"},
                          NameCase{"exactly at the bound", std::string(243, 'x'), std::string(243, 'x') + ".indd"},
                          NameCase{"one past", std::string(244, 'x'), std::string(243, 'x') + ".indd"},
                          NameCase{"251 x", std::string(251, 'x'), std::string(243, 'x') + ".indd"},
                          NameCase{"past, with the extension", std::string(300, 'x') + ".indd",
                                   std::string(243, 'x') + ".indd"},
                          NameCase{"128 two-byte characters", Repeat("\xC3\xA9", 128),
                                   Repeat("\xC3\xA9", 121) + ".indd"},
                          NameCase{"a three-byte character across the cut", std::string(242, 'x') + "\xE2\x82\xAC",
                                   std::string(242, 'x') + ".indd"}));

TEST(HostFileNameFit, ANameWithoutTheExtensionIsCutAtItsEnd) {
    EXPECT_EQ(std::string(248, 'x'), HostFileName::Fit(std::string(300, 'x')));
    EXPECT_EQ("Brochure.indd", HostFileName::Fit("Brochure.indd"));
    // 124 "é" plus "x" is 249 bytes, so only the "x" is removed and no character is split.
    EXPECT_EQ(Repeat("\xC3\xA9", 124), HostFileName::Fit(Repeat("\xC3\xA9", 124) + "x"));
}

// A copy in a package keeps its file's name and whatever extension that has; what follows a
// "." far from the end, or a leading one, is no extension.
TEST(HostFileNameFit, ACopyKeepsItsFilesNameAndExtension) {
    // The 250-byte stem plus ".json" is cut to 243 so the extension still fits in 248. In the last
    // two rows the dot does not start an extension, so the 255-byte and 254-byte names just lose
    // their tails down to 248.
    EXPECT_EQ("Gamma.indd", HostFileName::OfCopy("/docs/sub/Gamma.indd"));
    EXPECT_EQ("Foo", HostFileName::OfCopy("/docs/Foo"));
    EXPECT_EQ("Brochure.json", HostFileName::OfCopy("Brochure.json"));
    EXPECT_EQ(std::string(243, 'x') + ".json", HostFileName::OfCopy("/d/" + std::string(250, 'x') + ".json"));
    EXPECT_EQ("." + std::string(247, 'x'), HostFileName::Fit("." + std::string(254, 'x')));
    EXPECT_EQ("a." + std::string(246, 'x'), HostFileName::Fit("a." + std::string(252, 'x')));
}

// One row: a name, the number to give it, and the expected result.
struct NumberCase {
    const char* what;
    std::string name;
    int number;
    std::string numbered;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class HostFileNameNumbered : public ::testing::TestWithParam<NumberCase> {};

// The number goes before the extension, and the name before it is cut so that the whole stays
// within the bound, before a whole character.
TEST_P(HostFileNameNumbered, TheNumberGoesBeforeTheExtensionWithinTheBound) {
    const std::string numbered = HostFileName::Numbered(GetParam().name, GetParam().number);
    EXPECT_EQ(GetParam().numbered, numbered);
    EXPECT_LE(numbered.size(), HostFileName::cMaxBytes);
}

// " 2.indd" is 7 bytes, so a 243-byte stem drops to 241, and " 100.indd" is 9 bytes, leaving 239.
// 120 "é" (240 bytes) plus 7 is 247, while 121 would make 249. Number 1 leaves the name as it is,
// and in "v1.2 draft.indd" only the last dot starts the extension.
INSTANTIATE_TEST_SUITE_P(
        Names, HostFileNameNumbered,
        ::testing::Values(NumberCase{"the first is the name", "Sections.indd", 1, "Sections.indd"},
                          NumberCase{"the second", "Sections.indd", 2, "Sections 2.indd"},
                          NumberCase{"two digits", "Sections.indd", 10, "Sections 10.indd"},
                          NumberCase{"a name with a point", "v1.2 draft.indd", 3, "v1.2 draft 3.indd"},
                          NumberCase{"no extension", "Notes", 2, "Notes 2"},
                          NumberCase{"at the bound", std::string(243, 'x') + ".indd", 2,
                                     std::string(241, 'x') + " 2.indd"},
                          NumberCase{"at the bound, three digits", std::string(243, 'x') + ".indd", 100,
                                     std::string(239, 'x') + " 100.indd"},
                          NumberCase{"a two-byte character across the cut", Repeat("\xC3\xA9", 121) + ".indd", 2,
                                     Repeat("\xC3\xA9", 120) + " 2.indd"}));

}  // namespace
