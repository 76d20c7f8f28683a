/*
 * Converts strings between the host's PMString and the framework's GString, through UTF-16 bytes
 * in one direction and UTF-8 in the other, and turns a path into the host's file type.
 */
#include "plugin-host/export/GIDCSConvertMethods.h"

#include "core/bytes/GBuffer.h"
#include "core/support/GStdSupport.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/text/encodings/GUnicodeEncoding.h"

void GIDCSConvertMethods::ConvertToGString(PMString const& in, GString& out) {
    std::u16string const& units = in.UTF16();
    // The UTF-16 code units are passed on as raw bytes, two per unit: "ab" becomes a 4-byte
    // buffer.
    GBuffer const bytes(reinterpret_cast<unsigned char const*>(units.data()),
                        static_cast<int>(units.size() * sizeof(char16_t)));
    out = GString(bytes, GUnicodeEncoding::GetInstance());
}

void GIDCSConvertMethods::ConvertToPMString(GString const& in, PMString& out) {
    out = PMString(GStdSupport::ToUTF8(in));
    // Marked not translatable, because the text is already the final text to show.
    out.SetTranslatable(false);
}

IDFile GIDCSConvertMethods::ConvertToIDFile(GPathName const& path) {
    PMString text;
    ConvertToPMString(path.GetNativePathString(), text);
    return IDFile(text);
}
