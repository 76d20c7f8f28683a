// The text setter on long runs without a break opportunity (a word, a URL, a hash, scripts
// written without spaces): each is broken where its line ends, between graphemes, and set whole.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hostsdk/pdf/HostGuiApplication.h"
#include "hostsdk/pdf/HostPdfFontChoice.h"
#include "hostsdk/pdf/HostPdfTextSetter.h"
#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/pdf/SetTextCheck.h"

namespace hostpdftextsettertest {

constexpr double cSize = 12;

std::string Repeated(std::string const& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// The setter on a PDF device of its own, as the painter uses it.
class Setter {
public:
    explicit Setter(const char* family = "DejaVu Sans") {
        mBuffer.open(QIODevice::WriteOnly);
        mDevice = std::make_unique<QPdfWriter>(&mBuffer);
        mDevice->setResolution(72);
        QFont font(QString::fromUtf8(family));
        font.setPointSizeF(cSize);
        mSetter = std::make_unique<HostPdfTextSetter>(font, cSize * 1.25, mDevice.get());
    }
    HostPdfTextSetter& operator*() { return *mSetter; }
    HostPdfTextSetter* operator->() { return mSetter.get(); }
    QPaintDevice* Device() { return mDevice.get(); }

private:
    const HostGuiApplication mApplication;
    QBuffer mBuffer;
    std::unique_ptr<QPdfWriter> mDevice;
    std::unique_ptr<HostPdfTextSetter> mSetter;
};

std::string Fault(Setter& setter, HostPdfSetText const& set, std::vector<std::string> const& paragraphs,
                  QRectF const& frame) {
    return settextcheck::Fault(*setter, set, paragraphs, frame);
}

// A run without a break opportunity for `count` times `unit`.
struct LongRun {
    char const* name;
    std::string unit;
    int count;
};

const LongRun cRuns[] = {
        {"Latin", "a", 20000},
        {"Letters", "Supercalifragilisticexpialidocious", 600},
        {"Url", "https://example.org/download/3f786850e387550fdab836ed7e6dc881de23001b?part=", 250},
        {"Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A", 1500},
        {"Arabic", "\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627\u0628\u0627\u0644\u0639\u0627\u0644\u0645",
         1000},
        {"Cjk", "\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002\u4E2D\u6587\u7684\u6BB5\u843D", 1000},
        {"CombiningMarks", "e\u0301\u0323a\u0300\u0302\u0303o\u0308", 2000},
        {"EmojiSequences", "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD", 1000},
        // Words whose first letter is a mark after a space: a break opportunity inside a grapheme.
        {"MarksAfterSpaces", "ab \u0301c\u0300d \u0C00", 1500},
        // Characters beyond the first plane that no script claims, each with a mark.
        {"UnassignedWithMarks", "\U000F6F78\U000B000C\u0C00", 1000},
};

// A frame narrower than one character, one of a few characters, and a page's.
struct Frame {
    char const* name;
    QRectF rect;
};

const Frame cFrames[] = {
        {"BelowAGrapheme", QRectF(20, 30, 3, 300)},
        {"Narrow", QRectF(20, 30, 40, 300)},
        {"Wide", QRectF(36, 36, 400, 700)},
};

void PrintTo(LongRun const& run, std::ostream* out) { *out << run.name; }
void PrintTo(Frame const& frame, std::ostream* out) { *out << frame.name; }

class HostPdfLongRunTest : public ::testing::TestWithParam<std::tuple<LongRun, Frame>> {};

TEST_P(HostPdfLongRunTest, IsBrokenBetweenGraphemesWithinItsFrameAndSetWhole) {
    LongRun const& run = std::get<0>(GetParam());
    QRectF const& frame = std::get<1>(GetParam()).rect;
    const std::string text = Repeated(run.unit, run.count);
    // Alone, after a word and before one, then a line that no longer fits.
    const std::vector<std::string> paragraphs{Repeated(run.unit, run.count / 8), "See " + text + " and more", "End"};
    Setter setter;
    const HostPdfSetText set = setter->Set(paragraphs, frame);
    EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
    EXPECT_FALSE(set.runs.empty());
    // The run is longer than any of these frames holds.
    EXPECT_TRUE(set.overset);
    // Set again on the same setter: what it learnt the first time changes nothing.
    const HostPdfSetText again = setter->Set(paragraphs, frame);
    ASSERT_EQ(again.runs.size(), set.runs.size());
    for (std::size_t i = 0; i < set.runs.size(); ++i) {
        EXPECT_EQ(again.runs[i].text, set.runs[i].text);
        EXPECT_EQ(again.runs[i].origin, set.runs[i].origin);
    }
    EXPECT_EQ(again.overset, set.overset);
    EXPECT_EQ(again.oversetParagraph, set.oversetParagraph);
    EXPECT_EQ(again.oversetUnit, set.oversetUnit);
    EXPECT_TRUE(again.missing.empty());
}

INSTANTIATE_TEST_SUITE_P(RunsAndFrames, HostPdfLongRunTest,
                         ::testing::Combine(::testing::ValuesIn(cRuns), ::testing::ValuesIn(cFrames)),
                         [](const ::testing::TestParamInfo<std::tuple<LongRun, Frame>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A run longer in UTF-16 units than its frame's width usually holds (each letter carries marks)
// that still fits the frame is not broken.
TEST(HostPdfLongRunFitTest, ARunThatFitsItsFrameIsNotBroken) {
    Setter setter;
    for (std::string const& unit : {std::string("e\u0301\u0302\u0303\u0323\u0324\u0330"), std::string("a")}) {
        const std::string word = Repeated(unit, 40);
        const QString shown = QString::fromStdString(word);
        const HostPdfSetText alone = setter->Set({word}, QRectF(0, 0, 10000, 100));
        ASSERT_EQ(alone.runs.size(), 1u) << unit;
        double const width = settextcheck::DrawnEnd(alone.runs.front());
        const QRectF frame(10, 10, width + 1, 200);
        const std::vector<std::string> paragraphs{word, word + " " + word};
        const HostPdfSetText set = setter->Set(paragraphs, frame);
        EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
        const std::vector<settextcheck::Line> lines = settextcheck::Lines(set);
        ASSERT_EQ(lines.size(), 3u) << unit;
        for (settextcheck::Line const& line : lines)
            EXPECT_EQ(line.text, shown);
    }
}

// Characters the text font lacks that draw nothing of their own (controls, an ideographic space)
// and marks it lacks measure the same before and after other texts made more fonts known: each
// line set of them stays within its frame as drawn.
TEST(HostPdfSetterFontTest, WhatTheTextFontLacksMeasuresAsDrawnWhateverWasSetBefore) {
    Setter setter;
    std::string controls;
    for (int i = 0; i < 40; ++i)
        controls += i % 7 == 2 ? '\x06' : '\0';
    const std::vector<std::string> lacking{controls, "\u3000\u3000\u65E5\u3000\u672C\u3000", "x\u0C00y\u20DD"};
    const QRectF frame(20, 20, 25.625, 2000);
    setter->Set(lacking, frame);
    // Characters of every script, and ones no font has.
    std::vector<std::string> scripts{"\U00099A9A\U00090000\U00013000"};
    for (LongRun const& run : cRuns)
        scripts.push_back(run.unit);
    setter->Set(scripts, QRectF(0, 0, 400, 2000));
    const HostPdfSetText set = setter->Set(lacking, frame);
    EXPECT_EQ(Fault(setter, set, lacking, frame), "");
}

// The check of what was drawn relates each glyph to the characters it draws: the glyphs as
// shaped pass; fewer of them, the empty box in their place, another place or another width fail.
TEST(HostPdfDrawnCheckTest, FindsACharacterNotDrawnAsShaped) {
    Setter setter;
    const std::vector<std::string> paragraphs{"Donaudampfschiffahrtsgesellschaftskapit\u00E4n"};
    const HostPdfSetText set = setter->Set(paragraphs, QRectF(0, 0, 1000, 100));
    ASSERT_EQ(set.runs.size(), 1u);
    HostPdfTextRun const& run = set.runs.front();
    const HostPdfShapedRun& shaped = run.shaped;
    ASSERT_GT(shaped.glyphs.size(), 20);
    EXPECT_EQ(setter->FirstNotDrawn(run, shaped.GlyphRuns()), -1);
    EXPECT_NE(setter->FirstNotDrawn(run, {}), -1);
    struct Fake {
        char const* name;
        std::function<void(QVector<quint32>&, QVector<QPointF>&)> change;
    };
    const Fake fakes[] = {
            {"cut to one glyph",
             [](QVector<quint32>& glyphs, QVector<QPointF>& positions) {
                 glyphs.resize(1);
                 positions.resize(1);
             }},
            {"all the empty box", [](QVector<quint32>& glyphs, QVector<QPointF>&) { glyphs.fill(0); }},
            {"one the empty box", [](QVector<quint32>& glyphs, QVector<QPointF>&) { glyphs[5] = 0; }},
            {"one elsewhere", [](QVector<quint32>&, QVector<QPointF>& positions) { positions[7] += QPointF(3, 0); }},
    };
    for (Fake const& fake : fakes) {
        QVector<quint32> glyphs = shaped.glyphs;
        QVector<QPointF> positions = shaped.positions;
        fake.change(glyphs, positions);
        QGlyphRun drawn;
        drawn.setRawFont(shaped.face);
        drawn.setGlyphIndexes(glyphs);
        drawn.setPositions(positions);
        EXPECT_NE(setter->FirstNotDrawn(run, {drawn}), -1) << fake.name;
    }
    // Drawn as shaped, but not as wide as the line was measured with.
    HostPdfTextRun wider = run;
    wider.advance += 2;
    EXPECT_NE(setter->FirstNotDrawn(wider, shaped.GlyphRuns()), -1);
}

// The empty box passes for a character named as in no installed font, and only for it.
TEST(HostPdfDrawnCheckTest, TheEmptyBoxPassesForACharacterNamedMissing) {
    Setter setter;
    // A private-use character of the 16th plane that no font has.
    const std::vector<std::string> paragraphs{"a\U00100000b"};
    const HostPdfSetText set = setter->Set(paragraphs, QRectF(0, 0, 1000, 100));
    for (HostPdfTextRun const& run : set.runs) {
        const HostPdfShapedRun& shaped = run.shaped;
        EXPECT_EQ(setter->FirstNotDrawn(run, shaped.GlyphRuns()), -1) << run.text.toStdString();
    }
    EXPECT_TRUE(set.missing.empty() || set.missing == std::vector<char32_t>{0x100000});
    // Not named, the box fails.
    Setter fresh;
    for (HostPdfTextRun const& run : set.runs) {
        const HostPdfShapedRun& shaped = run.shaped;
        if (shaped.glyphs.contains(0)) {
            EXPECT_NE(fresh->FirstNotDrawn(run, shaped.GlyphRuns()), -1);
        }
    }
}

// Joiners, selectors and soft hyphens never begin a run: they stay in the run, and the font, of
// the character before them, whichever font that is and whether or not it has them.
TEST(HostPdfSetterFontTest, WhatJoinsStaysInTheRunOfWhatItJoins) {
    Setter setter;
    const std::vector<std::string> paragraphs{"\u0915\u094D\u200D\u0937", "\u0DC1\u0DCA\u200D\u0DBB\u0DD3",
                                              "a\u200Db \u05D0\u200C\u05D1", "\u4E2D\u200D\u6587\uFE00 x\u00ADy",
                                              "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"};
    const HostPdfSetText set = setter->Set(paragraphs, QRectF(0, 0, 1000, 1000));
    EXPECT_EQ(Fault(setter, set, paragraphs, QRectF(0, 0, 1000, 1000)), "");
    for (HostPdfTextRun const& run : set.runs) {
        const uint first = run.text.toUcs4().value(0);
        EXPECT_TRUE(first != 0x200D && first != 0x200C && first != 0xFE00 && first != 0xAD)
                << settextcheck::Shown(run.text) << " begins with what joins";
    }
}

// The setter keeps each stretch it shaped, by its font, direction, line-ending hyphen and text:
// the same characters in another font (a mark after a base in either), in the other direction
// (neutrals in a right-to-left paragraph) or ending a line at a soft hyphen are drawn as a setter
// that never saw them before shapes them.
TEST(HostPdfSetterCacheTest, WhatWasShapedBeforeIsDrawnAsAFreshSetterShapesIt) {
    struct Paragraph {
        std::string text;
        double width;
    };
    const Paragraph paragraphs[] = {
            {"e\u0301 \u65E5\u0301 \u0301", 1000},
            {"!! ..", 1000},
            {"\u05E9\u05DC\u05D5\u05DD !! ..", 1000},
            {"ab\u00AD", 1000},
            {"ab\u00ADwxyzwxyz", 25},
            {"\U00100000 \U00100000", 1000},
    };
    Setter warm;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Paragraph& paragraph : paragraphs) {
            SCOPED_TRACE(paragraph.text);
            const QRectF frame(0, 0, paragraph.width, 1000);
            const HostPdfSetText set = warm->Set({paragraph.text}, frame);
            Setter fresh;
            const HostPdfSetText first = fresh->Set({paragraph.text}, frame);
            ASSERT_EQ(set.runs.size(), first.runs.size());
            for (std::size_t i = 0; i < set.runs.size(); ++i) {
                const HostPdfTextRun& run = set.runs[i];
                const HostPdfShapedRun& shaped = run.shaped;
                const HostPdfShapedRun& expected = first.runs[i].shaped;
                EXPECT_EQ(run.text, first.runs[i].text);
                EXPECT_EQ(warm->Family(run.font), fresh->Family(first.runs[i].font)) << settextcheck::Shown(run.text);
                EXPECT_EQ(shaped.glyphs, expected.glyphs) << settextcheck::Shown(run.text);
                EXPECT_EQ(shaped.positions, expected.positions) << settextcheck::Shown(run.text);
                EXPECT_EQ(shaped.clusters, expected.clusters) << settextcheck::Shown(run.text);
                EXPECT_DOUBLE_EQ(shaped.advance, expected.advance) << settextcheck::Shown(run.text);
            }
        }
    }
}

// What draws nothing is one thing to the font choice, the shaper and the check of what was drawn:
// a default-ignorable code point or a space is never named missing, pulls in no font and is drawn
// as no ink; a format character that is not default-ignorable (an Arabic number sign, the end of
// ayah, an annotation anchor) is drawn by a glyph of its own in a font that has it, or, when
// fontconfig knows none, as the empty box and named. Set in the text font of the document and in
// one without the anchor.
struct Drawing {
    char const* name;
    char32_t character;
    bool drawsNothing;
};

void PrintTo(Drawing const& drawing, std::ostream* out) { *out << drawing.name; }

class HostPdfDrawsNothingTest : public ::testing::TestWithParam<Drawing> {};

TEST_P(HostPdfDrawsNothingTest, TheFontChoiceAndTheShaperAgree) {
    const Drawing& drawing = GetParam();
    EXPECT_EQ(HostPdfFontChoice::DrawsNothing(drawing.character), drawing.drawsNothing);
    const uint code = static_cast<uint>(drawing.character);
    const QString character = QString::fromUcs4(&code, 1);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", code);
    const bool inAFont = !poppler::Run(std::string("fc-list ':scalable=true:charset=") + hex + "' family").empty();
    for (char const* family : {"DejaVu Sans", "WenQuanYi Micro Hei"}) {
        SCOPED_TRACE(family);
        Setter setter(family);
        const std::vector<std::string> paragraphs{"a" + character.toStdString() + "b"};
        const QRectF frame(0, 0, 1000, 100);
        const HostPdfSetText set = setter->Set(paragraphs, frame);
        EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
        const bool named = std::find(set.missing.begin(), set.missing.end(), drawing.character) != set.missing.end();
        // Whether a glyph of the character's own cluster in a face that has it is drawn, and
        // whether one shows anything.
        bool drawn = false;
        bool inked = false;
        bool found = false;
        for (HostPdfTextRun const& run : set.runs) {
            const int at = run.text.indexOf(character);
            if (at < 0)
                continue;
            found = true;
            const HostPdfShapedRun& shaped = run.shaped;
            EXPECT_EQ(setter->FirstNotDrawn(run, shaped.GlyphRuns()), -1);
            if (drawing.drawsNothing) {
                EXPECT_EQ(run.font, 0) << "a font pulled in for nothing";
            }
            for (int i = 0; i < shaped.glyphs.size(); ++i) {
                if (shaped.clusters[i] != at || shaped.glyphs[i] == 0)
                    continue;
                drawn = drawn || shaped.face.supportsCharacter(code);
                inked = inked || !shaped.face.boundingRect(shaped.glyphs[i]).isEmpty();
            }
        }
        EXPECT_TRUE(found);
        if (drawing.drawsNothing) {
            EXPECT_FALSE(named);
            EXPECT_FALSE(inked);
        } else {
            EXPECT_EQ(named, !inAFont) << (inAFont ? "named missing, though a font has it" : "not named missing");
            EXPECT_EQ(drawn, inAFont) << (inAFont ? "not drawn, though a font has it" : "drawn");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, HostPdfDrawsNothingTest,
                         ::testing::Values(Drawing{"ZeroWidthJoiner", 0x200D, true},
                                           Drawing{"SoftHyphen", 0x00AD, true},
                                           Drawing{"HangulChoseongFiller", 0x115F, true},
                                           Drawing{"HalfwidthHangulFiller", 0xFFA0, true},
                                           Drawing{"VariationSelector", 0xFE0F, true},
                                           Drawing{"Tag", 0xE0041, true},
                                           Drawing{"UnassignedDefaultIgnorable", 0x2065, true},
                                           Drawing{"Space", 0x0020, true},
                                           Drawing{"ArabicNumberSign", 0x0600, false},
                                           Drawing{"ArabicNumberMarkAbove", 0x0605, false},
                                           Drawing{"ArabicEndOfAyah", 0x06DD, false},
                                           Drawing{"SyriacAbbreviationMark", 0x070F, false},
                                           Drawing{"InterlinearAnnotationAnchor", 0xFFF9, false},
                                           Drawing{"KaithiNumberSign", 0x110BD, false},
                                           Drawing{"Letter", 0x0078, false}),
                         [](const ::testing::TestParamInfo<Drawing>& info) { return std::string(info.param.name); });

}  // namespace hostpdftextsettertest
