#pragma once
// Sets a page's text in its frame for the PDF painter. Each text is a paragraph, wrapped at the
// frame's width between words (inside a word only when the word alone is wider than the frame);
// lines go down the frame from its top as long as each fits in it whole, and the text from the
// first line that does not is overset: neither set nor wrapped, so that the work is bounded by
// the frame, not by the text. Each character is set in the text font or, when that font lacks
// it, in the first installed font (by family name) that has it; a character that no installed
// font has stays in the text font, which shows it as an empty box, and is reported once per
// setter. Lengths are the units of the paint device the setter measures for.
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <string>
#include <vector>

class QPaintDevice;
class QTextBoundaryFinder;

struct HostPdfTextRun {
    // The start of the run's baseline.
    QPointF origin;
    // Index into the setter's fonts.
    int font = 0;
    QString text;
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

    HostPdfSetText Set(const std::vector<std::string>& paragraphs, const QRectF& frame);
    const QFont& Font(int index) const { return mFonts[static_cast<std::size_t>(index)]; }

private:
    struct Piece {
        int font;
        QString text;
    };
    int FontFor(char32_t character, HostPdfSetText& set);
    int FallbackFor(char32_t character);
    std::vector<Piece> Pieces(const QString& text, HostPdfSetText& set);
    double Advance(const Piece& piece);
    double Width(const QString& text, HostPdfSetText& set);
    // The end of the line of the finders' paragraph that begins at `start`.
    int LineEnd(QTextBoundaryFinder& breaks, QTextBoundaryFinder& graphemes, int start, double width,
                HostPdfSetText& set);
    // The end of the graphemes from `start` that fit `width`: at least one.
    int FitGraphemes(QTextBoundaryFinder& graphemes, int start, double width, HostPdfSetText& set);

    double mLineHeight;
    QPaintDevice* mDevice;
    // The text font first, then each fallback font as it is first needed.
    std::vector<QFont> mFonts;
    std::vector<QRawFont> mRaw;
    std::vector<QFontMetricsF> mMetrics;
    std::map<char32_t, int> mChosen;
    std::set<char32_t> mReported;
    // Installed families, read once, when a first character needs a fallback.
    QStringList mFamilies;
    bool mFamiliesRead = false;
    std::map<QString, QRawFont> mFamilyFonts;
};
