#pragma once
// Breaks a paragraph's text into lines, in logical order: between words (at break opportunities,
// never inside a grapheme), inside a word only when the word alone is wider than the line, and
// then between graphemes; a line separator (U+2028) ends its line. A line broken at a soft hyphen
// ends with a hyphen, which its width counts. Each stretch between break opportunities is
// measured once, as far as the line's room goes: a word longer than its line is measured only as
// far as the line goes, so that a line costs what its own text does, whatever the words'
// lengths. The width of a stretch is the setter's (Measure): the runs it is drawn as, each as
// wide as shaped.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTextBoundaryFinder;

// A stretch of one run of the paragraph on a line, [start, end) in UTF-16 units.
struct HostPdfLineRun {
    // Index into the paragraph's runs (HostPdfItemizer).
    int item = 0;
    int start = 0;
    int end = 0;
    double advance = 0;
    // The line is broken at the soft hyphen that ends this stretch: it is drawn as a hyphen.
    bool hyphen = false;
    // The units of the paragraph before and after the stretch that shaping looked at as it was
    // measured (the measure's own), so that it is drawn from what it was measured as.
    int before = 0;
    int after = 0;
};

class HostPdfLineBreaker {
public:
    // The width of [start, end) beginning `origin` from its line's start, ending in a hyphen when
    // `hyphen`; its runs into `runs` when given.
    using Measure =
            std::function<double(int start, int end, double origin, bool hyphen, std::vector<HostPdfLineRun>* runs)>;

    // `unitsPerWidth`: the most UTF-16 units per unit of width a stretch may be expected to hold;
    // `whole`: `text` is the whole paragraph, not only its beginning, whose end is no line's.
    HostPdfLineBreaker(const QString& text, bool whole, double unitsPerWidth, Measure measure);
    ~HostPdfLineBreaker();
    HostPdfLineBreaker(const HostPdfLineBreaker&) = delete;
    HostPdfLineBreaker& operator=(const HostPdfLineBreaker&) = delete;

    // The end of the line that begins at `start` and is `width` wide, and the line's runs: the
    // rest when it fits (measured once), else wrapped. A line that a line separator ends ends
    // after it.
    int Line(int start, double width, std::vector<HostPdfLineRun>& runs);
    static constexpr char16_t cLineSeparator = 0x2028;
    // The end of [start, end) of `text` without its trailing spaces.
    static int VisibleEnd(const QString& text, int start, int end);

private:
    // Whether a line ending at `breakAt` ends with a hyphen.
    bool HyphenAt(int breakAt) const;
    double MeasureLine(int start, int breakAt, std::vector<HostPdfLineRun>* runs);
    // The end of the line from `start` that fits `width` and ends at `stop` at the latest.
    int LineEnd(int start, int stop, double width, std::vector<HostPdfLineRun>& runs);
    // The first break opportunity after `position` where a line may end, -1 when none is.
    int NextBreak(int position);
    // Where the line from `start` ends at the latest: after the next line separator, else at the
    // text's end.
    int HardEnd(int start);
    // The end of the graphemes from `start` to `stop` that fit `width` (at least one), and their
    // runs.
    int FitGraphemes(int start, int stop, double width, std::vector<HostPdfLineRun>& runs);
    // The graphemes of [start, end) measured apart and added up from `origin`, as far as they
    // fit `room`: the sum, over `room` when they do not all fit.
    double SumGraphemes(int start, int end, double origin, double room);
    QTextBoundaryFinder& Graphemes();
    bool AtGrapheme(int position);
    double WholeUnits(double width) const;
    // The last of `ends` (ascending, after `start`) whose line as drawn fits `width`, and its
    // runs; when none does, the first if `firstTaken`, else -1.
    int LastThatFits(int start, const std::vector<int>& ends, double width, bool firstTaken,
                     std::vector<HostPdfLineRun>& runs);

    const QString& mText;
    bool mWhole;
    double mUnitsPerWidth;
    Measure mMeasure;
    std::unique_ptr<QTextBoundaryFinder> mBreaks;
    std::unique_ptr<QTextBoundaryFinder> mGraphemes;
    // The last search for a break opportunity: the first after `mBreakFrom` is `mBreakAt`.
    int mBreakFrom = 0;
    int mBreakAt = -1;
    // The last search for a line separator: the first after `mHardFrom` ends at `mHardAt`.
    int mHardFrom = 0;
    int mHardAt = -1;
};
