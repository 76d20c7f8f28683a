#pragma once
// A cursor over the tokens of PDF bytes, for the readers of the PDFs the stand-in writes (their
// objects, HostPdfObjects, and their pages' content, HostPdfPageText): white space and comments,
// names, strings, arrays, dictionaries, references, numbers and keywords. It never reads past the
// length it is given, and takes nesting deeper than cDeepest for a broken file.
//
// The bytes are not copied: they must outlive the scanner.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hostsdk/pdfbytes/HostPdfObjects.h"

class HostPdfScanner {
public:
    // No PDF writer nests arrays and dictionaries deeper, and each level is a frame of the
    // reader's stack.
    static constexpr int cDeepest = 64;

    HostPdfScanner(const char* pdf, std::size_t size, std::size_t at);

    std::size_t At() const { return mAt; }
    // The next byte after white space and comments, '\0' at the end.
    char Peek() {
        Skip();
        return mAt < mSize ? mPdf[mAt] : '\0';
    }
    // Past white space and comments.
    void Skip() {
        // The cursor is kept in a register, not stored back for each byte.
        std::size_t at = mAt;
        while (at < mSize && IsSpace(mPdf[at]))
            ++at;
        mAt = at;
        if (at < mSize && mPdf[at] == '%')
            SkipComments();
    }
    // The next run of regular characters ("obj", "12", "Td"); empty at a delimiter or the end.
    std::string_view Word() {
        Skip();
        const std::size_t begin = mAt;
        std::size_t at = begin;
        while (at < mSize && IsRegular(mPdf[at]))
            ++at;
        mAt = at;
        return std::string_view(mPdf + begin, at - begin);
    }
    bool Keyword(const char* word) { return Word() == word; }
    // A non-negative integer of at most 18 digits.
    bool Integer(long long& value);
    // An object number or generation.
    bool Number(int& value);
    // A number, whole or real ("-60.5", ".25"); the cursor moves past it only when it is one.
    bool Real(double& value);
    // The number a word is; false when it is none.
    static bool ToReal(std::string_view word, double& value);
    // "n g R" here; the cursor moves past it only when it is one.
    bool Reference(HostPdfObjects::Id& id);
    // At `text` after white space: moves past it.
    template <std::size_t N>
    bool Take(const char (&text)[N]) {
        Skip();
        constexpr std::size_t cLength = N - 1;
        if (mSize - mAt < cLength || std::memcmp(mPdf + mAt, text, cLength) != 0)
            return false;
        mAt += cLength;
        return true;
    }
    bool Name(std::string& name);
    // The bytes of a literal "(...)" or hexadecimal "<...>" string.
    bool String(std::string& bytes);
    // Moves past one value of any kind; false when none stands here whole.
    bool Value(int depth);
    // A dictionary "<< /Key value ... >>"; each entry goes into `entries` when given.
    bool Entries(int depth, HostPdfObjects::Entries* entries);
    // "[ n g R ... ]": the references, in order.
    bool References(std::vector<HostPdfObjects::Id>& ids);

    // What each byte is to the tokenizer.
    enum ByteKind : unsigned char { cRegular, cSpace, cDelimiter };
    // The readers call these for each byte of a page's content: they are inline, as a function a
    // shared library exports is called, not inlined, from within it.
    static bool IsSpace(char c) { return cKinds[static_cast<unsigned char>(c)] == cSpace; }
    // Neither white space nor a delimiter.
    static bool IsRegular(char c) { return cKinds[static_cast<unsigned char>(c)] == cRegular; }

private:
    // Each byte's ByteKind.
    static const unsigned char* const cKinds;

    // Past comments and the white space between and after them.
    void SkipComments();
    // Past a name; false when none begins here.
    bool PassName();
    static bool IsNumber(std::string_view word);
    bool LiteralString(std::string* bytes);
    bool HexString(std::string* bytes);

    const char* mPdf;
    std::size_t mSize;
    std::size_t mAt;
};
