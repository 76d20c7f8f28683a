/*
 * Converts between bytes and QString through Qt codecs and guesses the encoding of unlabelled
 * bytes. Decoding goes through Decode, which uses a fresh ConverterState on each call and appends
 * U+FFFD when UnfinishedTail finds a sequence cut off at the end; isValidEncoding reads the same
 * state to judge bytes. Unknown input runs DetectAndDecode: UTF-16 mark, then UTF-8 mark or valid
 * UTF-8, then a Mac Roman score from two weight tables, then Latin-1. The name clean-ups chain
 * small replacers that turn characters into '_'. The RFC 2047 code parses "=?charset?B|Q?text?="
 * words and writes only the B form.
 */
#include "plugin/text/GBQCEncode.h"

#include <QChar>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>

#include <cstring>

namespace {

// Weights of how probable each byte 0x80..0xFF is in text of one encoding (4 most, 0 least).
class GPrivateProbLatin1 {
public:
    // Indexed by byte minus 0x80; seemsMacRoman subtracts these from the Mac Roman weights, so
    // only the difference between the two tables matters for a byte.
    static unsigned char const* Weights() {
        static unsigned char const cWidths[128] = {
                2, 0, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 3, 0, 3, 0,  // 0x80
                0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 4, 0, 3, 3,  // 0x90
                0, 1, 2, 2, 1, 2, 1, 1, 1, 2, 1, 1, 1, 0, 2, 1,  // 0xA0
                1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2,  // 0xB0
                3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 0xC0
                3, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 1, 4,  // 0xD0
                4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 0xE0
                4, 4, 4, 4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 4, 1, 4,  // 0xF0
        };
        return cWidths;
    }
};

// Same layout as the Latin-1 table: entry b - 0x80 weighs byte b, and a byte weighted higher here
// than there pushes the guess towards Mac Roman.
class GPrivateProbMacRoman {
public:
    static unsigned char const* Weights() {
        static unsigned char const cWidths[128] = {
                3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 0x80
                4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 0x90
                1, 1, 2, 2, 1, 1, 1, 4, 2, 2, 2, 1, 1, 1, 3, 3,  // 0xA0
                1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4,  // 0xB0
                2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3, 3, 3, 3, 4,  // 0xC0
                1, 1, 1, 1, 1, 1, 1, 1, 4, 3, 1, 2, 1, 1, 1, 1,  // 0xD0
                1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 0xE0
                0, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xF0
        };
        return cWidths;
    }
};

// 0..15 for hex digits, 0x82 for everything else.
class GPrivateQuotedPrintableHexmap {
public:
    // Built once on the first call as a function-local static and shared after that; callers must
    // index it with the byte cast to unsigned char, since a signed char above 0x7F would give a
    // negative index.
    static unsigned char const* Map() {
        static const GPrivateQuotedPrintableHexmap cInstance;
        return cInstance.mMap;
    }

private:
    GPrivateQuotedPrintableHexmap() {
        // 0x82 is above 15, so no hex digit's value can be mistaken for the marker that DecodeQ
        // tests against cNotHex.
        std::memset(mMap, 0x82, sizeof mMap);
        for (int i = 0; i < 10; ++i)
            mMap['0' + i] = static_cast<unsigned char>(i);
        for (int i = 0; i < 6; ++i) {
            mMap['A' + i] = static_cast<unsigned char>(10 + i);
            // Both cases map, so "=3d" and "=3D" decode alike.
            mMap['a' + i] = static_cast<unsigned char>(10 + i);
        }
    }
    unsigned char mMap[256];
};

// Must equal the fill value written by the hexmap constructor, or DecodeQ would accept non-hex
// bytes.
constexpr unsigned char cNotHex = 0x82;

// Null bytes give 0 whatever length says; a negative length means NUL-terminated, so ("abc", -1)
// gives 3 while ("abc", 2) gives 2.
int LengthOf(char const* bytes, int length) {
    if (!bytes)
        return 0;
    return length < 0 ? static_cast<int>(std::strlen(bytes)) : length;
}

// Null when Qt knows no codec by that name; Decode and Encode turn that into a null result.
QTextCodec* Codec(char const* name) { return QTextCodec::codecForName(name); }

// True when the decoder was left inside a character. Qt's own codecs count the bytes they hold;
// codecs run through ICU keep them inside the converter, so one more byte is fed and compared
// with what that byte gives alone (the state is spent afterwards).
bool UnfinishedTail(QTextCodec* codec, QTextCodec::ConverterState& state) {
    // The state comes from the toUnicode call just made; a positive remainingChars means bytes
    // still wait for the rest of their character.
    if (state.remainingChars > 0)
        return true;
    switch (codec->mibEnum()) {
    case 106:  // UTF-8 counts its own
    case 1013:
    case 1014:
    case 1015:  // UTF-16: one byte alone is unfinished
    case 1017:
    case 1018:
    case 1019:  // UTF-32
        return false;
    default:
        break;
    }
    // Reference output for one byte from a clean decoder; if the state still holds partial bytes,
    // they join with 'A' and the output differs, so the tail counts as unfinished.
    const QString alone = codec->toUnicode("A", 1);
    return codec->toUnicode("A", 1, &state) != alone;
}

// Decodes with a fresh state; a sequence left unfinished at the end is shown as U+FFFD instead
// of vanishing, so "caf\xE9" read as UTF-8 never becomes "caf".
QString Decode(QTextCodec* codec, char const* bytes, int length) {
    if (!codec)
        return QString();
    // A fresh state per call carries no leftover bytes from an earlier decode.
    QTextCodec::ConverterState state;
    // A null pointer is read as an empty string, so null bytes with length 0 decode to empty text
    // rather than crashing.
    QString text = codec->toUnicode(bytes ? bytes : "", length, &state);
    if (UnfinishedTail(codec, state))
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

// A null codec gives a null array; the state is local, so each call encodes as a new stream.
QByteArray Encode(QTextCodec* codec, QString const& text) {
    if (!codec)
        return QByteArray();
    QTextCodec::ConverterState state;
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

// Either byte order counts (FF FE or FE FF in the first two bytes); fewer than two bytes is never
// a mark.
bool StartsWithUtf16Bom(char const* bytes, int length) {
    if (length < 2)
        return false;
    auto const b0 = static_cast<unsigned char>(bytes[0]);
    auto const b1 = static_cast<unsigned char>(bytes[1]);
    return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

bool StartsWithUtf8Bom(char const* bytes, int length) {
    return length >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

// Order matters: plain ASCII is valid UTF-8, so it never reaches the Mac Roman guess, and Latin-1
// at the end accepts any byte, so the chain always yields text.
QString DetectAndDecode(char const* bytes, int length) {
    length = LengthOf(bytes, length);
    if (!bytes)
        bytes = "";
    if (StartsWithUtf16Bom(bytes, length))
        return Decode(Codec("UTF-16"), bytes, length);
    // fromRawData does not copy, so the array is only valid while bytes is, which holds for the
    // rest of this function.
    const QByteArray array = QByteArray::fromRawData(bytes, length);
    if (StartsWithUtf8Bom(bytes, length) || GBQCEncode::isValidUtf8(array))
        return Decode(Codec("UTF-8"), bytes, length);
    if (GBQCEncode::seemsMacRoman(array))
        return Decode(Codec("Apple Roman"), bytes, length);
    return QString::fromLatin1(bytes, length);
}

// Each UTF-16 unit below 0x20, DEL, U+FFFD and U+FFFC becomes '_'; tabs and newlines are included,
// and the length never changes.
QString handleAsciiControlChars(QString text) {
    for (QChar& c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0xFFFD || u == 0xFFFC)
            c = QLatin1Char('_');
    }
    return text;
}

// '*', '"', '<', '>' and '|' become '_' everywhere, and '?' does too, except where the prefix rule
// below keeps it.
QString handleAsciiSeparators(QString text) {
    for (QChar& c : text) {
        const ushort u = c.unicode();
        if (u == '*' || u == '"' || u == '<' || u == '>' || u == '|')
            c = QLatin1Char('_');
    }
    // A leading \\?\ (a long-path prefix) keeps its question mark.
    static const QRegularExpression prefix(QStringLiteral("^(\\\\\\\\\\?\\\\)"));
    // keep is the index of that question mark, or -1 so that no index matches; e.g. \\?\C:\a?b
    // becomes \\?\C:\a_b.
    int const keep = prefix.match(text).hasMatch() ? 2 : -1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('?') && i != keep)
            text[i] = QLatin1Char('_');
    return text;
}

// Only ASCII units are looked up in chars, so a code point above 0x7F is never replaced, whatever
// its low byte reads.
QString ReplaceChars(QString text, char const* chars) {
    for (QChar& c : text)
        if (c.unicode() < 0x80 && std::strchr(chars, static_cast<char>(c.unicode())))
            c = QLatin1Char('_');
    return text;
}

// True when any byte is neither space nor tab, so an empty array counts as blank; the decoders use
// this to drop whitespace-only runs between encoded words.
bool HoldsNonBlank(QByteArray const& bytes) {
    for (char c : bytes)
        if (c != ' ' && c != '\t')
            return true;
    return false;
}

bool HoldsNonBlank(QString const& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    return false;
}

// RFC 2047 "Q": false when an "=" is not followed by two hex digits.
bool DecodeQ(QByteArray const& encoded, QByteArray& out) {
    unsigned char const* hex = GPrivateQuotedPrintableHexmap::Map();
    out.clear();
    out.reserve(encoded.size());
    for (int i = 0; i < encoded.size(); ++i) {
        char const c = encoded[i];
        if (c == '=') {
            // Two more bytes must follow '=': "a=4" fails because i + 2 equals the size, while
            // "a=41" gives "aA".
            if (i + 2 >= encoded.size())
                return false;
            unsigned char const hi = hex[static_cast<unsigned char>(encoded[i + 1])];
            unsigned char const lo = hex[static_cast<unsigned char>(encoded[i + 2])];
            if (hi == cNotHex || lo == cNotHex)
                return false;
            // hi is the high nibble: "=3D" gives 3 << 4 | 13 = 0x3D.
            out.append(static_cast<char>((hi << 4) | lo));
            // Skips the two digits; the loop's ++i then moves past the last one.
            i += 2;
        } else if (c == '_') {
            // In the Q form '_' stands for a space, so a literal underscore must arrive as "=5F".
            out.append(' ');
        } else {
            out.append(c);  // a NUL stays a byte of the word
        }
    }
    return true;
}

// Charsets naming ASCII, and charsets Qt does not know, are read as Latin-1 up to the first NUL,
// with qstrnlen capping the scan at the array size; known charsets go through Decode.
QString WordBytesToText(QByteArray const& charset, QByteArray const& bytes) {
    if (charset.toLower().contains("ascii"))
        return QString::fromLatin1(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), bytes.size())));
    if (QTextCodec* codec = QTextCodec::codecForName(charset))
        return Decode(codec, bytes.constData(), bytes.size());
    return QString::fromLatin1(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), bytes.size())));
}

