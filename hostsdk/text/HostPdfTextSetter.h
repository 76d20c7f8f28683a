#pragma once
// Sets a page's text in its frame for the PDF painter, as a text engine does. Each text is a
// paragraph; U+2029, CR and LF inside it begin a new one, U+2028 a new line within it. Each
// paragraph is cut once into runs of one bidi level, script and font (HostPdfItemizer: its levels
// resolved for the whole paragraph, its direction the one the Unicode Bidirectional Algorithm
// finds, isolates skipped), each stretch of a run is shaped in its direction with the paragraph
// around it as its context (HostPdfShaper), the paragraph is broken into lines in logical order
// (HostPdfLineBreaker), and each line's runs are placed in visual order from their levels; a
// right-to-left paragraph is aligned right. Lines go down the frame from its top as long as each
// fits in it whole, and the text from the first line that does not is overset: neither set nor
// read. A paragraph is read (decoded, its end found, its levels, breaks and clusters worked out)
// only as far as its lines need, a few times what the frame's lines left hold and more while they
// need more, so that the work grows with the text the frame holds, not with the text given; what
// makes a paragraph need more is a stretch whose levels only its end settles (no strong character
// outside an embedding, isolate or an open bracket pair) or a word as long as the frame holds.
// Tab stops are counted from the line's start; a soft hyphen shows only where a line breaks at it.
// Each grapheme cluster is set in the font HostPdfFontChoice finds for it; a character that no
// installed font has is drawn as an empty box in its run's direction, and is reported once per
// setter when it is first set.
// Lengths are the units of the paint device the setter measures for.
//
// Each font is one face (a QRawFont), and a run is measured and drawn from the glyphs that face
// gives it, which it carries to the painter, whatever its script: never through a QFont, whose
// face Qt looks up again by script when it draws.
#include <QChar>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostsdk/text/HostPdfFontChoice.h"
#include "hostsdk/text/HostPdfLineBreaker.h"
#include "hostsdk/text/HostPdfShaper.h"

class QPaintDevice;
class HostPdfItemizer;
struct HostPdfItem;

struct HostPdfTextRun {
    // The start of the run's baseline, at its left: runs are placed in visual order.
    QPointF origin;
    // Index into the setter's fonts.
    int font = 0;
    // The run's characters in logical order.
    QString text;
    // Characters that no installed font has (and marks set with them), or that draw nothing and
    // no font has: each is drawn alone, as its glyph in the font where the font has one, as the
    // font's empty box where not, or not at all when it draws nothing.
    bool unshaped = false;
    // The run's bidi level: odd is right to left.
    int level = 0;
    // The line is broken at the soft hyphen that ends the run: drawn as a hyphen.
    bool hyphen = false;
    // The run's width as its line was measured.
    double advance = 0;
    // The glyphs the run was measured with, from its origin, in its font's face, each with the
    // cluster it draws: what the painter draws.
    HostPdfShapedRun shaped;
    // What the outlines of those glyphs cover from the run's origin; empty when they draw nothing.
    QRectF ink;
};

struct HostPdfSetText {
    // Each line's runs in logical order.
    std::vector<HostPdfTextRun> runs;
    // Whether text was left out, and where it begins: the first line that did not fit the frame
    // would have begun at UTF-16 unit `oversetUnit` of the text of paragraph `oversetParagraph` of
    // those given. What follows is neither set nor read (HostPdfTextSetter::LeftOut reads it).
    bool overset = false;
    std::size_t oversetParagraph = 0;
    int oversetUnit = 0;
    // Characters (code points) that no installed font has, not reported by this setter before.
    std::vector<char32_t> missing;
};

class HostPdfTextSetter {
public:
    HostPdfTextSetter(const QFont& font, double lineHeight, QPaintDevice* device);
    ~HostPdfTextSetter();
    HostPdfTextSetter(const HostPdfTextSetter&) = delete;
    HostPdfTextSetter& operator=(const HostPdfTextSetter&) = delete;

    HostPdfSetText Set(const std::vector<std::string>& paragraphs, const QRectF& frame);
    // The text `set` left out of `paragraphs`, as set from them: the rest of its first paragraph,
    // then the later paragraphs. With `most` at 0 or more, only as far as the pieces hold `most`
    // UTF-16 units in all, and only that much is read.
    static std::vector<QString> LeftOut(const HostPdfSetText& set, const std::vector<std::string>& paragraphs,
                                        int most = -1);
    // A font of the setter's runs: its face and its family. Valid until the next Set, which may
    // add fonts.
    const QRawFont& RawFont(int index) const { return mFonts.Face(index); }
    const QString& Family(int index) const { return mFonts.Family(index); }
    // The first character of `run` that its shaped glyphs do not show in a font that has it
    // (HostPdfDrawnCheck::FirstLacking), a character the setter reported as in no installed font
    // being allowed its empty box; -1 when there is none. Whether those glyphs reach the page is
    // the drawn check's.
    long long FirstLacking(const HostPdfTextRun& run) const;

private:
    // A text's UTF-8, decoded as far as it is asked for.
    struct Reading;
    // A paragraph, or the beginning of one, being set: its runs are found as far as lines need
    // them.
    struct Paragraph;
    // A line of a paragraph: its runs as measured, in logical order, and its baseline.
    struct Line {
        std::vector<HostPdfLineRun> runs;
        double baseline = 0;
    };

    // What shaping [start, end) of `item`, a run of `paragraph`, takes: the stretch and the
    // characters around it that shaping looks at.
    HostPdfStretch Stretch(const Paragraph& paragraph, const HostPdfItem& item, int start, int end, bool hyphen) const;
    // The stretch that `run`, a run of `item` on a line, was measured as.
    static HostPdfStretch Stretch(const Paragraph& paragraph, const HostPdfItem& item, const HostPdfLineRun& run);
    // The width of [start, end) of the paragraph as drawn, beginning `origin` from its line's
    // start; its runs, each measured, into `runs`.
    double Measure(Paragraph& paragraph, int start, int end, double origin, bool hyphen,
                   std::vector<HostPdfLineRun>* runs);
    // Sets the paragraph that begins at unit `from` of `reading` (paragraph `index` of those
    // given) from `baseline` on: where the next paragraph of the text begins, -1 after its last
    // or when a line did not fit (`set` then says where the text left out begins).
    int SetParagraph(Reading& reading, std::size_t index, int from, const QRectF& frame, double& baseline,
                     HostPdfSetText& set);
    // The lines of `paragraph` from `baseline` on as far as they fit: false when they need more of
    // the paragraph than it holds; the position of the first line that does not fit, -1 when all
    // do, into `left`.
    bool Break(Paragraph& paragraph, const QRectF& frame, double baseline, std::vector<Line>& lines, int& left);
    void Emit(Paragraph& paragraph, const Line& line, const QRectF& frame, HostPdfSetText& set);

    double mLineHeight;
    // The faces' size, in the device's units.
    double mPixelSize;
    double mAscent;
    double mDescent;
    // The most UTF-16 units per unit of width a stretch of text may be expected to hold, and the
    // characters the average one holds.
    double mUnitsPerWidth;
    double mCharactersPerWidth;
    // The text font first, then each fallback font as it is first needed.
    HostPdfFontChoice mFonts;
    HostPdfShaper mShaper;
    // The fonts the shaper has.
    int mShaperFaces = 0;
    std::set<char32_t> mReported;
};
