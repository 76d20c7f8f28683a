#include "hostsdk/text/HostPdfTextSetter.h"

#include <QPaintDevice>
#include <QVarLengthArray>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "hostsdk/text/HostPdfDrawnCheck.h"
#include "hostsdk/text/HostPdfItemizer.h"

namespace {

// Room for rounding when a line's depth is compared with its frame's.
constexpr double cDepthRoom = 1e-6;
// A paragraph's rest is measured whole, before any wrapping, when it has at most this many
// UTF-16 units per average character the frame's width holds (HostPdfLineBreaker).
constexpr double cUnitsPerAverageCharacter = 4;
constexpr double cPointsPerInch = 72;
// Tab stops, from the line's start, in the device's units.
constexpr double cTabStop = 80;
// The units at the end of what was read of a text or a paragraph that may read otherwise once
// more is read: a character cut by decoding, and what the breakers and the shaper look at past a
// position.
constexpr int cUnsure = 32;
// A paragraph is first read as far as the frame's lines left may hold, and this much more; then
// this many times as far each time its lines need more.
constexpr int cFirstReading = 128;
constexpr long long cGrowth = 4;

// What ends a paragraph inside a text: U+2029, CR (alone or before LF), LF and NEL.
bool EndsParagraph(QChar unit) {
    return unit == QChar(0x2029) || unit == QLatin1Char('\r') || unit == QLatin1Char('\n') || unit == QChar(0x0085);
}

// [start, end) of `text` without a copy: valid while `text` is.
QString View(const QString& text, int start, int end) {
    return QString::fromRawData(text.constData() + start, end - start);
}

// The width of a tab `x` from its line's start: as far as the next stop.
double TabAdvance(double x) { return (std::floor(x / cTabStop + cDepthRoom) + 1) * cTabStop - x; }

// The text font's size in the device's units.
double TextPixelSize(const QFont& font, const QPaintDevice* device) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * device->logicalDpiY() / cPointsPerInch;
}

// The joining type of the character of `text` at `at` (going back from `at` when `back`), past
// the marks and other transparent characters between; U_JT_NON_JOINING at the text's ends, and
// `seen` the units passed.
UJoiningType JoiningAt(const QString& text, int at, bool back, int& seen) {
    seen = 0;
    for (int count = 0; count < HostPdfShaper::cContext; ++count) {
        const int from = back ? at - seen - 1 : at + seen;
        if (from < 0 || from >= text.size())
            break;
        char32_t character = text[from].unicode();
        // Before U+0300 only the soft hyphen is transparent, and nothing joins.
        if (character < 0x0300 && character != 0x00AD)
            return U_JT_NON_JOINING;
        int length = 1;
        if (back && from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate()) {
            character = QChar::surrogateToUcs4(text[from - 1], text[from]);
            length = 2;
        } else if (!back && from + 1 < text.size() && text[from].isHighSurrogate() && text[from + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[from], text[from + 1]);
            length = 2;
        }
        seen += length;
        const auto type =
                static_cast<UJoiningType>(u_getIntPropertyValue(static_cast<UChar32>(character), UCHAR_JOINING_TYPE));
        if (type != U_JT_TRANSPARENT)
            return type;
    }
    return U_JT_NON_JOINING;
}

// The units of context on one side of a stretch that shaping changes with: HarfBuzz looks past a
// stretch only to join its letters to those around it, so where the stretch's letter at that end
// or the one beyond does not join, none (and a word is shaped once whatever is around it); else
// the characters up to and with the letter it joins to.
int JoiningContext(const QString& text, int edge, bool before) {
    if (before ? edge <= 0 : edge >= text.size())
        return 0;
    // Plain text neither side of a space: the most common edge is settled at once.
    if (text[before ? edge - 1 : edge].isSpace())
        return 0;
    int inside = 0;
    int outside = 0;
    if (JoiningAt(text, edge, !before, inside) == U_JT_NON_JOINING)
        return 0;
    return JoiningAt(text, edge, before, outside) == U_JT_NON_JOINING ? 0 : outside;
}

// A page's runs are moved, not copied, as their vector grows.
static_assert(std::is_nothrow_move_constructible<HostPdfTextRun>::value, "set runs move without a throw");

}  // namespace

struct HostPdfTextSetter::Reading {
    explicit Reading(const std::string& bytes) : bytes(bytes) {}

