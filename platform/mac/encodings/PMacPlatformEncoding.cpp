/*
 * Converts text between one platform encoding, chosen by number, and UTF-16 held in GBuffers.
 * StandinStringEncoding does the decoding, encoding and normalization. Empty input gives empty
 * output and success in both directions. The default constructor takes the current encoding from
 * the factory.
 */
#include "mac/encodings/PMacPlatformEncoding.h"

#include <cstring>
#include <string>

#include "mac/encodings/PMacPlatformEncodingFactory.h"
#include "standin/StandinStringEncoding.h"

namespace {

// The whole UTF-16 units of a buffer, copied: a borrowed buffer need not be aligned for them.
std::u16string UnitsOf(GBuffer const& text) {
    // An odd trailing byte is dropped: 5 bytes give 2 units.
    std::u16string units(static_cast<std::size_t>(text.GetLength() / 2), u'\0');
    // The empty check keeps &units[0] from being taken on an empty string.
    if (!units.empty())
        std::memcpy(&units[0], text.GetPtr(), units.size() * 2);
    return units;
}

}  // namespace

PMacPlatformEncoding::PMacPlatformEncoding()
    : PMacPlatformEncoding(PMacPlatformEncodingFactory::GetCurrentCFStringEncoding()) {}

PMacPlatformEncoding::PMacPlatformEncoding(int encoding) : mEncoding(encoding) {
    mDescription = "MacPlatformEncoding_TextEncoding";
    GBuffer number;
    number.Set(encoding);
    mDescription += number;
}

PMacPlatformEncoding::~PMacPlatformEncoding() = default;

GBuffer const& PMacPlatformEncoding::GetASCIIDescription() const { return mDescription; }

int32_t PMacPlatformEncoding::ConvertTo(GBuffer const& source, GUnicodeEncoding const*, GBuffer& output) const {
    if (source.IsEmpty()) {
        output.Clear();
        return cConvertOK;
    }
    std::u16string units;
    const bool decoded = StandinStringEncoding::Decode(mEncoding, source.GetPtr(),
                                                       static_cast<std::size_t>(source.GetLength()), units);
    // A decode that yields nothing from non-empty input counts as failure. The output is cleared
    // rather than left with old contents.
    if (!decoded || units.empty()) {
        output.Clear();
        return cConvertFailed;
    }
    // Output holds the UTF-16 units in memory order, two bytes each.
    output.Set(reinterpret_cast<unsigned char const*>(units.data()), static_cast<int>(units.size() * 2));
    return cConvertOK;
}

int32_t PMacPlatformEncoding::ConvertFromUnicode(GBuffer const& source, GBuffer& output) const {
    if (source.IsEmpty()) {
        output.Clear();
        return cConvertOK;
    }
    const std::u16string units = UnitsOf(source);
    std::string bytes;
    // Encode returns how many units it converted. The bytes are stored in the output even when the
    // conversion failed or was partial.
    const std::size_t converted = StandinStringEncoding::Encode(mEncoding, units.data(), units.size(), bytes);
    output.Set(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
    if (converted == 0)
        return cConvertFailed;
    // Fewer units than given means some were lost: 3 of 5 converted gives cConvertLossy, and 0
    // gives cConvertFailed above.
    return converted < units.size() ? cConvertLossy : cConvertOK;
}

void PMacPlatformEncoding::EnsureComposedUnicode(GBuffer& text, bool compatibility) const {
    std::u16string units = UnitsOf(text);
    if (units.empty())
        return;
    // Compatibility picks Unicode NFKC, which also folds compatibility characters; otherwise NFC
    // is used.
    const auto form = compatibility ? StandinStringEncoding::NormalizationForm::cKC
                                    : StandinStringEncoding::NormalizationForm::cC;
    // A failed normalization leaves `text` unchanged.
    if (!StandinStringEncoding::Normalize(units, form))
        return;
    GBuffer result(reinterpret_cast<unsigned char const*>(units.data()), static_cast<int>(units.size() * 2));
    // The odd trailing byte that UnitsOf dropped is put back at the end, so it survives
    // normalization.
    if ((text.GetLength() & 1) != 0)
        result += text.GetPtr()[text.GetLength() - 1];
    text.Swap(result);
}
