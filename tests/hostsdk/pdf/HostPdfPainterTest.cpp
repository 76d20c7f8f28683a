// The pages as the PDF writer draws them (HostPdfPainter), read back with poppler. What the
// machine's fonts have is asked of fontconfig's fc-list, never of the writer's own font lookup:
// the cases hold with whatever fonts are installed beside the ones scripts/install-deps brings.
#include <QChar>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "hostsdk/HostSdkTest.h"
#include "hostsdk/documents/HostInstalledFonts.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/pdf/HostPdfLayout.h"
#include "hostsdk/pdf/HostPdfWriter.h"
#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/text/HostGuiApplication.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/text/HostPdfFontChoice.h"
#include "support/CaseInChild.h"
#include "support/ScopedTempFolder.h"

namespace {

using poppler::Picture;
using poppler::Word;

HostPageRecord Page(std::vector<std::string> text) {
    HostPageRecord page;
    page.text = std::move(text);
    return page;
}

void Set(double (&box)[4], double x, double y, double width, double height) {
    box[0] = x;
    box[1] = y;
    box[2] = width;
    box[3] = height;
}

HostPageRecord Framed(std::vector<std::string> text, double x, double y, double width, double height) {
    HostPageRecord page = Page(std::move(text));
    page.hasFrame = true;
    Set(page.frame, x, y, width, height);
    return page;
}

HostDocumentRecord Document(double width, double height, std::vector<HostPageRecord> pages) {
    HostDocumentRecord document;
    document.name = "Pages.indd";
    document.pageWidth = width;
    document.pageHeight = height;
    document.pages = std::move(pages);
    return document;
}

class HostPdfPainterTest : public hostsdktest::HostSdkTest {
protected:
    // The PDF of `pages` (positions from 0) of `document`.
    std::string Write(const HostDocumentRecord& document, const std::vector<int>& pages,
                      const HostPdfSettings& settings = HostPdfSettings()) {
        const std::string pdf = mFolder / "pages.pdf";
        std::string error;
        EXPECT_TRUE(HostPdfWriter::Write(pdf, "Pages", HostPdfLayout::Sheets(document, pages, settings), settings, error))
            << error;
        return pdf;
    }

    static std::vector<std::string> Notices() {
        std::vector<std::string> notices;
        for (const HostCallEntry& entry : HostCallLog::Entries())
            if (entry.kind == HostCallEntry::cNotice)
                notices.push_back(entry.text);
        return notices;
    }

