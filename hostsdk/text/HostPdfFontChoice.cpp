#include "hostsdk/text/HostPdfFontChoice.h"

#include <QFontDatabase>
#include <QPaintDevice>

#include <unicode/uchar.h>

namespace {

constexpr char16_t cObjectReplacement = 0xFFFC;

}  // namespace

HostPdfFontChoice::HostPdfFontChoice(const QFont& textFont, double pixelSize, QPaintDevice* device)
    : mDevice(device),
      mPixelSize(pixelSize),
      mTextFont(textFont) {
    mChosenAscii.fill(cUnknown);
    // Each character's font is chosen here, once, and each run is shaped in that one face: a
    // QFont would have Qt pick its face again as it draws, by script, and a font that cannot
    // shape one script (Devanagari without its OpenType tables) would then draw all later text
    // in another face, or none, than it was measured in. A font without merging has one face
    // for all scripts, the one found for the first script it was asked for, which any QFont of
    // the same request shares: the faces are taken from fonts that merge, whose first face is
    // always their family's.
    mTextFont.setStyleStrategy(QFont::StyleStrategy(mTextFont.styleStrategy() & ~QFont::NoFontMerging));
    mSorted = HostInstalledFonts::Sort(textFont.family().toStdString(), textFont.bold(), textFont.italic());
    if (mSorted->named >= 0) {
        const HostInstalledFonts::Face& face = mSorted->faces[static_cast<std::size_t>(mSorted->named)];
        const QRawFont raw = FaceOf(face);
        if (raw.isValid()) {
            // Named as fontconfig spells the name the font was asked by.
            AddFace(QString::fromStdString(mSorted->name), raw);
            mLoaded.emplace(mSorted->named, 0);
            return;
        }
    }
    AddFace(textFont.family(), FaceOf(mTextFont));
}

QString HostPdfFontChoice::TextFamily(const HostDocumentRecord& document) {
    for (const HostFontRecord& font : document.fonts)
        if (!HostInstalledFonts::Missing(font))
            return QString::fromStdString(font.name);
    return QStringLiteral("DejaVu Sans");
}

bool HostPdfFontChoice::DrawsNothing(char32_t character) {
    // Most text is printable ASCII, which all draws.
    if (character > 0x20 && character < 0x7F)
        return false;
    return IsDefaultIgnorable(character) || QChar::isSpace(static_cast<uint>(character)) ||
           QChar::category(static_cast<uint>(character)) == QChar::Other_Control;
}

bool HostPdfFontChoice::IsDefaultIgnorable(char32_t character) {
    // None comes before the soft hyphen, nor between the Hangul filler U+3164 and the variation
    // selectors (CJK, Hangul syllables, Yi and more, which much text is).
    if (character < 0xAD || (character > 0x3164 && character < 0xFE00))
        return false;
    return u_hasBinaryProperty(static_cast<UChar32>(character), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
}

QRawFont HostPdfFontChoice::FaceOf(const QFont& font) const {
    // Qt's own face at the device's size, whose glyphs stay loaded from one setter to the next;
    // Qt sizes it in whole pixels.
    QRawFont raw = QRawFont::fromFont(QFont(font, mDevice));
    if (raw.isValid() && raw.pixelSize() != mPixelSize)
        raw.setPixelSize(mPixelSize);
    return raw;
}

QRawFont HostPdfFontChoice::FaceOf(const HostInstalledFonts::Face& face) const {
    // Qt knows a face by one of its families (the first, mostly) and its first style, which
    // tells the faces of a family apart.
    const QStringList known = QFontDatabase().families();
    for (const std::string& name : face.families) {
        const QString family = QString::fromStdString(name);
        if (!known.contains(family, Qt::CaseInsensitive))
            continue;
        QFont font(mTextFont);
        font.setFamily(family);
        if (!face.styles.empty())
            font.setStyleName(QString::fromStdString(face.styles.front()));
        return FaceOf(font);
    }
    return QRawFont();
}

void HostPdfFontChoice::AddFace(const QString& family, const QRawFont& raw) {
    mFaces.push_back({family, raw, {}});
    mFaces.back().ascii.fill(-1);
}

bool HostPdfFontChoice::Has(int font, char32_t character) const {
    const Font& chosen = mFaces[static_cast<std::size_t>(font)];
    const QRawFont& face = chosen.raw;
    if (character < chosen.ascii.size()) {
        signed char& known = chosen.ascii[character];
        if (known < 0)
            known = face.supportsCharacter(static_cast<uint>(character)) ? 1 : 0;
        return known == 1;
    }
    if (!face.supportsCharacter(static_cast<uint>(character)))
        return false;
    if (character != cObjectReplacement)
        return true;
    const QVector<quint32> glyph = face.glyphIndexesForString(QString(QChar(cObjectReplacement)));
    return glyph.size() == 1 &&
           (!face.boundingRect(glyph[0]).isEmpty() || face.advancesForGlyphIndexes(glyph).value(0).x() != 0);
}

bool HostPdfFontChoice::HasAll(int font, const std::u32string& characters) const {
    for (const char32_t character : characters)
        if (!Has(font, character))
            return false;
    return true;
}

int HostPdfFontChoice::FallbackFor(const std::u32string& characters) {
    const std::vector<HostInstalledFonts::Face>& faces = mSorted->faces;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const HostInstalledFonts::Face& face = faces[i];
        // Only outline fonts: a bitmap font cannot be embedded at any size.
        if (!face.outline)
            continue;
        bool covers = true;
        for (const char32_t character : characters)
            covers = covers && face.Covers(character);
        if (!covers)
            continue;
        auto loaded = mLoaded.find(static_cast<int>(i));
        if (loaded == mLoaded.end()) {
            const QRawFont raw = FaceOf(face);
            int font = -1;
            if (raw.isValid()) {
                AddFace(QString::fromStdString(face.families.front()), raw);
                font = Count() - 1;
            }
            loaded = mLoaded.emplace(static_cast<int>(i), font).first;
        }
        if (loaded->second >= 0 && HasAll(loaded->second, characters))
            return loaded->second;
    }
    return -1;
}

int HostPdfFontChoice::FontFor(char32_t character) {
    const bool ascii = character < mChosenAscii.size();
    if (ascii && mChosenAscii[character] != cUnknown)
        return mChosenAscii[character];
    const auto chosen = ascii ? mChosen.end() : mChosen.find(character);
    if (chosen != mChosen.end())
        return chosen->second;
    // What draws nothing brings no font of its own into the text: a joiner the text font lacks
    // would otherwise embed a whole font for nothing.
    const int font = Has(0, character) ? 0 : DrawsNothing(character) ? -1 : FallbackFor(std::u32string(1, character));
    if (ascii)
        mChosenAscii[character] = font;
    else
        mChosen.emplace(character, font);
    return font;
}

int HostPdfFontChoice::Covering(const std::u32string& characters) {
    if (HasAll(0, characters))
        return 0;
    const auto known = mCovering.find(characters);
    if (known != mCovering.end())
        return known->second;
    const int font = FallbackFor(characters);
    mCovering.emplace(characters, font);
    return font;
}
