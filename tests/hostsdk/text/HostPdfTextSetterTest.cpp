// The text setter on long runs without a break opportunity (a word, a URL, a hash, scripts
// written without spaces): each is broken where its line ends, between graphemes, and set whole.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/text/HostGuiApplication.h"
#include "hostsdk/text/HostPdfFontChoice.h"
#include "hostsdk/text/HostPdfTextSetter.h"
#include "hostsdk/text/SetTextCheck.h"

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

// A run's own check relates each glyph to the characters it draws: the glyphs as shaped pass;
// none, the empty box in their place or another width fail. (Fewer glyphs are a ligature to it:
// whether the glyphs shaped reach the page is HostPdfDrawnCheckTest's.)
TEST(HostPdfFirstLackingTest, FindsACharacterWithoutAGlyphInAFontThatHasIt) {
    Setter setter;
    const std::vector<std::string> paragraphs{"Donaudampfschiffahrtsgesellschaftskapit\u00E4n"};
    const HostPdfSetText set = setter->Set(paragraphs, QRectF(0, 0, 1000, 100));
    ASSERT_EQ(set.runs.size(), 1u);
    HostPdfTextRun const& run = set.runs.front();
    const HostPdfShapedRun& shaped = run.shaped;
    ASSERT_GT(shaped.glyphs.size(), 20);
    EXPECT_EQ(setter->FirstLacking(run), -1);
    struct Fake {
        char const* name;
        void (*change)(HostPdfShapedRun&);
        char32_t first;
    };
    const Fake fakes[] = {
            {"none", [](HostPdfShapedRun& glyphs) { glyphs.glyphs.clear(), glyphs.clusters.clear(); }, U'D'},
            {"all the empty box", [](HostPdfShapedRun& glyphs) { glyphs.glyphs.fill(0); }, U'D'},
            {"one the empty box", [](HostPdfShapedRun& glyphs) { glyphs.glyphs[5] = 0; }, U'd'},
    };
    for (Fake const& fake : fakes) {
        HostPdfTextRun changed = run;
        fake.change(changed.shaped);
        EXPECT_EQ(setter->FirstLacking(changed), static_cast<long long>(fake.first)) << fake.name;
    }
    // Shaped as set, but not as wide as the line was measured with.
    HostPdfTextRun wider = run;
    wider.advance += 2;
    EXPECT_EQ(setter->FirstLacking(wider), U'D');
}

