/*
 * Builds, renders, hashes, compares and serialises messages whose text is looked up in a language
 * only when read. A GLngString holds either a string id or a literal, plus an ordered table of
 * Items; each Item owns deep copies of its string or nested message. Rendering fetches the base
 * text from GStringPool, renders every item into a table of strings, then hands pointers to them
 * to GString::SubstituteParams. ToString writes a blank-separated text form with lengths in UTF-16
 * units, and the private Parser reads it back, checking every read against its end and recursing
 * for nested messages up to cMaxNesting. The measurement formatter is one process-wide atomic
 * pointer shared by all messages.
 */
#include "core/text/GLngString.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/text/GStringPool.h"

namespace {

// Null until the units install a formatter; the built-in " pt" form is used while it is null.
// Being atomic, a formatter stored at start-up is seen by threads that render afterwards.
std::atomic<GLngString::MeasurementFormatter> sMeasurementFormatter{nullptr};

// out is left as it was when the language has no text for id.
bool TextOfID(const GString& language, int id, GString& out) {
    // Fetched into a local first so that a failed lookup cannot disturb what out already holds.
    GString text;
    if (!GStringPool::GetString(language, id, text))
        return false;
    out = text;
    return true;
}

// EnsureUnicode is const yet replaces the bytes, so converting once here keeps later const reads
// of the stored copy from rewriting it.
GString FinalCopy(const GString& text) {
    GString copy(text);
    copy.EnsureUnicode();
    return copy;
}

// Without a formatter the result is the number with at most four decimals followed by " pt". The
// appended zero byte ends the buffer so that it can be read as a C string.
void FormatMeasurement(double points, GString& out) {
    if (GLngString::MeasurementFormatter formatter = sMeasurementFormatter.load()) {
        formatter(points, out);
        return;
    }
    GBuffer text;
    text.SetWithPrecision(points, 4);
    text += " pt";
    text += static_cast<unsigned char>(0);
    out = GString(reinterpret_cast<const char*>(text.GetPtr()));
}

// The UTF-16 units of a string in its final form.
const uint16_t* UnitsOf(const GString& text, int& count) {
    // The returned pointer is into text's own buffer and stays valid only while text lives
    // unchanged. An odd trailing byte is not counted.
    text.EnsureUnicode();
    const GBuffer& bytes = text.GetEncodedBuffer();
    count = bytes.GetLength() / 2;
    return reinterpret_cast<const uint16_t*>(bytes.GetPtr());
}

// Counts UTF-16 units, not bytes: a 3-unit text gives 3 although its buffer holds 6 bytes.
int LengthOf(const GString& text) {
    int count = 0;
    UnitsOf(text, count);
    return count;
}

void AppendASCII(GString& out, const char* ascii) { out += GString(ascii); }

// Writes "<units> <text>", so "ab" becomes "2 ab". The parser takes exactly that many units, which
// lets the text itself contain blanks or digits.
void AppendLengthAndText(GString& out, const GString& text) {
    out += GString(LengthOf(text));
    AppendASCII(out, " ");
    out += text;
}

}  // namespace

GLngString::Item::Item(StringType type, const GString& value)
    : mType(type), mString(std::make_unique<GString>(FinalCopy(value))) {}

GLngString::Item::Item(const GLngString& value)
    : mType(cLngStringType), mNested(std::make_unique<GLngString>(value)) {}

// Both owned pointers are cloned, so a copy shares nothing with its source. mNumber and mPoints
// are copied whatever the type.
GLngString::Item::Item(const Item& other) : mType(other.mType), mNumber(other.mNumber), mPoints(other.mPoints) {
    if (other.mString != nullptr)
        mString = std::make_unique<GString>(*other.mString);
    if (other.mNested != nullptr)
        mNested = std::make_unique<GLngString>(*other.mNested);
}

// Copy first, then move-assign: if cloning throws, *this is left as it was.
GLngString::Item& GLngString::Item::operator=(const Item& other) {
    Item copy(other);
    return *this = std::move(copy);
}

