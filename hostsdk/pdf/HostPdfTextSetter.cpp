#include "hostsdk/pdf/HostPdfTextSetter.h"

#include <QPaintDevice>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

// Room for rounding when a line's width or depth is compared with its frame's.
constexpr double cTolerance = 1e-6;
// A paragraph's rest is measured whole, before any wrapping, when it has at most this many
// UTF-16 units per average character the frame's width holds (plus a few): longer text cannot
// fit unless most of it is far narrower than the average, and then wrapping still sets it right.
constexpr double cUnitsPerAverageCharacter = 4;
constexpr double cUnitsAnyFrame = 16;
// The most shapes a setter keeps: text that never comes again must not grow it without end.
constexpr int cMostShapes = 4096;
constexpr double cPointsPerInch = 72;

bool IsMark(char32_t character) {
    const QChar::Category category = QChar::category(static_cast<uint>(character));
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// The script of a character, Common for one that every script shares (Common, Inherited and
// Unknown, as Qt's layout takes them).
QChar::Script ScriptOf(char32_t character) {
    const QChar::Script script = QChar::script(static_cast<uint>(character));
    return script > QChar::Script_Common ? script : QChar::Script_Common;
}

// The end of [start, end) of `text` without its trailing spaces.
int VisibleEnd(const QString& text, int start, int end) {
    while (end > start && text[end - 1].isSpace())
        --end;
    return end;
}

// The finder's next boundary in `text`, -1 at its end. Qt may put one between the halves of a
// character (one no script claims, before a mark of some scripts): a line ending there would cut
// the character in two.
int NextBoundary(QTextBoundaryFinder& finder, const QString& text) {
    int next = finder.toNextBoundary();
    while (next > 0 && next < text.size() && text[next - 1].isHighSurrogate() && text[next].isLowSurrogate())
        next = finder.toNextBoundary();
    return next;
}

// The characters of `text`, a lone half of a surrogate pair as itself, as the setter reads them.
std::vector<char32_t> Characters(const QString& text) {
    std::vector<char32_t> characters;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            characters.push_back(QChar::surrogateToUcs4(text[i], text[i + 1]));
            ++i;
        } else {
            characters.push_back(text[i].unicode());
        }
    }
    return characters;
}

// Whether two faces are one: Qt may shape with an equal face loaded before (the same file at the
// same size) rather than with the very one asked for.
bool SameFace(const QRawFont& one, const QRawFont& other) {
    return one == other || (one.familyName() == other.familyName() && one.styleName() == other.styleName() &&
                            one.pixelSize() == other.pixelSize() && one.fontTable("head") == other.fontTable("head"));
}

// [start, end) of `text` without a copy: valid while `text` is.
QString View(const QString& text, int start, int end) {
    return QString::fromRawData(text.constData() + start, end - start);
}

// The text font's size in the device's units.
double TextPixelSize(const QFont& font, const QPaintDevice* device) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * device->logicalDpiY() / cPointsPerInch;
}

}  // namespace

HostPdfTextSetter::HostPdfTextSetter(const QFont& textFont, double lineHeight, QPaintDevice* device)
    : mLineHeight(lineHeight),
      mPixelSize(TextPixelSize(textFont, device)),
      mFonts(textFont, mPixelSize, device) {
    const QRawFont& raw = mFonts.Face(0);
    mAscent = raw.ascent();
    mDescent = raw.descent();
    mUnitsPerWidth = raw.averageCharWidth() > 0 ? cUnitsPerAverageCharacter / raw.averageCharWidth() : 0;
}

HostPdfTextSetter::~HostPdfTextSetter() = default;

