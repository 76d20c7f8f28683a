#pragma once
// The fonts a text is set in. The text font is the installed face its family names
// (HostInstalledFonts: any name fontconfig knows it by, a name that picks a face such as "DejaVu
// Sans Light" or "DejaVuSans-Bold" naming that face), bold or italic as the font asks; a character it lacks is
// taken from the first face, in fontconfig's order for the text font (`fc-match -s`), that is
// drawn from outlines and has it, found once per character. A character that draws nothing
// (DrawsNothing) is no fallback's: it is the text font's or no font's, and never missing. A
// grapheme cluster whose base's font lacks one of its marks takes the first font, in the same
// order, that has all of it (Covering). Each
// font is one face (a QRawFont) at the text's size, taken from Qt's own, so that its glyphs stay
// loaded from one text to the next.
#include <QFont>
#include <QRawFont>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostsdk/documents/HostInstalledFonts.h"
#include "hostsdk/files/HostDocumentRecord.h"

class QPaintDevice;

class HostPdfFontChoice {
public:
    // `pixelSize` in the units of `device`, which the faces are sized for. A text font no
    // installed font has a name of is the face Qt substitutes for it.
    HostPdfFontChoice(const QFont& textFont, double pixelSize, QPaintDevice* device);

    // The family a document's text is set in: the first font the document names that is not
    // missing (HostInstalledFonts::Missing), else DejaVu Sans.
    static QString TextFamily(const HostDocumentRecord& document);
    // Characters that draw nothing of their own: spaces, controls and every default-ignorable
    // code point. A format character that is not default-ignorable (an Arabic number sign, the
    // end of ayah) draws, and is a fallback's or missing like any other.
    static bool DrawsNothing(char32_t character);
    // Unicode's default-ignorable code points (joiners, Hangul fillers, tags, variation selectors,
    // soft hyphens, and the unassigned ones kept for more): the shaper draws nothing for them.
    static bool IsDefaultIgnorable(char32_t character);

    // The font of a character (0, the text font, when it has it), or -1 when no installed font
    // has it or it draws nothing and the text font lacks it. Adds the fallback font it chooses.
    int FontFor(char32_t character);
    // The first font, the text font first, that has every one of `characters`, -1 when none has.
    // Adds the fallback font it chooses.
    int Covering(const std::u32string& characters);
    // Whether `font` has `character`. A font may map U+FFFC to a glyph that draws nothing: the
    // object it stands for would vanish without a trace, so such a font has it not, and where no
    // font draws it, it is named and shown as a box.
    bool Has(int font, char32_t character) const;
    bool HasAll(int font, const std::u32string& characters) const;
    // A font's face and family; valid until the next FontFor, which may add fonts.
    const QRawFont& Face(int font) const { return mFaces[static_cast<std::size_t>(font)].raw; }
    const QString& Family(int font) const { return mFaces[static_cast<std::size_t>(font)].family; }
    int Count() const { return static_cast<int>(mFaces.size()); }

private:
    struct Font {
        QString family;
        QRawFont raw;
        // Whether it has each ASCII character, which most text is, by code: -1 until asked.
        mutable std::array<signed char, 128> ascii;
    };
    void AddFace(const QString& family, const QRawFont& raw);
    int FallbackFor(const std::u32string& characters);
    // The face of `font` at the text's size.
    QRawFont FaceOf(const QFont& font) const;
    // The text font made to ask Qt for `face`, invalid when Qt knows none of its families.
    QRawFont FaceOf(const HostInstalledFonts::Face& face) const;

    QPaintDevice* mDevice;
    double mPixelSize;
    // The text font as given, merging: a fallback takes its size and strategy.
    QFont mTextFont;
    // The text font first, then each fallback font as it is first needed.
    std::vector<Font> mFaces;
    std::unordered_map<char32_t, int> mChosen;
    std::map<std::u32string, int> mCovering;
    // The fonts of ASCII, which most text is, by code: cUnknown until chosen.
    static constexpr int cUnknown = -2;
    std::array<int, 128> mChosenAscii;
    // The installed faces in fontconfig's order for the text font, and the fonts of those loaded
    // (-1 when Qt cannot load one).
    std::shared_ptr<const HostInstalledFonts::Sorted> mSorted;
    std::map<int, int> mLoaded;
};
