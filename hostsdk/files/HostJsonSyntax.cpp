#include "hostsdk/files/HostJsonSyntax.h"

#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The character `code` in UTF-8.
void AppendUtf8(std::string& text, unsigned code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

unsigned HexValue(std::string_view digits) {
    unsigned value = 0;
    for (const char c : digits)
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return value;
}

// The characters of a text between its quotes, already checked, with its escapes undone.
std::string Unescaped(std::string_view written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\') {
            text += written[i];
            continue;
        }
        const char escape = written[++i];
        if (escape != 'u') {
            // \" \\ \/ stand for themselves.
            constexpr std::string_view cNamed = "bfnrt";
            constexpr std::string_view cMeant = "\b\f\n\r\t";
            const std::size_t named = cNamed.find(escape);
            text += named == std::string_view::npos ? escape : cMeant[named];
            continue;
        }
        unsigned code = HexValue(written.substr(i + 1, 4));
        i += 4;
        // The check let only whole pairs through.
        if (code >= 0xD800 && code <= 0xDBFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (HexValue(written.substr(i + 3, 4)) - 0xDC00);
            i += 6;
        }
        AppendUtf8(text, code);
    }
    return text;
}

// A name as written, for a message: a long one is cut before a whole character.
std::string Shown(std::string_view written) {
    constexpr std::size_t cLongest = 40;
    if (written.size() <= cLongest)
        return std::string(written);
    std::size_t end = cLongest;
    while (end > 0 && (static_cast<unsigned char>(written[end]) & 0xC0) == 0x80)
        --end;
    return std::string(written.substr(0, end)) + "...";
}

class JsonScanner {
public:
    explicit JsonScanner(std::string_view text) : mText(text) {}

    std::string Fault(std::size_t& offset) {
        if (!Text())
            offset = mAt;
        return mFault;
    }

    // Where the value of the member `name` of the text's outermost object lies, once the text
    // was found to be JSON; false when it has no such member.
    bool Member(const std::string& name, std::size_t& begin, std::size_t& end) const {
        const auto found = mMembers.find(name);
        if (found == mMembers.end())
            return false;
        begin = found->second.first;
        end = found->second.second;
        return true;
    }

private:
    bool Fail(const std::string& why) {
        mFault = why;
        return false;
    }
    bool AtEnd() const { return mAt >= mText.size(); }
    unsigned char Next() const { return static_cast<unsigned char>(mText[mAt]); }
    void SkipBlanks() {
        while (!AtEnd() && (Next() == ' ' || Next() == '\t' || Next() == '\n' || Next() == '\r'))
            ++mAt;
    }

    // One value with blanks around it; containers are kept on a stack, not in recursion, so that
    // deep nesting costs memory, not the thread's stack.
    bool Text() {
        std::vector<char> open;
        SkipBlanks();
        for (;;) {
            bool opened = false;
            if (!Value(open, opened))
                return false;
            // An object or array opened: its first value comes next.
            if (opened)
                continue;
            // After a value: a separator, the end of its container, or the end of the text.
            for (;;) {
                // A value of the outermost object ends here.
                if (open.size() == 1 && open[0] == '{' && !mMember.empty()) {
                    mMembers[mMember] = {mMemberStart, mAt};
                    mMember.clear();
                }
                SkipBlanks();
                if (open.empty())
                    return AtEnd() || Fail("there is more after the value");
                const char close = open.back() == '{' ? '}' : ']';
                if (!AtEnd() && Next() == static_cast<unsigned char>(close)) {
                    ++mAt;
                    if (close == '}')
                        Forget(open.size() - 1);
                    open.pop_back();
                    continue;
                }
                if (AtEnd() || Next() != ',')
                    return Fail(std::string("a \",\" or \"") + close + "\" is missing");
                ++mAt;
                SkipBlanks();
                if (open.back() == '{' && !Name(open.size() - 1))
                    return false;
                break;
            }
        }
    }

    // A value; an object or array that is not empty is left on `open`, with `opened` set (an
    // object's first name read).
    bool Value(std::vector<char>& open, bool& opened) {
        if (AtEnd())
            return Fail("a value is missing");
        switch (Next()) {
        case '{':
            ++mAt;
            SkipBlanks();
            if (!AtEnd() && Next() == '}') {
                ++mAt;
                return true;
            }
            open.push_back('{');
            opened = true;
            return Name(open.size() - 1);
        case '[':
            ++mAt;
            SkipBlanks();
            if (!AtEnd() && Next() == ']') {
                ++mAt;
                return true;
            }
            open.push_back('[');
            opened = true;
            return true;
        case '"':
            return String();
        case 't':
            return Word("true");
        case 'f':
            return Word("false");
        case 'n':
            return Word("null");
        default:
            if (Next() == '-' || (Next() >= '0' && Next() <= '9'))
                return Number();
            return Fail("a value is missing");
        }
    }

    // A member's name and its ":", with the blanks after it; `depth` is its object's place on
    // the stack of open containers. A name its object has already is refused where it shows.
    bool Name(std::size_t depth) {
        if (AtEnd() || Next() != '"')
            return Fail("a name in double quotes is missing");
        const std::size_t start = mAt;
        if (!String())
            return false;
        const std::string_view written = mText.substr(start + 1, mAt - start - 2);
        std::string unescaped = Unescaped(written);
        if (!mNames.emplace(depth, unescaped).second) {
            mAt = start;
            return Fail("the name \"" + Shown(written) + "\" is given twice in one object");
        }
        SkipBlanks();
        if (AtEnd() || Next() != ':')
            return Fail("a \":\" is missing after the name");
        ++mAt;
        SkipBlanks();
        if (depth == 0) {
            mMember = std::move(unescaped);
            mMemberStart = mAt;
        }
        return true;
    }

