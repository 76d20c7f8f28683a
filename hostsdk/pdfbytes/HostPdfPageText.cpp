#include "hostsdk/pdfbytes/HostPdfPageText.h"

#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "hostsdk/pdfbytes/HostPdfObjects.h"
#include "hostsdk/pdfbytes/HostPdfScanner.h"
#include "hostsdk/pdfbytes/HostPdfWritten.h"

namespace {

constexpr double cUnknown = std::numeric_limits<double>::quiet_NaN();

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

// One operand of a content operator, or the operator.
struct Operand {
    enum Kind { cNumber, cName, cString, cArray, cOther, cOperator } kind = cOther;
    double number = 0;
    std::string text;
    std::vector<Operand> items;
    // An operator's keyword, in the content.
    std::string_view keyword;
};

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
    Content(const std::map<std::string, int>& fonts, std::vector<HostPdfPageText::Shown>& shown)
        : mFonts(fonts),
          mShown(shown) {}

    bool Run(const std::string& content) {
        HostPdfScanner scanner(content.data(), content.size(), 0);
        std::vector<Operand> operands;
        for (char next = scanner.Peek(); next != '\0'; next = scanner.Peek()) {
            Operand operand;
            if (!Read(scanner, operand, 0))
                return false;
            if (operand.kind != Operand::cOperator) {
                operands.push_back(std::move(operand));
                continue;
            }
            if (operand.keyword == std::string_view("BI")) {
                // An inline image's data are bytes of any kind up to "EI" alone.
                const std::size_t end = content.find("EI", scanner.At());
                if (end == std::string::npos)
                    return false;
                scanner = HostPdfScanner(content.data(), content.size(), end + 2);
            } else {
                Do(operand.keyword, operands);
            }
            operands.clear();
        }
        return true;
    }

private:
    // The next operand or operator.
    static bool Read(HostPdfScanner& scanner, Operand& operand, int depth) {
        if (depth > HostPdfScanner::cDeepest)
            return false;
        const char next = scanner.Peek();
        if (next == '/') {
            operand.kind = Operand::cName;
            return scanner.Name(operand.text);
        }
        if (next == '(' || next == '<') {
            if (scanner.String(operand.text)) {
                operand.kind = Operand::cString;
                return true;
            }
            // A dictionary (of marked content, say): an operand of no kind read here.
            operand.text.clear();
            return scanner.Entries(depth + 1, nullptr);
        }
        if (next == '[') {
            scanner.Take("[");
            operand.kind = Operand::cArray;
            while (!scanner.Take("]")) {
                Operand item;
                if (scanner.Peek() == '\0' || !Read(scanner, item, depth + 1) || item.kind == Operand::cOperator)
                    return false;
                operand.items.push_back(std::move(item));
            }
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
        operand.keyword = word;
        return true;
    }

    static bool Numbers(const std::vector<Operand>& operands, std::size_t count) {
        if (operands.size() < count)
            return false;
        for (std::size_t i = operands.size() - count; i < operands.size(); ++i)
            if (operands[i].kind != Operand::cNumber)
                return false;
        return true;
    }

    // The operand `back` places from the last.
    static const Operand& Last(const std::vector<Operand>& operands, std::size_t back = 0) {
        return operands[operands.size() - 1 - back];
    }

    // Moves to the start of a line `x`, `y` from the current one's.
    void Move(double x, double y) {
        mLine.e += x * mLine.a + y * mLine.c;
        mLine.f += x * mLine.b + y * mLine.d;
        mKnown = true;
    }

    void Do(std::string_view op, const std::vector<Operand>& operands) {
        using namespace std::string_view_literals;
        // What Qt writes for each glyph first.
        if ((op == "Td"sv || op == "TD"sv) && Numbers(operands, 2)) {
            if (op == "TD"sv)
                mText.leading = -Last(operands).number;
            Move(Last(operands, 1).number, Last(operands).number);
        } else if (op == "Tj"sv && !operands.empty()) {
            Show(Last(operands));
        } else if (op == "q"sv) {
            mSaved.push_back(mText);
        } else if (op == "Q"sv) {
            if (!mSaved.empty()) {
                mText = mSaved.back();
                mSaved.pop_back();
            }
        } else if (op == "BT"sv) {
            mLine = Matrix();
            mKnown = true;
            mInText = true;
            mCurrent = -1;
        } else if (op == "ET"sv) {
            mInText = false;
            mCurrent = -1;
        } else if (op == "Tf"sv && operands.size() >= 2 && Last(operands, 1).kind == Operand::cName &&
                   Last(operands).kind == Operand::cNumber) {
            const auto font = mFonts.find(Last(operands, 1).text);
            mText.font = font == mFonts.end() ? 0 : font->second;
            mText.size = Last(operands).number;
            mCurrent = -1;
        } else if (op == "Tm"sv && Numbers(operands, 6)) {
            mLine = {Last(operands, 5).number, Last(operands, 4).number, Last(operands, 3).number,
                     Last(operands, 2).number, Last(operands, 1).number, Last(operands).number};
            mKnown = true;
        } else if (op == "T*"sv) {
            Move(0, -mText.leading);
        } else if (op == "TL"sv && Numbers(operands, 1)) {
            mText.leading = Last(operands).number;
        } else if (op == "Ts"sv && Numbers(operands, 1)) {
            mText.rise = Last(operands).number;
        } else if (op == "Tr"sv && Numbers(operands, 1)) {
            mText.mode = static_cast<int>(Last(operands).number);
        } else if ((op == "'"sv || op == "\""sv) && !operands.empty()) {
            Move(0, -mText.leading);
            Show(Last(operands));
        } else if (op == "TJ"sv && !operands.empty() && Last(operands).kind == Operand::cArray) {
            for (const Operand& item : Last(operands).items) {
                if (item.kind == Operand::cString) {
                    Show(item);
                } else if (item.kind == Operand::cNumber) {
                    // It moves the text from where the widths of the glyphs before it put it.
                    mKnown = false;
                }
            }
        }
    }

    // Shows the glyphs of string `text`; the text position after them is not known.
    void Show(const Operand& text) {
        if (!mInText || text.kind != Operand::cString)
            return;
        const bool invisible = mText.mode == 3 || mText.mode == 7;
        for (std::size_t i = 0; i < text.text.size(); i += 2) {
            const unsigned high = static_cast<unsigned char>(text.text[i]);
            const unsigned code =
                    i + 1 < text.text.size() ? high << 8 | static_cast<unsigned char>(text.text[i + 1]) : high;
            if (!invisible) {
                if (mCurrent < 0) {
                    mShown.push_back({mText.font, mText.size, {}});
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

    const std::map<std::string, int>& mFonts;
    std::vector<HostPdfPageText::Shown>& mShown;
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
    std::map<std::string, int> fonts;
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
        if (!objects.Stream(id, "the page's content", content, error))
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