void HostPdfTextSetter::Resolve(Paragraph& paragraph, int end) {
    const QString& text = paragraph.text;
    while (paragraph.resolved < end) {
        const int i = paragraph.resolved;
        char32_t character = text[i].unicode();
        int length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        std::vector<Piece>& pieces = paragraph.pieces;
        int font = 0;
        bool unshaped = false;
        // A combining mark stays in its base character's font, unless that lacks it and another
        // font has it.
        if (IsMark(character) && !pieces.empty() && mFonts.Has(pieces.back().font, character)) {
            font = pieces.back().font;
            unshaped = pieces.back().unshaped;
        } else {
            font = mFonts.FontFor(character);
            if (font < 0 && HostPdfFontChoice::IsSelector(character) && !pieces.empty()) {
                // The base's font may still know the sequence (an ideographic variation).
                font = pieces.back().font;
                unshaped = pieces.back().unshaped;
            } else if (font < 0) {
                // What draws nothing of its own (a space, a control) is never missing.
                if (!HostPdfFontChoice::DrawsNothing(character))
                    paragraph.missing.emplace_back(i, character);
                font = 0;
                unshaped = true;
            }
        }
        // Qt's layout of a face keeps a reference to the font engine of each script but the last
        // of one text, which it never gives back: a shaped piece holds one script (the
        // characters all scripts share go with it; a mark never begins a piece).
        const QChar::Script script = unshaped ? QChar::Script_Common : ScriptOf(character);
        if (pieces.empty() || pieces.back().font != font || pieces.back().unshaped != unshaped ||
            (script != QChar::Script_Common && pieces.back().script != QChar::Script_Common &&
             script != pieces.back().script && !IsMark(character)))
            pieces.push_back({font, unshaped, i, i});
        if (pieces.back().script == QChar::Script_Common)
            pieces.back().script = script;
        pieces.back().end = i + length;
        paragraph.resolved = i + length;
    }
}

HostPdfTextSetter::Shaped HostPdfTextSetter::Shape(int font, bool unshaped, const QString& text,
                                                   bool withGlyphs) const {
    if (unshaped)
        return ShapeApart(font, text, withGlyphs);
    // Every character of a shaped piece is in its face: Qt's layout takes no other font for it.
    QTextLayout layout(text);
    layout.setRawFont(mFonts.Face(font));
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    while (layout.createLine().isValid()) {}
    layout.endLayout();
    // A line separator ends a layout's line: the lines follow each other on one baseline, at 0.
    Shaped shaped;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF(shaped.advance, -line.ascent()));
        shaped.advance += line.horizontalAdvance();
    }
    if (withGlyphs)
        shaped.glyphs = layout.glyphRuns();
    return shaped;
}

HostPdfTextSetter::Shaped HostPdfTextSetter::ShapeApart(int font, const QString& text, bool withGlyphs) const {
    const QRawFont& raw = mFonts.Face(font);
    const QVector<quint32> spaceGlyph = raw.glyphIndexesForString(QStringLiteral(" "));
    const double space = spaceGlyph.isEmpty() ? 0 : raw.advancesForGlyphIndexes(spaceGlyph).value(0).x();
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    Shaped shaped;
    for (const char32_t character : Characters(text)) {
        if (HostPdfFontChoice::DrawsNothing(character)) {
            shaped.advance += QChar::isSpace(static_cast<uint>(character)) ? space : 0;
            continue;
        }
        // The face's own glyph where it has one (a mark set with a missing character), else its
        // empty box, glyph 0.
        const uint code = static_cast<uint>(character);
        const QVector<quint32> glyph = raw.supportsCharacter(code)
                                               ? raw.glyphIndexesForString(QString::fromUcs4(&code, 1))
                                               : QVector<quint32>();
        const quint32 index = glyph.size() == 1 ? glyph[0] : 0;
        glyphs.push_back(index);
        positions.push_back(QPointF(shaped.advance, 0));
        shaped.advance += raw.advancesForGlyphIndexes(QVector<quint32>{index}).value(0).x();
    }
    if (withGlyphs && !glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        shaped.glyphs.push_back(run);
    }
    return shaped;
}

const HostPdfTextSetter::Shaped& HostPdfTextSetter::ShapeOnce(int font, bool unshaped, const QString& text) {
    QPair<int, QString> key(font * 2 + (unshaped ? 1 : 0), text);
    const auto known = mShapes.constFind(key);
    if (known != mShapes.constEnd())
        return known.value();
    // With its glyphs: the stretch measured last is mostly the one then drawn.
    Shaped shaped = Shape(font, unshaped, text, true);
    if (mShapes.size() >= cMostShapes)
        mShapes.clear();
    // The key owns its characters: `text` may be a view into a paragraph that goes.
    key.second = QString(text.constData(), text.size());
    return mShapes.insert(key, std::move(shaped)).value();
}

QList<QGlyphRun> HostPdfTextSetter::Glyphs(const HostPdfTextRun& run) {
    return ShapeOnce(run.font, run.unshaped, run.text).glyphs;
}

