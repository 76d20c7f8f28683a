/*
 * Turns argument bytes into QStrings and back, and lays out a usage text. Decoding keeps each
 * UTF-8 character that Qt reads and re-encodes unchanged, and stores any other byte b as the code
 * unit 0xDC00 + b. Bytes writes units in 0xDC80–0xDCFF back as raw bytes; that is the range an
 * escaped byte takes, since bytes below 0x80 decode as themselves. Usage lists each option's names
 * and starts its description at column 24.
 */
#include "common/ToolCommandLine.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ToolCommandLine {

namespace {

constexpr char16_t cEscapedByte = 0xDC00;

// The UTF-8 character at `at` of `bytes`, or nothing when the bytes there are none: a character
// is the bytes Qt reads as one code point and writes back the same.
QString CharacterAt(QByteArray const& bytes, int at) {
    // Lengths are tried shortest first, and a candidate counts only if it is one code point and
    // re-encodes to itself. So the lone lead byte 0xC3 of "é" fails, since Qt reads it as a
    // replacement character, while the two bytes C3 A9 pass.
    for (int length = 1; length <= 4 && at + length <= bytes.size(); ++length) {
        QByteArray const candidate = bytes.mid(at, length);
        QString const text = QString::fromUtf8(candidate);
        bool const one =
                text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
        if (one && text.toUtf8() == candidate)
            return text;
    }
    return QString();
}

QString Decoded(char const* argument) {
    // The argument ends at its first NUL byte.
    QByteArray const bytes(argument);
    QString text;
    for (int at = 0; at < bytes.size();) {
        QString const character = CharacterAt(bytes, at);
        if (character.isEmpty()) {
            text += QChar(static_cast<char16_t>(cEscapedByte + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        text += character;
        at += character.toUtf8().size();
    }
    return text;
}

}  // namespace

QStringList Arguments(int argc, char const* const* argv, char const* program) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << Decoded(argv[i]);
    // With no arguments the program name becomes the only one, so element 0 always exists.
    if (arguments.isEmpty())
        arguments << QString::fromLatin1(program);
    return arguments;
}

std::string Bytes(QString const& text) {
    std::string bytes;
    int start = 0;
    // The loop runs one step past the end to flush the last run: "a" followed by U+DCFF writes "a"
    // and then the byte 0xFF.
    for (int at = 0; at <= text.size(); ++at) {
        bool const escaped = at < text.size() && text[at].unicode() >= cEscapedByte + 0x80 &&
                             text[at].unicode() <= cEscapedByte + 0xFF;
        if (at < text.size() && !escaped)
            continue;
        bytes += text.mid(start, at - start).toUtf8().toStdString();
        if (escaped)
            bytes += static_cast<char>(text[at].unicode() - cEscapedByte);
        start = at + 1;
    }
    return bytes;
}

std::string Usage(std::string const& program, std::string const& synopsis, std::string const& description,
                  QList<QCommandLineOption> const& options) {
    constexpr int cColumn = 24;
    std::string text = "usage: " + program + " " + synopsis + "\n\n" + description + "\n\n";
    for (QCommandLineOption const& option : options) {
        std::string names;
        for (QString const& name : option.names())
            names += (names.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") + name.toStdString();
        if (!option.valueName().isEmpty())
            names += " " + option.valueName().toStdString();
        std::string line = "  " + names;
        // The test line.size() + 1 < 24 keeps at least one space before the description. "  -h,
        // --help" (12 characters) is padded with 12 spaces, while a line of 23 or more moves the
        // description to the next line, indented 24.
        line += line.size() + 1 < cColumn ? std::string(cColumn - line.size(), ' ') : "\n" + std::string(cColumn, ' ');
        text += line + option.description().toStdString() + "\n";
    }
    return text;
}

}  // namespace ToolCommandLine
