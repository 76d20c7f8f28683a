#pragma once
// Sets a page's text in its frame for the PDF painter. Each text is a paragraph, wrapped at the
// frame's width between words (inside a word only when the word alone is wider than the frame,
// and then between graphemes: a line never ends inside one, nor inside a character); lines go
// down the frame from its top as long as each fits in it whole, and the text from the first line
// that does not is overset: neither set nor wrapped, so that the work is bounded by the frame,
// not by the text. Each character is set in the text font or, when that font lacks it, in the
// first installed font (by family name) that has it (a combining mark stays in its base
// character's font when that has it); a character that no installed font has, a mark too, stays
// in the text font, which shows it as an empty box, and is reported once per setter when it is
// first set.
// Lengths are the units of the paint device the setter measures for.
//
// Each font is one face (a QRawFont), and a run is measured and drawn from the glyphs that face
// gives it (Glyphs), whatever its script: never through a QFont, whose face Qt looks up again by
// script when it draws. Characters no installed font has, and those that draw nothing and no
// font has, are set a character at a time: the face's empty box, or nothing.
//
// A line is as wide as its runs are when drawn: a line of more than one grapheme never runs past
// the frame's right edge. A paragraph that fits its line is measured once, the font of each
// character is looked up once per setter, and a stretch of text already measured in a font (a
// word, a line that comes again) is not shaped again, and is drawn from the glyphs it was
// measured with. A word longer than its line is measured
// only as far as the line goes, so that setting costs about as much whatever the words' lengths:
// a line costs what its own text does.
#include <QChar>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hostsdk/pdf/HostPdfFontChoice.h"

class QPaintDevice;
class QTextBoundaryFinder;

struct HostPdfTextRun {
    // The start of the run's baseline.
    QPointF origin;
    // Index into the setter's fonts.
    int font = 0;
    QString text;
    // Characters that no installed font has (and marks set with them), or that draw nothing and
    // no font has: each is drawn alone, as its glyph in the font where the font has one, as the
    // font's empty box where not, or not at all when it draws nothing.
    bool unshaped = false;
};

struct HostPdfSetText {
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
    // The glyphs of `run` as it was measured, from its baseline's start, all in its font's face.
    QList<QGlyphRun> Glyphs(const HostPdfTextRun& run);
    // The first character of `run` that `drawn` (the glyphs drawn for it) does not show in a face
    // that has it, unless the setter reported it as in no installed font; -1 when there is none.
    // Characters that draw nothing are not looked at.
    long long FirstNotDrawn(const HostPdfTextRun& run, const QList<QGlyphRun>& drawn) const;

private:
    // A stretch of the paragraph in one font, [start, end) in UTF-16 units, shaped or not (see
    // HostPdfTextRun), of one script (Common while it has only characters that every script
    // shares).
    struct Piece {
        int font;
        bool unshaped;
        int start;
        int end;
        QChar::Script script = QChar::Script_Common;
    };
    // A stretch of text as it is drawn: its advance and, when asked for, its glyphs.
    struct Shaped {
        double advance = 0;
        QList<QGlyphRun> glyphs;
    };
    // A piece of a line with its advance.
    struct Run {
        Piece piece;
        double advance;
    };
    // The paragraph being set: its fonts are found as far as lines need them.
    struct Paragraph {
        QString text;
        std::vector<Piece> pieces;
        int resolved = 0;
        // Characters no installed font has, by position, in order; those before `reported` are set.
        std::vector<std::pair<int, char32_t>> missing;
        std::size_t reported = 0;
        std::unique_ptr<QTextBoundaryFinder> breaks;
        std::unique_ptr<QTextBoundaryFinder> graphemes;
        // The last search for a break opportunity: the first after `breakFrom` is `breakAt`.
        int breakFrom = 0;
        int breakAt = -1;
    };
    void Resolve(Paragraph& paragraph, int end);
    Shaped Shape(int font, bool unshaped, const QString& text, bool withGlyphs) const;
    Shaped ShapeApart(int font, const QString& text, bool withGlyphs) const;
    // `text` in a font as Shape gives it, shaped once per setter while the cache has room; valid
    // until the next call.
    const Shaped& ShapeOnce(int font, bool unshaped, const QString& text);
    // The width of [start, end) of the paragraph as drawn; its runs, each measured, into `runs`.
    double Measure(Paragraph& paragraph, int start, int end, std::vector<Run>* runs = nullptr);
    // The first break opportunity after `position` where a line may end, -1 when none is.
    int NextBreak(Paragraph& paragraph, int position);
    // The end of the paragraph's line that begins at `start`, and the line's runs.
    int LineEnd(Paragraph& paragraph, int start, double width, std::vector<Run>& runs);
    // The end of the graphemes from `start` that fit `width` (at least one), and their runs.
    int FitGraphemes(Paragraph& paragraph, int start, double width, std::vector<Run>& runs);
    // The graphemes of [start, end) measured apart and added up, as far as they fit `room`: the
    // sum, over `room` when they do not all fit.
    double SumGraphemes(Paragraph& paragraph, int start, int end, double room);
    QTextBoundaryFinder& Graphemes(Paragraph& paragraph);
    bool AtGrapheme(Paragraph& paragraph, int position);
    // The most UTF-16 units that a stretch of text `width` wide may be expected to hold.
    double WholeUnits(double width) const;
    // The last of `ends` (ascending, after `start`) whose line as drawn fits `width`, and its
    // runs; when none does, the first if `firstTaken`, else -1.
    int LastThatFits(Paragraph& paragraph, int start, const std::vector<int>& ends, double width, bool firstTaken,
                     std::vector<Run>& runs);
    void Emit(Paragraph& paragraph, const std::vector<Run>& runs, double left, double baseline, HostPdfSetText& set);

    double mLineHeight;
    // The faces' size, in the device's units.
    double mPixelSize;
    double mAscent;
    double mDescent;
    // The most UTF-16 units a paragraph's rest may have to be measured whole before it is wrapped.
    double mUnitsPerWidth;
    // The text font first, then each fallback font as it is first needed.
    HostPdfFontChoice mFonts;
    // Text already shaped, by face (twice its index, plus one unshaped) and text.
    QHash<QPair<int, QString>, Shaped> mShapes;
    std::set<char32_t> mReported;
};
