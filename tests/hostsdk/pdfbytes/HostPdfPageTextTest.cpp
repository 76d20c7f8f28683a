// Reading back the text of a page as QPdfWriter writes one (HostPdfPageText): the page's content
// as text (uncompressed here), its fonts by resource name, each glyph where PDF's text operators
// put it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hostsdk/pdfbytes/HostPdfPageText.h"

namespace hostpdfpagetexttest {

// A page object (5) written after `before`, with the font resource /F7 (object 7) and `content`.
std::string PageWith(const std::string& content, const std::string& before = std::string()) {
    return before + "3 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/Contents 5 0 R\n/Resources 4 0 R\n>>\nendobj\n" +
           "4 0 obj\n<<\n/Font <<\n/F7 7 0 R\n>>\n>>\nendobj\n" + "5 0 obj\n<<\n/Length 6 0 R\n>>\nstream\n" +
           content + "\nendstream\nendobj\n6 0 obj\n" + std::to_string(content.size()) + "\nendobj\n";
}

struct Read {
    bool read = false;
    std::vector<HostPdfPageText::Shown> shown;
    std::string error;
};

Read ReadBack(const std::string& pdf, std::size_t from = 0) {
    Read result;
    result.read = HostPdfPageText::Read(pdf.data(), pdf.size(), from, result.shown, result.error);
    return result;
}

// Qt's own way: one text object a run, each glyph moved to from the line before, in a font of
// the page's resources, with y going down.
TEST(HostPdfPageTextTest, ReadsEachGlyphWhereQtsOperatorsPutIt) {
    const Read page = ReadBack(PageWith("q 1 0 0 1 0 0.4 cm\nBT\n/F7 12 Tf 1 0 0 -1 0 0 Tm\n50.25 -60.5 Td <0001> Tj\n"
                                        "3.71875 0 Td <0002> Tj\nET\nQ\nq BT /F9 6 Tf 1 0 0 -1 0 0 Tm 1 -2 Td <0003> "
                                        "Tj ET Q"));
    ASSERT_TRUE(page.read) << page.error;
    ASSERT_EQ(page.shown.size(), 2u);
    EXPECT_EQ(page.shown[0].font, 7);
    EXPECT_EQ(page.shown[0].size, 12);
    ASSERT_EQ(page.shown[0].glyphs.size(), 2u);
    EXPECT_EQ(page.shown[0].glyphs[0].code, 1u);
    EXPECT_DOUBLE_EQ(page.shown[0].glyphs[0].x, 50.25);
    EXPECT_DOUBLE_EQ(page.shown[0].glyphs[0].y, 60.5);
    EXPECT_EQ(page.shown[0].glyphs[1].code, 2u);
    EXPECT_DOUBLE_EQ(page.shown[0].glyphs[1].x, 53.96875);
    // A font the resources do not name.
    EXPECT_EQ(page.shown[1].font, 0);
    EXPECT_EQ(page.shown[1].glyphs[0].code, 3u);
}

// What other writers do: glyphs one after another in a string (their places known only from the
// font's widths), text shown invisibly (left out), lines by leading, a rise, a change of font in
// mid-object (another object), marked content with its dictionary.
TEST(HostPdfPageTextTest, ReadsWhatOtherOperatorsShow) {
    const Read page = ReadBack(PageWith("BT /F7 10 Tf 14 TL 5 5 Td <00010002> Tj T* 2 Ts (\\000\\003) Tj 3 Tr "
                                        "<0009> Tj 0 Tr 0 Ts /Span << /ActualText (x) >> BDC [<0004> -20 <0005>] TJ "
                                        "EMC /F7 11 Tf 0 -14 TD <0006> ' ET"));
    ASSERT_TRUE(page.read) << page.error;
    ASSERT_EQ(page.shown.size(), 2u);
    const std::vector<HostPdfPageText::Glyph>& glyphs = page.shown[0].glyphs;
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_DOUBLE_EQ(glyphs[0].x, 5);
    EXPECT_TRUE(std::isnan(glyphs[1].x));
    EXPECT_EQ(glyphs[2].code, 3u);
    EXPECT_DOUBLE_EQ(glyphs[2].y, 5 - 14 + 2);
    EXPECT_EQ(glyphs[3].code, 4u);
    EXPECT_TRUE(std::isnan(glyphs[4].x));
    ASSERT_EQ(page.shown[1].glyphs.size(), 1u);
    EXPECT_EQ(page.shown[1].size, 11);
    // TD sets the leading that ' moves by again.
    EXPECT_DOUBLE_EQ(page.shown[1].glyphs[0].y, 5 - 14 - 14 - 14);
}

// A number as Qt writes one (up to 16 characters) is the double nearest its digits; a word that is no number is no
// operand of Td, which is then passed over; a string cut short is no string.
TEST(HostPdfPageTextTest, ReadsNumbersAsTheNearestDoubles) {
    const struct {
        const char* word;
        double x;
    } cases[] = {
            {"50", 50},
            {"-.5", -.5},
            {"+3.", 3},
            {"0.1", 0.1},
            {"-0.000001", -0.000001},
            {"123456789012345.6", 123456789012345.6},
            {".123456789012345", .123456789012345},
            {"9007199254740993", 9007199254740993.0},
            {"1.2.3", 0},
            {"1e3", 0},
            {"-", 0},
            {".", 0},
    };
    for (const auto& each : cases) {
        const Read page = ReadBack(PageWith(std::string("BT /F7 12 Tf ") + each.word + " 0 Td <0001> Tj ET"));
        ASSERT_TRUE(page.read) << each.word << ": " << page.error;
        ASSERT_EQ(page.shown.size(), 1u) << each.word;
        EXPECT_EQ(page.shown[0].glyphs[0].x, each.x) << each.word;
    }
    const Read cut = ReadBack(PageWith("BT /F7 12 Tf <0001> Tj <00z2> Tj ET"));
    EXPECT_FALSE(cut.read);
}

// The page read is the first written from the offset given; a page or content not written whole
// is no page.
TEST(HostPdfPageTextTest, ReadsThePageWrittenSinceAnOffsetOrSaysWhyNot) {
    const std::string first = PageWith("BT /F7 12 Tf <0001> Tj ET");
    const std::string second = PageWith("BT /F7 12 Tf <0002> Tj ET", first);
    Read page = ReadBack(second, first.size());
    ASSERT_TRUE(page.read) << page.error;
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_EQ(page.shown[0].glyphs[0].code, 2u);
    page = ReadBack(second.substr(0, second.size() - 30), first.size());
    EXPECT_FALSE(page.read);
    // Its length is written after it.
    EXPECT_EQ(page.error, "the page's content 5 0 has no length that can be read");
    page = ReadBack("4 0 obj << >> endobj");
    EXPECT_FALSE(page.read);
    EXPECT_EQ(page.error, "no page is written whole");
    page = ReadBack(PageWith("BT ) ET"));
    EXPECT_FALSE(page.read);
    EXPECT_TRUE(page.shown.empty());
}

}  // namespace hostpdfpagetexttest
