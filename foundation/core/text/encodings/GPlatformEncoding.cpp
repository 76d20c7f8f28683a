/*
 * Maps between glyph names and character codes for the platform's own encoding by going through
 * UTF-16. A code is converted to one UTF-16 unit, whose name the Unicode encoding gives, and a
 * name is turned into a unit and converted back. The encoding object comes from the platform
 * encoding factory.
 */
#include "core/text/encodings/GPlatformEncoding.h"

#include "core/text/encodings/GCharCode.h"
#include "core/text/encodings/GPlatformEncodingFactory.h"
#include "core/text/encodings/GUnicodeEncoding.h"

GPlatformEncoding::~GPlatformEncoding() = default;

// Null when there is no factory or the factory has no platform encoding.
GPlatformEncoding* GPlatformEncoding::GetInstance() {
    GPlatformEncodingFactory* factory = GPlatformEncodingFactory::GetInstance();
    return factory != nullptr ? factory->GetPlatformEncoding() : nullptr;
}

bool GPlatformEncoding::GetGlyphName(GCharCode const& code, GBuffer& name) const {
    name.Clear();
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    // A code of more than 4 bytes has no numeric value: it names no character of a code page.
    if (code.IsEmpty() || code.GetLength() > 4 || unicode == nullptr)
        return false;
    // The code's bytes read as one number; only codes of 1 to 4 bytes get here.
    const unsigned int value = code;
    GCharCode shortest;
    shortest.SetWithMinLength(value);
    const int least = shortest.GetLength();
    // Wider readings first: a leading zero byte may belong to the character.
    for (int k = 4; k >= least; --k) {
        GBuffer bytes;
        GCharCode(value, k).Get(bytes);
        GBuffer utf16;
        const int32_t status = ConvertTo(bytes, unicode, utf16);
        // Only a reading that gives exactly one UTF-16 unit can name a glyph.
        if (utf16.GetLength() != 2)
            continue;
        // A reading that converts cleanly wins; the shortest reading is taken even when lossy, as
        // the last chance for a single unit.
        if (status == cConvertOK || k == least) {
            GCharCode unit;
            unit.SetUnicode(utf16);
            return unicode->GetGlyphName(unit, name);
        }
    }
    return false;
}

// The code stays empty when the name gives no unit or the unit has no clean conversion back.
void GPlatformEncoding::GetCharCode(GBuffer const& name, GCharCode& code) const {
    code.Clear();
    GBuffer utf16;
    if (!GUnicodeEncoding::TryGetGlyphUnit(name, utf16))
        return;
    GBuffer bytes;
    if (ConvertFromUnicode(utf16, bytes) == cConvertOK)
        code.Set(bytes);
}
