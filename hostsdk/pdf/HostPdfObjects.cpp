/*
 * Reads just enough of a PDF to find objects through classic cross-reference tables. Open takes
 * the offset after the last startxref and reads that table and each earlier one named by /Prev,
 * keeping the newest row per object number and the newest trailer. Body, Dictionary and Array then
 * locate an object through those rows. Scanner is the tokenizer under all of it. An Entry keeps
 * byte offsets rather than values, so Value and References parse again when asked. Open must come
 * first, and the bytes are kept by pointer, so they must stay alive while lookups run.
 */
#include "hostsdk/pdf/HostPdfObjects.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

namespace {

// Deeper nesting than this is taken for a broken file: no PDF writer nests arrays and
// dictionaries so deep, and each level is a frame of the reader's stack.
constexpr int cDeepest = 64;

// What each byte is to the tokenizer: white space, a delimiter or a regular character.
enum Kind : unsigned char { cRegular, cSpace, cDelimiter };

struct Kinds {
    Kind of[256];
    // White space includes NUL, and every byte not listed here is regular.
    constexpr Kinds() : of() {
        for (const char c : {' ', '\n', '\r', '\t', '\f', '\0'})
            of[static_cast<unsigned char>(c)] = cSpace;
        for (const char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
            of[static_cast<unsigned char>(c)] = cDelimiter;
    }
};

constexpr Kinds cKinds;

bool IsSpace(char c) { return cKinds.of[static_cast<unsigned char>(c)] == cSpace; }

bool IsRegular(char c) { return cKinds.of[static_cast<unsigned char>(c)] == cRegular; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the PDF's tokens.
class Scanner {
public:
    // The start is clamped to the size, so mAt never passes mSize and mSize - mAt cannot wrap.
    Scanner(const char* pdf, std::size_t size, std::size_t at) : mPdf(pdf), mSize(size), mAt(std::min(at, size)) {}

    std::size_t At() const { return mAt; }

    // Past white space and comments.
    void Skip() {
        while (mAt < mSize) {
            if (IsSpace(mPdf[mAt])) {
                ++mAt;
            } else if (mPdf[mAt] == '%') {
                // A comment runs to the end of its line; the line break itself is then skipped as
                // white space.
                while (mAt < mSize && mPdf[mAt] != '\n' && mPdf[mAt] != '\r')
                    ++mAt;
            } else {
                return;
            }
        }
    }

    // The next run of regular characters ("obj", "12", "R"); empty at a delimiter or the end.
    std::string_view Word() {
        Skip();
        const std::size_t begin = mAt;
        while (mAt < mSize && IsRegular(mPdf[mAt]))
            ++mAt;
        return std::string_view(mPdf + begin, mAt - begin);
    }

    bool Keyword(const char* word) { return Word() == word; }

    // A non-negative integer of at most 18 digits.
    bool Integer(long long& value) {
        const std::string_view word = Word();
        // At most 18 digits keeps value * 10 + 9 below the long long limit, since eighteen nines
        // is under 9.22e18. Signs and decimal points are refused.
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

    // An object number or generation.
    bool Number(int& value) {
        long long number = 0;
        // Values above the int range are refused, and so are negatives, because Integer takes no
        // sign.
        if (!Integer(number) || number > std::numeric_limits<int>::max())
            return false;
        value = static_cast<int>(number);
        return true;
    }

    // "n g R" here; the cursor moves past it only when it is one.
    bool Reference(HostPdfObjects::Id& id) {
        // On failure the cursor goes back, so a plain '12' or a '12 0 obj' can still be read as
        // something else.
        const std::size_t start = mAt;
        if (Number(id.number) && Number(id.generation) && Keyword("R"))
            return true;
        mAt = start;
        return false;
    }

    // At `text` after white space: moves past it.
    bool Take(const char* text) {
        Skip();
        const std::size_t length = std::strlen(text);
        if (mSize - mAt < length || std::memcmp(mPdf + mAt, text, length) != 0)
            return false;
        mAt += length;
        return true;
    }

    bool Name(std::string& name) {
        Skip();
        if (mAt >= mSize || mPdf[mAt] != '/')
            return false;
        // The key keeps its leading '/', so keys are looked up as, for example, "/Prev".
        const std::size_t begin = mAt++;
        while (mAt < mSize && IsRegular(mPdf[mAt]))
            ++mAt;
        name.assign(mPdf + begin, mAt - begin);
        return true;
    }

    // Moves past one value of any kind; false when none stands here whole.
    bool Value(int depth) {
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
            return LiteralString();
        case '[':
            ++mAt;
            // An array is a list of values up to ']'. A value that fails, or the end of the file,
            // fails the whole array.
            while (!Take("]"))
                if (!Value(depth + 1))
                    return false;
            return true;
        case '<':
            // '<<' opens a dictionary, read with no list to fill; a single '<' starts a hex
            // string.
            if (mAt + 1 < mSize && mPdf[mAt + 1] == '<')
                return Entries(depth + 1, nullptr);
            return HexString();
        default:
            break;
        }
        // A reference is tried before a word, so '5 0 R' is not taken for the number 5.
        if (Reference(id))
            return true;
        const std::string_view word = Word();
        // Anything else must be a keyword or a number. A stray ')' or '{' gives an empty word and
        // so false.
        return word == "true" || word == "false" || word == "null" || IsNumber(word);
    }

    // A dictionary "<< /Key value ... >>"; each entry goes into `entries` when given.
    bool Entries(int depth, HostPdfObjects::Entries* entries) {
        if (depth > cDeepest || !Take("<<"))
            return false;
        while (!Take(">>")) {
            Skip();
            HostPdfObjects::Entry entry;
            // begin is the key's '/' after white space and end is just past the value, so an
            // entry's bytes are its key and its value.
            entry.begin = mAt;
            if (!Name(entry.key) || !Value(depth + 1))
                return false;
            entry.end = mAt;
            if (entries != nullptr)
                entries->push_back(std::move(entry));
        }
        return true;
    }

    // "[ n g R ... ]": the references, in order.
    bool References(std::vector<HostPdfObjects::Id>& ids) {
        if (!Take("["))
            return false;
        HostPdfObjects::Id id;
        while (!Take("]")) {
            // Only references may stand in this array; a number or a name fails it.
            if (!Reference(id))
                return false;
            ids.push_back(id);
        }
        return true;
    }

private:
    static bool IsNumber(std::string_view word) {
        // An optional sign, then digits with at most one point: '-3', '+.5' and '4.' pass, while
        // '.' or '-' alone do not.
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

    bool LiteralString() {
        // Called at '(', so the first byte raises depth to 1. Balanced inner parentheses nest, and
        // a backslash skips the next byte so an escaped ')' does not close. An unclosed string
        // fails at the end.
        int depth = 0;
        while (mAt < mSize) {
            const char c = mPdf[mAt++];
            if (c == '\\' && mAt < mSize)
                ++mAt;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return true;
        }
        return false;
    }

    bool HexString() {
        // The loop's first step passes the '<'. Only hex digits and white space may come before
        // '>'.
        for (++mAt; mAt < mSize; ++mAt) {
            const char c = mPdf[mAt];
            if (c == '>') {
                ++mAt;
                return true;
            }
            if (!IsSpace(c) && !std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        }
        return false;
    }

    const char* mPdf;
    std::size_t mSize;
    std::size_t mAt;
};

// The offset that the "startxref" at the end names; false when there is none or it lies
// outside the file.
bool StartOfLastTable(const char* pdf, std::size_t size, std::size_t& offset) {
    static const char cKeyword[] = "startxref";
    // Only the last 1024 bytes are searched, and the last startxref in them wins; an empty file
    // finds none.
    const std::size_t tail = std::min<std::size_t>(size, 1024);
    const std::string end(pdf + size - tail, tail);
    const std::string::size_type at = end.rfind(cKeyword);
    if (at == std::string::npos)
        return false;
    // The number is read from the copy, just after the nine letters of the keyword, and must name
    // an offset inside the file.
    Scanner scanner(end.data(), end.size(), at + sizeof cKeyword - 1);
    long long value = 0;
    if (!scanner.Integer(value) || static_cast<unsigned long long>(value) >= size)
        return false;
    offset = static_cast<std::size_t>(value);
    return true;
}

}  // namespace

// For example, "12 0" for object 12, generation 0.
std::string HostPdfObjects::Id::Text() const { return std::to_string(number) + " " + std::to_string(generation); }

bool HostPdfObjects::Open(const char* pdf, std::size_t size, std::string& error) {
    mPdf = pdf;
    mSize = size;
    mTrailer.clear();
    mTable.clear();
    if (!StartOfLastTable(pdf, size, mLastTable)) {
        error = "the PDF has no cross-reference table at its end";
        return false;
    }
    std::set<std::size_t> read;
    for (std::size_t offset = mLastTable;;) {
        // Each offset read is remembered. Meeting one again means the /Prev chain loops, and the
        // walk would otherwise never end.
        if (!read.insert(offset).second) {
            error = "the PDF's cross-reference tables go round in a circle";
            return false;
        }
        Entries trailer;
        if (!ReadTable(offset, trailer)) {
            // An update can only follow a classic table, not a cross-reference stream.
            error = "the PDF's cross-reference table at " + std::to_string(offset) + " cannot be read";
            return false;
        }
        // Only the newest table's trailer is kept; older trailers serve just for their /Prev.
        if (offset == mLastTable)
            mTrailer = trailer;
        const Entry* previous = Find(trailer, "/Prev");
        if (previous == nullptr)
            return true;
        // The /Prev value, for example "1234", must be a plain integer inside the file.
        const std::string value = Value(*previous);
        Scanner scanner(value.data(), value.size(), 0);
        long long next = 0;
        if (!scanner.Integer(next) || static_cast<unsigned long long>(next) >= size) {
            error = "the PDF's trailer names no earlier table it has: /Prev " + value;
            return false;
        }
        offset = static_cast<std::size_t>(next);
    }
}

bool HostPdfObjects::ReadTable(std::size_t offset, Entries& trailer) {
    Scanner scanner(mPdf, mSize, offset);
    if (!scanner.Keyword("xref"))
        return false;
    for (;;) {
        const std::size_t at = scanner.At();
        // Each pass finds either the trailer or a subsection header 'first count'. The header is
        // read again from `at`, since Keyword has already moved the cursor past its word.
        if (scanner.Keyword("trailer"))
            return scanner.Entries(0, &trailer);
        Scanner section(mPdf, mSize, at);
        long long first = 0;
        long long count = 0;
        // Each entry takes 20 bytes: a count the rest of the file cannot hold is a broken one.
        if (!section.Integer(first) || !section.Integer(count) || first > std::numeric_limits<int>::max() - count ||
            static_cast<unsigned long long>(count) > (mSize - section.At()) / 20)
            return false;
        mTable.reserve(mTable.size() + static_cast<std::size_t>(count));
        for (long long i = 0; i < count; ++i) {
            long long entryOffset = 0;
            int generation = 0;
            // Each row is an offset, a generation, and 'n' for in use or 'f' for free.
            if (!section.Integer(entryOffset) || !section.Number(generation))
                return false;
            const std::string_view kind = section.Word();
            if (kind != "n" && kind != "f")
                return false;
            // The newest table is read first: an older entry of the same object stays unread.
            mTable.emplace(static_cast<int>(first + i),
                           Row{static_cast<std::size_t>(entryOffset), generation, kind == "n"});
        }
        // The outer cursor carries on after this subsection's rows.
        scanner = section;
    }
}

bool HostPdfObjects::Body(Id id, std::size_t& at, std::string& error) const {
    const auto row = mTable.find(id.number);
    // A free row, or a generation other than the one asked for, counts as absent.
    if (row == mTable.end() || !row->second.used || row->second.generation != id.generation) {
        error = "object " + id.Text() + " is not in the PDF's cross-reference table";
        return false;
    }
    Scanner scanner(mPdf, mSize, row->second.offset);
    Id found;
    // The object at the offset must open with the same 'n g obj'; `at` then lies just after 'obj'.
    if (row->second.offset >= mSize || !scanner.Number(found.number) || !scanner.Number(found.generation) ||
        !(found == id) || !scanner.Keyword("obj")) {
        error = "object " + id.Text() + " is not where the PDF's cross-reference table says";
        return false;
    }
    at = scanner.At();
    return true;
}

bool HostPdfObjects::Dictionary(Id id, Entries& entries, std::string& error) const {
    entries.clear();
    std::size_t at = 0;
    if (!Body(id, at, error))
        return false;
    Scanner scanner(mPdf, mSize, at);
    if (!scanner.Entries(0, &entries)) {
        error = "object " + id.Text() + " is no dictionary that can be read";
        return false;
    }
    return true;
}

bool HostPdfObjects::Array(Id id, std::vector<Id>& ids, std::string& error) const {
    ids.clear();
    std::size_t at = 0;
    if (!Body(id, at, error))
        return false;
    Scanner scanner(mPdf, mSize, at);
    if (!scanner.References(ids)) {
        // Cleared on failure so the caller never sees a partial list.
        ids.clear();
        error = "object " + id.Text() + " is no array of references";
        return false;
    }
    return true;
}

const HostPdfObjects::Entry* HostPdfObjects::Find(const Entries& entries, const char* key) {
    // Keys match whole, including their '/'; when a key repeats, the first entry wins.
    const auto found =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.key == key; });
    return found == entries.end() ? nullptr : &*found;
}

std::string HostPdfObjects::Value(const Entry& entry) const {
    // Starts just past the key and drops the white space before the value, so an entry '/Prev
    // 1234' gives "1234".
    Scanner scanner(mPdf, mSize, entry.begin + entry.key.size());
    scanner.Skip();
    const std::size_t begin = std::min(scanner.At(), entry.end);
    return std::string(mPdf + begin, entry.end - begin);
}

bool HostPdfObjects::References(const Entry& entry, std::vector<Id>& ids) const {
    ids.clear();
    Scanner scanner(mPdf, mSize, entry.begin + entry.key.size());
    Id id;
    // The value may be one reference or an array of them; anything else leaves ids empty and
    // returns false.
    if (scanner.Reference(id)) {
        ids.push_back(id);
        return true;
    }
    if (scanner.References(ids))
        return true;
    ids.clear();
    return false;
}
