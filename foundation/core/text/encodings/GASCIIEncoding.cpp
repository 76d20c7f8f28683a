/*
 * Decodes single-byte ASCII text to UTF-16 through a lookup table and answers glyph-name questions
 * by handing them to the Unicode encoding. Converting other text into ASCII is passed back to the
 * other encoding's typed ConvertTo, which picks the step it knows. Decoding writes two
 * machine-order bytes per source byte.
 */
#include "core/text/encodings/GASCIIEncoding.h"

#include <cstring>

#include "core/text/encodings/GCharCode.h"
#include "core/text/encodings/generated/GSingleByteTables.h"
#include "core/text/encodings/GUnicodeEncoding.h"

GSharedObject<GASCIIEncoding> GASCIIEncoding::sInstance;

GASCIIEncoding::GASCIIEncoding() = default;

GASCIIEncoding::~GASCIIEncoding() = default;

int32_t GASCIIEncoding::ConvertFrom(GBuffer const& source, GEncoding const* other, GBuffer& output) const {
    // Without a source encoding there is nothing to dispatch to, so the output is emptied and the
    // conversion fails.
    if (other == nullptr) {
        output.Clear();
        return cConvertFailed;
    }
    return other->ConvertTo(source, this, output);
}

int32_t GASCIIEncoding::ConvertTo(GBuffer const& source, GUnicodeEncoding const*, GBuffer& output) const {
    // When source and output are the same buffer, Clear below would wipe the input, so a copy is
    // decoded instead.
    if (&source == &output) {
        GBuffer copy(source);
        return ConvertTo(copy, static_cast<GUnicodeEncoding const*>(nullptr), output);
    }
    const int n = source.GetLength();
    output.Clear();
    if (n == 0)
        return cConvertOK;
    output.Allocate(2 * n);
    unsigned char const* src = source.GetPtr();
    unsigned char* dst = output.GetWritePtr();
    const uint16_t fallback = GetDefaultUnit();
    int32_t status = cConvertOK;
    for (int i = 0; i < n; ++i) {
        // A zero table entry marks a byte with no character. It takes the default unit and makes
        // the status lossy: two such bytes among ten give 20 output bytes and status 2.
        uint16_t unit = cASCIIToUnicode[src[i]];
        if (unit == 0) {
            unit = fallback;
            status = cConvertLossy;
        }
        std::memcpy(dst + 2 * i, &unit, 2);
    }
    output.SetLength(2 * n);
    return status;
}

bool GASCIIEncoding::GetGlyphName(GCharCode const& code, GBuffer& name) const {
    name.Clear();
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    // Only a one-byte code can name a glyph. Its byte is mapped to a UTF-16 unit, and the Unicode
    // encoding names that unit.
    if (code.GetLength() != 1 || unicode == nullptr)
        return false;
    const unsigned short value = cASCIIToUnicode[static_cast<unsigned char>(code)];
    return unicode->GetGlyphName(GCharCode(value), name);
}

void GASCIIEncoding::GetCharCode(GBuffer const& name, GCharCode& code) const {
    code.Clear();
    GBuffer utf16;
    if (!GUnicodeEncoding::TryGetGlyphUnit(name, utf16))
        return;
    GBuffer ascii;
    // A code is set only when the unit encodes cleanly, and then the first byte of the result
    // becomes the code.
    if (GUnicodeEncoding::EncodeASCII(utf16, ascii) == cConvertOK)
        code.Set(ascii.GetPtr()[0]);
}

GBuffer const& GASCIIEncoding::GetASCIIDescription() const {
    static GBuffer const cDescription = StaticName("ASCIIEncoding");
    return cDescription;
}