long long HostPdfTextSetter::FirstNotDrawn(const HostPdfTextRun& run, const QList<QGlyphRun>& drawn) const {
    const QRawFont& face = mFonts.Face(run.font);
    bool inFace = true;
    int glyphs = 0;
    for (const QGlyphRun& glyphRun : drawn) {
        inFace = inFace && SameFace(glyphRun.rawFont(), face);
        glyphs += glyphRun.glyphIndexes().size();
    }
    for (const char32_t character : Characters(run.text)) {
        if (HostPdfFontChoice::DrawsNothing(character))
            continue;
        // Drawn in another face, or not at all: the run is not what was measured.
        if (!inFace || glyphs == 0)
            return character;
        if (!face.supportsCharacter(static_cast<uint>(character)) && mReported.count(character) == 0)
            return character;
    }
    return -1;
}

double HostPdfTextSetter::Measure(Paragraph& paragraph, int start, int end, std::vector<Run>* runs) {
    if (runs != nullptr)
        runs->clear();
    if (end <= start)
        return 0;
    Resolve(paragraph, end);
    const std::vector<Piece>& pieces = paragraph.pieces;
    auto piece = std::upper_bound(pieces.begin(), pieces.end(), start,
                                  [](int position, const Piece& candidate) { return position < candidate.start; });
    double width = 0;
    for (--piece; piece != pieces.end() && piece->start < end; ++piece) {
        const Piece part{piece->font, piece->unshaped, std::max(start, piece->start), std::min(end, piece->end),
                         piece->script};
        const double advance = ShapeOnce(part.font, part.unshaped, View(paragraph.text, part.start, part.end)).advance;
        if (runs != nullptr)
            runs->push_back({part, advance});
        width += advance;
    }
    return width;
}

double HostPdfTextSetter::SumGraphemes(Paragraph& paragraph, int start, int end, double room) {
    QTextBoundaryFinder& graphemes = Graphemes(paragraph);
    graphemes.setPosition(start);
    double width = 0;
    for (int at = start; at < end && width <= room;) {
        const int next = NextBoundary(graphemes, paragraph.text);
        const int to = next == -1 ? end : std::min(next, end);
        width += Measure(paragraph, at, to);
        at = to;
    }
    return width;
}

QTextBoundaryFinder& HostPdfTextSetter::Graphemes(Paragraph& paragraph) {
    if (!paragraph.graphemes)
        paragraph.graphemes = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Grapheme, paragraph.text);
    return *paragraph.graphemes;
}

bool HostPdfTextSetter::AtGrapheme(Paragraph& paragraph, int position) {
    QTextBoundaryFinder& graphemes = Graphemes(paragraph);
    graphemes.setPosition(position);
    return graphemes.isAtBoundary();
}

double HostPdfTextSetter::WholeUnits(double width) const { return width * mUnitsPerWidth + cUnitsAnyFrame; }

int HostPdfTextSetter::LastThatFits(Paragraph& paragraph, int start, const std::vector<int>& ends, double width,
                                    bool firstTaken, std::vector<Run>& runs) {
    const QString& text = paragraph.text;
    // The ends were found by adding up their pieces measured apart; the line is drawn whole, and
    // shaping across the pieces may make it wider.
    std::vector<Run> candidate;
    auto fits = [&](std::size_t index) {
        return Measure(paragraph, start, VisibleEnd(text, start, ends[index]), &candidate) <= width + cTolerance;
    };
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
        Measure(paragraph, start, VisibleEnd(text, start, ends[0]), &runs);
        return ends[0];
    }
    if (tooWide > 0 && fits(0)) {
        runs = std::move(candidate);
        return ends[0];
    }
    return -1;
}

int HostPdfTextSetter::FitGraphemes(Paragraph& paragraph, int start, double width, std::vector<Run>& runs) {
    const QString& text = paragraph.text;
    QTextBoundaryFinder& graphemes = Graphemes(paragraph);
    graphemes.setPosition(start);
    // At least one grapheme a line, however narrow the frame: the clip cuts what sticks out.
    int fit = NextBoundary(graphemes, text);
    std::vector<int> ends{fit};
    double used = Measure(paragraph, start, fit);
    for (int next = NextBoundary(graphemes, text); next != -1; next = NextBoundary(graphemes, text)) {
        used += Measure(paragraph, fit, next);
        if (used > width + cTolerance)
            break;
        fit = next;
        ends.push_back(next);
    }
    return LastThatFits(paragraph, start, ends, width, true, runs);
}