// The empty box passes for a character named as in no installed font, and only for it.
TEST(HostPdfFirstLackingTest, TheEmptyBoxPassesForACharacterNamedMissing) {
    Setter setter;
    // A private-use character of the 16th plane that no font has.
    const std::vector<std::string> paragraphs{"a\U00100000b"};
    const HostPdfSetText set = setter->Set(paragraphs, QRectF(0, 0, 1000, 100));
    for (HostPdfTextRun const& run : set.runs) {
        EXPECT_EQ(setter->FirstLacking(run), -1) << run.text.toStdString();
    }
    EXPECT_TRUE(set.missing.empty() || set.missing == std::vector<char32_t>{0x100000});
    // Not named, the box fails.
    Setter fresh;
    for (HostPdfTextRun const& run : set.runs) {
        const HostPdfShapedRun& shaped = run.shaped;
        if (shaped.glyphs.contains(0)) {
            EXPECT_NE(fresh->FirstLacking(run), -1);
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
            EXPECT_EQ(setter->FirstLacking(run), -1);
            if (drawing.drawsNothing) {
                EXPECT_EQ(run.font, 0) << "a font pulled in for nothing";
            }
            for (int i = 0; i < shaped.glyphs.size(); ++i) {
                if (shaped.clusters[i] != at)
                    continue;
                // What draws nothing is never the empty box either.
                inked = inked || (drawing.drawsNothing && shaped.glyphs[i] == 0);
                if (shaped.glyphs[i] == 0)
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
                                           Drawing{"Control", 0x0016, true},
                                           Drawing{"ArabicNumberSign", 0x0600, false},
                                           Drawing{"ArabicNumberMarkAbove", 0x0605, false},
                                           Drawing{"ArabicEndOfAyah", 0x06DD, false},
                                           Drawing{"SyriacAbbreviationMark", 0x070F, false},
                                           Drawing{"InterlinearAnnotationAnchor", 0xFFF9, false},
                                           Drawing{"KaithiNumberSign", 0x110BD, false},
                                           Drawing{"Letter", 0x0078, false}),
                         [](const ::testing::TestParamInfo<Drawing>& info) { return std::string(info.param.name); });

// The run of `set` that holds `character`, or null.
const HostPdfTextRun* RunWith(const HostPdfSetText& set, char32_t character) {
    const uint code = static_cast<uint>(character);
    for (const HostPdfTextRun& run : set.runs)
        if (run.text.contains(QString::fromUcs4(&code, 1)))
            return &run;
    return nullptr;
}

// The glyphs `run` draws for the cluster that begins at UTF-16 unit `at` of its text.
std::vector<int> GlyphsOf(const HostPdfTextRun& run, int at) {
    std::vector<int> glyphs;
    for (int i = 0; i < run.shaped.clusters.size(); ++i)
        if (run.shaped.clusters[i] == at)
            glyphs.push_back(i);
    return glyphs;
}

// The glyphs Qt's own text layout shapes `text` with in `family` alone: a shaper apart from the
// setter's, on the same font file.
std::set<quint32> QtGlyphs(const QString& text, const char* family) {
    QFont font(QString::fromUtf8(family));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setPixelSize(12);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            glyphs.insert(glyph);
    return glyphs;
}

// Letters join across a change of font as they would within one: DejaVu Sans has no heh goal
// (U+06C1), so a fallback font sets it, and the yeh before it still takes its initial form, the
// lam before it its medial one, as Qt's layout gives them before a beh of DejaVu Sans.
TEST(HostPdfJoiningTest, LettersJoinAcrossAChangeOfFont) {
    Setter setter;
    const std::vector<std::string> paragraphs{"\u06CC\u06C1 \u062C\u0645\u0644\u06C1"};
    const HostPdfSetText set = setter->Set(paragraphs, QRectF(0, 0, 1000, 100));
    EXPECT_EQ(Fault(setter, set, paragraphs, QRectF(0, 0, 1000, 100)), "");
    const HostPdfTextRun* yeh = RunWith(set, 0x06CC);
    const HostPdfTextRun* heh = RunWith(set, 0x06C1);
    ASSERT_NE(yeh, nullptr);
    ASSERT_NE(heh, nullptr);
    ASSERT_EQ(setter->Family(yeh->font), QStringLiteral("DejaVu Sans"));
    ASSERT_NE(heh->font, yeh->font) << "the text font has U+06C1: no change of font to join across";
    EXPECT_TRUE(set.missing.empty() || !RunWith(set, 0x06C1)->unshaped);
    struct Form {
        char32_t letter;
        QString joined;
        QString apart;
    };
    const Form forms[] = {
            // Initial: as before a beh; not as alone.
            {0x06CC, QStringLiteral("\u06CC\u0628"), QStringLiteral("\u06CC")},
            // Medial: as between meem and beh; not as last.
            {0x0644, QStringLiteral("\u062C\u0645\u0644\u0628"), QStringLiteral("\u062C\u0645\u0644")},
    };
    for (const Form& form : forms) {
        const HostPdfTextRun* run = RunWith(set, form.letter);
        ASSERT_NE(run, nullptr);
        const uint code = static_cast<uint>(form.letter);
        const std::vector<int> glyphs = GlyphsOf(*run, run->text.indexOf(QString::fromUcs4(&code, 1)));
        ASSERT_EQ(glyphs.size(), 1u) << settextcheck::Shown(run->text);
        const quint32 glyph = run->shaped.glyphs[glyphs.front()];
        EXPECT_EQ(QtGlyphs(form.joined, "DejaVu Sans").count(glyph), 1u) << "U+" << std::hex << code << " not joined";
        EXPECT_EQ(QtGlyphs(form.apart, "DejaVu Sans").count(glyph), 0u) << "U+" << std::hex << code << " not joined";
    }
}

// Whether an installed outline font has every one of `characters`, as fontconfig says.
bool AFontHas(const std::vector<char32_t>& characters) {
    std::string set;
    for (const char32_t character : characters) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%s%x", set.empty() ? "" : " ", static_cast<unsigned>(character));
        set += hex;
    }
    return !poppler::Run("fc-list ':scalable=true:charset=" + set + "' family").empty();
}

// A combining mark goes with its base: to the first font that has both when the base's lacks the
// mark (DejaVu Sans has no U+20E8; DejaVu Math TeX Gyre, which scripts/install-deps installs,
// has both), placed on it; where no font has both, in the base's font, named missing and drawn as
// that font's box.
struct MarkOnBase {
    const char* name;
    char32_t mark;
};

void PrintTo(const MarkOnBase& mark, std::ostream* out) { *out << mark.name; }

class HostPdfMarkTest : public ::testing::TestWithParam<MarkOnBase> {};

TEST_P(HostPdfMarkTest, IsSetInOneFontWithItsBaseAndPlacedOnIt) {
    const char32_t mark = GetParam().mark;
    const uint code = static_cast<uint>(mark);
    const QString markText = QString::fromUcs4(&code, 1);
    Setter setter;
    const std::vector<std::string> paragraphs{("xa" + markText + "y").toStdString()};
    const QRectF frame(0, 0, 1000, 100);
    const HostPdfSetText set = setter->Set(paragraphs, frame);
    EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
    const HostPdfTextRun* run = RunWith(set, mark);
    ASSERT_NE(run, nullptr);
    const int base = run->text.indexOf(QStringLiteral("a") + markText);
    ASSERT_GE(base, 0) << settextcheck::Shown(run->text) << ": the mark is not in its base's run";
    const QRawFont& face = run->shaped.face;
    const bool named = std::find(set.missing.begin(), set.missing.end(), mark) != set.missing.end();
    if (!AFontHas({U'a', mark})) {
        EXPECT_EQ(run->font, 0) << "not in its base's font";
        EXPECT_TRUE(named) << "not named missing";
        return;
    }
    EXPECT_TRUE(face.supportsCharacter(QChar('a')) && face.supportsCharacter(code)) << face.familyName().toStdString();
    EXPECT_FALSE(named);
    // Over its base: the ink of the cluster's glyph other than the base's lies above the base's
    // advance.
    const std::vector<int> glyphs = GlyphsOf(*run, base);
    ASSERT_EQ(glyphs.size(), 2u);
    const int baseGlyph = glyphs.front();
    const double left = run->shaped.positions[baseGlyph].x();
    const double right = left + face.advancesForGlyphIndexes({run->shaped.glyphs[baseGlyph]}).value(0).x();
    const int markGlyph = glyphs.back();
    const double middle =
            face.boundingRect(run->shaped.glyphs[markGlyph]).translated(run->shaped.positions[markGlyph]).center().x();
    EXPECT_GT(middle, left);
    EXPECT_LT(middle, right);
}

INSTANTIATE_TEST_SUITE_P(Marks, HostPdfMarkTest,
                         ::testing::Values(MarkOnBase{"InAnotherFont", 0x20E8}, MarkOnBase{"InNoFontWithIt", 0x1AB0}),
                         [](const ::testing::TestParamInfo<MarkOnBase>& info) { return std::string(info.param.name); });

// Characters no font has are laid in their run's direction: in a right-to-left run the first
// stands rightmost, and the mark set with it stays on it.
TEST(HostPdfBoxTest, CharactersNoFontHasAreLaidInTheirRunsDirection) {
    Setter setter;
    // Samaritan letters, one with a Hebrew point.
    const std::vector<std::string> paragraphs{
            "\u05D0\u05D1 \u0800\u05B4\u0801\u0802 \u05D2\u05D3"};
    const QRectF frame(0, 0, 1000, 100);
    const HostPdfSetText set = setter->Set(paragraphs, frame);
    EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
    const HostPdfTextRun* run = RunWith(set, 0x0800);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->level % 2, 1);
    const int first = run->text.indexOf(QChar(0x0800));
    const int point = run->text.indexOf(QChar(0x05B4));
    ASSERT_GE(first, 0);
    ASSERT_GE(point, 0);
    std::vector<double> lefts;
    for (const char16_t letter : {u'\u0800', u'\u0801', u'\u0802'}) {
        const std::vector<int> glyphs = GlyphsOf(*run, run->text.indexOf(QChar(letter)));
        ASSERT_FALSE(glyphs.empty());
        lefts.push_back(run->shaped.positions[glyphs.front()].x());
    }
    EXPECT_GT(lefts[0], lefts[1]);
    EXPECT_GT(lefts[1], lefts[2]);
    // The point: a glyph of its own cluster, or the second of its letter's.
    std::vector<int> pointGlyphs = GlyphsOf(*run, point);
    if (pointGlyphs.empty() && GlyphsOf(*run, first).size() > 1)
        pointGlyphs = {GlyphsOf(*run, first).back()};
    ASSERT_EQ(pointGlyphs.size(), 1u);
    const QRawFont& face = run->shaped.face;
    const int letter = GlyphsOf(*run, first).front();
    const double right = lefts[0] + face.advancesForGlyphIndexes({run->shaped.glyphs[letter]}).value(0).x();
    const double middle = face.boundingRect(run->shaped.glyphs[pointGlyphs.front()])
                                  .translated(run->shaped.positions[pointGlyphs.front()])
                                  .center()
                                  .x();
    EXPECT_GT(middle, lefts[0]) << "the point is not over its letter";
    EXPECT_LT(middle, right) << "the point is not over its letter";
}