    // Reads at least `units` UTF-16 units, or the whole text: from its start each time, at least
    // twice as far as before, so that what is read is what reading the whole text gives.
    void Reach(long long units) {
        while (!whole && Known() < units) {
            // A byte for each unit (most text is ASCII), then more as the text shows it needs.
            std::size_t want = std::max(read * 2, static_cast<std::size_t>(units + cUnsure));
            if (want >= bytes.size()) {
                text = QString::fromStdString(bytes);
                read = bytes.size();
                whole = true;
                return;
            }
            // Never inside a character: before the byte that begins one.
            for (int back = 0; back < 3 && (static_cast<unsigned char>(bytes[want]) & 0xC0) == 0x80; ++back)
                --want;
            text = QString::fromUtf8(bytes.data(), static_cast<int>(want));
            read = want;
        }
    }
    // The units read as the whole text reads them.
    int Known() const { return whole ? text.size() : std::max(0, text.size() - cUnsure); }

    const std::string& bytes;
    QString text;
    std::size_t read = 0;
    bool whole = false;
};

struct HostPdfTextSetter::Paragraph {
    Paragraph(QString paragraph, bool whole, HostPdfTextSetter& setter)
        : text(std::move(paragraph)),
          whole(whole),
          items(text, whole, setter.mFonts),
          breaker(text, whole, setter.mUnitsPerWidth,
                  [this, &setter](int start, int end, double origin, bool hyphen, std::vector<HostPdfLineRun>* runs) {
                      return setter.Measure(*this, start, end, origin, hyphen, runs);
                  }) {}
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    // How far the lines are those of the whole paragraph.
    int Settled() const { return whole ? text.size() : std::min(items.Settled(), text.size() - cUnsure); }

    const QString text;
    // The paragraph whole, not only its beginning.
    const bool whole;
    HostPdfItemizer items;
    HostPdfLineBreaker breaker;
    // How far measuring read, with what shaping looks at past it.
    int seen = 0;
    // The characters no installed font has before this one are reported.
    std::size_t reported = 0;
};

HostPdfTextSetter::HostPdfTextSetter(const QFont& textFont, double lineHeight, QPaintDevice* device)
    : mLineHeight(lineHeight),
      mPixelSize(TextPixelSize(textFont, device)),
      mFonts(textFont, mPixelSize, device) {
    const QRawFont& raw = mFonts.Face(0);
    mAscent = raw.ascent();
    mDescent = raw.descent();
    mUnitsPerWidth = raw.averageCharWidth() > 0 ? cUnitsPerAverageCharacter / raw.averageCharWidth() : 0;
    mCharactersPerWidth = raw.averageCharWidth() > 0 ? 1 / raw.averageCharWidth() : 0;
}

HostPdfTextSetter::~HostPdfTextSetter() = default;

HostPdfStretch HostPdfTextSetter::Stretch(const Paragraph& paragraph, const HostPdfItem& item, int start, int end,
                                          bool hyphen) const {
    const QString& text = paragraph.text;
    HostPdfLineRun run;
    run.start = start;
    run.end = end;
    run.hyphen = hyphen;
    // The letters it joins to on either side, in the paragraph, whatever font or line they are in;
    // a line broken at a soft hyphen ends in the hyphen drawn.
    run.before = item.unshaped ? 0 : JoiningContext(text, start, true);
    run.after = item.unshaped || hyphen ? 0 : JoiningContext(text, end, false);
    return Stretch(paragraph, item, run);
}

HostPdfStretch HostPdfTextSetter::Stretch(const Paragraph& paragraph, const HostPdfItem& item,
                                          const HostPdfLineRun& run) {
    HostPdfStretch stretch;
    stretch.face = item.font;
    stretch.unshaped = item.unshaped;
    stretch.rightToLeft = item.level % 2 == 1;
    stretch.hyphen = run.hyphen;
    stretch.text = View(paragraph.text, run.start - run.before, run.end + run.after);
    stretch.before = run.before;
    stretch.after = run.after;
    return stretch;
}

