#pragma once

#include <QByteArray>
#include <QString>

// Text-encoding operations over Qt's strings and codecs: byte-order marks, validity, the guess
// between Mac Roman and Latin-1, conversions, detection of unknown text, name clean-ups and
// RFC 2047 encoded words. A codec that does not exist gives a null QString / QByteArray.
class GBQCEncode {
public:
    GBQCEncode() = delete;

    // Byte tests and guesses.
    static bool hasUtf16Bom(QByteArray const& bytes);
    static bool hasUtf8Bom(QByteArray const& bytes);
    // False for an unknown codec, for invalid bytes and for a sequence left unfinished at the end.
    static bool isValidEncoding(QByteArray const& codecName, QByteArray const& bytes);
    static bool isValidUtf8(QByteArray const& bytes);
    static bool seemsMacRoman(QByteArray const& bytes);

    // Conversions; a length of -1 (any negative length) means up to the terminating NUL.
    static QString fromUtf16(ushort const* units, int count);
    static QByteArray toUtf16(QString const& text);
    static QString fromUtf8(char const* bytes, int length);
    static QString fromUtf8(QByteArray const& bytes);
    // Through the codec the bytes begin with the codec's byte-order mark, as a fresh codec writes.
    static QByteArray toUtf8(QString const& text, bool throughCodec);
    static QString fromLatin1(char const* bytes, int length);
    static QString fromLatin1(QByteArray const& bytes);
    static QByteArray toLatin1(QString const& text);
    static QString fromMacRoman(char const* bytes, int length);
    static QString fromMacRoman(QByteArray const& bytes);
    static QByteArray toMacRoman(QString const& text);
    static QString fromShiftJis(char const* bytes, int length);
    static QString fromShiftJis(QByteArray const& bytes);
    static QByteArray toShiftJis(QString const& text);
    static QString fromEncoding(QByteArray const& codecName, char const* bytes, int length);
    static QByteArray toEncoding(QByteArray const& codecName, QString const& text);

    static QString fromLocalFilepath(char const* bytes, int length);
    static QString fromLocalFilepath(QByteArray const& bytes);
    // The detection chain: UTF-16 mark, UTF-8 mark, valid UTF-8, Mac Roman guess, Latin-1.
    static QString fromLocalText(char const* bytes, int length);
    static QString fromLocalText(QByteArray const& bytes);
    static QString fromUnknownFilepath(char const* bytes, int length);
    static QString fromUnknownFilepath(QByteArray const& bytes);
    static QString fromUnknownText(char const* bytes, int length);
    static QString fromUnknownText(QByteArray const& bytes);
    static QByteArray toUnknownText(QString const& text);

    // Clean-ups; "_" replaces what a name may not hold.
    // The local forms keep the normalisation form the name is written in: local file systems
    // store names byte for byte, so a composed name stays composed and is found as written.
    static QString normalizeFilepathForLocal(QString const& path);
    static QByteArray normalizeFilepathForLocalToUtf8(QString const& path);
    static QString normalizeFilenameForLocal(QString const& name);
    // The portable forms are decomposed (form D).
    static QString normalizeFilepathForAny(QString const& path);
    static QString normalizeFilenameForAny(QString const& name);
    static QString normalizeDotAtBegin(QString const& path);
    static QString normalizeColonInRelativePath(QString const& path);

    // RFC 2047 encoded words.
    static QString encodedWordDecode(QByteArray const& text, bool local8Bit);
    static QString encodedWordDecodeMany(QString const& text);
    static QByteArray encodedWordEncode(QString const& text, QByteArray const& charset);
};
