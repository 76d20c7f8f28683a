// The text setter on long runs without a break opportunity (a word, a URL, a hash, scripts
// written without spaces): each is broken where its line ends, between graphemes, and set whole.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hostsdk/pdf/HostPdfTextSetter.h"
#include "hostsdk/pdf/SetTextCheck.h"

namespace hostpdftextsettertest {

constexpr double cSize = 12;

// The Qt application that measuring needs, made when the process has none and ended with its
// user, as the PDF writer does: one kept to the process's end leaves fontconfig's configuration
// unreleased, which LeakSanitizer reports.
class Application {
public:
    Application() {
        if (QCoreApplication::instance() != nullptr)
            return;
        mApplication = std::make_unique<QGuiApplication>(mCount, mArguments);
    }

private:
    int mCount = 3;
    char mName[13] = "test_hostsdk";
    char mPlatform[10] = "-platform";
    char mOffscreen[10] = "offscreen";
    char* mArguments[4] = {mName, mPlatform, mOffscreen, nullptr};
    std::unique_ptr<QGuiApplication> mApplication;
};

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
    Application mApplication;
    QBuffer mBuffer;
    std::unique_ptr<QPdfWriter> mDevice;
    std::unique_ptr<HostPdfTextSetter> mSetter;
};

std::string Fault(Setter& setter, const HostPdfSetText& set, const std::vector<std::string>& paragraphs,
                  const QRectF& frame) {
    return settextcheck::Fault(*setter, set, paragraphs, frame);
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
        // Words whose first letter is a mark after a space: a break opportunity inside a grapheme.
        {"MarksAfterSpaces", "ab \u0301c\u0300d \u0C00", 1500},
        // Characters beyond the first plane that no script claims, each with a mark.
        {"UnassignedWithMarks", "\U000F6F78\U000B000C\u0C00", 1000},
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
    EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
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
        const double width = settextcheck::DrawnEnd(*setter, HostPdfTextRun{QPointF(), 0, shown, false});
        const QRectF frame(10, 10, width + 1, 200);
        const std::vector<std::string> paragraphs{word, word + " " + word};
        const HostPdfSetText set = setter->Set(paragraphs, frame);
        EXPECT_EQ(Fault(setter, set, paragraphs, frame), "");
        const std::vector<settextcheck::Line> lines = settextcheck::Lines(*setter, set);
        ASSERT_EQ(lines.size(), 3u) << unit;
        for (const settextcheck::Line& line : lines)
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
    for (const LongRun& run : cRuns)
        scripts.push_back(run.unit);
    setter->Set(scripts, QRectF(0, 0, 400, 2000));
    const HostPdfSetText set = setter->Set(lacking, frame);
    EXPECT_EQ(Fault(setter, set, lacking, frame), "");
}

}  // namespace hostpdftextsettertest