GLngString::Item::~Item() = default;

// Only string-id items and nested messages can give a non-zero id; every other type gives 0.
int GLngString::Item::GetBaseStringID() const {
    if (mType == cStringIDType)
        return mNumber;
    if (mType == cLngStringType)
        return mNested->GetBaseStringID();
    return 0;
}

uint32_t GLngString::Item::GetHash() const {
    switch (mType) {
    case cStringType:
    case cPathNameType:
        return mString->GetHash();
    case cLngStringType:
        return mNested->GetHash();
    case cMeasurementType: {
        // -0.0 == 0.0 holds, so both zeros land here and hash alike, matching operator==.
        if (mPoints == 0 || std::isnan(mPoints))
            return 0;
        unsigned char bytes[sizeof(double)];
        std::memcpy(bytes, &mPoints, sizeof bytes);
        // The eight bytes of the double are XOR-folded into one signed byte and then
        // sign-extended, so a fold of -1 hashes as 0xFFFFFFFF.
        signed char folded = 0;
        for (unsigned char byte : bytes)
            folded = static_cast<signed char>(folded ^ static_cast<signed char>(byte));
        return static_cast<uint32_t>(static_cast<int32_t>(folded));
    }
    default:
        return static_cast<uint32_t>(mNumber);
    }
}

bool GLngString::Item::Render(const GString& language, GString& out) const {
    switch (mType) {
    case cStringIDType:
        // A missing text of a value renders as nothing; only a nested message can fail.
        if (!TextOfID(language, mNumber, out))
            out.Clear();
        return true;
    case cInt32Type:
        out = GString(static_cast<int>(mNumber));
        return true;
    case cStringType:
    case cPathNameType:
        out = *mString;
        return true;
    case cLngStringType:
        // The nested message is rendered in the same language; the English fallback happens only
        // at the top level, in GetReadableString(GString&).
        return mNested->GetReadableString(language, out);
    case cMeasurementType:
        FormatMeasurement(mPoints, out);
        return true;
    default:
        out.Clear();
        return true;
    }
}

bool GLngString::Item::operator==(const Item& other) const {
    if (mType != other.mType)
        return false;
    switch (mType) {
    case cStringType:
    case cPathNameType:
        return *mString == *other.mString;
    case cLngStringType:
        return *mNested == *other.mNested;
    case cMeasurementType:
        // Plain double comparison, so 0.0 and -0.0 are equal.
        return mPoints == other.mPoints;  // a NaN is never equal
    default:
        return mNumber == other.mNumber;
    }
}

// Writes " <type> <value>", the leading blank separating it from the field before. AddInt32(7)
// gives " i 7" and AddString("ab") gives " S 2 ab". A type outside the table writes an empty name.
void GLngString::Item::AppendTextForm(GString& out) const {
    static const char* const cNames[] = {"", "s", "i", "S", "p", "l", "m"};
    AppendASCII(out, " ");
    AppendASCII(out, cNames[mType >= cStringIDType && mType <= cMeasurementType ? mType : 0]);
    AppendASCII(out, " ");
    switch (mType) {
    case cStringType:
    case cPathNameType:
        AppendLengthAndText(out, *mString);
        break;
    case cLngStringType: {
        GString nested;
        // ToString checked the whole tree with NestsAtMost before any item is written, so the
        // nested call stays within the limit.
        ToString(*mNested, nested);
        AppendLengthAndText(out, nested);
        break;
    }
    case cMeasurementType: {
        char text[64];
        // Nine significant digits, so 72 is written as "72" and 0.1 as "0.1".
        std::snprintf(text, sizeof text, "%.9g", mPoints);
        AppendASCII(out, text);
        break;
    }
    default:
        out += GString(static_cast<int>(mNumber));
        break;
    }
}

// The literal is converted to UTF-16 at construction, like every stored string.
GLngString::GLngString(const GString& literal) : mLiteral(FinalCopy(literal)) {}