// Parses the word at work[p] ("=?charset?X?text?="), its fields in order. False when it is not
// a well-formed, decodable word.
bool ParseWord(QByteArray const& work, int p, QString& text, int& end) {
    // The search starts at p + 2, past "=?", so the first '?' found ends the charset; the byte
    // after it is the kind, and the one after that must be '?'. E.g. "=?utf-8?Q?a?=" at p = 0
    // gives charsetEnd 7, kind 'Q', textStart 10, close 11 and end 13.
    int const charsetEnd = work.indexOf('?', p + 2);
    if (charsetEnd < 0 || charsetEnd + 2 >= work.size() || work[charsetEnd + 2] != '?')
        return false;
    QByteArray charset = work.mid(p + 2, charsetEnd - p - 2);
    // RFC 2231 admits a language after the charset: "utf-8*en".
    int const star = charset.indexOf('*');
    if (star >= 0)
        charset.truncate(star);
    if (charset.isEmpty())
        return false;
    char const kind = work[charsetEnd + 1];
    int const textStart = charsetEnd + 3;
    // The text ends at the first "?=" after its start, so the encoded text itself cannot hold
    // "?=".
    int const close = work.indexOf("?=", textStart);
    if (close < 0)
        return false;
    const QByteArray encoded = work.mid(textStart, close - textStart);
    QByteArray bytes;
    if (kind == 'B' || kind == 'b')
        bytes = QByteArray::fromBase64(encoded);
    else if (kind == 'Q' || kind == 'q') {
        if (!DecodeQ(encoded, bytes))
            return false;
    } else
        return false;
    text = WordBytesToText(charset, bytes);
    // end points just past "?=", where the caller resumes scanning.
    end = close + 2;
    return true;
}

