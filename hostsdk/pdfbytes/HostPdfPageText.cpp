#include "hostsdk/pdfbytes/HostPdfPageText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "hostsdk/pdfbytes/HostPdfObjects.h"
#include "hostsdk/pdfbytes/HostPdfScanner.h"
#include "hostsdk/pdfbytes/HostPdfWritten.h"

namespace {

constexpr double cUnknown = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t cGlyphsOfALine = 64;

// The first page object at or after `from`: where its dictionary begins; 0 when there is none.
std::size_t FirstPage(const char* pdf, std::size_t size, std::size_t from) {
    const std::string_view bytes(pdf, size);
    for (std::size_t at = bytes.find("/Page", from); at != std::string_view::npos; at = bytes.find("/Page", at + 1)) {
        const std::size_t end = at + 5;
        if (end < size && HostPdfScanner::IsRegular(pdf[end]))
            continue;
        // "/Type /Page": the key, then white space.
        std::size_t key = at;
        while (key > from && HostPdfScanner::IsSpace(pdf[key - 1]))
            --key;
        if (key - from < 5 || bytes.substr(key - 5, 5) != "/Type")
            continue;
        // The dictionary opens after the nearest "obj" before it.
        const std::size_t object = bytes.rfind("obj", key);
        if (object == std::string_view::npos || object < from)
            continue;
        return object + 3;
    }
    return 0;
}

// One operand of a content operator, or the operator. Plain data, so that the operands of each
// operator are gathered without an allocation: a name's or an operator's bytes are [begin, end)
// of the content, a string's of the strings read, an array's items of the items read (each item
// of an array that is an array is followed by its own items, and its `end` is past them).
struct PageTextOperand {
    enum Kind { cNumber, cName, cString, cArray, cOther, cOperator } kind = cOther;
    double number = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The operators read, by their keyword.
enum class PageTextOperator {
    cNone,
    cMove,
    cMoveAndLead,
    cShow,
    cSave,
    cRestore,
    cBegin,
    cEnd,
    cFont,
    cMatrix,
    cNextLine,
    cLeading,
    cRise,
    cMode,
    cNextLineAndShow,
    cShowEach,
};

PageTextOperator OperatorOf(std::string_view keyword) {
    using Op = PageTextOperator;
    if (keyword.size() == 1) {
        switch (keyword[0]) {
        case 'q':
            return Op::cSave;
        case 'Q':
            return Op::cRestore;
        case '\'':
        case '"':
            return Op::cNextLineAndShow;
        default:
            return Op::cNone;
        }
    }
    if (keyword.size() != 2)
        return Op::cNone;
    if (keyword[0] == 'T') {
        switch (keyword[1]) {
        case 'd':
            return Op::cMove;
        case 'D':
            return Op::cMoveAndLead;
        case 'j':
            return Op::cShow;
        case 'J':
            return Op::cShowEach;
        case 'f':
            return Op::cFont;
        case 'm':
            return Op::cMatrix;
        case '*':
            return Op::cNextLine;
        case 'L':
            return Op::cLeading;
        case 's':
            return Op::cRise;
        case 'r':
            return Op::cMode;
        default:
            return Op::cNone;
        }
    }
    if (keyword[1] == 'T' && (keyword[0] == 'B' || keyword[0] == 'E'))
        return keyword[0] == 'B' ? Op::cBegin : Op::cEnd;
    return Op::cNone;
}

// The text parameters that the graphics state saves and restores.
struct TextParameters {
    int font = 0;
    double size = 0;
    double leading = 0;
    double rise = 0;
    int mode = 0;
};

// A matrix [a b c d e f] as PDF writes one.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// Runs a page's content, collecting what its text objects show.
class Content {
public:
    using Operand = PageTextOperand;

    Content(const std::map<std::string, int, std::less<>>& fonts, std::vector<HostPdfPageText::Shown>& shown)
        : mFonts(fonts),
          mShown(shown) {}

