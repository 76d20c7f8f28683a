// The fonts a text is set in: the text font found by any name fontconfig gives it, the fallbacks
// in fontconfig's order for it, and what draws nothing kept out of both. Every expectation is
// read from fontconfig's own tools, so it holds whichever fonts the machine has.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hostsdk/documents/HostInstalledFonts.h"
#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/text/HostGuiApplication.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/text/HostPdfFontChoice.h"
#include "hostsdk/text/HostPdfTextSetter.h"

namespace hostpdffontchoicetest {

constexpr double cSize = 12;

// The fonts of a text in `family`, on a PDF device as the painter's.
class Choice {
public:
    explicit Choice(const std::string& family) {
        mBuffer.open(QIODevice::WriteOnly);
        mDevice = std::make_unique<QPdfWriter>(&mBuffer);
        mDevice->setResolution(HostPdfDocumentText::cResolution);
        QFont font(QString::fromStdString(family));
        font.setPointSizeF(cSize);
        mChoice = std::make_unique<HostPdfFontChoice>(font, cSize, mDevice.get());
    }
    HostPdfFontChoice* operator->() { return mChoice.get(); }

private:
    const HostGuiApplication mApplication;
    QBuffer mBuffer;
    std::unique_ptr<QPdfWriter> mDevice;
    std::unique_ptr<HostPdfFontChoice> mChoice;
};

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            all.push_back(line);
    return all;
}

// A face's PostScript name, from its own name table.
std::string PostScriptName(const QRawFont& face) {
    const QByteArray table = face.fontTable("name");
    auto word = [&](int at) {
        return at + 1 < table.size()
                       ? (static_cast<unsigned char>(table[at]) << 8) | static_cast<unsigned char>(table[at + 1])
                       : -1;
    };
    const int count = word(2);
    const int strings = word(4);
    for (int i = 0; i < count; ++i) {
        const int record = 6 + i * 12;
        const int platform = word(record);
        const int length = word(record + 8);
        const int at = strings + word(record + 10);
        if (word(record + 6) != 6 || at < 0 || length < 0 || at + length > table.size())
            continue;
        std::string name;
        // Windows names are UTF-16 big-endian; Macintosh ones, bytes. PostScript names are ASCII.
        for (int j = 0; j < length; j += platform == 3 ? 2 : 1)
            name += table[at + j + (platform == 3 ? 1 : 0)];
        return name;
    }
    return std::string();
}

// The PostScript names of the installed outline faces that the fontconfig pattern `pattern`
// names ("DejaVu Sans" for a family, ":fullname=DejaVu Sans Bold" for a face).
std::vector<std::string> FacesNamed(const std::string& pattern) {
    return Lines(poppler::Run("fc-list '" + pattern + ":outline=true' postscriptname -f '%{postscriptname}\\n'"));
}

