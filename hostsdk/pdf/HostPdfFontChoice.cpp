#include "hostsdk/pdf/HostPdfFontChoice.h"

#include <QFontDatabase>
#include <QPaintDevice>

HostPdfFontChoice::HostPdfFontChoice(const QFont& textFont, double pixelSize, QPaintDevice* device)
    : mDevice(device),
      mPixelSize(pixelSize),
      mTextFont(textFont) {
    // Each character's font is chosen here, once, and each run is shaped in that one face: a
    // QFont would have Qt pick its face again as it draws, by script, and a font that cannot
    // shape one script (Devanagari without its OpenType tables) would then draw all later text
    // in another face, or none, than it was measured in. A font without merging has one face
    // for all scripts, the one found for the first script it was asked for, which any QFont of
    // the same request shares: the faces are taken from fonts that merge, whose first face is
    // always their family's.
    mTextFont.setStyleStrategy(QFont::StyleStrategy(mTextFont.styleStrategy() & ~QFont::NoFontMerging));
    mFaces.push_back({textFont.family(), FaceOf(mTextFont)});
}

QString HostPdfFontChoice::TextFamily(const HostDocumentRecord& document) {
    const QStringList installed = QFontDatabase().families();
    for (const HostFontRecord& font : document.fonts)
        if (!font.missing && installed.contains(QString::fromStdString(font.name), Qt::CaseInsensitive))
            return QString::fromStdString(font.name);
    return QStringLiteral("DejaVu Sans");
}

bool HostPdfFontChoice::IsSelector(char32_t character) {
    return character == 0x034F || (character >= 0x17B4 && character <= 0x17B5) ||
           (character >= 0x180B && character <= 0x180F) || (character >= 0xFE00 && character <= 0xFE0F) ||
           (character >= 0xE0100 && character <= 0xE01EF);
}

bool HostPdfFontChoice::DrawsNothing(char32_t character) {
    const QChar::Category category = QChar::category(static_cast<uint>(character));
    return QChar::isSpace(static_cast<uint>(character)) || category == QChar::Other_Control ||
           category == QChar::Other_Format || IsSelector(character);
}

QRawFont HostPdfFontChoice::FaceOf(const QFont& font) const {
    // Qt's own face at the device's size, whose glyphs stay loaded from one setter to the next;
    // Qt sizes it in whole pixels.
    QRawFont raw = QRawFont::fromFont(QFont(font, mDevice));
    if (raw.isValid() && raw.pixelSize() != mPixelSize)
        raw.setPixelSize(mPixelSize);
    return raw;
}

bool HostPdfFontChoice::Has(int font, char32_t character) const {
    return mFaces[static_cast<std::size_t>(font)].raw.supportsCharacter(static_cast<uint>(character));
}

int HostPdfFontChoice::FallbackFor(char32_t character) {
    for (std::size_t i = 1; i < mFaces.size(); ++i)
        if (Has(static_cast<int>(i), character))
            return static_cast<int>(i);
    if (!mFamiliesRead) {
        // Only outline fonts: a bitmap font cannot be embedded at any size.
        const QFontDatabase database;
        for (const QString& family : database.families())
            if (database.isSmoothlyScalable(family))
                mFamilies.push_back(family);
        mFamiliesRead = true;
    }
    const QString& textFamily = mFaces.front().family;
    for (const QString& family : mFamilies) {
        if (family.compare(textFamily, Qt::CaseInsensitive) == 0)
            continue;
        auto known = mFamilyFonts.find(family);
        if (known == mFamilyFonts.end()) {
            QFont font(mTextFont);
            font.setFamily(family);
            known = mFamilyFonts.emplace(family, FaceOf(font)).first;
        }
        if (!known->second.isValid() || !known->second.supportsCharacter(static_cast<uint>(character)))
            continue;
        mFaces.push_back({family, known->second});
        return static_cast<int>(mFaces.size() - 1);
    }
    return -1;
}

int HostPdfFontChoice::FontFor(char32_t character) {
    const auto chosen = mChosen.find(character);
    if (chosen != mChosen.end())
        return chosen->second;
    const int font = Has(0, character) ? 0 : FallbackFor(character);
    mChosen.emplace(character, font);
    return font;
}
