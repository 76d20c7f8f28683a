#pragma once
// Sets a page's text in its frame for the PDF painter, as a text engine does. Each text is a
// paragraph; U+2029, CR and LF inside it begin a new one, U+2028 a new line. Each paragraph is
// cut once into runs of one bidi level, script and font (HostPdfItemizer), each run is shaped in
// its direction (HostPdfShaper), the paragraph is broken into lines in logical order
// (HostPdfLineBreaker), and each line's runs are placed in visual order; a paragraph whose first
// strong character is right to left is aligned right. Lines go down the frame from its top as
// long as each fits in it whole, and the text from the first line that does not is overset:
// neither set nor wrapped, so that the work is bounded by the frame, not by the text. Tab stops
// are counted from the line's start; a soft hyphen shows only where a line breaks at it.
// Each character is set in the font HostPdfFontChoice finds for it; a character that no
// installed font has stays in the text font, which shows it as an empty box, and is reported
// once per setter when it is first set.
// Lengths are the units of the paint device the setter measures for.
//
// Each font is one face (a QRawFont), and a run is measured and drawn from the glyphs that face
// gives it (Glyphs), whatever its script: never through a QFont, whose face Qt looks up again by
// script when it draws.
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

#include "hostsdk/pdf/HostPdfFontChoice.h"
#include "hostsdk/pdf/HostPdfLineBreaker.h"
#include "hostsdk/pdf/HostPdfShaper.h"

class QPaintDevice;
class HostPdfItemizer;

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
    // The text left out, from the first line that did not fit the frame on: its first
    // paragraph's rest, then the later paragraphs. Empty when all fit.
    std::vector<QString> overset;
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
    // A font of the setter's runs: its face and its family. Valid until the next Set, which may
    // add fonts.
    const QRawFont& RawFont(int index) const { return mFonts.Face(index); }
    const QString& Family(int index) const { return mFonts.Family(index); }
    // The first character of `run` that `drawn` (the glyphs drawn for it) does not show as the
    // run's shaped glyphs do (HostPdfDrawnCheck), a character the setter reported as in no
    // installed font being allowed its empty box; -1 when there is none.
    long long FirstNotDrawn(const HostPdfTextRun& run, const QList<QGlyphRun>& drawn) const;

private:
    // A paragraph, or a line of one after U+2028, being set: its runs are found as far as lines
    // need them.
    struct Paragraph;

    // The font of a character, -1 when no installed font draws it.
    int FontFor(char32_t character);
    // The width of [start, end) of the paragraph as drawn, beginning `origin` from its line's
    // start; its runs, each measured, into `runs`.
    double Measure(Paragraph& paragraph, int start, int end, double origin, bool hyphen,
                   std::vector<HostPdfLineRun>* runs);
    // Sets `text`, a paragraph of `level` (-1: from its first strong character), from the top of
    // `baseline` on; the position in it of the first line that does not fit, -1 when all do.
    int SetParagraph(const QString& text, int level, const QRectF& frame, double& baseline, HostPdfSetText& set);
    void Emit(Paragraph& paragraph, const std::vector<HostPdfLineRun>& runs, const QRectF& frame, double baseline,
              HostPdfSetText& set);

    double mLineHeight;
    // The faces' size, in the device's units.
    double mPixelSize;
    double mAscent;
    double mDescent;
    // The most UTF-16 units per unit of width a stretch of text may be expected to hold.
    double mUnitsPerWidth;
    // The text font first, then each fallback font as it is first needed.
    HostPdfFontChoice mFonts;
    HostPdfShaper mShaper;
    // The fonts the shaper has.
    int mShaperFaces = 0;
    std::set<char32_t> mReported;
};
