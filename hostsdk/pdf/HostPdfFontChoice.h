#pragma once
// The fonts a text is set in: the text font first, and for each character it lacks the first
// installed font (by family name) that has it, found once per character. Each font is one face
// (a QRawFont) at the text's size, taken from Qt's own, so that its glyphs stay loaded from one
// text to the next. A character that no installed font has is no font's.
#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <map>
#include <unordered_map>
#include <vector>

#include "hostsdk/files/HostDocumentRecord.h"

class QPaintDevice;

class HostPdfFontChoice {
public:
    // `pixelSize` in the units of `device`, which the faces are sized for.
    HostPdfFontChoice(const QFont& textFont, double pixelSize, QPaintDevice* device);

    // The family a document's text is set in: the first font the document names that is
    // installed and not missing, else DejaVu Sans.
    static QString TextFamily(const HostDocumentRecord& document);
    // Characters that draw nothing of their own (spaces, controls, formats, selectors): never
    // missing.
    static bool DrawsNothing(char32_t character);
    // Marks that only choose how the character before them looks (variation selectors, the
    // combining grapheme joiner): the shaper draws nothing for them.
    static bool IsSelector(char32_t character);

    // The font of a character (0, the text font, when it has it), or -1 when no installed font
    // has it. Adds the fallback font it chooses.
    int FontFor(char32_t character);
    bool Has(int font, char32_t character) const;
    // A font's face and family; valid until the next FontFor, which may add fonts.
    const QRawFont& Face(int font) const { return mFaces[static_cast<std::size_t>(font)].raw; }
    const QString& Family(int font) const { return mFaces[static_cast<std::size_t>(font)].family; }
    int Count() const { return static_cast<int>(mFaces.size()); }

private:
    struct Font {
        QString family;
        QRawFont raw;
    };
    int FallbackFor(char32_t character);
    // The face of `font` at the text's size.
    QRawFont FaceOf(const QFont& font) const;

    QPaintDevice* mDevice;
    double mPixelSize;
    // The text font as given: a fallback takes its style.
    QFont mTextFont;
    // The text font first, then each fallback font as it is first needed.
    std::vector<Font> mFaces;
    std::unordered_map<char32_t, int> mChosen;
    // Installed families, read once, when a first character needs a fallback.
    QStringList mFamilies;
    bool mFamiliesRead = false;
    std::map<QString, QRawFont> mFamilyFonts;
};