double HostPdfTextSetter::Measure(Paragraph& paragraph, int start, int end, double origin, bool hyphen,
                                  std::vector<HostPdfLineRun>* runs) {
    if (runs != nullptr)
        runs->clear();
    // Shaping looks at up to two units of each character of context.
    paragraph.seen = std::max(paragraph.seen, end + 2 * HostPdfShaper::cContext);
    if (end <= start)
        return 0;
    const std::vector<HostPdfItem>& items = paragraph.items.Items(end);
    // The fonts the runs found are the shaper's too.
    for (; mShaperFaces < mFonts.Count(); ++mShaperFaces)
        mShaper.Add(mFonts.Face(mShaperFaces));
    auto item = std::upper_bound(items.begin(), items.end(), start,
                                 [](int position, const HostPdfItem& candidate) { return position < candidate.start; });
    double width = 0;
    for (--item; item != items.end() && item->start < end; ++item) {
        const int from = std::max(start, item->start);
        const int to = std::min(end, item->end);
        const bool last = hyphen && to == end;
        // A tab is no stretch: it is as wide as where it stands puts it.
        const HostPdfStretch stretch = item->tab ? HostPdfStretch() : Stretch(paragraph, *item, from, to, last);
        const double advance = item->tab ? TabAdvance(origin + width) : mShaper.Advance(stretch);
        if (runs != nullptr)
            runs->push_back(
                    {static_cast<int>(item - items.begin()), from, to, advance, last, stretch.before, stretch.after});
        width += advance;
    }
    return width;
}

long long HostPdfTextSetter::FirstLacking(const HostPdfTextRun& run) const {
    // A tab is as wide as where its line put it.
    const bool tab = run.unshaped && run.text == QStringLiteral("	");
    return HostPdfDrawnCheck::FirstLacking(run.text, run.shaped, tab ? run.shaped.advance : run.advance,
                                           [this](char32_t character) { return mReported.count(character) > 0; });
}

void HostPdfTextSetter::Emit(Paragraph& paragraph, const Line& line, const QRectF& frame, HostPdfSetText& set) {
    const std::vector<HostPdfLineRun>& runs = line.runs;
    if (runs.empty())
        return;
    // What no installed font has is reported as it is set, not while lines are tried.
    const int end = runs.back().end;
    const std::vector<HostPdfItem>& items = paragraph.items.Items(end);
    const auto& missing = paragraph.items.Missing();
    while (paragraph.reported < missing.size() && missing[paragraph.reported].first < end) {
        const char32_t character = missing[paragraph.reported++].second;
        if (mReported.insert(character).second)
            set.missing.push_back(character);
    }
    // The line's runs from left to right: the bidi algorithm's reordering of their levels, which
    // are the paragraph's (the spaces that end the line are none of its runs).
    QVarLengthArray<UBiDiLevel, 16> levels;
    double width = 0;
    for (const HostPdfLineRun& run : runs) {
        levels.append(static_cast<UBiDiLevel>(items[static_cast<std::size_t>(run.item)].level));
        width += run.advance;
    }
    QVarLengthArray<int32_t, 16> visual(levels.size());
    ubidi_reorderVisual(levels.data(), levels.size(), visual.data());
    QVarLengthArray<double, 16> origins(levels.size());
    double x = paragraph.items.ParagraphLevel() % 2 == 1 ? frame.right() - width : frame.left();
    for (const int32_t index : visual) {
        origins[index] = x;
        x += runs[static_cast<std::size_t>(index)].advance;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const HostPdfLineRun& run = runs[i];
        const HostPdfItem& item = items[static_cast<std::size_t>(run.item)];
        // The glyphs the line was measured with, kept by the shaper (a tab's: none), and their ink.
        QRectF ink;
        // A paragraph of one run, as most are, shares its characters with it.
        const bool all = run.start == 0 && run.end == paragraph.text.size();
        set.runs.push_back({QPointF(origins[static_cast<int>(i)], line.baseline), item.font,
                            all ? paragraph.text : QString(paragraph.text.constData() + run.start, run.end - run.start),
                            item.unshaped, item.level, run.hyphen, run.advance,
                            mShaper.Shaped(Stretch(paragraph, item, run), ink), ink});
    }
}

bool HostPdfTextSetter::Break(Paragraph& paragraph, const QRectF& frame, double baseline, std::vector<Line>& lines,
                              int& left) {
    const QString& text = paragraph.text;
    const int size = text.size();
    // A paragraph that ends in a line separator ends in an empty line.
    const bool emptyLast = paragraph.whole && size > 0 && text[size - 1] == QChar(HostPdfLineBreaker::cLineSeparator);
    bool last = false;
    int start = 0;
    left = -1;
    do {
        if (baseline + mDescent > frame.bottom() + cDepthRoom) {
            left = start;
            return true;
        }
        last = start >= size;
        Line line;
        line.baseline = baseline;
        const int end = paragraph.breaker.Line(start, frame.width(), line.runs);
        if (!paragraph.whole && std::max(paragraph.seen, end) > paragraph.Settled())
            return false;
        lines.push_back(std::move(line));
        baseline += mLineHeight;
        start = end;
    } while (start < size || (emptyLast && !last));
    return true;
}

