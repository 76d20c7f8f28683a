// The text setter on long runs without a break opportunity (a word, a URL, a hash, scripts
// written without spaces): each is broken where its line ends, between graphemes, and set whole.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextBoundaryFinder>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hostsdk/pdf/HostPdfTextSetter.h"

namespace hostpdftextsettertest {

constexpr double cTolerance = 1e-3;
constexpr double cSize = 12;

// Made once and never destroyed: Qt's platform and font caches stay reachable, not leaked.
void Application() {
    if (QCoreApplication::instance() != nullptr)
        return;
    static int fCount = 3;
    static char fName[] = "test_hostsdk";
    static char fPlatform[] = "-platform";
    static char fOffscreen[] = "offscreen";
    static char* fArguments[] = {fName, fPlatform, fOffscreen, nullptr};
    static QGuiApplication* const fApplication = new QGuiApplication(fCount, fArguments);
    (void)fApplication;
}

std::string Repeated(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// The setter on a PDF device of its own, as the painter uses it.
class Setter {
public:
    Setter() {
        Application();
        mBuffer.open(QIODevice::WriteOnly);
        mDevice = std::make_unique<QPdfWriter>(&mBuffer);
        mDevice->setResolution(72);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(cSize);
        mSetter = std::make_unique<HostPdfTextSetter>(font, cSize * 1.25, mDevice.get());
    }
    HostPdfTextSetter& operator*() { return *mSetter; }
    HostPdfTextSetter* operator->() { return mSetter.get(); }
    QPaintDevice* Device() { return mDevice.get(); }

private:
    QBuffer mBuffer;
    std::unique_ptr<QPdfWriter> mDevice;
    std::unique_ptr<HostPdfTextSetter> mSetter;
};

// One line of a set text: its runs, joined.
struct Line {
    QString text;
    double left = 0;
    double right = 0;
    double baseline = 0;
};

std::vector<Line> Lines(Setter& setter, const HostPdfSetText& set) {
    std::vector<Line> lines;
    for (const HostPdfTextRun& run : set.runs) {
        if (lines.empty() || run.origin.y() != lines.back().baseline) {
            lines.push_back({QString(), run.origin.x(), run.origin.x(), run.origin.y()});
        }
        Line& line = lines.back();
        line.text += run.text;
        line.right =
                run.origin.x() + QFontMetricsF(setter->Font(run.font), setter.Device()).horizontalAdvance(run.text);
    }
    return lines;
}

int Graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Checks `set` against the paragraphs it was set from: every line within the frame (one wider
// holds a single grapheme, which the clip cuts), the lines in order and whole, each beginning and
// ending between graphemes, nothing left out but the spaces that end lines, and each character
// no font has named once.
void ExpectSetWhole(Setter& setter, const HostPdfSetText& set, const std::vector<std::string>& paragraphs,
                    const QRectF& frame) {
    const QFontMetricsF metrics(setter->Font(0), setter.Device());
    std::vector<QString> texts;
    for (const std::string& paragraph : paragraphs)
        texts.push_back(QString::fromStdString(paragraph));
    std::size_t paragraph = 0;
    int at = 0;
    // Past the spaces a line ended with, and on to the next paragraph when this one is done.
    auto skipSpaces = [&] {
        while (paragraph < texts.size()) {
            while (at < texts[paragraph].size() && texts[paragraph][at].isSpace())
                ++at;
            if (at < texts[paragraph].size())
                return;
            ++paragraph;
            at = 0;
        }
    };
    double baseline = -1e9;
    for (const Line& line : Lines(setter, set)) {
        EXPECT_GT(line.baseline, baseline);
        baseline = line.baseline;
        EXPECT_EQ(line.left, frame.left());
        EXPECT_GE(line.baseline - metrics.ascent(), frame.top() - cTolerance);
        EXPECT_LE(line.baseline + metrics.descent(), frame.bottom() + cTolerance);
        EXPECT_TRUE(line.right <= frame.right() + cTolerance || Graphemes(line.text) == 1)
                << "a line of " << Graphemes(line.text) << " graphemes ends " << line.right - frame.right()
                << " pt past its frame";
        skipSpaces();
        ASSERT_LT(paragraph, texts.size()) << "a line the paragraphs do not hold: " << line.text.toStdString();
        const QString& text = texts[paragraph];
        ASSERT_EQ(text.mid(at, line.text.size()), line.text) << "at " << at << " of paragraph " << paragraph;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        graphemes.setPosition(at);
        EXPECT_TRUE(graphemes.isAtBoundary()) << "a line begins inside a grapheme, at " << at;
        at += line.text.size();
        graphemes.setPosition(at);
        EXPECT_TRUE(graphemes.isAtBoundary()) << "a line ends inside a grapheme, at " << at;
    }
    skipSpaces();
    // What is left out is the rest, from where the next line would have begun.
    std::vector<QString> rest;
    for (std::size_t i = paragraph; i < texts.size(); ++i)
        rest.push_back(i == paragraph ? texts[i].mid(at) : texts[i]);
    EXPECT_EQ(set.overset, rest);
    std::set<char32_t> named;
    for (const char32_t character : set.missing)
        EXPECT_TRUE(named.insert(character).second) << "U+" << std::hex << static_cast<unsigned>(character);
}

// A run without a break opportunity for `count` times `unit`.
struct LongRun {
    const char* name;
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
};

// A frame narrower than one character, one of a few characters, and a page's.
struct Frame {
    const char* name;
    QRectF rect;
};

const Frame cFrames[] = {
        {"BelowAGrapheme", QRectF(20, 30, 3, 300)},
        {"Narrow", QRectF(20, 30, 40, 300)},
        {"Wide", QRectF(36, 36, 400, 700)},
};

void PrintTo(const LongRun& run, std::ostream* out) { *out << run.name; }
void PrintTo(const Frame& frame, std::ostream* out) { *out << frame.name; }

class HostPdfLongRunTest : public ::testing::TestWithParam<std::tuple<LongRun, Frame>> {};

TEST_P(HostPdfLongRunTest, IsBrokenBetweenGraphemesWithinItsFrameAndSetWhole) {
    const LongRun& run = std::get<0>(GetParam());
    const QRectF& frame = std::get<1>(GetParam()).rect;
    const std::string text = Repeated(run.unit, run.count);
    // Alone, after a word and before one, then a line that no longer fits.
    const std::vector<std::string> paragraphs{Repeated(run.unit, run.count / 8), "See " + text + " and more", "End"};
    Setter setter;
    const HostPdfSetText set = setter->Set(paragraphs, frame);
    ExpectSetWhole(setter, set, paragraphs, frame);
    EXPECT_FALSE(set.runs.empty());
    // The run is longer than any of these frames holds.
    EXPECT_FALSE(set.overset.empty());
    // Set again on the same setter: what it learnt the first time changes nothing.
    const HostPdfSetText again = setter->Set(paragraphs, frame);
    ASSERT_EQ(again.runs.size(), set.runs.size());
    for (std::size_t i = 0; i < set.runs.size(); ++i) {
        EXPECT_EQ(again.runs[i].text, set.runs[i].text);
        EXPECT_EQ(again.runs[i].origin, set.runs[i].origin);
    }
    EXPECT_EQ(again.overset, set.overset);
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
    for (const std::string& unit : {std::string("e\u0301\u0302\u0303\u0323\u0324\u0330"), std::string("a")}) {
        const std::string word = Repeated(unit, 40);
        const QString shown = QString::fromStdString(word);
        const double width = QFontMetricsF(setter->Font(0), setter.Device()).horizontalAdvance(shown);
        const QRectF frame(10, 10, width + 1, 200);
        const std::vector<std::string> paragraphs{word, word + " " + word};
        const HostPdfSetText set = setter->Set(paragraphs, frame);
        ExpectSetWhole(setter, set, paragraphs, frame);
        const std::vector<Line> lines = Lines(setter, set);
        ASSERT_EQ(lines.size(), 3u) << unit;
        for (const Line& line : lines)
            EXPECT_EQ(line.text, shown);
    }
}

}  // namespace hostpdftextsettertest