    ScopedTempFolder mFolder;
};

// Dark pixels of the picture outside the rectangle.
int DarkOutside(const Picture& picture, int x0, int y0, int x1, int y1) {
    return picture.DarkIn(0, 0, picture.width, picture.height) - picture.DarkIn(x0, y0, x1, y1);
}

// The PostScript names of the installed fonts that match a fontconfig pattern.
std::set<std::string> FontNames(const std::string& pattern) {
    std::istringstream lines(poppler::Run("fc-list '" + pattern + "' -f '%{postscriptname}\\n'"));
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            names.insert(line);
    return names;
}

// The installed outline fonts (the only ones a PDF can embed), as fontconfig lists them: each
// one's PostScript name and the ranges of the characters it has. Listed once per process: a
// listing per character would cost a case more than its drawing.
struct ListedFont {
    std::string name;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

const std::vector<ListedFont>& OutlineFonts() {
    static const std::vector<ListedFont> fonts = [] {
        std::vector<ListedFont> listed;
        std::istringstream lines(poppler::Run("fc-list ':scalable=true' -f '%{postscriptname}\\t%{charset}\\n'"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            ListedFont font;
            std::getline(fields, font.name, '\t');
            for (std::string range; fields >> range;) {
                const std::string::size_type dash = range.find('-');
                const unsigned long first = std::stoul(range.substr(0, dash), nullptr, 16);
                const unsigned long last =
                        dash == std::string::npos ? first : std::stoul(range.substr(dash + 1), nullptr, 16);
                font.ranges.emplace_back(static_cast<char32_t>(first), static_cast<char32_t>(last));
            }
            if (!font.name.empty())
                listed.push_back(font);
        }
        return listed;
    }();
    return fonts;
}

// The PostScript names of the installed outline fonts that have every one of `characters`.
std::set<std::string> InstalledFontsWith(const std::vector<char32_t>& characters) {
    std::set<std::string> names;
    for (const ListedFont& font : OutlineFonts()) {
        const bool hasAll = std::all_of(characters.begin(), characters.end(), [&](char32_t character) {
            return std::any_of(font.ranges.begin(), font.ranges.end(), [&](const std::pair<char32_t, char32_t>& range) {
                return range.first <= character && character <= range.second;
            });
        });
        if (hasAll)
            names.insert(font.name);
    }
    return names;
}

// The same for one character, asked once.
const std::set<std::string>& InstalledFontsWith(char32_t character) {
    static std::map<char32_t, std::set<std::string>> known;
    const auto found = known.find(character);
    if (found != known.end())
        return found->second;
    return known[character] = InstalledFontsWith(std::vector<char32_t>{character});
}

bool AnInstalledFontHas(char32_t character) { return !InstalledFontsWith(character).empty(); }

// fc-list answers: it finds the text font's letters.
::testing::AssertionResult FontconfigAnswers() {
    if (InstalledFontsWith(U'A').count("DejaVuSans") == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "fc-list (Debian package fontconfig) does not list DejaVu Sans (fonts-dejavu-core) as having \"A\": "
              "scripts/install-deps installs both";
}

// The font names pdffonts lists as embedded, without a subset's "ABCDEF+" prefix.
std::set<std::string> EmbeddedFonts(const std::string& fonts) {
    std::istringstream lines(fonts);
    std::set<std::string> names;
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
        std::istringstream columns(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(columns),
                                             std::istream_iterator<std::string>()};
        // name, type (one or two words), encoding, emb, sub, uni, object, generation
        if (row < 2 || words.size() < 8 || words[words.size() - 5] != "yes")
            continue;
        std::string name = words.front();
        const std::string::size_type plus = name.find('+');
        if (plus == 6)
            name = name.substr(plus + 1);
        names.insert(name);
    }
    return names;
}

// The characters of `text` the writer sets in a font that has them, or names as in none, in
// order: not spaces, controls or default-ignorable code points (joiners, variation selectors),
// which draw nothing.
std::vector<char32_t> LookedUp(const std::string& text) {
    std::vector<char32_t> characters;
    for (const uint character : QString::fromStdString(text).toUcs4()) {
        const bool drawsNothing = QChar::isSpace(character) || QChar::category(character) == QChar::Other_Control ||
                                  HostPdfFontChoice::IsDefaultIgnorable(character);
        if (!drawsNothing)
            characters.push_back(static_cast<char32_t>(character));
    }
    return characters;
}

// U+0928 "\u0928", as the log names a character.
std::string CharacterName(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    const uint ucs4 = static_cast<uint>(character);
    return std::string(code) + " \"" + QString::fromUcs4(&ucs4, 1).toStdString() + "\"";
}

// The characters of `text` that no installed font has, each once, in their order: those the log
// names when it sets `text` first.
std::vector<char32_t> WithoutAFont(const std::string& text) {
    std::vector<char32_t> missing;
    std::set<char32_t> seen;
    for (const char32_t character : LookedUp(text))
        if (seen.insert(character).second && !AnInstalledFontHas(character))
            missing.push_back(character);
    return missing;
}

// The log's lines that name `characters` (in the order set) on `page`: one for each script.
std::vector<std::string> NoticesOfMissing(const std::vector<char32_t>& characters, const std::string& page) {
    std::vector<std::pair<QChar::Script, std::vector<char32_t>>> scripts;
    for (const char32_t character : characters) {
        const QChar::Script script = QChar::script(static_cast<uint>(character));
        auto group = std::find_if(scripts.begin(), scripts.end(), [&](const auto& one) { return one.first == script; });
        if (group == scripts.end())
            group = scripts.insert(scripts.end(), {script, {}});
        group->second.push_back(character);
    }
    std::vector<std::string> notices;
    for (const auto& group : scripts) {
        std::string names;
        for (const char32_t character : group.second)
            names += (names.empty() ? "" : ", ") + CharacterName(character);
        notices.push_back("page " + page + " of \"Pages.indd\": character" + (group.second.size() == 1 ? " " : "s ") +
                          names + (group.second.size() == 1 ? " is" : " are") + " in no installed font");
    }
    return notices;
}

// Every character of `text` that an installed font has is set in a font that has it, embedded in
// the PDF.
void ExpectSetInFontsThatHaveThem(const std::string& pdf, const std::string& text) {
    const std::string fonts = poppler::Fonts(pdf);
    const std::set<std::string> embedded = EmbeddedFonts(fonts);
    for (const char32_t character : LookedUp(text)) {
        const std::set<std::string>& having = InstalledFontsWith(character);
        if (having.empty())
            continue;
        EXPECT_TRUE(std::any_of(having.begin(), having.end(),
                                [&](const std::string& name) { return embedded.count(name) == 1; }))
            << CharacterName(character) << ": no embedded font is one of the " << having.size()
            << " installed fonts that have it\n"
            << fonts;
    }
}

TEST_F(HostPdfPainterTest, CharactersTheTextFontLacksComeFromAnInstalledFontThatHasThem) {
    ASSERT_TRUE(FontconfigAnswers());
    // scripts/install-deps installs one (fonts-wqy-microhei); a machine may have others.
    const std::set<std::string> having = InstalledFontsWith({U'\u65E5', U'\u672C'});
    ASSERT_FALSE(having.empty()) << "no installed font has \u65E5\u672C (fc-list ':charset=65e5 672c'): "
                                    "scripts/install-deps installs fonts-wqy-microhei";
    const std::string pdf = Write(Document(300, 200, {Page({"Über Straße 日本"})}), {0});
    EXPECT_NE(poppler::Text(pdf, 1).find("Über Straße 日本"), std::string::npos) << poppler::Text(pdf, 1);
    // Two fonts embedded: the text font and one that has the two ideographs, whichever it is.
    const std::string fonts = poppler::Fonts(pdf);
    const std::set<std::string> embedded = EmbeddedFonts(fonts);
    EXPECT_EQ(embedded.count("DejaVuSans"), 1u) << fonts;
    EXPECT_EQ(embedded.size(), 2u) << fonts;
    std::string others;
    for (const std::string& name : having)
        others += " " + name;
    EXPECT_TRUE(std::any_of(embedded.begin(), embedded.end(),
                            [&](const std::string& name) { return having.count(name) == 1; }))
        << "no embedded font is one of those that have \u65E5\u672C:" << others << "\n" << fonts;
    EXPECT_EQ(Notices(), std::vector<std::string>());
}

TEST_F(HostPdfPainterTest, ACharacterNoInstalledFontHasIsNamedOnceInTheLog) {
    ASSERT_TRUE(FontconfigAnswers());
    // An Egyptian hieroglyph: in no font Debian's DejaVu or CJK packages hold, though a machine
    // may have one (fonts-noto-core); then nothing is named, and the hieroglyph is drawn.
    const std::string pdf = Write(
        Document(300, 200, {Page({"A \U00013000 B"}), Page({"\U00013000 again, and \u65E5"})}), {0, 1});
    if (AnInstalledFontHas(U'\U00013000')) {
        // Set in that font. (pdftotext cannot read it back: Qt 5 maps only glyphs of characters
        // below U+10000 to text in the PDFs it writes.)
        EXPECT_EQ(Notices(), std::vector<std::string>());
        ExpectSetInFontsThatHaveThem(pdf, "\U00013000");
    } else {
        EXPECT_EQ(Notices(), std::vector<std::string>{"page 1 of \"Pages.indd\": character U+13000 \"\U00013000\" "
                                                      "is in no installed font"});
    }
    // The words around it are drawn all the same.
    EXPECT_NE(poppler::Text(pdf, 1).find('B'), std::string::npos);
    EXPECT_NE(poppler::Text(pdf, 2).find("again, and \u65E5"), std::string::npos) << poppler::Text(pdf, 2);
}

// A mark that no font has with its base is drawn as its base's font's box beside the base, and
// named: the export goes through, what was drawn being what was set.
TEST_F(HostPdfPainterTest, AMarkNoFontHasWithItsBaseIsNamedAndDrawnAsABox) {
    ASSERT_TRUE(FontconfigAnswers());
    // U+1AB0, combining doubled circumflex accent: in none of the fonts scripts/install-deps
    // installs; a machine may have one that has it and the letter too.
    const std::string pdf = Write(Document(300, 200, {Page({"xa\u1AB0y"})}), {0});
    if (InstalledFontsWith({U'a', U'\u1AB0'}).empty())
        EXPECT_EQ(Notices(), NoticesOfMissing({U'\u1AB0'}, "1"));
    else
        EXPECT_EQ(Notices(), std::vector<std::string>());
    EXPECT_NE(poppler::Text(pdf, 1).find('y'), std::string::npos) << poppler::Text(pdf, 1);
}

// A paragraph of one script; `shown` is what pdftotext reads back of it on every machine where
// scripts/install-deps has run (Arabic in its shaped forms; empty: those fonts have none of its
// characters, and a font that has them may still not read back whole, since Qt 5 maps neither a
// ligature's glyph nor a glyph beyond U+FFFF to text). Which characters the log names, if any,
// follows what the machine's fonts have (WithoutAFont).
struct Script {
    const char* name;
    std::string paragraph;
    std::string shown;
};

const Script cScripts[] = {
    {"Japanese", "日本語の段落です", "日本語の段落です"},
    {"Chinese", "中文的段落，还有标点。", "中文的段落，还有标点。"},
    {"Hangul", "한국어 문장입니다", "한국어 문장입니다"},
    {"Arabic", "مرحبا بالعالم", "\uFEE3\uFEAE\uFEA3\uFE92\uFE8E"},
    {"Hebrew", "שלום עולם", "שלום עולם"},
    {"Devanagari", "नमस्ते दुनिया", ""},
    {"Thai", "สวัสดีครับ", ""},
    {"Emoji", "\U0001F600 and \U0001F44D", "and"},
    {"NoFont", "\U00013000\U00013001 e\u0301", ""},
    // Variation selectors and the grapheme joiner draw nothing and are never named.
    {"Selectors", "\u2764\uFE0F \u845B\U000E0100 e\u034Fx \u0915\uFE00", "\u845B"},
    {"MixedLine", "Tokyo 東京 Seoul 서울 Cairo القاهرة", "Tokyo 東京 Seoul 서울 Cairo"},
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

class HostPdfScriptTest : public HostPdfPainterTest, public ::testing::WithParamInterface<Script> {};

// Each script between other paragraphs, and again on the next page with the fonts the first
// page added: the paragraphs around it are all set.
TEST_P(HostPdfScriptTest, IsSetWithTheParagraphsAroundIt) {
    ASSERT_TRUE(FontconfigAnswers());
    const Script& script = GetParam();
    const std::string pdf = Write(
        Document(400, 300, {Page({"Before", script.paragraph, "After"}), Page({script.paragraph, "End"})}), {0, 1});
    const std::string first = poppler::Text(pdf, 1);
    const std::string second = poppler::Text(pdf, 2);
    EXPECT_NE(first.find("Before"), std::string::npos) << first;
    EXPECT_NE(first.find("After"), std::string::npos) << first;
    EXPECT_NE(second.find("End"), std::string::npos) << second;
    if (!script.shown.empty()) {
        EXPECT_NE(first.find(script.shown), std::string::npos) << first;
        EXPECT_NE(second.find(script.shown), std::string::npos) << second;
    }
    ExpectSetInFontsThatHaveThem(pdf, script.paragraph);
    // Each character no installed font has is named on the page that first sets it, once.
    EXPECT_EQ(Notices(), NoticesOfMissing(WithoutAFont(script.paragraph), "1"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostPdfScriptTest, ::testing::ValuesIn(cScripts),
                         [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// Every script one after another on one page, each followed by a Latin line: the fonts the
// setter adds on the way change nothing already set.
TEST_F(HostPdfPainterTest, ParagraphsOfEveryScriptOneAfterAnotherAreAllSet) {
    ASSERT_TRUE(FontconfigAnswers());
    std::vector<std::string> text;
    for (const Script& script : cScripts) {
        text.push_back(script.paragraph);
        text.push_back(std::string("after ") + script.name);
    }
    const std::string pdf = Write(Document(612, 792, {Page(text)}), {0});
    const std::string shown = poppler::Text(pdf, 1);
    std::string::size_type at = 0;
    for (const Script& script : cScripts) {
        if (!script.shown.empty()) {
            at = shown.find(script.shown, at);
            ASSERT_NE(at, std::string::npos) << script.name << "\n" << shown;
        }
        at = shown.find(std::string("after ") + script.name, at);
        ASSERT_NE(at, std::string::npos) << script.name << "\n" << shown;
    }
    // Each character no installed font has is named once, however many scripts hold it.
    // One line for each script.
    std::vector<char32_t> expected;
    std::set<char32_t> named;
    for (const Script& script : cScripts)
        ExpectSetInFontsThatHaveThem(pdf, script.paragraph);
    for (const Script& script : cScripts)
        for (const char32_t character : WithoutAFont(script.paragraph))
            if (named.insert(character).second)
                expected.push_back(character);
    EXPECT_EQ(Notices(), NoticesOfMissing(expected, "1"));
}

// The PostScript names of the installed outline fonts of one family.
std::set<std::string> FamilyFonts(const std::string& family) { return FontNames(family + ":scalable=true"); }

// The fonts pdffonts lists that are not embedded.
std::vector<std::string> NotEmbedded(const std::string& fonts) {
    std::istringstream lines(fonts);
    std::vector<std::string> names;
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
        std::istringstream columns(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(columns),
                                             std::istream_iterator<std::string>()};
        if (row >= 2 && words.size() >= 8 && words[words.size() - 5] != "yes")
            names.push_back(words.front());
    }
    return names;
}

// `text` after NFKC, without the direction marks pdftotext puts around right-to-left text.
QString Nfkc(const std::string& text) {
    QString normal = QString::fromStdString(text).normalized(QString::NormalizationForm_KC);
    normal.remove(QRegularExpression(QStringLiteral("\\p{Cf}")));
    return normal;
}

// `word` without the characters that no installed font has.
std::string WithAFont(const std::string& word) {
    std::string kept;
    for (const uint character : QString::fromStdString(word).toUcs4())
        if (AnInstalledFontHas(static_cast<char32_t>(character)))
            kept += QString::fromUcs4(&character, 1).toStdString();
    return kept;
}

struct FirstCharacter {
    const char* name;
    const char* text;
};

const FirstCharacter cFirstCharacters[] = {
    {"Devanagari", "\u092A"}, {"Bengali", "\u09AA"}, {"Thai", "\u0E01"},       {"Arabic", "\u0645"},
    {"Hebrew", "\u05E9"},     {"Hieroglyph", "\U00013000"}, {"Ideograph", "\u4E2D"}, {"Latin", "A"},
};

const char* const cTextFonts[] = {"DejaVu Sans", "DejaVu Serif", "WenQuanYi Micro Hei", "DejaVu Math TeX Gyre"};

// What follows the first character: Latin, Greek, Cyrillic and CJK, in words of their own and
// run together.
const char* const cFollowing = "\u4E2D\u6587\u6D4B\u8BD5 MkABHDxTEST \u03A9\u03BC\u03AD\u03B3\u03B1 \u0416\u0443\u043A "
                               "\u6587\u5B57Text\u0416\u03B1";

class HostPdfFirstCharacterTest : public HostPdfPainterTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The checks of one first character in the text font `family` (whose outline faces are
    // `textFonts`), in a process where that font has drawn nothing yet.
    void CheckFirstCharacter(const std::string& family, const std::set<std::string>& textFonts,
                             const std::string& first) {
        HostDocumentRecord document =
                Document(500, 300, {Page({first}), Page({cFollowing}), Page({first + cFollowing})});
        document.fonts = {{family, false}};
        const std::string pdf = Write(document, {0, 1, 2});
        for (int page = 1; page <= 3; ++page) {
            const QString shown = Nfkc(poppler::Text(pdf, page));
            std::istringstream words(page == 1 ? first : page == 2 ? std::string(cFollowing) : first + cFollowing);
            std::string word;
            while (words >> word) {
                // A right-to-left first character makes its paragraph right to left: the rest of
                // its word, left to right, stands left of it.
                std::vector<std::string> parts{word};
                if (QString::fromStdString(first).isRightToLeft() && word.size() > first.size() &&
                    word.rfind(first, 0) == 0)
                    parts = {first, word.substr(first.size())};
                for (const std::string& part : parts) {
                    // Qt 5's PDF writer puts no character beyond U+FFFF into the text layer.
                    QString expected = Nfkc(WithAFont(part));
                    expected.remove(QRegularExpression(QStringLiteral("[\\x{10000}-\\x{10FFFF}]")));
                    EXPECT_TRUE(shown.contains(expected))
                            << family << ", page " << page << ": \"" << expected.toStdString() << "\" is not in\n"
                            << shown.toStdString();
                }
            }
        }
        const std::string all = first + cFollowing;
        ExpectSetInFontsThatHaveThem(pdf, all);
        const std::string fonts = poppler::Fonts(pdf);
        EXPECT_EQ(NotEmbedded(fonts), std::vector<std::string>()) << fonts;
        for (const std::string& embedded : EmbeddedFonts(fonts)) {
            if (textFonts.count(embedded) == 1)
                continue;
            bool needed = false;
            for (const char32_t character : LookedUp(all)) {
                const std::set<std::string>& having = InstalledFontsWith(character);
                const bool textFontHasIt =
                        std::any_of(textFonts.begin(), textFonts.end(),
                                    [&](const std::string& name) { return having.count(name) == 1; });
                needed = needed || (having.count(embedded) == 1 && !textFontHasIt);
            }
            EXPECT_TRUE(needed) << embedded << " is embedded, though it has no character that " << family << " lacks\n"
                                << fonts;
        }
        // A character no installed font has is named, on the first page.
        EXPECT_EQ(Notices(), NoticesOfMissing(WithoutAFont(all), "1"));
    }

    // Draws each first character in a process of its own, forked from this one, which has its Qt
    // application and fontconfig's fonts loaded but has drawn nothing: what Qt keeps of the fonts
    // it loads is made by that character. A fork's failures print as it has them; its status
    // says whether it had any.
    void CheckEachInAFork(const std::string& family, const std::set<std::string>& textFonts) {
        for (const FirstCharacter& first : cFirstCharacters) {
            SCOPED_TRACE(first.name);
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                // Only the fork's own failures count: the case's earlier ones are its parent's.
                const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
                const int before = result.total_part_count();
                CheckFirstCharacter(family, textFonts, first.text);
                bool failed = false;
                for (int i = before; i < result.total_part_count(); ++i)
                    failed = failed || result.GetTestPartResult(i).failed();
                std::fflush(stdout);
                std::fflush(stderr);
                _exit(failed ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << family << " with " << first.name << " first failed as printed above";
        }
    }
};

// The threads of this process: a process of one thread forks soundly.
int Threads() {
    int threads = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++threads;
    }
    return threads;
}

// Whatever character comes first in a document (one no font has, or one its text font cannot
// shape), and whatever the text font, the text after it is drawn in the fonts it was set in:
// each character an installed font has reads back from the PDF (after NFKC: a CJK font may give
// an ideograph and its Kangxi radical one glyph), word by word, and every font drawn is embedded
// and is the text font or one that has a character the text font lacks. Each text font's case
// runs in a fresh process, which draws each first character in a fork of its own (or, should Qt
// have started a thread, in a fresh process of its own).
TEST_P(HostPdfFirstCharacterTest, LeavesTheTextAfterItInTheFontsItWasSetIn) {
    if (RanItselfInChild("TROVEL_FIRST_CHARACTER_CHILD", true))
        return;
    ASSERT_TRUE(FontconfigAnswers());
    const std::string family = GetParam();
    const std::set<std::string> textFonts = FamilyFonts(family);
    if (textFonts.empty())
        GTEST_SKIP() << "\"" << family << "\" is not installed (DejaVu Math TeX Gyre: fonts-dejavu-extra)";
    const char* const only = std::getenv("TROVEL_FIRST_CHARACTER");
    if (only != nullptr) {
        CheckFirstCharacter(family, textFonts, cFirstCharacters[std::atoi(only)].text);
        return;
    }
    const HostGuiApplication application;
    ASSERT_TRUE(application.CanDraw());
    QFontDatabase().families();
    if (Threads() == 1) {
        CheckEachInAFork(family, textFonts);
        return;
    }
    for (std::size_t i = 0; i < std::size(cFirstCharacters); ++i) {
        const ChildCaseRun run = RunCaseInChild(
                ThisCase(), {{"TROVEL_FIRST_CHARACTER_CHILD", "1"}, {"TROVEL_FIRST_CHARACTER", std::to_string(i)}});
        EXPECT_TRUE(run.status == 0 && run.passed) << cFirstCharacters[i].name << " first\n" << run.log;
    }
}

INSTANTIATE_TEST_SUITE_P(FontsAndFirstCharacters, HostPdfFirstCharacterTest, ::testing::ValuesIn(cTextFonts),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string font = info.param;
                             font.erase(std::remove(font.begin(), font.end(), ' '), font.end());
                             return font;
                         });

TEST_F(HostPdfPainterTest, TextIsWrappedAndClippedToItsFrame) {
    HostPageRecord page = Page({"The quick brown fox jumps over the lazy dog", "Supercalifragilisticexpialidocious",
                                "This paragraph does not fit anymore"});
    page.hasFrame = true;
    Set(page.frame, 50, 60, 120, 62);
    const std::string pdf = Write(Document(400, 300, {page}), {0});
    const std::vector<Word> words = poppler::Words(pdf, 1);
    ASSERT_FALSE(words.empty());
    std::set<double> lines;
    std::string text;
    for (const Word& word : words) {
        EXPECT_GE(word.xMin, 50 - 0.5) << word.text;
        EXPECT_LE(word.xMax, 170 + 0.5) << word.text;
        EXPECT_GE(word.yMin, 60 - 0.5) << word.text;
        EXPECT_LE(word.yMax, 122 + 0.5) << word.text;
        lines.insert(word.yMin);
        text += word.text + " ";
    }
    // Three lines fit in 62 points: the first paragraph wrapped between words on all three.
    EXPECT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(text.rfind("The quick", 0), 0u) << text;
    EXPECT_EQ(text.find("Supercal"), std::string::npos) << text;
    // The rest is left out, and the log says where it begins.
    EXPECT_EQ(Notices(), (std::vector<std::string>{"page 1 of \"Pages.indd\": the text from "
                                                   "\"Supercalifragilisticexpi\u2026\" on does not fit its frame"}));
    const Picture picture = poppler::Render(pdf, 1, mFolder.Path());
    EXPECT_GT(picture.DarkIn(50, 60, 170, 122), 100);
    EXPECT_EQ(DarkOutside(picture, 50, 60, 170, 122), 0);
}

TEST_F(HostPdfPainterTest, TextThatComesAgainIsSetAsItWasTheFirstTime) {
    // Words measured for the first page are measured again for the second from what the setter
    // kept; "日本" in the fallback font between them must not take the text font's widths.
    HostPageRecord page = Page({"The quick brown fox jumps over the lazy dog", "the lazy 日本 dog the quick"});
    page.hasFrame = true;
    Set(page.frame, 50, 60, 120, 200);
    const std::string pdf = Write(Document(400, 300, {page, page}), {0, 1});
    const std::vector<Word> first = poppler::Words(pdf, 1);
    const std::vector<Word> second = poppler::Words(pdf, 2);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].text, second[i].text);
        EXPECT_NEAR(first[i].xMin, second[i].xMin, 0.01) << first[i].text;
        EXPECT_NEAR(first[i].xMax, second[i].xMax, 0.01) << first[i].text;
        EXPECT_NEAR(first[i].yMin, second[i].yMin, 0.01) << first[i].text;
        EXPECT_LE(first[i].xMax, 170 + 0.5) << first[i].text;
    }
}

TEST_F(HostPdfPainterTest, AWordWiderThanItsFrameIsBrokenBetweenItsLetters) {
    const std::string pdf =
            Write(Document(300, 300, {Framed({"Supercalifragilisticexpialidocious", "WWW"}, 20, 20, 80, 200)}), {0});
    const std::vector<Word> words = poppler::Words(pdf, 1);
    std::string joined;
    for (const Word& word : words) {
        EXPECT_LE(word.xMax, 100 + 0.5) << word.text;
        joined += word.text;
    }
    EXPECT_EQ(joined, "SupercalifragilisticexpialidociousWWW");
    EXPECT_GT(words.size(), 3u);
    EXPECT_EQ(Notices(), std::vector<std::string>());
}

// The first and last columns of pixels painted on between rows y0 and y1; -1, -1 when none is.
std::pair<int, int> InkedColumns(const Picture& picture, int y0, int y1) {
    std::pair<int, int> columns(-1, -1);
    for (int x = 0; x < picture.width; ++x)
        if (picture.PaintedIn(x, y0, x + 1, y1) > 0) {
            columns.first = columns.first < 0 ? x : columns.first;
            columns.second = x;
        }
    return columns;
}

// What the outline of `character`'s glyph in DejaVu Serif at the text's size covers from its
// origin, in points.
QRectF SerifInk(char16_t character) {
    const HostGuiApplication application;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(12);
    const QRawFont face = QRawFont::fromFont(font);
    return face.pathForGlyph(face.glyphIndexesForString(QString(QChar(character))).value(0)).boundingRect();
}

constexpr int cPixelsPerPoint = 4;

// A frame never cuts its own text: the hook of a j that begins a line reaches left of the frame,
// and a letter wider than a frame past its right edge, whole. (DejaVu Serif's j reaches 1.15
// points left of its origin.)
TEST_F(HostPdfPainterTest, AFramesSidesNeverCutItsText) {
    // The second frame is narrower than one letter: one letter a line.
    HostDocumentRecord document =
            Document(300, 300, {Framed({"jump"}, 50, 60, 200, 100), Framed({"WWW"}, 20, 20, 5, 200)});
    document.fonts = {{"DejaVu Serif", false}};
    const std::string pdf = Write(document, {0, 1});
    const QRectF j = SerifInk(u'j');
    ASSERT_LT(j.left(), -1);
    const std::pair<int, int> hooked =
            InkedColumns(poppler::Render(pdf, 1, mFolder.Path(), cPixelsPerPoint), 60 * cPixelsPerPoint,
                         160 * cPixelsPerPoint);
    EXPECT_NEAR(hooked.first, (50 + j.left()) * cPixelsPerPoint, 1.5);
    const QRectF w = SerifInk(u'W');
    const std::pair<int, int> wide = InkedColumns(poppler::Render(pdf, 2, mFolder.Path(), cPixelsPerPoint), 0,
                                                  300 * cPixelsPerPoint);
    ASSERT_GT(w.right(), 10);
    EXPECT_NEAR(wide.second, (20 + w.right()) * cPixelsPerPoint, 1.5);
    EXPECT_EQ(Notices(), std::vector<std::string>());
}

// Text is cut where the page ends all the same: at a spread's spine (a W at the right edge of
// the left page, a j's hook at the left edge of the right one) and at the bleed box (a frame that
// begins in the slug).
TEST_F(HostPdfPainterTest, TheSpineAndTheBleedBoxStillCutText) {
    HostDocumentRecord spread =
            Document(200, 200, {Page({}), Framed({"W"}, 195, 20, 5, 40), Framed({"jump"}, 0, 100, 100, 40)});
    spread.fonts = {{"DejaVu Serif", false}};
    HostPdfSettings settings;
    settings.spreads = true;
    const Picture sheet = poppler::Render(Write(spread, {1, 2}, settings), 1, mFolder.Path(), cPixelsPerPoint);
    const int spine = 200 * cPixelsPerPoint;
    const std::pair<int, int> w = InkedColumns(sheet, 20 * cPixelsPerPoint, 60 * cPixelsPerPoint);
    const std::pair<int, int> j = InkedColumns(sheet, 100 * cPixelsPerPoint, 140 * cPixelsPerPoint);
    // Drawn up to the spine from either side, not past it (poppler may shade the pixel column
    // just beside a clipped edge a little).
    EXPECT_NEAR(w.second, spine - 1, 1);
    EXPECT_NEAR(j.first, spine, 1);

    HostDocumentRecord bled = Document(200, 200, {Framed({"WWW"}, -20, 20, 100, 40)});
    bled.bleed = {9, 9, 9, 9};
    bled.slug = {24, 24, 24, 24};
    settings = HostPdfSettings();
    settings.useDocumentBleed = true;
    settings.includeSlug = true;
    const Picture page = poppler::Render(Write(bled, {0}, settings), 1, mFolder.Path(), cPixelsPerPoint);
    // The trim begins 33 points from the sheet's edge, the bleed box 24.
    EXPECT_NEAR(InkedColumns(page, 0, page.height).first, 24 * cPixelsPerPoint, 1);
}

TEST_F(HostPdfPainterTest, APageWithoutAFrameSetsItsTextWithinTheMarginAndNotAcrossTheSpine) {
    // Pages 2 and 3 face each other; page 2's text is longer than its width.
    const std::string line = "Contents of a page whose lines run on well past the width of the page itself";
    const HostDocumentRecord document =
        Document(200, 200, {Page({}), Page({line, "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"}), Page({})});
    HostPdfSettings settings;
    settings.spreads = true;
    const std::string pdf = Write(document, {1, 2}, settings);
    ASSERT_EQ(poppler::PageCount(pdf), 1);
    const std::vector<Word> words = poppler::Words(pdf, 1);
    ASSERT_FALSE(words.empty());
    EXPECT_NEAR(words.front().xMin, 36, 1);
    const Picture picture = poppler::Render(pdf, 1, mFolder.Path());
    ASSERT_EQ(picture.width, 400);
    EXPECT_GT(picture.DarkIn(36, 36, 164, 164), 100);
    EXPECT_EQ(DarkOutside(picture, 36, 36, 164, 164), 0);
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(HostPdfPainterTest, ArtworkRunsIntoTheBleedAndStopsAtTheBleedBox) {
    HostPageRecord corner;
    corner.hasRectangle = true;
    Set(corner.rectangle, -50, -50, 100, 100);
    HostPageRecord across;
    across.hasRectangle = true;
    Set(across.rectangle, 150, 80, 100, 40);
    HostDocumentRecord document = Document(200, 200, {corner, across, across});
    document.bleed = {9, 9, 9, 9};
    document.slug = {24, 24, 24, 24};
    HostPdfSettings settings;
    settings.useDocumentBleed = true;
    settings.includeSlug = true;
    settings.spreads = true;
    const std::string pdf = Write(document, {0, 1, 2}, settings);
    ASSERT_EQ(poppler::PageCount(pdf), 2);

    // Trim at 33 points from the sheet's edges, the bleed box at 24.
    Picture picture = poppler::Render(pdf, 1, mFolder.Path());
    ASSERT_EQ(picture.width, 266);
    EXPECT_EQ(picture.PaintedIn(24, 24, 33, 33), 81) << "the bleed's corner is covered";
    EXPECT_EQ(picture.PaintedIn(0, 0, 266, 24), 0);
    EXPECT_EQ(picture.PaintedIn(0, 0, 24, 266), 0);
    EXPECT_GT(picture.PaintedIn(24, 24, 84, 84), 3000);

    // A spread: the left page's artwork stops at the spine, the right page's runs on into the
    // bleed at the outside edge and stops at the bleed box.
    picture = poppler::Render(pdf, 2, mFolder.Path());
    ASSERT_EQ(picture.width, 466);
    const int spine = 33 + 200;
    EXPECT_EQ(picture.PaintedIn(spine - 50, 113, spine, 153), 2000);
    // (poppler shades the pixel column just right of a clipped edge a little where the outline
    // meets it: the checks right of an edge begin one column further.)
    EXPECT_EQ(picture.PaintedIn(spine + 1, 113, spine + 150, 153), 0);
    EXPECT_EQ(picture.PaintedIn(spine + 150, 113, spine + 209, 153), 59 * 40);
    EXPECT_EQ(picture.PaintedIn(spine + 210, 0, 466, 266), 0);

    // Without bleed the artwork stops at the trim.
    settings.useDocumentBleed = false;
    picture = poppler::Render(Write(document, {0}, settings), 1, mFolder.Path());
    ASSERT_EQ(picture.width, 248);
    EXPECT_EQ(picture.PaintedIn(24, 24, 248, 248), picture.PaintedIn(0, 0, 248, 248));
    EXPECT_EQ(picture.PaintedIn(24, 24, 74, 74), 2500);
}

// A rectangle's outline reaches half its width beyond the rectangle: one whose outline lies on
// the page's edge is cut there, one inside is drawn whole with its outline.
TEST_F(HostPdfPainterTest, ARectangleIsCutAtThePagesEdgeOutlineAndAll) {
    HostPageRecord edge;
    edge.hasRectangle = true;
    Set(edge.rectangle, -0.5, 50, 100, 40);
    HostPageRecord inside;
    inside.hasRectangle = true;
    Set(inside.rectangle, 60, 50, 100, 40);
    HostDocumentRecord document = Document(200, 200, {edge, inside});
    document.slug = {24, 24, 24, 24};
    HostPdfSettings settings;
    settings.includeSlug = true;
    const std::string pdf = Write(document, {0, 1}, settings);

    // The trim begins 24 points from the sheet's left edge.
    Picture picture = poppler::Render(pdf, 1, mFolder.Path());
    EXPECT_EQ(picture.PaintedIn(0, 0, 24, 248), 0);
    EXPECT_EQ(picture.PaintedIn(24, 74, 123, 114), 99 * 40);
    picture = poppler::Render(pdf, 2, mFolder.Path());
    EXPECT_EQ(picture.PaintedIn(0, 0, 84, 248), 0);
    EXPECT_EQ(picture.PaintedIn(84, 74, 184, 114), 100 * 40);
}

bool Overlap(const double (&a)[4], const double (&b)[4]) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

// The samples draw whole: no text over its page's artwork, none left out of its frame, no
// character without a font; the brochure's third page runs its artwork into the bleed.
TEST_F(HostPdfPainterTest, TheSamplesDrawWhole) {
    HostPdfSettings settings;
    settings.useDocumentBleed = true;
    for (const char* leaf : {"Brochure.json", "Brochure-missing-font.json", "chapters/Cover.json",
                             "chapters/Papers.json", "chapters/Inks.json"}) {
        HostDocumentRecord document;
        std::string error;
        ASSERT_TRUE(HostDocumentFile::ReadDocument(std::string(TROVEL_SAMPLES) + "/" + leaf, document, error)) << error;
        std::vector<int> all;
        for (std::size_t i = 0; i < document.pages.size(); ++i) {
            const HostPageRecord& page = document.pages[i];
            double frame[4];
            page.TextFrame(document.pageWidth, document.pageHeight, frame);
            EXPECT_FALSE(page.hasRectangle && !page.text.empty() && Overlap(frame, page.rectangle))
                << leaf << " page " << i + 1;
            all.push_back(static_cast<int>(i));
        }
        const std::string pdf = Write(document, all, settings);
        EXPECT_EQ(poppler::PageCount(pdf), static_cast<int>(all.size())) << leaf;
        EXPECT_EQ(Notices(), std::vector<std::string>()) << leaf;
        HostCallLog::Clear();
        if (std::string(leaf) != "Brochure.json")
            continue;
        EXPECT_NE(poppler::Text(pdf, 6).find("Über Straße 12, Köln"), std::string::npos) << poppler::Text(pdf, 6);
        EXPECT_NE(poppler::Text(pdf, 6).find("日本語でもどうぞ"), std::string::npos) << poppler::Text(pdf, 6);
        // The media box is the bleed box, 9 points around the trim: the artwork fills the sheet's
        // width and its foot.
        const Picture picture = poppler::Render(pdf, 3, mFolder.Path());
        ASSERT_EQ(picture.width, 613);
        ASSERT_EQ(picture.height, 860);
        EXPECT_EQ(picture.PaintedIn(0, 500, 613, 860), 613 * 360);
        EXPECT_EQ(picture.PaintedIn(0, 300, 613, 480), 0);
    }
}

// The words of a page's text as pdftotext reads them, after NFKC and without format characters:
// the word that reads `letters`, in either order of its characters (pdftotext may give a
// right-to-left word's characters in the order drawn), or null.
const Word* WordOf(const std::vector<Word>& words, const std::string& letters) {
    const QString wanted = Nfkc(letters);
    QString reversed;
    for (const uint character : wanted.toUcs4())
        reversed = QString::fromUcs4(&character, 1) + reversed;
    for (const Word& word : words) {
        const QString text = Nfkc(word.text);
        if (text == wanted || text == reversed)
            return &word;
    }
    return nullptr;
}

std::string Shown(const std::vector<Word>& words) {
    std::string shown;
    for (const Word& word : words)
        shown += word.text + " (" + std::to_string(word.xMin) + ", " + std::to_string(word.yMin) + ") ";
    return shown;
}

// A paragraph, its direction, and the words of each of its lines from right to left as they must
// stand there.
struct ReadingOrder {
    const char* name;
    const char* font;
    const char* text;
    bool rightToLeft;
    std::vector<std::vector<std::string>> lines;
};

void PrintTo(const ReadingOrder& order, std::ostream* out) { *out << order.name; }

class HostPdfReadingOrderTest : public HostPdfPainterTest, public ::testing::WithParamInterface<ReadingOrder> {};

// Right-to-left words stand in reading order whatever fonts and scripts they cross, a paragraph's
// direction is that of its first strong character outside isolates (left to right without one),
// and a right-to-left paragraph is aligned right; embeddings, overrides and isolates go on across
// a line separator.
TEST_P(HostPdfReadingOrderTest, WordsStandInReadingOrder) {
    const ReadingOrder& order = GetParam();
    HostDocumentRecord document = Document(500, 200, {Page({order.text})});
    document.fonts = {{order.font, false}};
    const std::string pdf = Write(document, {0});
    const std::vector<Word> words = poppler::Words(pdf, 1);
    double top = -1;
    for (std::size_t line = 0; line < order.lines.size(); ++line) {
        double right = 1e9;
        double rightmost = 0;
        double leftmost = 1e9;
        for (const std::string& expected : order.lines[line]) {
            const Word* word = WordOf(words, expected);
            ASSERT_NE(word, nullptr) << expected << " is not among " << Shown(words);
            EXPECT_LT(word->xMax, right + 0.5) << expected << " is not left of the word before it: " << Shown(words);
            // Each line below the one before.
            if (expected == order.lines[line].front()) {
                EXPECT_GT(word->yMin, top + 1) << expected << " is not on a line of its own: " << Shown(words);
                top = word->yMin;
            }
            EXPECT_NEAR(word->yMin, top, 1) << expected << " is not on its line: " << Shown(words);
            right = word->xMin;
            rightmost = std::max(rightmost, word->xMax);
            leftmost = std::min(leftmost, word->xMin);
            EXPECT_EQ(Nfkc(word->text).size(), Nfkc(expected).size()) << word->text;
        }
        // The frame is the page less 36 points on every side.
        if (order.rightToLeft)
            EXPECT_NEAR(rightmost, 464, 1) << "line " << line << " is not aligned right: " << Shown(words);
        else
            EXPECT_NEAR(leftmost, 36, 1) << "line " << line << " is not aligned left: " << Shown(words);
    }
    EXPECT_EQ(Notices(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Paragraphs, HostPdfReadingOrderTest,
    ::testing::Values(
        ReadingOrder{"TwoRightToLeftScripts", "DejaVu Sans", "\u05D0\u05D1\u05D2 \u062F\u0647\u0648", true,
                     {{"\u05D0\u05D1\u05D2", "\u062F\u0647\u0648"}}},
        // DejaVu Serif has neither Hebrew nor Arabic: the words come from a fallback font.
        ReadingOrder{"InAFallbackFont", "DejaVu Serif", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D9\u05E4\u05D4",
                     true, {{"\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD", "\u05D9\u05E4\u05D4"}}},
        ReadingOrder{"PersianWithANonJoiner", "DejaVu Serif",
                     "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u0628\u0631\u0648\u0645", true,
                     {{"\u0645\u06CC\u062E\u0648\u0627\u0647\u0645", "\u0628\u0631\u0648\u0645"}}},
        ReadingOrder{"RightToLeftInsideLatin", "DejaVu Serif", "abc \u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5 xyz", false,
                     {{"xyz", "\u05D0\u05D1\u05D2", "\u05D3\u05D4\u05D5", "abc"}}},
        ReadingOrder{"DigitsAndLatinInsideRightToLeft", "DejaVu Sans",
                     "\u05E9\u05DC\u05D5\u05DD 123 abc \u05E2\u05D5\u05DC\u05DD", true,
                     {{"\u05E9\u05DC\u05D5\u05DD", "123", "abc", "\u05E2\u05D5\u05DC\u05DD"}}},
        // What an isolate holds does not set its paragraph's direction.
        ReadingOrder{"IsolateAtTheStart", "DejaVu Sans", "\u2067\u05E9\u05DC\u05D5\u05DD\u2069 hello world", false,
                     {{"world", "hello", "\u05E9\u05DC\u05D5\u05DD"}}},
        ReadingOrder{"LeftToRightIsolateAtTheStart", "DejaVu Sans",
                     "\u2066hello\u2069 \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true,
                     {{"hello", "\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD"}}},
        ReadingOrder{"IsolateInTheMiddle", "DejaVu Sans",
                     "abc \u2067\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\u2069 xyz", false,
                     {{"xyz", "\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD", "abc"}}},
        ReadingOrder{"LeftToRightIsolateInRightToLeft", "DejaVu Sans",
                     "\u05E9\u05DC\u05D5\u05DD \u2066abc def\u2069 \u05E2\u05D5\u05DC\u05DD", true,
                     {{"\u05E9\u05DC\u05D5\u05DD", "def", "abc", "\u05E2\u05D5\u05DC\u05DD"}}},
        // Nothing strong outside the isolate: left to right.
        ReadingOrder{"IsolateAlone", "DejaVu Sans", "\u2067\u05E9\u05DC\u05D5\u05DD\u2069", false,
                     {{"\u05E9\u05DC\u05D5\u05DD"}}},
        ReadingOrder{"NoStrongCharacter", "DejaVu Sans", "123 456", false, {{"456", "123"}}},
        // A line separator ends a line, not an override, an embedding or an isolate.
        ReadingOrder{"OverrideAcrossALineSeparator", "DejaVu Sans", "\u202Eabc def\u2028ghi jkl\u202C", false,
                     {{"abc", "def"}, {"ghi", "jkl"}}},
        ReadingOrder{"EmbeddingAcrossALineSeparator", "DejaVu Sans",
                     "\u202Babc \u05E9\u05DC\u05D5\u05DD\u2028def \u05E2\u05D5\u05DC\u05DD\u202C", false,
                     {{"abc", "\u05E9\u05DC\u05D5\u05DD"}, {"def", "\u05E2\u05D5\u05DC\u05DD"}}},
        ReadingOrder{"IsolateAcrossALineSeparator", "DejaVu Sans",
                     "\u2067abc \u05E9\u05DC\u05D5\u05DD\u2028def \u05E2\u05D5\u05DC\u05DD\u2069 xyz", false,
                     {{"abc", "\u05E9\u05DC\u05D5\u05DD"}, {"xyz", "def", "\u05E2\u05D5\u05DC\u05DD"}}},
        ReadingOrder{"RightToLeftAcrossALineSeparator", "DejaVu Sans",
                     "\u05E9\u05DC\u05D5\u05DD abc\u2028def \u05E2\u05D5\u05DC\u05DD", true,
                     {{"\u05E9\u05DC\u05D5\u05DD", "abc"}, {"def", "\u05E2\u05D5\u05DC\u05DD"}}}),
    [](const ::testing::TestParamInfo<ReadingOrder>& info) { return std::string(info.param.name); });

// The rows of the picture painted on between x0 and x1, in runs of rows: [first, last] each.
std::vector<std::pair<int, int>> InkedRows(const Picture& picture, int x0, int x1) {
    std::vector<std::pair<int, int>> rows;
    for (int y = 0; y < picture.height; ++y) {
        if (picture.PaintedIn(x0, y, x1, y + 1) == 0)
            continue;
        if (!rows.empty() && rows.back().second == y - 1)
            rows.back().second = y;
        else
            rows.emplace_back(y, y);
    }
    return rows;
}

// The marks above a frame's first line are drawn whole, as tall as the same line's below it.
TEST_F(HostPdfPainterTest, AFramesFirstLineKeepsTheMarksAboveIt) {
    HostPageRecord page = Page({"\u1EA8 \u1EAA \u01FA", "\u1EA8 \u1EAA \u01FA"});
    page.hasFrame = true;
    Set(page.frame, 50, 60, 300, 100);
    const std::string pdf = Write(Document(400, 300, {page}), {0});
    const std::vector<std::pair<int, int>> rows = InkedRows(poppler::Render(pdf, 1, mFolder.Path()), 50, 350);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].second - rows[0].first, rows[1].second - rows[1].first);
    EXPECT_LT(rows[0].first, 60);
}

// A soft hyphen shows only where a line breaks at it, whatever font its word is in.
struct SoftHyphen {
    const char* name;
    const char* font;
    const char* text;
    double width;
    // The words the text reads as, each line's.
    std::vector<std::string> words;
};

void PrintTo(const SoftHyphen& hyphen, std::ostream* out) { *out << hyphen.name; }

class HostPdfSoftHyphenTest : public HostPdfPainterTest, public ::testing::WithParamInterface<SoftHyphen> {};

TEST_P(HostPdfSoftHyphenTest, ShowsOnlyWhereALineBreaksAtIt) {
    const SoftHyphen& hyphen = GetParam();
    HostPageRecord page = Page({hyphen.text});
    page.hasFrame = true;
    Set(page.frame, 20, 20, hyphen.width, 200);
    HostDocumentRecord document = Document(400, 300, {page});
    document.fonts = {{hyphen.font, false}};
    const std::string pdf = Write(document, {0});
    const std::vector<Word> words = poppler::Words(pdf, 1);
    ASSERT_EQ(words.size(), hyphen.words.size()) << Shown(words);
    // A hyphen drawn is U+2010 where the font has it, else "-".
    std::vector<Word> read;
    for (const Word& word : words)
        read.push_back({Nfkc(word.text).replace(QChar(0x2010), QLatin1Char('-')).toStdString()});
    for (const std::string& word : hyphen.words)
        EXPECT_NE(WordOf(read, word), nullptr) << word << " is not among " << Shown(words);
}

INSTANTIATE_TEST_SUITE_P(
    Words, HostPdfSoftHyphenTest,
    ::testing::Values(
        SoftHyphen{"Latin", "DejaVu Sans", "Donau\u00ADdampf\u00ADschiff", 300, {"Donaudampfschiff"}},
        SoftHyphen{"LatinBroken", "DejaVu Sans", "Donau\u00ADdampf\u00ADschiff", 50, {"Donau-", "dampf-", "schiff"}},
        // DejaVu Serif has no Hebrew, DejaVu Math TeX Gyre no soft hyphen.
        SoftHyphen{"InAFallbackFont", "DejaVu Serif", "\u05D0\u05D1\u05D2\u00AD\u05D3\u05D4\u05D5 x", 300,
                   {"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5", "x"}},
        SoftHyphen{"TextFontWithoutIt", "DejaVu Math TeX Gyre", "Donau\u00ADdampf\u00ADschiff", 300,
                   {"Donaudampfschiff"}}),
    [](const ::testing::TestParamInfo<SoftHyphen>& info) { return std::string(info.param.name); });

// Tab stops are counted from the line's start, whatever font the text before a tab is in.
TEST_F(HostPdfPainterTest, TabsAfterTextInAnotherFontLineUp) {
    ASSERT_TRUE(FontconfigAnswers());
    const std::string pdf = Write(Document(400, 300, {Page({"abc\tX", "\u4E2D\u6587\tX", "\tX"})}), {0});
    std::vector<double> lefts;
    const std::vector<Word> words = poppler::Words(pdf, 1);
    for (const Word& word : words)
        if (word.text == "X")
            lefts.push_back(word.xMin);
    ASSERT_EQ(lefts.size(), 3u) << Shown(words);
    EXPECT_NEAR(lefts[0], lefts[2], 0.01);
    EXPECT_NEAR(lefts[1], lefts[2], 0.01);
}

// A document's font named by a face's full name, its PostScript name or a fontconfig pattern is
// installed, and its text is drawn in the face the name picks, in that face's style: the one face
// embedded is one that fc-list finds by the same name.
TEST_F(HostPdfPainterTest, AFontNamedAsFontconfigKnowsItIsDrawnInItsStyle) {
    ASSERT_TRUE(FontconfigAnswers());
    struct Name {
        const char* name;
        const char* faces;
    };
    for (const Name& name : {Name{"DejaVu Sans Bold", ":fullname=DejaVu Sans Bold"},
                             Name{"DejaVuSerif-Italic", ":postscriptname=DejaVuSerif-Italic"},
                             Name{"DejaVuSans", ":postscriptname=DejaVuSans"},
                             Name{"DejaVu Sans Mono:style=Bold", "DejaVu Sans Mono:style=Bold"}}) {
        SCOPED_TRACE(name.name);
        HostDocumentRecord document = Document(300, 200, {Page({"In its own style"})});
        document.fonts = {{name.name, false}};
        EXPECT_FALSE(HostInstalledFonts::Missing(document.fonts.front()));
        const std::string pdf = Write(document, {0});
        EXPECT_NE(poppler::Text(pdf, 1).find("In its own style"), std::string::npos) << poppler::Text(pdf, 1);
        const std::set<std::string> embedded = EmbeddedFonts(poppler::Fonts(pdf));
        ASSERT_EQ(embedded.size(), 1u) << poppler::Fonts(pdf);
        EXPECT_EQ(FontNames(std::string(name.faces) + ":outline=true").count(*embedded.begin()), 1u)
                << *embedded.begin();
        EXPECT_EQ(Notices(), std::vector<std::string>());
    }
}

// U+2028 breaks a line; U+2029, CR, LF and CR LF break it as a new paragraph would, once.
TEST_F(HostPdfPainterTest, SeparatorsInsideATextBreakItsLines) {
    const std::string pdf =
            Write(Document(400, 300, {Page({"one\u2028two", "three\u2029four", "five\rsix", "seven\neight",
                                             "nine\r\nten"})}),
                  {0});
    const std::vector<Word> words = poppler::Words(pdf, 1);
    const std::vector<std::string> expected{"one", "two", "three", "four", "five",
                                            "six", "seven", "eight", "nine", "ten"};
    ASSERT_EQ(words.size(), expected.size()) << Shown(words);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(Nfkc(words[i].text).toStdString(), expected[i]);
        EXPECT_NEAR(words[i].xMin, 36, 1) << words[i].text;
        if (i > 0) {
            EXPECT_NEAR(words[i].yMin - words[i - 1].yMin, words[1].yMin - words[0].yMin, 0.05) << words[i].text;
        }
    }
    EXPECT_GT(words[1].yMin, words[0].yMin);
}

// A joiner stays in the run of the characters it joins: it pulls in no font of its own, and a
// character that draws nothing (default-ignorable) is never named missing, nor pulls one in.
TEST_F(HostPdfPainterTest, WhatDrawsNothingPullsInNoFont) {
    ASSERT_TRUE(FontconfigAnswers());
    for (const char* family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
        const std::set<std::string> textFonts = FamilyFonts(family);
        ASSERT_FALSE(textFonts.empty()) << family;
        HostDocumentRecord document =
                Document(400, 300, {Page({"a\u200Db a\u200Cb", "a\u115Fb c\u3164d e\uFFA0f g\u2060h"})});
        document.fonts = {{family, false}};
        const std::string pdf = Write(document, {0});
        for (const std::string& embedded : EmbeddedFonts(poppler::Fonts(pdf)))
            EXPECT_EQ(textFonts.count(embedded), 1u) << family << ": " << embedded << " is embedded";
        EXPECT_EQ(Notices(), std::vector<std::string>()) << family;
        std::vector<std::string> read;
        for (const Word& word : poppler::Words(pdf, 1))
            read.push_back(Nfkc(word.text).toStdString());
        EXPECT_EQ(read, (std::vector<std::string>{"ab", "ab", "ab", "cd", "ef", "gh"})) << family;
        std::vector<std::string> families;
        std::string error;
        ASSERT_TRUE(HostPdfDocumentText::Fonts({&document}, families, error)) << error;
        EXPECT_EQ(families, std::vector<std::string>{family});
        HostCallLog::Clear();
    }
}

// U+FFFC is no default-ignorable code point: it is drawn as a font that has it draws it, or, when
// none draws anything for it, named and drawn as an empty box; it never vanishes.
TEST_F(HostPdfPainterTest, AnObjectReplacementCharacterIsDrawnOrNamed) {
    ASSERT_TRUE(FontconfigAnswers());
    HostPageRecord page = Page({"a\uFFFCb", "ab"});
    const std::string pdf = Write(Document(400, 300, {page}), {0});
    const Picture picture = poppler::Render(pdf, 1, mFolder.Path());
    // The ink of each line, column by column.
    auto width = [&](int top, int bottom) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < picture.width; ++x)
            if (picture.PaintedIn(x, top, x + 1, bottom) > 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        return last - first;
    };
    const std::vector<std::pair<int, int>> rows = InkedRows(picture, 0, picture.width);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_GT(width(rows[0].first, rows[0].second + 1), width(rows[1].first, rows[1].second + 1) + 3)
        << poppler::Text(pdf, 1);
    // Named when it is drawn as a box: the font that has it may draw nothing for it.
    const std::vector<std::string> notices = Notices();
    EXPECT_TRUE(notices.empty() ||
                notices == NoticesOfMissing({U'\uFFFC'}, "1"));
}

}  // namespace
