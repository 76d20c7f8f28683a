#include "hostsdk/pdf/HostPdfTextSetter.h"

#include <QPaintDevice>

#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>

#include "hostsdk/pdf/HostPdfDrawnCheck.h"
#include "hostsdk/pdf/HostPdfItemizer.h"

namespace {

// Room for rounding when a line's depth is compared with its frame's.
constexpr double cDepthRoom = 1e-6;
// A paragraph's rest is measured whole, before any wrapping, when it has at most this many
// UTF-16 units per average character the frame's width holds (HostPdfLineBreaker).
constexpr double cUnitsPerAverageCharacter = 4;
constexpr double cPointsPerInch = 72;
// Tab stops, from the line's start, in the device's units.
constexpr double cTabStop = 80;
constexpr char16_t cLineSeparator = 0x2028;
constexpr char16_t cObjectReplacement = 0xFFFC;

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

// The level of a paragraph: right to left when its first strong character is.
int LevelOf(const QString& text) {
    return ubidi_getBaseDirection(reinterpret_cast<const UChar*>(text.utf16()), text.size()) == UBIDI_RTL ? 1 : 0;
}

// The text font's size in the device's units.
double TextPixelSize(const QFont& font, const QPaintDevice* device) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * device->logicalDpiY() / cPointsPerInch;
}

}  // namespace

struct HostPdfTextSetter::Paragraph {
    Paragraph(const QString& paragraph, int level, HostPdfTextSetter& setter)
        : text(paragraph),
          items(
                  text, level, [&setter](char32_t character) { return setter.FontFor(character); },
                  [&setter](int font, char32_t character) { return setter.mFonts.Has(font, character); }),
          breaker(text, setter.mUnitsPerWidth,
                  [this, &setter](int start, int end, double origin, bool hyphen, std::vector<HostPdfLineRun>* runs) {
                      return setter.Measure(*this, start, end, origin, hyphen, runs);
                  }) {}
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    const QString text;
    HostPdfItemizer items;
    HostPdfLineBreaker breaker;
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
}

HostPdfTextSetter::~HostPdfTextSetter() = default;

int HostPdfTextSetter::FontFor(char32_t character) {
    const int font = mFonts.FontFor(character);
    // A font may map U+FFFC to a glyph that draws nothing: the object it stands for would vanish
    // without a trace, so it is set as a character no font has, named and shown as a box.
    if (character == cObjectReplacement && font >= 0) {
        const QRawFont& face = mFonts.Face(font);
        const QVector<quint32> glyph = face.glyphIndexesForString(QString(QChar(cObjectReplacement)));
        if (glyph.size() != 1 ||
            (face.boundingRect(glyph[0]).isEmpty() && face.advancesForGlyphIndexes(glyph).value(0).x() == 0))
            return -1;
    }
    return font;
}

double HostPdfTextSetter::Measure(Paragraph& paragraph, int start, int end, double origin, bool hyphen,
                                  std::vector<HostPdfLineRun>* runs) {
    if (runs != nullptr)
        runs->clear();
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
        const double advance = item->tab ? TabAdvance(origin + width)
                                         : mShaper.Advance(item->font, item->unshaped, item->level % 2 == 1, last,
                                                           View(paragraph.text, from, to));
        if (runs != nullptr)
            runs->push_back({static_cast<int>(item - items.begin()), from, to, advance, last});
        width += advance;
    }
    return width;
}

long long HostPdfTextSetter::FirstNotDrawn(const HostPdfTextRun& run, const QList<QGlyphRun>& drawn) const {
    // A tab is as wide as where its line put it.
    const bool tab = run.unshaped && run.text == QStringLiteral("\t");
    return HostPdfDrawnCheck::FirstNotDrawn(run.text, run.shaped, tab ? run.shaped.advance : run.advance, drawn,
                                            [this](char32_t character) { return mReported.count(character) > 0; });
}