// Same copy-then-move pattern as Item: a failed copy leaves *this unchanged.
GLngString& GLngString::operator=(const GLngString& other) {
    GLngString copy(other);
    return *this = std::move(copy);
}

void GLngString::AddStringID(int stringID) { mItems.AddItem(Item(cStringIDType, stringID)); }

void GLngString::AddInt32(int value) { mItems.AddItem(Item(cInt32Type, value)); }

void GLngString::AddString(const GString& value) { mItems.AddItem(Item(cStringType, value)); }

void GLngString::AddPathText(const GString& crossPlatformText) { mItems.AddItem(Item(cPathNameType, crossPlatformText)); }

void GLngString::AddMeasurement(double points) { mItems.AddItem(Item(points)); }

// Takes effect for renderings that start after the store.
void GLngString::SetMeasurementFormatter(MeasurementFormatter formatter) { sMeasurementFormatter.store(formatter); }

void GLngString::AddLngString(const GLngString& value) { mItems.AddItem(Item(value)); }

GLngString& GLngString::operator+=(const GLngString& other) {
    // IsEmpty looks only at the id and the literal, so an "empty" left side is replaced even if it
    // has items.
    if (IsEmpty())
        return *this = other;
    if (other.IsEmpty())
        return *this;
    // "Error" += "Disk full" gives a literal "%1%2" with the two messages as nested items,
    // rendering as their concatenation. Each join adds one nesting level, so a chain of more than
    // cMaxNesting joins can no longer be written by ToString.
    GLngString joined(GString("%1%2"));
    joined.AddLngString(*this);
    joined.AddLngString(other);
    return *this = std::move(joined);
}

int GLngString::GetBaseStringID() const {
    if (mStringID != 0)
        return mStringID;
    // Items are searched in order, each nested message depth-first, and the first non-zero id
    // wins.
    for (const Item& item : mItems) {
        if (int id = item.GetBaseStringID())
            return id;
    }
    return 0;
}

uint32_t GLngString::GetHash() const {
    // A sum, so it wraps around in unsigned arithmetic and does not depend on item order. Equal
    // messages hash equally because every part does.
    uint32_t hash = static_cast<uint32_t>(mStringID) + mLiteral.GetHash();
    for (const Item& item : mItems)
        hash += item.GetHash();
    return hash;
}

GString GLngString::GetReadableString() const {
    GString out;
    GetReadableString(out);
    return out;
}

void GLngString::GetReadableString(GString& out) const {
    GString language;
    GStringPool::GetLanguage(language);
    // The English attempt runs only when the first one failed and the current language is not
    // English; it overwrites out.
    if (!GetReadableString(language, out) && !(language == GStringPool::GetEnglish()))
        GetReadableString(GStringPool::GetEnglish(), out);
}

// Text "Cannot open %1 (%2)" with items S "a.pdf" and i 5 renders as "Cannot open a.pdf (5)".
// Placeholders beyond the item count stay as they are, and surplus items are ignored.
bool GLngString::GetReadableString(const GString& language, GString& out) const {
    if (mStringID == 0)
        out = mLiteral;
    else if (!TextOfID(language, mStringID, out))
        return false;
    // Without items the text is returned as is, so a literal "%1" stays "%1".
    if (mItems.GetCount() == 0)
        return true;
    // values is sized once before rendering because params will point into it; it must not grow
    // before SubstituteParams returns.
    GTable<GString> values;
    values.Resize(mItems.GetCount());
    for (int i = 0; i < mItems.GetCount(); ++i) {
        if (!mItems[i].Render(language, values[i])) {
            out.Clear();
            return false;
        }
    }
    GTable<GString const*> params;
    for (const GString& value : values)
        params.AddItem(&value);
    out.SubstituteParams(params);
    return true;
}

