#pragma once
// Sets a page's text in its frame for the PDF painter. Each text is a paragraph, wrapped at the
// frame's width between words (inside a word only when the word alone is wider than the frame);
// lines go down the frame from its top as long as each fits in it whole, and the lines after the
// first one that does not are overset: counted, not set. Each character is set in the text font
// or, when that font lacks it, in the first installed font that has it; a character that no
// installed font has stays in the text font, which shows it as an empty box, and is reported
// once per setter. Lengths are the units of the paint device the setter measures for.
#include <QFont>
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

struct HostPdfTextRun {
    // The start of the run's baseline.
    QPointF origin;
    // Index into the setter's fonts.
    int font = 0;
    QString text;
};

struct HostPdfSetText {
    std::vector<HostPdfTextRun> runs;
    // Lines that did not fit the frame.
    int overset = 0;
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
    double Width(const QString& text, HostPdfSetText& set);
    std::vector<QString> Wrap(const QString& paragraph, double width, HostPdfSetText& set);
    int FitGraphemes(const QString& text, double width, HostPdfSetText& set);

    double mLineHeight;
    QPaintDevice* mDevice;
    // The text font first, then each fallback font as it is first needed.
    std::vector<QFont> mFonts;
    std::vector<QRawFont> mRaw;
    std::map<char32_t, int> mChosen;
    std::set<char32_t> mReported;
    // Installed families, read once, when a first character needs a fallback.
    QStringList mFamilies;
    bool mFamiliesRead = false;
    std::map<QString, QRawFont> mFamilyFonts;
};