// fontconfig's faces for a text in `family`, in its order (`fc-match -a`), outline faces only:
// each face's PostScript name and its characters as fontconfig lists their ranges.
struct SortedFace {
    std::string name;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

std::vector<SortedFace> Sorted(const std::string& family) {
    std::vector<SortedFace> faces;
    for (const std::string& line :
         Lines(poppler::Run("fc-match -a '" + family + "' -f '%{outline}\\t%{postscriptname}\\t%{charset}\\n'"))) {
        std::istringstream fields(line);
        std::string outline, name, range;
        std::getline(fields, outline, '\t');
        std::getline(fields, name, '\t');
        if (outline != "True")
            continue;
        SortedFace face{name, {}};
        while (fields >> range) {
            const std::string::size_type dash = range.find('-');
            const char32_t first = static_cast<char32_t>(std::stoul(range.substr(0, dash), nullptr, 16));
            const char32_t last = dash == std::string::npos
                                          ? first
                                          : static_cast<char32_t>(std::stoul(range.substr(dash + 1), nullptr, 16));
            face.ranges.emplace_back(first, last);
        }
        faces.push_back(face);
    }
    return faces;
}

bool Covers(const SortedFace& face, char32_t character) {
    for (const auto& range : face.ranges)
        if (range.first <= character && character <= range.second)
            return true;
    return false;
}

// A font is found by every name fontconfig knows it by, in any case: its families (a style
// family, "DejaVu Sans Light", is DejaVu Sans's light face), in other languages too, a face's full
// name and PostScript name, and a fontconfig pattern as fc-list prints it, with its file's path
// first or without; the face is one that the name names (as fc-list finds them by `faces`), and
// the font is called by the name as fontconfig spells it (a pattern as it was given).
TEST(HostPdfFontChoiceTest, FindsAFontByAnyNameFontconfigKnowsItBy) {
    struct Name {
        std::string name;
        std::string faces;
    };
    std::vector<Name> names{{"DejaVu Sans", "DejaVu Sans"},
                            {"dejavu sans mono", "dejavu sans mono"},
                            {"DejaVu Sans Light", "DejaVu Sans Light"},
                            {"DEJAVU SERIF CONDENSED", "DEJAVU SERIF CONDENSED"},
                            {"文泉驿微米黑", "文泉驿微米黑"},
                            {"WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei Mono"},
                            {"DejaVu Sans Bold", ":fullname=DejaVu Sans Bold"},
                            {"dejavu serif condensed italic", ":fullname=dejavu serif condensed italic"},
                            {"DejaVuSans", ":postscriptname=DejaVuSans"},
                            {"DejaVuSerif-BoldItalic", ":postscriptname=DejaVuSerif-BoldItalic"},
                            {"DejaVu Sans:style=Bold", "DejaVu Sans:style=Bold"},
                            {"DejaVu Serif:style=Bold Italic", "DejaVu Serif:style=Bold Italic"}};
    // fc-list's own line for a face: its file's path, then the pattern.
    const std::vector<std::string> listed = Lines(poppler::Run("fc-list 'DejaVu Serif:style=Bold'"));
    if (!listed.empty())
        names.push_back({listed.front(), "DejaVu Serif:style=Bold"});
    int found = 0;
    for (const Name& name : names) {
        SCOPED_TRACE(name.name);
        const std::vector<std::string> faces = FacesNamed(name.faces);
        EXPECT_EQ(HostInstalledFonts::Installed(name.name), !faces.empty());
        if (faces.empty())
            continue;
        ++found;
        Choice choice(name.name);
        EXPECT_EQ(choice->Family(0).compare(QString::fromStdString(name.name), Qt::CaseInsensitive), 0)
                << choice->Family(0).toStdString();
        EXPECT_NE(std::find(faces.begin(), faces.end(), PostScriptName(choice->Face(0))), faces.end())
                << PostScriptName(choice->Face(0)) << " is not named " << name.name;
    }
    // fonts-dejavu-core is always installed.
    EXPECT_GT(found, 8);
}

// A font the machine does not have is missing, whatever the document says; one it has is
// missing only when the document says so. The text is set in the first font not missing.
TEST(HostPdfFontChoiceTest, AFontTheMachineDoesNotHaveIsMissing) {
    EXPECT_FALSE(HostInstalledFonts::Installed("Trovel Uninstalled Serif"));
    EXPECT_TRUE(HostInstalledFonts::Missing({"Trovel Uninstalled Serif", false}));
    EXPECT_FALSE(HostInstalledFonts::Missing({"dejavu sans", false}));
    EXPECT_TRUE(HostInstalledFonts::Missing({"DejaVu Sans", true}));
    EXPECT_FALSE(HostInstalledFonts::Installed(""));
    // A pattern names only faces that match all it says; a name no face bears is no face's.
    EXPECT_FALSE(HostInstalledFonts::Installed("DejaVu Sans:style=Trovel Uninstalled"));
    EXPECT_FALSE(HostInstalledFonts::Installed("Trovel Uninstalled Serif:style=Bold"));
    EXPECT_FALSE(HostInstalledFonts::Installed("DejaVuSans-TrovelUninstalled"));
    EXPECT_FALSE(HostInstalledFonts::Installed(":"));
    // A pattern that names no font names none, though faces match it.
    EXPECT_FALSE(HostInstalledFonts::Installed(":style=Bold"));
    EXPECT_FALSE(HostInstalledFonts::Installed(":lang=en:weight=bold"));
    EXPECT_TRUE(HostInstalledFonts::Installed(":family=DejaVu Sans:style=Bold"));
    EXPECT_TRUE(HostInstalledFonts::Installed(":postscriptname=DejaVuSans-Bold"));

    HostDocumentRecord document;
    document.fonts = {{"Trovel Uninstalled Serif", false}, {"DejaVu Serif", true}, {"DejaVu Sans Mono", false}};
    EXPECT_EQ(HostPdfFontChoice::TextFamily(document).toStdString(), "DejaVu Sans Mono");
    document.fonts = {{"Trovel Uninstalled Serif", false}};
    EXPECT_EQ(HostPdfFontChoice::TextFamily(document).toStdString(), "DejaVu Sans");
}

// A character the text font lacks is taken from the first outline face, in fontconfig's order
// for the text font, that has it; one no such face has is no font's.
TEST(HostPdfFontChoiceTest, ACharacterTheTextFontLacksComesFromFontconfigsOrderForIt) {
    const std::u32string characters = U"A\u4E2D\u0E01\u092A\u05E9\u0645\u2200\u2603\u16A0\u0F40\u13A0\U0001F600"
                                      U"\U00013000\u0531\u10D0\u1200";
    for (const char* family : {"DejaVu Sans Mono", "DejaVu Serif", "WenQuanYi Micro Hei"}) {
        SCOPED_TRACE(family);
        if (FacesNamed(family).empty())
            continue;
        const std::vector<SortedFace> sorted = Sorted(family);
        Choice choice(family);
        for (const char32_t character : characters) {
            SCOPED_TRACE(static_cast<unsigned>(character));
            const int font = choice->FontFor(character);
            if (font == 0)
                continue;
            std::string expected = "(none)";
            for (const SortedFace& face : sorted)
                if (Covers(face, character)) {
                    expected = face.name;
                    break;
                }
            EXPECT_EQ(font < 0 ? std::string("(none)") : PostScriptName(choice->Face(font)), expected);
        }
    }
}

// What draws nothing (joiners, Hangul fillers, tags, default-ignorable code points not yet
// assigned) is never missing and brings no font into the text; what draws is not taken for it.
TEST(HostPdfFontChoiceTest, WhatDrawsNothingIsNoFallbacksAndNeverMissing) {
    const std::u32string nothing = U"\u200D\u200C\u00AD\u115F\u1160\u3164\uFFA0\u2065\uFFF0\U000E0001\U000E0041"
                                   U"\U000E0080\uFE0F\u034F\u180E";
    for (const char32_t character : nothing)
        EXPECT_TRUE(HostPdfFontChoice::DrawsNothing(character)) << std::hex << static_cast<unsigned>(character);
    for (const char32_t character : std::u32string(U"\u115F\u3164\uFFA0\u2065\U000E0080"))
        EXPECT_TRUE(HostPdfFontChoice::IsDefaultIgnorable(character)) << std::hex << static_cast<unsigned>(character);
    // A space draws nothing but is no default-ignorable code point: it takes room.
    EXPECT_FALSE(HostPdfFontChoice::IsDefaultIgnorable(U' '));
    for (const char32_t character : std::u32string(U"A\u4E2D\u0E01\u092A\u0301\U00013000\uFFFD"))
        EXPECT_FALSE(HostPdfFontChoice::DrawsNothing(character)) << std::hex << static_cast<unsigned>(character);

    Choice choice("DejaVu Sans Mono");
    for (const char32_t character : nothing)
        EXPECT_LE(choice->FontFor(character), 0) << std::hex << static_cast<unsigned>(character);
    EXPECT_EQ(choice->Count(), 1);

    // Set among text: nothing is named missing, and the text font is the only one.
    const HostGuiApplication application;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter device(&buffer);
    device.setResolution(HostPdfDocumentText::cResolution);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(cSize);
    HostPdfTextSetter setter(font, cSize * 1.25, &device);
    std::string text = "a";
    for (const char32_t character : nothing)
        text += QString::fromUcs4(&character, 1).toStdString() + "b";
    const HostPdfSetText set = setter.Set({text}, QRectF(0, 0, 400, 400));
    EXPECT_TRUE(set.missing.empty());
    for (const HostPdfTextRun& run : set.runs)
        EXPECT_EQ(run.font, 0) << run.text.toStdString();
}

}  // namespace hostpdffontchoicetest