void HostPdfTextSetter::Emit(Paragraph& paragraph, const std::vector<HostPdfLineRun>& runs, const QRectF& frame,
                             double baseline, HostPdfSetText& set) {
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
    // The line's runs from left to right: the bidi algorithm's reordering of their levels.
    std::vector<UBiDiLevel> levels;
    double width = 0;
    for (const HostPdfLineRun& run : runs) {
        levels.push_back(static_cast<UBiDiLevel>(items[static_cast<std::size_t>(run.item)].level));
        width += run.advance;
    }
    std::vector<int32_t> visual(runs.size());
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), visual.data());
    std::vector<double> origins(runs.size());
    double x = paragraph.items.ParagraphLevel() % 2 == 1 ? frame.right() - width : frame.left();
    for (const int32_t index : visual) {
        origins[static_cast<std::size_t>(index)] = x;
        x += runs[static_cast<std::size_t>(index)].advance;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const HostPdfLineRun& run = runs[i];
        const HostPdfItem& item = items[static_cast<std::size_t>(run.item)];
        HostPdfTextRun placed;
        placed.origin = QPointF(origins[i], baseline);
        placed.font = item.font;
        placed.text = QString(paragraph.text.constData() + run.start, run.end - run.start);
        placed.unshaped = item.unshaped;
        placed.level = item.level;
        placed.hyphen = run.hyphen;
        placed.advance = run.advance;
        // The glyphs the line was measured with, kept by the shaper.
        const bool rightToLeft = item.level % 2 == 1;
        placed.shaped = mShaper.Shaped(item.font, item.unshaped, rightToLeft, run.hyphen, placed.text);
        placed.ink = mShaper.Ink(item.font, item.unshaped, rightToLeft, run.hyphen, placed.text);
        set.runs.push_back(std::move(placed));
    }
}

int HostPdfTextSetter::SetParagraph(const QString& text, int level, const QRectF& frame, double& baseline,
                                    HostPdfSetText& set) {
    Paragraph paragraph(text, level, *this);
    int start = 0;
    do {
        if (baseline + mDescent > frame.bottom() + cDepthRoom)
            return start;
        std::vector<HostPdfLineRun> runs;
        const int end = paragraph.breaker.Line(start, frame.width(), runs);
        Emit(paragraph, runs, frame, baseline, set);
        baseline += mLineHeight;
        start = end;
    } while (start < text.size());
    return -1;
}

HostPdfSetText HostPdfTextSetter::Set(const std::vector<std::string>& paragraphs, const QRectF& frame) {
    HostPdfSetText set;
    double baseline = frame.top() + mAscent;
    for (const std::string& bytes : paragraphs) {
        if (!set.overset.empty()) {
            set.overset.push_back(QString::fromStdString(bytes));
            continue;
        }
        const QString text = QString::fromStdString(bytes);
        // Each paragraph inside the text, and each line of it that U+2028 ends, in the
        // paragraph's direction.
        for (int from = 0;;) {
            int to = from;
            while (to < text.size() && !EndsParagraph(text[to]))
                ++to;
            const QString paragraph = text.mid(from, to - from);
            const int level = LevelOf(paragraph);
            for (int lineFrom = 0;;) {
                int lineTo = paragraph.indexOf(QChar(cLineSeparator), lineFrom);
                if (lineTo < 0)
                    lineTo = paragraph.size();
                const int left = SetParagraph(paragraph.mid(lineFrom, lineTo - lineFrom), level, frame, baseline, set);
                if (left >= 0) {
                    set.overset.push_back(text.mid(from + lineFrom + left));
                    break;
                }
                if (lineTo == paragraph.size())
                    break;
                lineFrom = lineTo + 1;
            }
            if (!set.overset.empty() || to == text.size())
                break;
            from = to +
                   (text[to] == QLatin1Char('\r') && to + 1 < text.size() && text[to + 1] == QLatin1Char('\n') ? 2 : 1);
        }
    }
    return set;
}
