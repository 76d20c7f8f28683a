#include "hostsdk/files/HostFileName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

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

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class HostFileNameTest : public ::testing::TestWithParam<NameCase> {};

// One ".indd", at most 248 bytes, cut before it and before a whole character ("é" is two bytes,
// "€" three).
TEST_P(HostFileNameTest, ADocumentsFileKeepsOneExtensionAndWholeCharacters) {
    const std::string file = HostFileName::OfDocument(GetParam().name);
    EXPECT_EQ(GetParam().file, file);
    EXPECT_LE(file.size(), HostFileName::cMaxBytes);
    EXPECT_EQ(file, HostFileName::OfDocument(file)) << "a file's name is its own file's name";
}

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
    EXPECT_EQ(Repeat("\xC3\xA9", 124), HostFileName::Fit(Repeat("\xC3\xA9", 124) + "x"));
}

}  // namespace
