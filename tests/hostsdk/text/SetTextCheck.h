#pragma once
// What text set by HostPdfTextSetter must be, checked for the setter's tests and its fuzz target:
// every line lies within the frame (a line wider than the frame holds one grapheme only),
// begins at its left edge (ends at its right edge in a paragraph, U+2029, CR and
// LF ending one, whose first strong character outside isolates is right to left), its runs side by side without gap or overlap, and is a stretch of its paragraph that begins and ends
// between graphemes, in order; the runs and the text left out together hold every character but
// the spaces that end lines, and the text left out is the rest, from where the next line would
// have begun; each character no font has is named once. Graphemes are the paragraph's own (Qt
// may cut a stretch taken alone otherwise than the same stretch within its text), and never end
// between the halves of a character.
#include <QFontMetricsF>
#include <QString>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "hostsdk/text/HostPdfTextSetter.h"

namespace settextcheck {

constexpr double cTolerance = 1e-3;

// One line of a set text: its runs joined (in logical order), where it begins and ends as drawn,
// and where its runs begin and end as measured.
struct Line {
    QString text;
    double left = 0;
    double right = 0;
    double baseline = 0;
    double measuredLeft = 0;
    double measuredRight = 0;
    // The sum of its runs' advances.
    double advance = 0;
};

// Where the glyphs drawn for `run` end, right of its origin: the advance of the last that shows
// anything (the shaper gives what draws nothing, such as U+2061, no advance of its own). A mark
// has no advance either: it is put where its base's ink is, which may lie past the base's
// advance (one on a box), and ends nothing.
inline double DrawnEnd(const HostPdfTextRun& run) {
    double end = 0;
    for (const QGlyphRun& glyphs : run.shaped.GlyphRuns()) {
        const QRawFont font = glyphs.rawFont();
        const QVector<quint32> indexes = glyphs.glyphIndexes();
        const QVector<QPointF> advances = font.advancesForGlyphIndexes(indexes);
        const QVector<QPointF> positions = glyphs.positions();
        for (int i = 0; i < positions.size() && i < advances.size(); ++i)
            if (advances[i].x() > 0 && !font.boundingRect(indexes[i]).isEmpty())
                end = std::max(end, positions[i].x() + advances[i].x());
    }
    return end;
}

inline std::vector<Line> Lines(const HostPdfSetText& set) {
    std::vector<Line> lines;
    for (const HostPdfTextRun& run : set.runs) {
        if (lines.empty() || run.origin.y() != lines.back().baseline)
            lines.push_back({QString(), run.origin.x(), run.origin.x(), run.origin.y(), run.origin.x(),
                             run.origin.x() + run.advance, 0});
        Line& line = lines.back();
        line.text += run.text;
        line.left = std::min(line.left, run.origin.x());
        line.right = std::max(line.right, run.origin.x() + DrawnEnd(run));
        line.measuredLeft = std::min(line.measuredLeft, run.origin.x());
        line.measuredRight = std::max(line.measuredRight, run.origin.x() + run.advance);
        line.advance += run.advance;
    }
    return lines;
}

inline QString WithoutSpaces(const QString& text) {
    QString kept;
    for (const QChar unit : text)
        if (!unit.isSpace())
            kept += unit;
    return kept;
}

// `text` for a message: control characters as their code points.
inline std::string Shown(const QString& text) {
    std::string shown;
    for (const uint character : text.toUcs4()) {
        if (character < 0x20 || (character >= 0x7F && character < 0xA0))
            shown += "<U+" + QString::number(character, 16).toUpper().toStdString() + ">";
        else
            shown += QString::fromUcs4(&character, 1).toStdString();
    }
    return shown;
}

// The paragraph inside `text` that holds `position`: U+2029, CR, LF and NEL end one.
inline QString InnerParagraph(const QString& text, int position) {
    auto ends = [](QChar unit) {
        return unit == QChar(0x2029) || unit == QLatin1Char('\r') || unit == QLatin1Char('\n') || unit == QChar(0x0085);
    };
    int from = position;
    while (from > 0 && !ends(text[from - 1]))
        --from;
    int to = position;
    while (to < text.size() && !ends(text[to]))
        ++to;
    return text.mid(from, to - from);
}

// Whether the first strong character of `paragraph` outside isolates is right to left, by ICU's
// character data, as the setter's (Qt's own may be of an older Unicode).
inline bool RightToLeft(const QString& paragraph) {
    int isolates = 0;
    for (const uint character : paragraph.toUcs4()) {
        switch (u_charDirection(static_cast<UChar32>(character))) {
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
            ++isolates;
            break;
        case U_POP_DIRECTIONAL_ISOLATE:
            isolates = std::max(0, isolates - 1);
            break;
        case U_LEFT_TO_RIGHT:
            if (isolates == 0)
                return false;
            break;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
            if (isolates == 0)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// Whether `position` of `text` falls between a high and a low surrogate.
inline bool InsideCharacter(const QString& text, int position) {
    return position > 0 && position < text.size() && text[position - 1].isHighSurrogate() &&
           text[position].isLowSurrogate();
}

// The first fault of `set`, set from `paragraphs` in `frame`; empty when there is none.
inline std::string Fault(HostPdfTextSetter& setter, const HostPdfSetText& set,
                         const std::vector<std::string>& paragraphs, const QRectF& frame) {
    const QRawFont& metrics = setter.RawFont(0);
    std::vector<QString> texts;
    for (const std::string& paragraph : paragraphs)
        texts.push_back(QString::fromStdString(paragraph));
    for (const HostPdfTextRun& run : set.runs)
        if (run.text.isEmpty())
            return "an empty run";
    std::size_t paragraph = 0;
    int at = 0;
    bool first = true;
    double baseline = 0;
    for (const Line& line : Lines(set)) {
        const std::string where = "the line \"" + Shown(line.text) + "\"";
        if (!first && !(line.baseline > baseline))
            return where + " is not below the one before";
        first = false;
        baseline = line.baseline;
        if (std::abs(line.measuredRight - line.measuredLeft - line.advance) > cTolerance)
            return where + "'s runs leave a gap or overlap";
        if (line.baseline - metrics.ascent() < frame.top() - cTolerance ||
            line.baseline + metrics.descent() > frame.bottom() + cTolerance)
            return where + " sticks out of the frame's top or bottom";
        // Where the paragraphs hold it: past only spaces from where the line before ended.
        int start = -1;
        while (paragraph < texts.size()) {
            const QString& text = texts[paragraph];
            for (int from = at; from <= text.size(); ++from) {
                if (text.mid(from, line.text.size()) == line.text) {
                    start = from;
                    break;
                }
                if (from == text.size() || !text[from].isSpace())
                    break;
            }
            if (start >= 0)
                break;
            if (!text.mid(at).trimmed().isEmpty())
                return where + " is not the text that follows the line before";
            ++paragraph;
            at = 0;
        }
        if (start < 0)
            return where + " is in no paragraph";
        const int end = start + line.text.size();
        const bool rightToLeft = RightToLeft(InnerParagraph(texts[paragraph], start));
        if (rightToLeft ? std::abs(line.measuredRight - frame.right()) > cTolerance : line.measuredLeft != frame.left())
            return where + " does not begin at the frame's " + (rightToLeft ? "right" : "left") + " edge";
        if (InsideCharacter(texts[paragraph], start) || InsideCharacter(texts[paragraph], end))
            return where + " begins or ends between the halves of a character";
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, texts[paragraph]);
        graphemes.setPosition(start);
        if (!graphemes.isAtBoundary())
            return where + " begins inside a grapheme";
        int firstEnd = graphemes.toNextBoundary();
        while (InsideCharacter(texts[paragraph], firstEnd))
            firstEnd = graphemes.toNextBoundary();
        // A line may end inside a grapheme only before the spaces it ends with: the break
        // follows them.
        int breakAt = end;
        while (breakAt < texts[paragraph].size() && texts[paragraph][breakAt].isSpace())
            ++breakAt;
        graphemes.setPosition(end);
        const bool atEnd = graphemes.isAtBoundary();
        graphemes.setPosition(breakAt);
        if (!atEnd && !graphemes.isAtBoundary())
            return where + " ends inside a grapheme";
        // One grapheme, though it may end in the spaces the line drops (a prepended sign).
        if (line.right > frame.right() + cTolerance && firstEnd < end)
            return where + " of more than one grapheme ends " + std::to_string(line.right - frame.right()) +
                   " pt past the frame";
        at = end;
    }
    // Nothing lost but the spaces where lines end.
    QString given;
    for (const QString& text : texts)
        given += WithoutSpaces(text);
    QString kept;
    for (const HostPdfTextRun& run : set.runs)
        kept += WithoutSpaces(run.text);
    const std::vector<QString> overset = HostPdfTextSetter::LeftOut(set, paragraphs);
    for (const QString& rest : overset)
        kept += WithoutSpaces(rest);
    if (kept != given)
        return "the lines and the text left out are not the paragraphs";
    // The text left out: the rest of one paragraph, then the later ones whole.
    const std::size_t left = overset.size();
    if (left > texts.size())
        return "more paragraphs left out than given";
    for (std::size_t i = 1; i < left; ++i)
        if (overset[i] != texts[texts.size() - left + i])
            return "a paragraph left out is not whole";
    if (left > 0) {
        const std::size_t first = texts.size() - left;
        const QString& rest = overset.front();
        if (!texts[first].endsWith(rest) || (first == paragraph && texts[first].size() - rest.size() < at))
            return "the text left out is not the rest of its paragraph";
    }
    std::set<char32_t> named;
    for (const char32_t character : set.missing)
        if (!named.insert(character).second)
            return "a missing character named twice";
    return std::string();
}

}  // namespace settextcheck
