/*
 * Turns static rows of id and text into pool entries. AddStringPoolData is given a language name,
 * an encoding name and the rows. It decodes each row from hex digits or from literal text with
 * platform line endings, and stores it as a default string in the language's table from
 * GStringPool::GetTable. Encoding names map to encoding instances through one list shared by
 * NameOf, GetEncoding and IsKnownEncodingName. Problems go to an optional trace hook instead of
 * being thrown.
 */
#include "core/text/GStringPoolData.h"

#include <atomic>
#include <cstring>

#include "core/bytes/GBuffer.h"
#include "core/bytes/GHexDigits.h"
#include "core/text/encodings/GMacRomanEncoding.h"
#include "core/text/encodings/GPlatformEncoding.h"
#include "core/text/encodings/GShiftJISEncoding.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/text/encodings/GWinAnsiEncoding.h"
#include "core/text/GString.h"
#include "core/text/GStringPool.h"
#include "core/text/GStringPoolTable.h"
#include "core/text/GTextEscapes.h"

namespace {

// Atomic so that setting the hook and tracing may happen on different threads.
std::atomic<GStringPoolData::TraceHook> sTraceHook{nullptr};

enum class Name { cWinAnsi, cMacRoman, cUnicode, cShiftJIS, cUTF8, cUnknown };

// Compares bytes exactly, length first, so case and any trailing byte matter.
Name NameOf(GBuffer const& name) {
    struct Known {
        char const* text;
        Name name;
    };
    static constexpr Known cKnown[] = {
        {"WinAnsiEncoding", Name::cWinAnsi}, {"MacRomanEncoding", Name::cMacRoman},
        {"UnicodeEncoding", Name::cUnicode}, {"ShiftJISEncoding", Name::cShiftJIS},
        {"UTF8Encoding", Name::cUTF8},
        // What the UTF-8 encoding calls itself, and so what the writer puts in a header.
        {"UTF-8Encoding", Name::cUTF8},
    };
    for (Known const& known : cKnown) {
        auto const length = static_cast<int>(std::strlen(known.text));
        if (name.GetLength() == length && std::memcmp(name.GetPtr(), known.text, static_cast<size_t>(length)) == 0)
            return known.name;
    }
    return Name::cUnknown;
}

// Pairs of digits, an odd last digit completed with 0; "\t" and "\n" written as bytes in the
// digits become a tab and the platform line end.
GBuffer BytesFromHex(char const* hex) {
    GBuffer out;
    int const length = static_cast<int>(std::strlen(hex));
    // Any character that Classify does not place below 16 is read as 15.
    auto nibble = [](char c) {
        unsigned char const v = GHexDigits::Classify(static_cast<unsigned char>(c));
        return static_cast<unsigned char>(v < 16 ? v : 15);
    };
    unsigned char previous = 0;
    for (int i = 0; i < length; i += 2) {
        // An odd digit count pads the last digit with 0, so "ABC" gives the bytes 0xAB and 0xC0.
        unsigned char const low = i + 1 < length ? nibble(hex[i + 1]) : 0;
        auto const byte = static_cast<unsigned char>(nibble(hex[i]) << 4 | low);
        // Looks at the byte just decoded and the one before it. When hex "5C6E" gives a backslash
        // then 'n', the backslash is removed and one byte takes the place of both.
        if (i > 0 && previous == '\\' && (byte == 't' || byte == 'n')) {
            out.SetLength(out.GetLength() - 1);
            out += byte == 't' ? static_cast<unsigned char>('\t') : static_cast<unsigned char>('\r');
        } else {
            out += byte;
        }
        previous = byte;
    }
    return out;
}

// An empty buffer counts as ASCII.
bool IsASCII(GBuffer const& bytes) {
    for (int i = 0; i < bytes.GetLength(); ++i) {
        if (bytes.GetPtr()[i] >= 0x80)
            return false;
    }
    return true;
}

// Text of bytes in encoding; when the named encoding is not set up yet (a layer registering
// before the encodings start), ASCII rows are still read as ASCII, which every name agrees on
// except UTF-16.
bool Decode(GBuffer const& bytes, GEncoding* encoding, Name name, GString& out) {
    if (encoding != nullptr) {
        out = GString(bytes, encoding);
        return true;
    }
    if (name == Name::cUnicode || !IsASCII(bytes))
        return false;
    // The constructor taking char const* is given a copy with a zero byte appended.
    GBuffer terminated(bytes);
    terminated += static_cast<unsigned char>(0);
    out = GString(reinterpret_cast<char const*>(terminated.GetPtr()));
    return true;
}

}  // namespace

