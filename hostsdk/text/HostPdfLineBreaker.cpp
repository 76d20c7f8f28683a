#include "hostsdk/text/HostPdfLineBreaker.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Room for rounding when a line's width is compared with its frame's.
constexpr double cRoundingRoom = 1e-6;
// A stretch is measured whole when it has at most this many UTF-16 units per average character
// its room holds (plus a few): a longer one cannot fit unless most of it is far narrower than
// the average, and then wrapping still sets it right.
constexpr double cUnitsAnyFrame = 16;
constexpr char16_t cSoftHyphenUnit = 0x00AD;

// The finder's next boundary in `text`, -1 at its end. Qt may put one between the halves of a
// character (one no script claims, before a mark of some scripts): a line ending there would cut
// the character in two.
int NextBoundary(QTextBoundaryFinder& finder, const QString& text) {
    int next = finder.toNextBoundary();
    while (next > 0 && next < text.size() && text[next - 1].isHighSurrogate() && text[next].isLowSurrogate())
        next = finder.toNextBoundary();
    return next;
}

}  // namespace

HostPdfLineBreaker::HostPdfLineBreaker(const QString& text, bool whole, double unitsPerWidth, Measure measure)
    : mText(text),
      mWhole(whole),
      mUnitsPerWidth(unitsPerWidth),
      mMeasure(std::move(measure)) {}

HostPdfLineBreaker::~HostPdfLineBreaker() = default;

int HostPdfLineBreaker::VisibleEnd(const QString& text, int start, int end) {
    while (end > start && text[end - 1].isSpace())
        --end;
    return end;
}

bool HostPdfLineBreaker::HyphenAt(int breakAt) const {
    return breakAt > 0 && breakAt < mText.size() && mText[breakAt - 1] == QChar(cSoftHyphenUnit);
}

double HostPdfLineBreaker::MeasureLine(int start, int breakAt, std::vector<HostPdfLineRun>* runs) {
    const int visible = VisibleEnd(mText, start, breakAt);
    return mMeasure(start, visible, 0, visible == breakAt && HyphenAt(breakAt), runs);
}

int HostPdfLineBreaker::Line(int start, double width, std::vector<HostPdfLineRun>& runs) {
    const int stop = HardEnd(start);
    // Only a paragraph's own end ends a line that fits: the beginning of one goes on.
    const bool ends = mWhole || stop < mText.size();
    if (ends && stop - start <= WholeUnits(width) && MeasureLine(start, stop, &runs) <= width + cRoundingRoom)
        return stop;
    return LineEnd(start, stop, width, runs);
}

int HostPdfLineBreaker::HardEnd(int start) {
    if (mHardFrom <= start && start < mHardAt)
        return mHardAt;
    const int separator = mText.indexOf(QChar(cLineSeparator), start);
    mHardFrom = start;
    mHardAt = separator < 0 ? mText.size() : separator + 1;
    return mHardAt;
}

double HostPdfLineBreaker::SumGraphemes(int start, int end, double origin, double room) {
    QTextBoundaryFinder& graphemes = Graphemes();
    graphemes.setPosition(start);
    double width = 0;
    for (int at = start; at < end && width <= room;) {
        const int next = NextBoundary(graphemes, mText);
        const int to = next == -1 ? end : std::min(next, end);
        width += mMeasure(at, to, origin + width, false, nullptr);
        at = to;
    }
    return width;
}

QTextBoundaryFinder& HostPdfLineBreaker::Graphemes() {
    if (!mGraphemes)
        mGraphemes = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Grapheme, mText);
    return *mGraphemes;
}

bool HostPdfLineBreaker::AtGrapheme(int position) {
    QTextBoundaryFinder& graphemes = Graphemes();
    graphemes.setPosition(position);
    return graphemes.isAtBoundary();
}

double HostPdfLineBreaker::WholeUnits(double width) const { return width * mUnitsPerWidth + cUnitsAnyFrame; }