int HostPdfTextSetter::NextBreak(Paragraph& paragraph, int position) {
    // None lies between the last search's start and what it found: a line that begins inside a
    // long word does not search the word again.
    if (paragraph.breakFrom <= position && position < paragraph.breakAt)
        return paragraph.breakAt;
    const QString& text = paragraph.text;
    if (!paragraph.breaks)
        paragraph.breaks = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder& breaks = *paragraph.breaks;
    breaks.setPosition(position);
    int next = NextBoundary(breaks, text);
    // A break opportunity inside a grapheme (before a mark that follows a space) is none: a line
    // never ends inside one.
    while (next != -1 && !AtGrapheme(paragraph, next))
        next = NextBoundary(breaks, text);
    paragraph.breakFrom = position;
    paragraph.breakAt = next;
    return next;
}

int HostPdfTextSetter::LineEnd(Paragraph& paragraph, int start, double width, std::vector<Run>& runs) {
    const QString& text = paragraph.text;
    // Each piece between break opportunities is measured once, as far as the line's room goes;
    // the spaces that end a line take no room on it.
    std::vector<int> ends;
    double used = 0;
    int fit = start;
    // Whether the first piece was measured whole: then the line as drawn holds it.
    bool firstWhole = false;
    for (int next = NextBreak(paragraph, start); next != -1; next = NextBreak(paragraph, next)) {
        const int visible = VisibleEnd(text, fit, next);
        const double room = width + cTolerance - used;
        // A piece longer than the room can hold unless most of it draws nothing (an unbroken
        // word, a URL) is measured only as far as the room goes: it costs no more than the line
        // it is broken on, whatever its length.
        const bool whole = visible - fit <= WholeUnits(room);
        const double word = whole ? Measure(paragraph, fit, visible) : SumGraphemes(paragraph, fit, visible, room);
        if (word > room)
            break;
        if (visible == next)
            used += word;
        else
            used += whole ? Measure(paragraph, fit, next) : word + Measure(paragraph, visible, next);
        if (ends.empty())
            firstWhole = whole;
        fit = next;
        ends.push_back(next);
    }
    if (!ends.empty()) {
        const int end = LastThatFits(paragraph, start, ends, width, firstWhole, runs);
        if (end != -1)
            return end;
    }
    return FitGraphemes(paragraph, start, width, runs);
}

void HostPdfTextSetter::Emit(Paragraph& paragraph, const std::vector<Run>& runs, double left, double baseline,
                             HostPdfSetText& set) {
    if (runs.empty())
        return;
    // What no installed font has is reported as it is set, not while lines are tried.
    const int end = runs.back().piece.end;
    while (paragraph.reported < paragraph.missing.size() && paragraph.missing[paragraph.reported].first < end) {
        const char32_t character = paragraph.missing[paragraph.reported++].second;
        if (mReported.insert(character).second)
            set.missing.push_back(character);
    }
    double x = left;
    for (const Run& run : runs) {
        set.runs.push_back({QPointF(x, baseline), run.piece.font,
                            QString(paragraph.text.constData() + run.piece.start, run.piece.end - run.piece.start),
                            run.piece.unshaped});
        x += run.advance;
    }
}

HostPdfSetText HostPdfTextSetter::Set(const std::vector<std::string>& paragraphs, const QRectF& frame) {
    HostPdfSetText set;
    const double width = frame.width();
    const double wholeUnits = WholeUnits(width);
    double baseline = frame.top() + mAscent;
    for (const std::string& bytes : paragraphs) {
        if (!set.overset.empty()) {
            set.overset.push_back(QString::fromStdString(bytes));
            continue;
        }
        Paragraph paragraph;
        paragraph.text = QString::fromStdString(bytes);
        const QString& text = paragraph.text;
        int start = 0;
        do {
            if (baseline + mDescent > frame.bottom() + cTolerance) {
                set.overset.push_back(text.mid(start));
                break;
            }
            // The rest as one line when it fits, measured once; else wrapped.
            int end = text.size();
            std::vector<Run> runs;
            if (end - start > wholeUnits ||
                Measure(paragraph, start, VisibleEnd(text, start, end), &runs) > width + cTolerance)
                end = LineEnd(paragraph, start, width, runs);
            Emit(paragraph, runs, frame.left(), baseline, set);
            baseline += mLineHeight;
            start = end;
        } while (start < text.size());
    }
    return set;
}