bool operator==(const GLngString& a, const GLngString& b) {
    // Id and literal are compared first. Items are then compared position by position, so their
    // order matters.
    if (a.mStringID != b.mStringID || !(a.mLiteral == b.mLiteral))
        return false;
    const int count = a.mItems.GetCount();
    if (count != b.mItems.GetCount())
        return false;
    for (int i = 0; i < count; ++i) {
        if (!(a.mItems[i] == b.mItems[i]))
            return false;
    }
    return true;
}

// levels is the remaining budget: a message with a nested message inside another nested message
// fails NestsAtMost(1) and passes NestsAtMost(2).
bool GLngString::NestsAtMost(int levels) const {
    for (const Item& item : mItems) {
        if (item.GetType() != cLngStringType)
            continue;
        if (levels == 0 || !item.GetNested().NestsAtMost(levels - 1))
            return false;
    }
    return true;
}

// GLngString(42) with items i 7 and S "ab" gives "s 42 2 i 7 S 2 ab". An empty literal gives "S 0
// 0"; the parser's single SkipBlank after the zero-length text accounts for the doubled blank.
bool GLngString::ToString(const GLngString& message, GString& out) {
    out.Clear();
    if (!message.NestsAtMost(cMaxNesting))
        return false;
    if (message.mStringID != 0) {
        AppendASCII(out, "s ");
        out += GString(static_cast<int>(message.mStringID));
    } else {
        AppendASCII(out, "S ");
        AppendLengthAndText(out, message.mLiteral);
    }
    AppendASCII(out, " ");
    out += GString(message.mItems.GetCount());
    for (const Item& item : message.mItems)
        item.AppendTextForm(out);
    // The parser reads UTF-16 units, so the written form is converted here.
    out.EnsureUnicode();
    return true;
}

// Reads the text form from UTF-16 units; every read is checked against the end.
class GLngString::Parser {
public:
    // The units are borrowed, not owned. A nested parser gets only the sub-range its length names,
    // so it cannot read beyond it.
    Parser(const uint16_t* units, int count) : mUnits(units), mEnd(count) {}

    bool ReadMessage(GLngString& out, int depth) {
        // depth counts nested levels from 0, which is the same limit that ToString checks with
        // NestsAtMost.
        if (depth > cMaxNesting)
            return false;
        uint16_t type = 0;
        if (!ReadType(type))
            return false;
        if (type == 's') {
            int id = 0;
            if (!ReadNumber(id))
                return false;
            out.mStringID = id;
        } else if (type == 'S') {
            GString literal;
            if (!ReadLengthAndText(literal))
                return false;
            out.mLiteral = FinalCopy(literal);
        } else {
            return false;
        }
        int count = 0;
        // Every item needs at least three units (type, blank, one digit), so a count that cannot
        // fit in what remains is rejected before looping. With 5 units left, at most 2 items are
        // allowed.
        if (!ReadNumber(count) || count < 0 || count > (mEnd - mPos + 1) / 3)
            return false;
        for (int i = 0; i < count; ++i) {
            if (!ReadItem(out, depth))
                return false;
        }
        return true;
    }

