/*
 * Reads PDF tokens from a byte range without copying it: the scanner keeps a pointer, a size and a
 * position mAt, clamped to the size when it is made, and each reader moves mAt past what it
 * accepted. A compile-time table sorts every byte into white space, delimiter or neither. On it
 * rest readers of words and whole numbers, names, literal and hex strings, references and arrays
 * of them, and dictionaries whose entries record each key and its byte range. Value passes over
 * any value without keeping it, recursing through arrays and dictionaries no deeper than cDeepest.
 * Real and Reference put mAt back when they fail; other readers leave it wherever reading stopped.
 */
#include "hostsdk/pdfbytes/HostPdfScanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Each byte's HostPdfScanner::ByteKind.
struct ScannerByteKinds {
    unsigned char of[256];
    // Every byte that is not listed below keeps the zero that of() gives it.
    constexpr ScannerByteKinds() : of() {
        for (const char c : {' ', '\n', '\r', '\t', '\f', '\0'})
            of[static_cast<unsigned char>(c)] = HostPdfScanner::cSpace;
        for (const char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
            of[static_cast<unsigned char>(c)] = HostPdfScanner::cDelimiter;
    }
};

// Built at compile time, so there is no initialization order to get wrong for cKinds.
constexpr ScannerByteKinds cScannerByteKinds;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// By hand: std::tolower would ask the process's locale for each digit.
int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

const unsigned char* const HostPdfScanner::cKinds = cScannerByteKinds.of;

// A start past the end is clamped: at 5000 in a 4000-byte range starts at 4000, and every reader
// then finds the end at once.
HostPdfScanner::HostPdfScanner(const char* pdf, std::size_t size, std::size_t at)
    : mPdf(pdf),
      mSize(size),
      mAt(std::min(at, size)) {}

// A comment runs from '%' to the end of its line; the line break itself is then skipped as white
// space.
void HostPdfScanner::SkipComments() {
    while (mAt < mSize) {
        if (IsSpace(mPdf[mAt])) {
            ++mAt;
        } else if (mPdf[mAt] == '%') {
            while (mAt < mSize && mPdf[mAt] != '\n' && mPdf[mAt] != '\r')
                ++mAt;
        } else {
            return;
        }
    }
}

bool HostPdfScanner::Integer(long long& value) {
    const std::string_view word = Word();
    // At most 18 digits: 999999999999999999 is below the long long limit of about 9.22e18, so
    // value * 10 + digit never overflows. There are no signs, so the value is never negative.
    if (word.empty() || word.size() > 18)
        return false;
    value = 0;
    for (const char c : word) {
        if (!IsDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool HostPdfScanner::Number(int& value) {
    long long number = 0;
    // Numbers above the int limit fail rather than being cut down by the cast.
    if (!Integer(number) || number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    return true;
}

bool HostPdfScanner::Real(double& value) {
    const std::size_t start = mAt;
    if (ToReal(Word(), value))
        return true;
    mAt = start;
    return false;
}

// For "12.5", whole becomes 125; scale is set to 1 at the point and becomes 10 after the next
// digit, so the value is 12.5. For "12." the scale stays 1, and ".5" gives 5 / 10.
bool HostPdfScanner::ToReal(std::string_view word, double& value) {
    // By hand, in one pass: the process's locale may take a comma for the decimal point.
    std::size_t i = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    double whole = 0;
    double scale = 0;
    bool digits = false;
    bool point = false;
    for (; i < word.size(); ++i) {
        if (IsDigit(word[i])) {
            whole = whole * 10 + (word[i] - '0');
            scale *= 10;
            digits = true;
        } else if (word[i] == '.' && !point) {
            point = true;
            scale = 1;
        } else {
            return false;
        }
    }
    // A sign or a point alone, or an empty word, has no digits and is no number. This also ensures
    // that word[0] below exists.
    if (!digits)
        return false;
    value = (word[0] == '-' ? -whole : whole) / (scale > 0 ? scale : 1);
    return true;
}

bool HostPdfScanner::Reference(HostPdfObjects::Id& id) {
    const std::size_t start = mAt;
    // "12 0 obj" fails at Keyword("R"), and mAt returns to before "12" so that the caller can read
    // it another way.
    if (Number(id.number) && Number(id.generation) && Keyword("R"))
        return true;
    mAt = start;
    return false;
}

bool HostPdfScanner::Name(std::string& name) {
    Skip();
    const std::size_t begin = mAt;
    if (!PassName())
        return false;
    name.assign(mPdf + begin, mAt - begin);
    return true;
}

// A bare "/" is accepted as a name of no letters.
bool HostPdfScanner::PassName() {
    if (mAt >= mSize || mPdf[mAt] != '/')
        return false;
    ++mAt;
    while (mAt < mSize && IsRegular(mPdf[mAt]))
        ++mAt;
    return true;
}

bool HostPdfScanner::String(std::string& bytes) {
    bytes.clear();
    const char next = Peek();
    if (next == '(')
        return LiteralString(&bytes);
    // "<<" opens a dictionary, not a hex string, so it is refused here.
    if (next == '<' && !(mAt + 1 < mSize && mPdf[mAt + 1] == '<'))
        return HexString(&bytes);
    return false;
}

bool HostPdfScanner::Value(int depth) {
    if (depth > cDeepest)
        return false;
    Skip();
    if (mAt >= mSize)
        return false;
    switch (mPdf[mAt]) {
    case '/':
        return PassName();
    case '(':
        return LiteralString(nullptr);
    case '[':
        ++mAt;
        while (!Take("]"))
            if (!Value(depth + 1))
                return false;
        return true;
    case '<':
        if (mAt + 1 < mSize && mPdf[mAt + 1] == '<')
            return Entries(depth + 1, nullptr);
        return HexString(nullptr);
    default:
        break;
    }
    // Each word is read once: a whole number may begin a reference ("12 0 R"), and is a value
    // of its own when it does not.
    const std::size_t start = mAt;
    const std::string_view word = Word();
    if (!word.empty() && std::all_of(word.begin(), word.end(), IsDigit)) {
        const std::size_t after = mAt;
        HostPdfObjects::Id id;
        mAt = start;
        if (!Reference(id))
            mAt = after;
        return true;
    }
    return word == "true" || word == "false" || word == "null" || IsNumber(word);
}

// Each entry's begin is at its key's '/', and its end is just past its value, so key and value can
// be read again from the bytes.
bool HostPdfScanner::Entries(int depth, HostPdfObjects::Entries* entries) {
    if (depth > cDeepest || !Take("<<"))
        return false;
    // Room for the entries of the dictionaries Qt writes, made at once.
    constexpr std::size_t cEntries = 16;
    if (entries != nullptr && entries->capacity() < cEntries)
        entries->reserve(cEntries);
    while (!Take(">>")) {
        Skip();
        HostPdfObjects::Entry entry;
        entry.begin = mAt;
        if (!Name(entry.key) || !Value(depth + 1))
            return false;
        entry.end = mAt;
        if (entries != nullptr)
            entries->push_back(std::move(entry));
    }
    return true;
}

// References are appended to `ids`. On failure, the ones read so far stay in it, and
// HostPdfObjects's Array and References clear them.
bool HostPdfScanner::References(std::vector<HostPdfObjects::Id>& ids) {
    if (!Take("["))
        return false;
    HostPdfObjects::Id id;
    while (!Take("]")) {
        if (!Reference(id))
            return false;
        ids.push_back(id);
    }
    return true;
}

// The grammar of ToReal, checked without working out the value.
bool HostPdfScanner::IsNumber(std::string_view word) {
    std::size_t i = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
    bool digits = false;
    bool point = false;
    for (; i < word.size(); ++i) {
        if (IsDigit(word[i]))
            digits = true;
        else if (word[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// mAt must stand on the opening '('. That '(' raises the depth from 0 and is not kept; inner
// parentheses are kept, so "(a(b)c)" gives "a(b)c". A string that is never closed fails.
bool HostPdfScanner::LiteralString(std::string* bytes) {
    int depth = 0;
    while (mAt < mSize) {
        const char c = mPdf[mAt++];
        if (c == '\\' && mAt < mSize) {
            const char escaped = mPdf[mAt++];
            if (bytes == nullptr)
                continue;
            switch (escaped) {
            case 'n':
                *bytes += '\n';
                break;
            case 'r':
                *bytes += '\r';
                break;
            case 't':
                *bytes += '\t';
                break;
            case 'b':
                *bytes += '\b';
                break;
            case 'f':
                *bytes += '\f';
                break;
            case '\r':
                // A line that goes on.
                if (mAt < mSize && mPdf[mAt] == '\n')
                    ++mAt;
                break;
            case '\n':
                break;
            default:
                if (escaped >= '0' && escaped <= '7') {
                    // Up to three octal digits.
                    int code = escaped - '0';
                    // Octal escapes take at most three digits: "\101" gives 65, and "\1234" gives
                    // 83 followed by the byte '4'.
                    for (int digits = 1; digits < 3 && mAt < mSize && mPdf[mAt] >= '0' && mPdf[mAt] <= '7'; ++digits)
                        code = code * 8 + (mPdf[mAt++] - '0');
                    *bytes += static_cast<char>(code);
                } else {
                    *bytes += escaped;
                }
            }
            continue;
        }
        if (c == '(' && depth++ == 0)
            continue;
        if (c == ')' && --depth == 0)
            return true;
        if (bytes != nullptr)
            *bytes += c;
    }
    return false;
}

// Starts on '<'. White space between digits is ignored, and "<4>" gives the single byte 0x40. Any
// byte that is not a hex digit, or a missing '>', fails.
bool HostPdfScanner::HexString(std::string* bytes) {
    int high = -1;
    for (++mAt; mAt < mSize; ++mAt) {
        const char c = mPdf[mAt];
        if (c == '>') {
            ++mAt;
            // An odd digit at the end is followed by a 0.
            if (bytes != nullptr && high >= 0)
                *bytes += static_cast<char>(high << 4);
            return true;
        }
        if (IsSpace(c))
            continue;
        const int value = HexValue(c);
        if (value < 0)
            return false;
        if (high < 0) {
            high = value;
        } else {
            if (bytes != nullptr)
                *bytes += static_cast<char>(high << 4 | value);
            high = -1;
        }
    }
    return false;
}