int HostPdfTextSetter::SetParagraph(Reading& reading, std::size_t index, int from, const QRectF& frame,
                                    double& baseline, HostPdfSetText& set) {
    if (baseline + mDescent > frame.bottom() + cDepthRoom) {
        set.overset = true;
        set.oversetParagraph = index;
        set.oversetUnit = from;
        return -1;
    }
    // What the lines left may hold, at half again as many characters as the average fills a
    // line with, and the units the ends of what is read leave unsure.
    const double linesLeft = std::max(1.0, std::min((frame.bottom() - baseline) / mLineHeight + 2, 1e4));
    const double perLine = std::min(std::max(frame.width(), 0.0) * mCharactersPerWidth * 1.5, 1e5);
    long long reach = static_cast<long long>(linesLeft * perLine) + cFirstReading;
    for (;;) {
        reading.Reach(from + reach);
        const int known = reading.Known();
        const QString& read = reading.text;
        int to = from;
        while (to < known && !EndsParagraph(read.at(to)))
            ++to;
        const bool whole = to < known || reading.whole;
        // The beginning of a paragraph ends between the halves of no character.
        if (!whole && to > from && reading.text.at(to - 1).isHighSurrogate())
            --to;
        Paragraph paragraph(reading.text.mid(from, to - from), whole, *this);
        std::vector<Line> lines;
        int left = -1;
        if (!Break(paragraph, frame, baseline, lines, left)) {
            reach = std::max(reach * cGrowth, static_cast<long long>(paragraph.seen) * 2);
            continue;
        }
        std::size_t count = set.runs.size();
        for (const Line& line : lines)
            count += line.runs.size();
        // Room made once for the paragraph's runs, growing as a vector grows.
        if (count > set.runs.capacity())
            set.runs.reserve(std::max(count, 2 * set.runs.capacity()));
        for (const Line& line : lines)
            Emit(paragraph, line, frame, set);
        baseline += mLineHeight * static_cast<double>(lines.size());
        if (left >= 0) {
            set.overset = true;
            set.oversetParagraph = index;
            set.oversetUnit = from + left;
            return -1;
        }
        if (to == reading.text.size())
            return -1;
        // CR LF ends a paragraph once.
        reading.Reach(to + 2);
        return to + (reading.text[to] == QLatin1Char('\r') && to + 1 < reading.text.size() &&
                                     reading.text[to + 1] == QLatin1Char('\n')
                             ? 2
                             : 1);
    }
}

HostPdfSetText HostPdfTextSetter::Set(const std::vector<std::string>& paragraphs, const QRectF& frame) {
    HostPdfSetText set;
    double baseline = frame.top() + mAscent;
    for (std::size_t index = 0; index < paragraphs.size() && !set.overset; ++index) {
        Reading reading(paragraphs[index]);
        for (int from = 0; from >= 0;)
            from = SetParagraph(reading, index, from, frame, baseline, set);
    }
    return set;
}

std::vector<QString> HostPdfTextSetter::LeftOut(const HostPdfSetText& set, const std::vector<std::string>& paragraphs,
                                                int most) {
    std::vector<QString> left;
    if (!set.overset)
        return left;
    long long room = most < 0 ? std::numeric_limits<long long>::max() : most;
    for (std::size_t index = set.oversetParagraph; index < paragraphs.size() && room > 0; ++index) {
        Reading reading(paragraphs[index]);
        const int from = index == set.oversetParagraph ? set.oversetUnit : 0;
        reading.Reach(most < 0 ? static_cast<long long>(paragraphs[index].size()) : from + room);
        int end = reading.Known() - from <= room ? reading.Known() : from + static_cast<int>(room);
        if (end < reading.text.size() && end > from && reading.text.at(end - 1).isHighSurrogate())
            --end;
        left.push_back(reading.text.mid(from, std::max(0, end - from)));
        room -= left.back().size();
    }
    return left;
}
