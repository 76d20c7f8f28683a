/*
 * Supplies GEncoding's defaults. Each typed conversion decodes into a temporary UTF-16 buffer,
 * then encodes with the step of the target's class, chosen at compile time by the overload of
 * EncodeUnicode that matches the target pointer type. The file also covers description matching,
 * the empty normalization and the length of zero-terminated text.
 */
#include "core/text/encodings/GEncoding.h"

#include <cstring>

#include "core/text/encodings/GCustomEncoding.h"
#include "core/text/encodings/GUnicodeEncoding.h"

char GEncoding::sDefaultCharacter = 0x40;

namespace {

// The second step of a default typed conversion: UTF-16 into the target's class.
int32_t EncodeUnicode(GBuffer const& utf16, GMacRomanEncoding const*, GBuffer& output) {
    return GUnicodeEncoding::EncodeMacRoman(utf16, output);
}
int32_t EncodeUnicode(GBuffer const& utf16, GASCIIEncoding const*, GBuffer& output) {
    return GUnicodeEncoding::EncodeASCII(utf16, output);
}
int32_t EncodeUnicode(GBuffer const& utf16, GWinAnsiEncoding const*, GBuffer& output) {
    return GUnicodeEncoding::EncodeWinAnsi(utf16, output);
}
int32_t EncodeUnicode(GBuffer const& utf16, GPDFDocEncoding const*, GBuffer& output) {
    return GUnicodeEncoding::EncodePDFDoc(utf16, output);
}
// Only the custom target is dereferenced, because its own ConvertFromUnicode does the encoding. A
// null target therefore fails with an empty output.
int32_t EncodeUnicode(GBuffer const& utf16, GCustomEncoding const* target, GBuffer& output) {
    if (target == nullptr) {
        output.Clear();
        return GEncoding::cConvertFailed;
    }
    return target->ConvertFromUnicode(utf16, output);
}

} // namespace

GEncoding::~GEncoding() = default;

template <class Target>
int32_t GEncoding::ConvertThroughUnicode(GBuffer const& source, Target const* target, GBuffer& output) const {
    GBuffer utf16;
    const int32_t first = ConvertTo(source, GUnicodeEncoding::GetInstance(), utf16);
    // A failed decode returns 4 alone and skips encoding, so the output is left untouched.
    if ((first & cConvertFailed) != 0)
        return cConvertFailed;
    // The flags of both steps combine: a clean decode (1) with a lossy encode (2) gives 3.
    return first | EncodeUnicode(utf16, target, output);
}

int32_t GEncoding::ConvertTo(GBuffer const& source, GMacRomanEncoding const* target, GBuffer& output) const {
    return ConvertThroughUnicode(source, target, output);
}

int32_t GEncoding::ConvertTo(GBuffer const& source, GASCIIEncoding const* target, GBuffer& output) const {
    return ConvertThroughUnicode(source, target, output);
}

int32_t GEncoding::ConvertTo(GBuffer const& source, GWinAnsiEncoding const* target, GBuffer& output) const {
    return ConvertThroughUnicode(source, target, output);
}

int32_t GEncoding::ConvertTo(GBuffer const& source, GCustomEncoding const* target, GBuffer& output) const {
    return ConvertThroughUnicode(source, target, output);
}

int32_t GEncoding::ConvertTo(GBuffer const& source, GPDFDocEncoding const* target, GBuffer& output) const {
    return ConvertThroughUnicode(source, target, output);
}

GBuffer GEncoding::StaticName(char const* text) {
    GBuffer name;
    // The text is borrowed, not copied, so it must have static storage.
    name.SetFromStatic(text);
    return name;
}

bool GEncoding::IsOfType(GBuffer const& name) const { return name == GetASCIIDescription(); }

void GEncoding::Normalize(GBuffer&) const {}

int GEncoding::GetLength(unsigned char const* text) const {
    // A null text counts as length 0.
    return text == nullptr ? 0 : static_cast<int>(std::strlen(reinterpret_cast<char const*>(text)));
}