// Characters all scripts share (spaces, punctuation) take the font of the run around them where
// that font has them: a word of another script keeps its spaces and signs, which the text font's
// would otherwise narrow or push under the word's marks.
struct AroundRun {
    const char* name;
    const char* font;
    const char* text;
    // A character of the run, and one all scripts share that must be set in its font.
    char32_t letter;
    char32_t shared;
};

void PrintTo(const AroundRun& around, std::ostream* out) { *out << around.name; }

class HostPdfCommonTest : public ::testing::TestWithParam<AroundRun> {};

TEST_P(HostPdfCommonTest, TakesTheFontOfTheRunAroundIt) {
    const AroundRun& around = GetParam();
    ASSERT_TRUE(AFontHas({around.letter}))
            << "no installed font has U+" << std::hex << static_cast<unsigned>(around.letter)
            << ": scripts/install-deps installs one (fonts-lklug-sinhala, fonts-dejavu-core)";
    Setter setter(around.font);
    const std::vector<std::string> paragraphs{around.text};
    const QRectF frame(0, 0, 1000, 100);
    const HostPdfSetText set = setter->Set(paragraphs, frame);
    EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
    const HostPdfTextRun* letter = RunWith(set, around.letter);
    const HostPdfTextRun* shared = RunWith(set, around.shared);
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(letter->font, 0) << "the text font has the letter: nothing to take";
    if (letter->shaped.face.supportsCharacter(static_cast<uint>(around.shared)))
        EXPECT_EQ(setter->Family(shared->font), setter->Family(letter->font));
    else
        EXPECT_EQ(shared->font, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, HostPdfCommonTest,
    ::testing::Values(
        AroundRun{"SpacesBetweenSinhalaWords", "DejaVu Sans",
                  "\u0DC1\u0DCA\u200D\u0DBB\u0DD3 \u0DBD\u0D82\u0D9A\u0DCF \u0D9A\u0DCA\u200D\u0DC2", 0x0DBD, U' '},
        // Before any run: the font of what follows.
        AroundRun{"ABracketBeforeChinese", "DejaVu Sans", "(\u4E2D\u6587)", 0x4E2D, U'('},
        // DejaVu Serif has no Hebrew.
        AroundRun{"ACommaInHebrew", "DejaVu Serif", "\u05E9\u05DC\u05D5\u05DD, \u05E2\u05D5\u05DC\u05DD", 0x05E9,
                  U','}),
    [](const ::testing::TestParamInfo<AroundRun>& info) { return std::string(info.param.name); });

// A paragraph too long for its frame is read only as far as its lines need; what is set is what
// setting it whole gives, whatever makes its levels, clusters or words need more of it: the
// lines of a short frame are the first lines of a frame that holds it all.
struct LongParagraph {
    const char* name;
    std::string text;
};

void PrintTo(const LongParagraph& paragraph, std::ostream* out) { *out << paragraph.name; }

class HostPdfLongParagraphTest : public ::testing::TestWithParam<LongParagraph> {};

TEST_P(HostPdfLongParagraphTest, IsSetAsWhenReadWhole) {
    const std::vector<std::string> paragraphs{GetParam().text, "After"};
    Setter setter;
    const QRectF shortFrame(20, 20, 150, 60);
    const HostPdfSetText set = setter->Set(paragraphs, shortFrame);
    EXPECT_EQ(Fault(setter, set, paragraphs, shortFrame), "");
    ASSERT_TRUE(set.overset);
    EXPECT_EQ(set.oversetParagraph, 0u);
    const QRectF tallFrame(20, 20, 150, 1e6);
    const HostPdfSetText whole = setter->Set(paragraphs, tallFrame);
    ASSERT_FALSE(whole.overset);
    ASSERT_GT(whole.runs.size(), set.runs.size());
    for (std::size_t i = 0; i < set.runs.size(); ++i) {
        const HostPdfTextRun& run = set.runs[i];
        const HostPdfTextRun& expected = whole.runs[i];
        SCOPED_TRACE(settextcheck::Shown(expected.text));
        EXPECT_EQ(run.text, expected.text);
        EXPECT_EQ(run.origin, expected.origin);
        EXPECT_EQ(run.level, expected.level);
        EXPECT_EQ(run.font, expected.font);
        EXPECT_EQ(run.shaped.glyphs, expected.shaped.glyphs);
    }
    // The next line of the whole begins where the text left out does.
    const std::vector<QString> left = HostPdfTextSetter::LeftOut(set, paragraphs);
    ASSERT_FALSE(left.empty());
    EXPECT_TRUE(left.front().trimmed().startsWith(whole.runs[set.runs.size()].text.left(1)) ||
                whole.runs[set.runs.size()].level % 2 == 1);
}

std::string Times(const std::string& unit, int count) { return Repeated(unit, count); }

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, HostPdfLongParagraphTest,
    ::testing::Values(
        LongParagraph{"Words", Times("Prices rise with the tide ", 200)},
        // Its direction comes from a strong character far on.
        LongParagraph{"DirectionFarOn", Times("12 (34) ", 300) + Times("\u05E9\u05DC\u05D5\u05DD ", 50)},
        // A bracket between right-to-left words whose pair, far on, holds a left-to-right one.
        LongParagraph{"BracketPairedFarOn",
                      "a \u05E9\u05DC\u05D5\u05DD (" + Times(" \u05E2\u05D5\u05DC\u05DD", 400) + " b)"},
        // Neutrals between two left-to-right words in a right-to-left paragraph.
        LongParagraph{"NeutralsSettledFarOn", "\u05E9\u05DC\u05D5\u05DD abc" + Times(" .", 600) + " def"},
        // An isolate whose direction its first strong character, far on, gives.
        LongParagraph{"FirstStrongIsolateSettledFarOn", "abc \u2068" + Times("12 ", 400) + "\u05E9\u05DC\u05D5\u05DD\u2069"},
        LongParagraph{"EmbeddingAcrossSeparators", "\u202B" + Times("abc \u05E9\u05DC\u05D5\u05DD\u2028", 300)},
        LongParagraph{"RightToLeft", Times("\u05E9\u05DC\u05D5\u05DD (abc) \u05E2\u05D5\u05DC\u05DD 12 ", 200)},
        LongParagraph{"Arabic", Times("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ", 300)},
        LongParagraph{"MarksPastTheFirstReading", "a" + Times("\u0301", 3000) + Times(" word", 300)},
        LongParagraph{"BeyondTheFirstPlane", Times("\U0001D49C\U0001D49E \U0001F468\u200D\U0001F469 ", 300)},
        LongParagraph{"OneLongWord", Times("abcdefghij", 3000)}),
    [](const ::testing::TestParamInfo<LongParagraph>& info) { return std::string(info.param.name); });

}  // namespace hostpdftextsettertest