    bool Run(const std::string& content) {
        const char* const bytes = content.data();
        const std::size_t size = content.size();
        HostPdfScanner scanner(bytes, size, 0);
        // White space, numbers and operators, most of what a page holds, are read in this loop;
        // the scanner reads the rest from where it stops.
        for (std::size_t at = 0;;) {
            while (at < size && HostPdfScanner::IsSpace(bytes[at]))
                ++at;
            if (at == size)
                return true;
            Operand operand;
            std::string_view keyword;
            if (HostPdfScanner::IsRegular(bytes[at])) {
                const std::size_t begin = at;
                while (at < size && HostPdfScanner::IsRegular(bytes[at]))
                    ++at;
                keyword = std::string_view(bytes + begin, at - begin);
                // A word that begins with a letter is no number: not even asked.
                const char first = bytes[begin];
                const bool number = (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.';
                if (number && HostPdfScanner::ToReal(keyword, operand.number)) {
                    operand.kind = Operand::cNumber;
                    mOperands.push_back(operand);
                    continue;
                }
            } else {
                scanner = HostPdfScanner(bytes, size, at);
                // Past comments.
                const char next = scanner.Peek();
                if (next == '\0')
                    return true;
                if (next == '(' || next == '<' ? !ReadString(scanner, operand, 0) : !Read(content, scanner, operand, 0))
                    return false;
                at = scanner.At();
                if (operand.kind != Operand::cOperator) {
                    mOperands.push_back(operand);
                    continue;
                }
                keyword = std::string_view(bytes + operand.begin, operand.end - operand.begin);
            }
            if (keyword.size() == 2 && keyword[0] == 'B' && keyword[1] == 'I') {
                // An inline image's data are bytes of any kind up to "EI" alone.
                const std::size_t end = content.find("EI", at);
                if (end == std::string::npos)
                    return false;
                at = end + 2;
            } else {
                Do(content, OperatorOf(keyword));
            }
            mOperands.clear();
            mItems.clear();
            mStrings.clear();
        }
    }

private:
    // The next operand or operator; an array's items go into mItems, a string's bytes into
    // mStrings.
    bool Read(const std::string& content, HostPdfScanner& scanner, Operand& operand, int depth) {
        if (depth > HostPdfScanner::cDeepest)
            return false;
        const char next = scanner.Peek();
        if (next == '/') {
            operand.kind = Operand::cName;
            operand.begin = scanner.At();
            if (!scanner.Name(mName))
                return false;
            operand.end = scanner.At();
            return true;
        }
        if (next == '(' || next == '<')
            return ReadString(scanner, operand, depth);
        if (next == '[') {
            scanner.Take("[");
            operand.kind = Operand::cArray;
            operand.begin = mItems.size();
            while (!scanner.Take("]")) {
                // The item's place, before its own items.
                const std::size_t at = mItems.size();
                mItems.emplace_back();
                Operand item;
                if (scanner.Peek() == '\0' || !Read(content, scanner, item, depth + 1) ||
                    item.kind == Operand::cOperator)
                    return false;
                mItems[at] = item;
            }
            operand.end = mItems.size();
            return true;
        }
        const std::string_view word = scanner.Word();
        if (word.empty())
            // A delimiter that begins nothing (")", ">", "{", "}"): no content of a page.
            return false;
        if (HostPdfScanner::ToReal(word, operand.number)) {
            operand.kind = Operand::cNumber;
            return true;
        }
        operand.kind = Operand::cOperator;
        operand.begin = static_cast<std::size_t>(word.data() - content.data());
        operand.end = operand.begin + word.size();
        return true;
    }

    // The string (or dictionary) that begins here.
    bool ReadString(HostPdfScanner& scanner, Operand& operand, int depth) {
        if (scanner.String(mString)) {
            operand.kind = Operand::cString;
            operand.begin = mStrings.size();
            mStrings += mString;
            operand.end = mStrings.size();
            return true;
        }
        // A dictionary (of marked content, say): an operand of no kind read here.
        return scanner.Entries(depth + 1, nullptr);
    }

    bool Numbers(std::size_t count) const {
        if (mOperands.size() < count)
            return false;
        for (std::size_t i = mOperands.size() - count; i < mOperands.size(); ++i)
            if (mOperands[i].kind != Operand::cNumber)
                return false;
        return true;
    }

    // The operand `back` places from the last.
    const Operand& Last(std::size_t back = 0) const { return mOperands[mOperands.size() - 1 - back]; }

    // Moves to the start of a line `x`, `y` from the current one's.
    void Move(double x, double y) {
        mLine.e += x * mLine.a + y * mLine.c;
        mLine.f += x * mLine.b + y * mLine.d;
        mKnown = true;
    }

    void Do(const std::string& content, PageTextOperator op) {
        using Op = PageTextOperator;
        switch (op) {
        case Op::cMove:
        case Op::cMoveAndLead:
            // What Qt writes for each glyph first.
            if (!Numbers(2))
                return;
            if (op == Op::cMoveAndLead)
                mText.leading = -Last().number;
            Move(Last(1).number, Last().number);
            return;
        case Op::cShow:
            if (!mOperands.empty())
                Show(Last());
            return;
        case Op::cSave:
            mSaved.push_back(mText);
            return;
        case Op::cRestore:
            if (!mSaved.empty()) {
                mText = mSaved.back();
                mSaved.pop_back();
            }
            return;
        case Op::cBegin:
            mLine = Matrix();
            mKnown = true;
            mInText = true;
            mCurrent = -1;
            return;
        case Op::cEnd:
            mInText = false;
            mCurrent = -1;
            return;
        case Op::cFont:
            if (mOperands.size() >= 2 && Last(1).kind == Operand::cName && Last().kind == Operand::cNumber) {
                const auto font =
                        mFonts.find(std::string_view(content.data() + Last(1).begin, Last(1).end - Last(1).begin));
                mText.font = font == mFonts.end() ? 0 : font->second;
                mText.size = Last().number;
                mCurrent = -1;
            }
            return;
        case Op::cMatrix:
            if (Numbers(6)) {
                mLine = {Last(5).number, Last(4).number, Last(3).number, Last(2).number, Last(1).number, Last().number};
                mKnown = true;
            }
            return;
        case Op::cNextLine:
            Move(0, -mText.leading);
            return;
        case Op::cLeading:
            if (Numbers(1))
                mText.leading = Last().number;
            return;
        case Op::cRise:
            if (Numbers(1))
                mText.rise = Last().number;
            return;
        case Op::cMode:
            if (Numbers(1)) {
                // A mode past 0..7 draws nothing a reader would show: read it as invisible.
                const double mode = Last().number;
                mText.mode = mode >= 0 && mode <= 7 ? static_cast<int>(mode) : 3;
            }
            return;
        case Op::cNextLineAndShow:
            if (!mOperands.empty()) {
                Move(0, -mText.leading);
                Show(Last());
            }
            return;
        case Op::cShowEach:
            if (mOperands.empty() || Last().kind != Operand::cArray)
                return;
            // The array's own items: one that is an array is passed over with its items.
            for (std::size_t i = Last().begin; i < Last().end;) {
                const Operand& item = mItems[i];
                if (item.kind == Operand::cString) {
                    Show(item);
                } else if (item.kind == Operand::cNumber) {
                    // It moves the text from where the widths of the glyphs before it put it.
                    mKnown = false;
                }
                i = item.kind == Operand::cArray ? std::max(item.end, i + 1) : i + 1;
            }
            return;
        case Op::cNone:
            return;
        }
    }

    // Shows the glyphs of string `text`; the text position after them is not known.
    void Show(const Operand& text) {
        if (!mInText || text.kind != Operand::cString)
            return;
        const bool invisible = mText.mode == 3 || mText.mode == 7;
        const char* bytes = mStrings.data();
        for (std::size_t i = text.begin; i < text.end; i += 2) {
            const unsigned high = static_cast<unsigned char>(bytes[i]);
            const unsigned code = i + 1 < text.end ? high << 8 | static_cast<unsigned char>(bytes[i + 1]) : high;
            if (!invisible) {
                if (mCurrent < 0) {
                    mShown.push_back({mText.font, mText.size, {}});
                    // Room for a line's glyphs at once.
                    mShown.back().glyphs.reserve(cGlyphsOfALine);
                    mCurrent = static_cast<int>(mShown.size()) - 1;
                }
                HostPdfPageText::Glyph glyph{code, cUnknown, cUnknown};
                if (mKnown) {
                    glyph.x = mText.rise * mLine.c + mLine.e;
                    glyph.y = mText.rise * mLine.d + mLine.f;
                }
                mShown[static_cast<std::size_t>(mCurrent)].glyphs.push_back(glyph);
            }
            mKnown = false;
        }
    }

    const std::map<std::string, int, std::less<>>& mFonts;
    std::vector<HostPdfPageText::Shown>& mShown;
    // The operands of the operator to come, the items of their arrays, the bytes of their strings,
    // and the last string and name read: kept from one operator to the next for their room.
    std::vector<Operand> mOperands;
    std::vector<Operand> mItems;
    std::string mStrings;
    std::string mString;
    std::string mName;
    TextParameters mText;
    std::vector<TextParameters> mSaved;
    // The text line matrix; whether the text position is still its start.
    Matrix mLine;
    bool mKnown = true;
    bool mInText = false;
    // The text object being shown into, -1 before its first glyph or after a change of font.
    int mCurrent = -1;
};

}  // namespace

bool HostPdfPageText::Read(const char* pdf, std::size_t size, std::size_t from, std::vector<Shown>& shown,
                           std::string& error) {
    shown.clear();
    const std::size_t page = FirstPage(pdf, size, from);
    const HostPdfWritten objects(pdf, size, from);
    HostPdfObjects::Entries entries;
    if (page == 0 || !objects.Dictionary(page, entries)) {
        error = "no page is written whole";
        return false;
    }
    // The fonts the page's resources name, by name.
    std::map<std::string, int, std::less<>> fonts;
    const HostPdfObjects::Entry* resources = HostPdfObjects::Find(entries, "/Resources");
    HostPdfObjects::Entries resourceEntries;
    const HostPdfObjects::Entry* fontEntry = nullptr;
    if (resources != nullptr && objects.Dictionary(*resources, resourceEntries))
        fontEntry = HostPdfObjects::Find(resourceEntries, "/Font");
    HostPdfObjects::Entries fontEntries;
    if (fontEntry != nullptr && objects.Dictionary(*fontEntry, fontEntries)) {
        std::vector<HostPdfObjects::Id> ids;
        for (const HostPdfObjects::Entry& font : fontEntries)
            if (objects.References(font, ids) && ids.size() == 1)
                fonts[font.key] = ids.front().number;
    }
    const HostPdfObjects::Entry* contents = HostPdfObjects::Find(entries, "/Contents");
    std::vector<HostPdfObjects::Id> streams;
    if (contents == nullptr || !objects.References(*contents, streams)) {
        error = "the page names no content";
        return false;
    }
    std::string content;
    for (const HostPdfObjects::Id id : streams) {
        static const std::string fWhat = "the page's content";
        if (!objects.Stream(id, fWhat, content, error))
            return false;
        // Streams of one page's content join as if by white space.
        content += '\n';
    }
    if (!Content(fonts, shown).Run(content)) {
        shown.clear();
        error = "the page's content cannot be read";
        return false;
    }
    return true;
}