int HostPdfLineBreaker::LastThatFits(int start, const std::vector<int>& ends, double width, bool firstTaken,
                                     std::vector<HostPdfLineRun>& runs) {
    // The ends were found by adding up their stretches measured apart; the line is drawn whole,
    // and shaping across the stretches may make it wider.
    std::vector<HostPdfLineRun> candidate;
    auto fits = [&](std::size_t index) { return MeasureLine(start, ends[index], &candidate) <= width + cRoundingRoom; };
    if (fits(ends.size() - 1)) {
        runs = std::move(candidate);
        return ends.back();
    }
    std::size_t fitting = 0;
    std::size_t tooWide = ends.size() - 1;
    bool measured = false;
    while (tooWide - fitting > 1) {
        const std::size_t middle = fitting + (tooWide - fitting) / 2;
        if (fits(middle)) {
            fitting = middle;
            runs = std::move(candidate);
            measured = true;
        } else {
            tooWide = middle;
        }
    }
    if (measured)
        return ends[fitting];
    if (firstTaken) {
        MeasureLine(start, ends[0], &runs);
        return ends[0];
    }
    if (tooWide > 0 && fits(0)) {
        runs = std::move(candidate);
        return ends[0];
    }
    return -1;
}

int HostPdfLineBreaker::FitGraphemes(int start, int stop, double width, std::vector<HostPdfLineRun>& runs) {
    QTextBoundaryFinder& graphemes = Graphemes();
    graphemes.setPosition(start);
    // At least one grapheme a line, however narrow the frame: the clip cuts what sticks out.
    int fit = NextBoundary(graphemes, mText);
    if (fit == -1 || fit > stop)
        fit = stop;
    std::vector<int> ends{fit};
    double used = mMeasure(start, fit, 0, false, nullptr);
    for (int next = fit < stop ? NextBoundary(graphemes, mText) : -1; next != -1 && next <= stop;
         next = NextBoundary(graphemes, mText)) {
        used += mMeasure(fit, next, used, false, nullptr);
        if (used > width + cRoundingRoom)
            break;
        fit = next;
        ends.push_back(next);
    }
    return LastThatFits(start, ends, width, true, runs);
}

int HostPdfLineBreaker::NextBreak(int position) {
    // None lies between the last search's start and what it found: a line that begins inside a
    // long word does not search the word again.
    if (mBreakFrom <= position && position < mBreakAt)
        return mBreakAt;
    if (!mBreaks)
        mBreaks = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Line, mText);
    QTextBoundaryFinder& breaks = *mBreaks;
    breaks.setPosition(position);
    int next = NextBoundary(breaks, mText);
    // A break opportunity inside a grapheme (before a mark that follows a space) is none: a line
    // never ends inside one.
    while (next != -1 && !AtGrapheme(next))
        next = NextBoundary(breaks, mText);
    mBreakFrom = position;
    mBreakAt = next;
    return next;
}

int HostPdfLineBreaker::LineEnd(int start, int stop, double width, std::vector<HostPdfLineRun>& runs) {
    // Each stretch between break opportunities is measured once, as far as the line's room goes;
    // the spaces that end a line take no room on it.
    std::vector<int> ends;
    double used = 0;
    int fit = start;
    // Whether the first stretch was measured whole: then the line as drawn holds it.
    bool firstWhole = false;
    for (int next = NextBreak(start); next != -1 && next <= stop; next = next < stop ? NextBreak(next) : -1) {
        const int visible = VisibleEnd(mText, fit, next);
        const double room = width + cRoundingRoom - used;
        // A stretch longer than the room can hold unless most of it draws nothing (an unbroken
        // word, a URL) is measured only as far as the room goes.
        const bool whole = visible - fit <= WholeUnits(room);
        const bool hyphen = visible == next && HyphenAt(next);
        const double word =
                whole ? mMeasure(fit, visible, used, hyphen, nullptr) : SumGraphemes(fit, visible, used, room);
        if (word > room)
            break;
        if (visible == next && !hyphen)
            used += word;
        else
            used += whole ? mMeasure(fit, next, used, false, nullptr)
                          : word + mMeasure(visible, next, used + word, false, nullptr);
        if (ends.empty())
            firstWhole = whole;
        fit = next;
        ends.push_back(next);
    }
    if (!ends.empty()) {
        const int end = LastThatFits(start, ends, width, firstWhole, runs);
        if (end != -1)
            return end;
    }
    return FitGraphemes(start, stop, width, runs);
}