// An unknown encoding name, or a language name that cannot be decoded, skips the whole
// registration.
void GStringPoolData::AddStringPoolData(GBuffer const& language, char const* encodingName,
                                        GStringPoolDataStruct const* rows, int count, bool hex) {
    GBuffer const nameBytes(encodingName);
    Name const known = NameOf(nameBytes);
    if (known == Name::cUnknown) {
        Trace(GString("String pool registration skipped: unknown encoding name"));
        return;
    }
    GEncoding* const encoding = GetEncoding(nameBytes);
    GString languageName;
    if (!Decode(language, encoding, known, languageName)) {
        Trace(GString("String pool registration skipped: the encoding of the language name is not set up"));
        return;
    }
    // The table is made before the rows are checked, so an empty or null row list still adds the
    // language to the pool.
    GStringPoolTable* const table = GStringPool::GetTable(languageName);
    if (count < 1 || rows == nullptr)
        return;
    int lastID = -1;
    for (int i = 0; i < count; ++i) {
        // An id of -1 continues from the row before: ids 100, -1, -1 become 100, 101 and 102. A
        // first row of -1 becomes 0.
        int const id = rows[i].id == -1 ? lastID + 1 : rows[i].id;
        lastID = id;
        GBuffer bytes;
        if (hex) {
            bytes = BytesFromHex(rows[i].text != nullptr ? rows[i].text : "");
        } else {
            if (rows[i].text != nullptr)
                bytes.SetFromStatic(rows[i].text);
            GTextEscapes::ASCIIPlatformLineEndings(bytes);
        }
        GString text;
        if (!Decode(bytes, encoding, known, text)) {
            // A skipped row still advances lastID, so the -1 rows after it keep their numbers.
            Trace(GString("String pool registration: a row could not be decoded; id ") += GString(id));
            continue;
        }
        GStringPool::SetDefaultString(table, id, text, encoding);
    }
}

// English rows are read as WinAnsi text under "enUS".
void GStringPoolData::AddEnglishTexts(GStringPoolDataStruct const* rows, int count) {
    AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", rows, count, false);
}

// Maps a name to its encoding instance. The result may be null when that encoding is not set up
// yet, and Decode falls back to ASCII for that case.
GEncoding* GStringPoolData::GetEncoding(GBuffer const& name) {
    switch (NameOf(name)) {
    case Name::cWinAnsi:
        return GWinAnsiEncoding::GetInstance();
    case Name::cMacRoman:
        return GMacRomanEncoding::GetInstance();
    case Name::cUnicode:
        return GUnicodeEncoding::GetInstance();
    case Name::cShiftJIS:
        return GShiftJISEncoding::GetInstance();
    case Name::cUTF8:
        return GUTF8Encoding::GetInstance();
    case Name::cUnknown:
        break;
    }
    return nullptr;
}

bool GStringPoolData::IsKnownEncodingName(GBuffer const& name) { return NameOf(name) != Name::cUnknown; }

void GStringPoolData::SetTraceHook(TraceHook hook) { sTraceHook.store(hook); }

// Loads the hook once, so the test and the call use the same value.
void GStringPoolData::Trace(GString const& message) {
    if (TraceHook const hook = sTraceHook.load())
        hook(message);
}