    bool AtEnd() const { return mPos >= mEnd; }

private:
    // Items are added through the public Add methods, so strings read here are stored in their
    // final form, as with any caller.
    bool ReadItem(GLngString& out, int depth) {
        uint16_t type = 0;
        if (!ReadType(type))
            return false;
        switch (type) {
        case 's':
        case 'i': {
            int number = 0;
            if (!ReadNumber(number))
                return false;
            if (type == 's')
                out.AddStringID(number);
            else
                out.AddInt32(number);
            return true;
        }
        case 'S':
        case 'p': {
            GString text;
            if (!ReadLengthAndText(text))
                return false;
            if (type == 'S')
                out.AddString(text);
            else
                out.AddPathText(text);
            return true;
        }
        case 'l': {
            int length = 0;
            // The nested message's text is parsed by its own parser limited to length units. The
            // outer position then moves past all of them, whether or not the nested parser
            // consumed every one.
            if (!ReadNumber(length) || length < 0 || length > mEnd - mPos)
                return false;
            Parser nested(mUnits + mPos, length);
            GLngString message;
            if (!nested.ReadMessage(message, depth + 1))
                return false;
            mPos += length;
            SkipBlank();
            out.mItems.AddItem(Item(message));
            return true;
        }
        case 'm': {
            char text[64];
            int n = 0;
            // The number is copied as ASCII up to the next blank. A non-ASCII unit, or 64 or more
            // characters, fails.
            while (mPos < mEnd && mUnits[mPos] != ' ') {
                if (mUnits[mPos] >= 0x80 || n + 1 >= static_cast<int>(sizeof text))
                    return false;
                text[n++] = static_cast<char>(mUnits[mPos++]);
            }
            text[n] = 0;
            char* stop = nullptr;
            double const value = std::strtod(text, &stop);
            // strtod must consume every copied character, so an empty field or "12x" is rejected.
            if (n == 0 || stop != text + n)
                return false;
            SkipBlank();
            out.AddMeasurement(value);
            return true;
        }
        default:
            return false;
        }
    }

    // The type character and the blank after it.
    bool ReadType(uint16_t& type) {
        // Needs the type unit, its blank and at least one unit more, so a truncated text fails
        // here.
        if (mEnd - mPos < 3)
            return false;
        type = mUnits[mPos];
        mPos += 1;
        SkipBlank();
        return true;
    }

    // A decimal number that fits 32 bits, and the blank after it.
    bool ReadNumber(int& out) {
        // At most one sign is accepted. The magnitude is built in 64 bits and stops as soon as it
        // passes 2^31, so long digit runs cannot wrap. "-2147483648" is accepted, "2147483648"
        // fails, and a lone "-" fails for lack of digits.
        bool negative = false;
        if (mPos < mEnd && (mUnits[mPos] == '-' || mUnits[mPos] == '+'))
            negative = mUnits[mPos++] == '-';
        int64_t value = 0;
        int digits = 0;
        while (mPos < mEnd && mUnits[mPos] >= '0' && mUnits[mPos] <= '9') {
            value = value * 10 + (mUnits[mPos++] - '0');
            if (value > int64_t{INT32_MAX} + 1)
                return false;
            ++digits;
        }
        if (digits == 0)
            return false;
        value = negative ? -value : value;
        if (value > INT32_MAX)
            return false;
        out = static_cast<int>(value);
        SkipBlank();
        return true;
    }

    bool ReadLengthAndText(GString& out) {
        int length = 0;
        // The length is in units and is checked against what remains before any unit is read.
        if (!ReadNumber(length) || length < 0 || length > mEnd - mPos)
            return false;
        if (length > 0) {
            GUnicodeEncoding* const unicode = GUnicodeEncoding::GetInstance();
            if (unicode == nullptr)
                return false;
            // Reads 2*length bytes as UTF-16 through the Unicode encoding.
            out = GString(reinterpret_cast<const unsigned char*>(mUnits + mPos), 2 * length, unicode);
        } else {
            out.Clear();
        }
        mPos += length;
        SkipBlank();
        return true;
    }

    // Skips at most one blank, so a text that begins with a blank keeps it: "S 2  a" yields " a".
    void SkipBlank() {
        if (mPos < mEnd && mUnits[mPos] == ' ')
            ++mPos;
    }

    const uint16_t* mUnits;
    int mEnd;
    int mPos = 0;
};

GLngString* GLngString::FromString(const GString& text) {
    // Parsing works on a copy because UnitsOf converts its argument to UTF-16 in place. The caller
    // owns the returned message.
    GString copy(text);
    int count = 0;
    const uint16_t* units = UnitsOf(copy, count);
    auto* message = new GLngString;
    if (count == 0)
        return message;
    Parser parser(units, count);
    if (!parser.ReadMessage(*message, 0))
        *message = GLngString();
    return message;
}