// Empty bytes write nothing, so no empty word appears; every word after the first is folded onto a
// new line that starts with a space.
void WriteWord(QByteArray& out, QByteArray const& charset, QByteArray const& bytes) {
    if (bytes.isEmpty())
        return;
    if (!out.isEmpty())
        out += "\r\n ";
    out += "=?" + charset + "?B?" + bytes.toBase64() + "?=";
}

}  // namespace

bool GBQCEncode::hasUtf16Bom(QByteArray const& bytes) { return StartsWithUtf16Bom(bytes.constData(), bytes.size()); }

bool GBQCEncode::hasUtf8Bom(QByteArray const& bytes) { return StartsWithUtf8Bom(bytes.constData(), bytes.size()); }

bool GBQCEncode::isValidEncoding(QByteArray const& codecName, QByteArray const& bytes) {
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec)
        return false;
    QTextCodec::ConverterState state;
    codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // Both conditions are needed: invalidChars counts bad sequences, while a truncated final
    // sequence is held in the state rather than counted.
    return state.invalidChars == 0 && !UnfinishedTail(codec, state);
}

bool GBQCEncode::isValidUtf8(QByteArray const& bytes) { return isValidEncoding("UTF-8", bytes); }

// Sums the Mac Roman weight minus the Latin-1 weight over every byte from 0x80 up; ASCII adds
// nothing, so pure ASCII scores 0 and gives false, while a single byte weighted two higher in the
// Mac table is enough to give true.
bool GBQCEncode::seemsMacRoman(QByteArray const& bytes) {
    unsigned char const* mac = GPrivateProbMacRoman::Weights();
    unsigned char const* latin = GPrivateProbLatin1::Weights();
    int score = 0;
    for (char c : bytes) {
        auto const b = static_cast<unsigned char>(c);
        if (b >= 0x80)
            score += mac[b - 0x80] - latin[b - 0x80];
    }
    return score >= 2;
}