    bool Word(const char* word) {
        const std::string_view expected(word);
        if (mText.substr(mAt, expected.size()) != expected)
            return Fail("a value is missing");
        mAt += expected.size();
        return true;
    }

    bool Digits() {
        const std::size_t start = mAt;
        while (!AtEnd() && Next() >= '0' && Next() <= '9')
            ++mAt;
        return mAt > start;
    }

    // A fault in a number shows at the number's start.
    bool Number() {
        const std::size_t start = mAt;
        const char* fault = nullptr;
        if (Next() == '-')
            ++mAt;
        if (!AtEnd() && Next() == '0') {
            ++mAt;
            if (!AtEnd() && Next() >= '0' && Next() <= '9')
                fault = "a number begins with a zero before another digit";
        } else if (!Digits()) {
            fault = "a \"-\" has no digits after it";
        }
        if (fault == nullptr && !AtEnd() && Next() == '.') {
            ++mAt;
            if (!Digits())
                fault = "a number has no digits after its \".\"";
        }
        if (fault == nullptr && !AtEnd() && (Next() == 'e' || Next() == 'E')) {
            ++mAt;
            if (!AtEnd() && (Next() == '+' || Next() == '-'))
                ++mAt;
            if (!Digits())
                fault = "a number has no digits in its exponent";
        }
        if (fault == nullptr)
            return true;
        mAt = start;
        return Fail(fault);
    }

    // Four hexadecimal digits after "\u"; false when they are not.
    bool Hex(unsigned& unit) {
        unit = 0;
        for (int i = 0; i < 4; ++i, ++mAt) {
            if (AtEnd())
                return false;
            const unsigned char c = Next();
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= c - '0';
            else if (c >= 'a' && c <= 'f')
                unit |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                unit |= c - 'A' + 10;
            else
                return false;
        }
        return true;
    }

    bool Escape() {
        const std::size_t start = mAt;
        ++mAt;
        if (AtEnd())
            return Fail("a text has no closing quote");
        const unsigned char c = Next();
        if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
            ++mAt;
            return true;
        }
        if (c != 'u') {
            mAt = start;
            if (c < 0x20 || c >= 0x7F)
                return Fail("a \"\\\" stands before no escape of JSON");
            return Fail(std::string("\"\\") + static_cast<char>(c) + "\" is no escape of JSON");
        }
        ++mAt;
        unsigned unit = 0;
        if (!Hex(unit)) {
            mAt = start;
            return Fail("a \"\\u\" escape needs four hexadecimal digits");
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            mAt = start;
            return Fail("a \"\\u\" escape is the second half of a character without its first");
        }
        if (unit < 0xD800 || unit > 0xDBFF)
            return true;
        unsigned low = 0;
        bool paired = mText.substr(mAt, 2) == "\\u";
        if (paired) {
            mAt += 2;
            paired = Hex(low) && low >= 0xDC00 && low <= 0xDFFF;
        }
        if (!paired) {
            mAt = start;
            return Fail("a \"\\u\" escape is the first half of a character without its second");
        }
        return true;
    }

    // One character of UTF-8 that is not ASCII.
    bool Utf8() {
        const std::size_t length = HostJsonSyntax::Utf8Length(mText, mAt);
        if (length < 2)
            return Fail("a text holds bytes that are not UTF-8");
        mAt += length;
        return true;
    }

    bool String() {
        ++mAt;
        for (;;) {
            if (AtEnd())
                return Fail("a text has no closing quote");
            const unsigned char c = Next();
            if (c == '"') {
                ++mAt;
                return true;
            }
            if (c < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "U+%04X", c);
                return Fail(std::string("a text holds the control character ") + code + " unescaped");
            }
            if (c == '\\') {
                if (!Escape())
                    return false;
            } else if (c >= 0x80) {
                if (!Utf8())
                    return false;
            } else {
                ++mAt;
            }
        }
    }

    // The names of the open objects are kept until their object closes: those of the object at
    // `depth` are the last ones, as every object above it has closed already.
    void Forget(std::size_t depth) { mNames.erase(mNames.lower_bound({depth, std::string()}), mNames.end()); }

    const std::string_view mText;
    std::size_t mAt = 0;
    std::string mFault;
    // The names of each open object, by its depth, after unescaping: "a" and "\u0061" are one.
    std::set<std::pair<std::size_t, std::string>> mNames;
    // The outermost object's members read so far, by name: where each value begins and ends; and
    // the one whose value is being read.
    std::map<std::string, std::pair<std::size_t, std::size_t>> mMembers;
    std::string mMember;
    std::size_t mMemberStart = 0;
};

}  // namespace

std::string HostJsonSyntax::Fault(std::string_view text, std::size_t& offset) {
    return JsonScanner(text).Fault(offset);
}

bool HostJsonSyntax::Member(std::string_view text, const std::string& name, std::size_t& begin, std::size_t& end) {
    JsonScanner scanner(text);
    std::size_t offset = 0;
    return scanner.Fault(offset).empty() && scanner.Member(name, begin, end);
}

std::size_t HostJsonSyntax::Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}
