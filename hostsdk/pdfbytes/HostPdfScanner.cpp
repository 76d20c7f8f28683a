#include "hostsdk/pdfbytes/HostPdfScanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace {

// What each byte is to the tokenizer: white space, a delimiter or a regular character.
enum Kind : unsigned char { cRegular, cSpace, cDelimiter };

struct Kinds {
    Kind of[256];
    constexpr Kinds() : of() {
        for (const char c : {' ', '\n', '\r', '\t', '\f', '\0'})
            of[static_cast<unsigned char>(c)] = cSpace;
        for (const char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
            of[static_cast<unsigned char>(c)] = cDelimiter;
    }
};

constexpr Kinds cKinds;

// Used in the loops over bytes rather than the members: a function a shared library exports may
// be replaced at run time, so the compiler calls it for each byte instead of inlining it.
bool Space(char c) { return cKinds.of[static_cast<unsigned char>(c)] == cSpace; }

bool Regular(char c) { return cKinds.of[static_cast<unsigned char>(c)] == cRegular; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

}  // namespace

HostPdfScanner::HostPdfScanner(const char* pdf, std::size_t size, std::size_t at)
    : mPdf(pdf),
      mSize(size),
      mAt(std::min(at, size)) {}

bool HostPdfScanner::IsSpace(char c) { return Space(c); }

bool HostPdfScanner::IsRegular(char c) { return Regular(c); }

char HostPdfScanner::Peek() {
    Skip();
    return mAt < mSize ? mPdf[mAt] : '\0';
}

void HostPdfScanner::Skip() {
    while (mAt < mSize) {
        if (Space(mPdf[mAt])) {
            ++mAt;
        } else if (mPdf[mAt] == '%') {
            while (mAt < mSize && mPdf[mAt] != '\n' && mPdf[mAt] != '\r')
                ++mAt;
        } else {
            return;
        }
    }
}

std::string_view HostPdfScanner::Word() {
    Skip();
    const std::size_t begin = mAt;
    while (mAt < mSize && Regular(mPdf[mAt]))
        ++mAt;
    return std::string_view(mPdf + begin, mAt - begin);
}

bool HostPdfScanner::Integer(long long& value) {
    const std::string_view word = Word();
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
    if (!digits)
        return false;
    value = (word[0] == '-' ? -whole : whole) / (scale > 0 ? scale : 1);
    return true;
}

bool HostPdfScanner::Reference(HostPdfObjects::Id& id) {
    const std::size_t start = mAt;
    if (Number(id.number) && Number(id.generation) && Keyword("R"))
        return true;
    mAt = start;
    return false;
}

bool HostPdfScanner::Take(const char* text) {
    Skip();
    const std::size_t length = std::strlen(text);
    if (mSize - mAt < length || std::memcmp(mPdf + mAt, text, length) != 0)
        return false;
    mAt += length;
    return true;
}

bool HostPdfScanner::Name(std::string& name) {
    Skip();
    if (mAt >= mSize || mPdf[mAt] != '/')
        return false;
    const std::size_t begin = mAt++;
    while (mAt < mSize && Regular(mPdf[mAt]))
        ++mAt;
    name.assign(mPdf + begin, mAt - begin);
    return true;
}

bool HostPdfScanner::String(std::string& bytes) {
    bytes.clear();
    const char next = Peek();
    if (next == '(')
        return LiteralString(&bytes);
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
    std::string name;
    HostPdfObjects::Id id;
    switch (mPdf[mAt]) {
    case '/':
        return Name(name);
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
    if (Reference(id))
        return true;
    const std::string_view word = Word();
    return word == "true" || word == "false" || word == "null" || IsNumber(word);
}

bool HostPdfScanner::Entries(int depth, HostPdfObjects::Entries* entries) {
    if (depth > cDeepest || !Take("<<"))
        return false;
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
        if (Space(c))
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