QString GBQCEncode::fromUtf16(ushort const* units, int count) {
    if (!units)
        return QString();
    // Any negative count is passed on as -1, which Qt reads as "up to the first zero unit".
    return QString::fromUtf16(units, count < 0 ? -1 : count);
}

QByteArray GBQCEncode::toUtf16(QString const& text) { return Encode(Codec("UTF-16"), text); }

QString GBQCEncode::fromUtf8(char const* bytes, int length) {
    if (!bytes)
        return QString();
    // A null pointer gives a null QString, whereas fromMacRoman decodes a null pointer as empty
    // text.
    return QString::fromUtf8(bytes, LengthOf(bytes, length));
}

QString GBQCEncode::fromUtf8(QByteArray const& bytes) {
    // A null array gives a null string, while an empty but non-null array is decoded.
    if (bytes.isNull())
        return QString();
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QByteArray GBQCEncode::toUtf8(QString const& text, bool throughCodec) {
    // text.toUtf8() writes no byte-order mark; only the codec path does.
    return throughCodec ? Encode(Codec("UTF-8"), text) : text.toUtf8();
}

QString GBQCEncode::fromLatin1(char const* bytes, int length) {
    if (!bytes)
        return QString();
    return QString::fromLatin1(bytes, LengthOf(bytes, length));
}

QString GBQCEncode::fromLatin1(QByteArray const& bytes) {
    if (bytes.isNull())
        return QString();
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QByteArray GBQCEncode::toLatin1(QString const& text) { return text.toLatin1(); }

QString GBQCEncode::fromMacRoman(char const* bytes, int length) {
    return Decode(Codec("Apple Roman"), bytes, LengthOf(bytes, length));
}

QString GBQCEncode::fromMacRoman(QByteArray const& bytes) {
    return Decode(Codec("Apple Roman"), bytes.constData(), bytes.size());
}

QByteArray GBQCEncode::toMacRoman(QString const& text) { return Encode(Codec("Apple Roman"), text); }

QString GBQCEncode::fromShiftJis(char const* bytes, int length) {
    return Decode(Codec("Shift-JIS"), bytes, LengthOf(bytes, length));
}

QString GBQCEncode::fromShiftJis(QByteArray const& bytes) {
    return Decode(Codec("Shift-JIS"), bytes.constData(), bytes.size());
}

QByteArray GBQCEncode::toShiftJis(QString const& text) { return Encode(Codec("Shift-JIS"), text); }

// An unknown codecName gives a null QString rather than an error.
QString GBQCEncode::fromEncoding(QByteArray const& codecName, char const* bytes, int length) {
    return Decode(QTextCodec::codecForName(codecName), bytes, LengthOf(bytes, length));
}

QByteArray GBQCEncode::toEncoding(QByteArray const& codecName, QString const& text) {
    return Encode(QTextCodec::codecForName(codecName), text);
}

// No guessing here: UTF-16 when a mark starts the bytes, UTF-8 otherwise, with invalid bytes left
// to the codec and a cut-off tail shown as U+FFFD.
QString GBQCEncode::fromLocalFilepath(char const* bytes, int length) {
    length = LengthOf(bytes, length);
    if (bytes && StartsWithUtf16Bom(bytes, length))
        return Decode(Codec("UTF-16"), bytes, length);
    return Decode(Codec("UTF-8"), bytes, length);
}

QString GBQCEncode::fromLocalFilepath(QByteArray const& bytes) {
    return fromLocalFilepath(bytes.constData(), bytes.size());
}

// The fromLocalText, fromUnknownFilepath and fromUnknownText overloads all call DetectAndDecode,
// so they decode the same bytes alike.
QString GBQCEncode::fromLocalText(char const* bytes, int length) { return DetectAndDecode(bytes, length); }

QString GBQCEncode::fromLocalText(QByteArray const& bytes) { return DetectAndDecode(bytes.constData(), bytes.size()); }

QString GBQCEncode::fromUnknownFilepath(char const* bytes, int length) { return DetectAndDecode(bytes, length); }

QString GBQCEncode::fromUnknownFilepath(QByteArray const& bytes) {
    return DetectAndDecode(bytes.constData(), bytes.size());
}

QString GBQCEncode::fromUnknownText(char const* bytes, int length) { return DetectAndDecode(bytes, length); }

QString GBQCEncode::fromUnknownText(QByteArray const& bytes) {
    return DetectAndDecode(bytes.constData(), bytes.size());
}

// Always UTF-8 with no mark, whatever encoding the text was read from.
QByteArray GBQCEncode::toUnknownText(QString const& text) { return text.toUtf8(); }

QString GBQCEncode::normalizeFilepathForLocal(QString const& path) { return handleAsciiControlChars(path); }

QByteArray GBQCEncode::normalizeFilepathForLocalToUtf8(QString const& path) {
    return normalizeFilepathForLocal(path).toUtf8();
}

QString GBQCEncode::normalizeFilenameForLocal(QString const& name) {
    // ':' and '/' become '_' after the control characters have been replaced.
    return ReplaceChars(handleAsciiControlChars(name), ":/");
}

QString GBQCEncode::normalizeFilepathForAny(QString const& path) {
    // Separators are replaced before NFD is applied, and NFD can lengthen the text: a precomposed
    // é becomes e followed by a combining accent.
    return handleAsciiSeparators(handleAsciiControlChars(path)).normalized(QString::NormalizationForm_D);
}

QString GBQCEncode::normalizeFilenameForAny(QString const& name) {
    // Adds the backslash to the local set, so a portable name holds no separator of either style.
    return ReplaceChars(handleAsciiSeparators(handleAsciiControlChars(name)), ":/\\")
            .normalized(QString::NormalizationForm_D);
}

// Only the leading dot of each '/'-separated part becomes '_': "a/.git/.." becomes "a/_git/_.",
// and empty parts from "//" stay empty.
QString GBQCEncode::normalizeDotAtBegin(QString const& path) {
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts)
        if (part.startsWith(QLatin1Char('.')))
            part[0] = QLatin1Char('_');
    return parts.join(QLatin1Char('/'));
}

QString GBQCEncode::normalizeColonInRelativePath(QString const& path) { return path; }

QString GBQCEncode::encodedWordDecode(QByteArray const& text, bool local8Bit) {
    // A null array gives a null string, while an empty one takes the plain path below and gives
    // empty text.
    if (text.isNull())
        return QString();
    // Without "=?" there is no word, so the bytes up to the first NUL are read as local 8-bit or
    // UTF-8.
    if (text.isEmpty() || !text.contains("=?")) {
        int const n = static_cast<int>(qstrnlen(text.constData(), text.size()));
        return local8Bit ? QString::fromLocal8Bit(text.constData(), n) : QString::fromUtf8(text.constData(), n);
    }
    QByteArray work = text;
    // Removing CR and LF joins folded words, leaving only the space before the next word, which
    // the blank check below drops.
    work.replace('\n', QByteArray()).replace('\r', QByteArray());
    QString result;
    int pos = 0;
    for (;;) {
        int const p = work.indexOf("=?", pos);
        if (p < 0)
            break;
        const QByteArray before = work.mid(pos, p - pos);
        // Blank runs between words vanish, so "=?utf-8?Q?a?= =?utf-8?Q?b?=" decodes to "ab"; a run
        // holding other text is kept whole, spaces included.
        if (HoldsNonBlank(before))
            result += QString::fromUtf8(before);
        QString word;
        int end = 0;
        // A word that is not well formed ends the text: what follows it is not trusted.
        if (!ParseWord(work, p, word, end))
            return result;
        result += word;
        pos = end;
    }
    const QByteArray rest = work.mid(pos);
    if (HoldsNonBlank(rest))
        result += QString::fromUtf8(rest);
    return result;
}

QString GBQCEncode::encodedWordDecodeMany(QString const& text) {
    // Lazy quantifiers make each match end at the nearest "?=" that completes the parts, and the
    // '*' alternative lets the charset carry an RFC 2231 language.
    static const QRegularExpression pattern(QStringLiteral("=\\?.+?(\\?|\\*).+?\\?.+?\\?="),
                                            QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    // With no match the text is returned unchanged, blank runs included.
    if (!it.hasNext())
        return text;
    QString result;
    int pos = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString plain = text.mid(pos, m.capturedStart() - pos);
        if (HoldsNonBlank(plain))
            result += plain;
        // Each match is decoded on its own, so a malformed word cuts short only its own match
        // while later matches are still decoded.
        result += encodedWordDecode(m.captured().toUtf8(), false);
        pos = m.capturedEnd();
    }
    const QString plain = text.mid(pos);
    if (HoldsNonBlank(plain))
        result += plain;
    return result;
}

QByteArray GBQCEncode::encodedWordEncode(QString const& text, QByteArray const& charset) {
    // Caps the bytes of one word before base64: 50 one-byte UTF-8 characters give a 40-byte word
    // and then a 10-byte one.
    constexpr int cMaxWordBytes = 40;
    QByteArray out;
    QByteArray pending;
    // Only the exact lowercase "utf-8" takes the QString::toUtf8 path; every other name is looked
    // up as a codec.
    QTextCodec* codec = charset == "utf-8" ? nullptr : QTextCodec::codecForName(charset);
    int const n = text.size();
    for (int i = 0; i < n;) {
        // One code point at a time: a surrogate pair is one character, never two "?".
        int units = 1;
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            units = 2;
        const QString ch = text.mid(i, units);
        i += units;
        bool const last = i >= n;
        QByteArray bytes;
        if (charset == "utf-8") {
            bytes = ch.toUtf8();
        } else if (codec) {
            // No byte-order mark inside a word: each character is encoded on its own.
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            bytes = codec->fromUnicode(ch.constData(), ch.size(), &state);
        }
        // A character never splits across words: if it does not fit, the pending word is written
        // and the character starts the next word, and the last character flushes whatever is
        // pending.
        if (pending.size() + bytes.size() <= cMaxWordBytes) {
            pending += bytes;
            if (last)
                WriteWord(out, charset, pending);
        } else {
            WriteWord(out, charset, pending);
            pending = bytes;
            if (last)
                WriteWord(out, charset, pending);
        }
    }
    return out;
}
