// Messages rendered when read: ids, literals, typed substitutions, equality and hashing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/GException.h"
#include "core/text/GStringPool.h"
#include "core/text/GLngString.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "support/ExceptionTestText.h"

namespace {

// Ids this suite registers in the English table itself; the ids 987001 to 987003 used below are
// never registered, so they stand for missing texts.
constexpr int cFilesCopied = 990001;
constexpr int cFolder = 990002;

class GLngStringTest : public ::testing::Test {
protected:
    // Runs once for the whole suite: the foundation is started before any text is registered, and
    // both texts go into the English table, where the id-based messages below find them.
    static void SetUpTestSuite() {
        StartFoundation();
        GException::Initialize();
        GStringPool::SetString(GStringPool::GetTable(GStringPool::GetEnglish()), cFilesCopied, GString("%1 files copied to %2"));
        GStringPool::SetString(GStringPool::GetTable(GStringPool::GetEnglish()), cFolder, GString("the output folder"));
    }

    // Builds a message from its own text rather than from an id, so it has no base id.
    static GLngString Literal(const char* text) { return GLngString(GString(text)); }
};

TEST_F(GLngStringTest, ALiteralTakesItsStringsByPosition) {
    GLngString message = Literal("Moving %1 to %2");
    message.AddString(GString("a.pdf"));
    message.AddString(GString("/out"));
    // %1 takes the first item added and %2 the second.
    EXPECT_EQ(Text(message), "Moving a.pdf to /out");
    EXPECT_FALSE(message.IsTranslatable());
}

TEST_F(GLngStringTest, ItemsOfEveryKindAreRendered) {
    // The id's text is looked up in the pool: 990001 yields "%1 files copied to %2", so -12 fills
    // %1 and the text of id 990002 fills %2.
    GLngString message(cFilesCopied);
    message.AddInt32(-12);
    message.AddStringID(cFolder);
    EXPECT_EQ(Text(message), "-12 files copied to the output folder");

    // %s placeholders are filled in the order the items were added: the first gets the nested
    // message fully rendered, the second the plain string.
    GLngString nested = Literal("Done: %s (%s)");
    nested.AddLngString(message);
    nested.AddString(GString("ok"));
    EXPECT_EQ(Text(nested), "Done: -12 files copied to the output folder (ok)");
}

TEST_F(GLngStringTest, ATextWithoutPlaceholdersIgnoresItsItems) {
    GLngString message = Literal("plain");
    // An item with no placeholder to fill is dropped without failing the rendering.
    message.AddInt32(1);
    EXPECT_EQ(Text(message), "plain");
}

TEST_F(GLngStringTest, AStringIDItemWithoutTextRendersAsNothing) {
    GLngString message = Literal("[%1]");
    // 987001 has no text, yet the call still returns true; only the substituted part comes out
    // empty.
    message.AddStringID(987001);
    GString out;
    EXPECT_TRUE(message.GetReadableString(GString("enUS"), out));
    EXPECT_EQ(Text(out), "[]");
}

TEST_F(GLngStringTest, MissingTextsFailTheRendering) {
    GString out("untouched");
    // A missing base text makes the call return false and leaves the output as it was.
    EXPECT_FALSE(GLngString(987002).GetReadableString(GString("enUS"), out));
    EXPECT_EQ(Text(out), "untouched");

    // Only English is known so far.
    EXPECT_FALSE(GLngString(2450).GetReadableString(GString("deDE"), out));
    EXPECT_TRUE(GLngString(2450).GetReadableString(GString("enUS"), out));
    EXPECT_EQ(Text(out), "General Exception");

    GLngString outer = Literal("before %1");
    // A nested message whose id has no text fails the outer one too; unlike the top-level failure
    // above, the output, which held "General Exception", is cleared.
    outer.AddLngString(GLngString(987003));
    EXPECT_FALSE(outer.GetReadableString(GString("enUS"), out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(Text(outer), "");
}

TEST_F(GLngStringTest, ConcatenationJoinsTheTwoMessages) {
    GLngString message(40066);
    // Appending keeps the left message's base id and puts the right one's rendering directly after
    // its text, with no separator.
    message += Literal("x");
    EXPECT_EQ(Text(message), "Path is not relativex");
    EXPECT_EQ(message.GetBaseStringID(), 40066);

    GLngString empty;
    GLngString other(40067);
    other.AddInt32(3);
    // Appending to an empty message yields one equal to the appended message, id and items
    // included.
    empty += other;
    EXPECT_EQ(empty, other);

    GLngString unchanged = other;
    unchanged += GLngString();
    EXPECT_EQ(unchanged, other);

    GLngString twice = Literal("ab");
    // The right operand is the object being changed, and the result still holds the text twice.
    twice += twice;
    EXPECT_EQ(Text(twice), "abab");
}

TEST_F(GLngStringTest, EmptinessLooksAtIdAndLiteralOnly) {
    EXPECT_TRUE(GLngString().IsEmpty());
    EXPECT_TRUE(GLngString(0).IsEmpty());
    EXPECT_TRUE(Literal("").IsEmpty());
    GLngString withItems;
    withItems.AddInt32(5);
    // Items alone do not make a message non-empty.
    EXPECT_TRUE(withItems.IsEmpty());
    EXPECT_FALSE(GLngString(2450).IsEmpty());
    EXPECT_FALSE(Literal(" ").IsEmpty());
}

TEST_F(GLngStringTest, CopiesAreDeepAndIndependent) {
    GLngString inner = Literal("%1");
    inner.AddString(GString("inside"));
    GLngString original(cFilesCopied);
    original.AddLngString(inner);
    GLngString copy = original;
    GLngString assigned;
    assigned = original;
    // The item is added after both copies were taken, so they keep one item and differ from the
    // original.
    original.AddInt32(7);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy, assigned);
    EXPECT_EQ(copy.GetItemCount(), 1);
    // The nested item renders inside %1, while %2, lacking a second item, stays in the output as
    // written.
    EXPECT_EQ(Text(copy), "inside files copied to %2");
}

// One row of the equality matrix: a label for the trace and a factory that builds a fresh message
// at each call.
struct EqualityCase {
    const char* name;
    GLngString (*make)();
};

GLngString WithInt() {
    GLngString m(cFilesCopied);
    m.AddInt32(5);
    return m;
}
// Same id and same number 5 as WithInt, but added as a string id, so only the item type differs.
GLngString WithStringIDOfSameValue() {
    GLngString m(cFilesCopied);
    m.AddStringID(5);
    return m;
}
GLngString WithTwoInts() {
    GLngString m = WithInt();
    m.AddInt32(5);
    return m;
}
GLngString WithString() {
    GLngString m(cFilesCopied);
    m.AddString(GString("5"));
    return m;
}
GLngString WithNested() {
    GLngString m(cFilesCopied);
    m.AddLngString(WithInt());
    return m;
}
// The text id 990001 renders to, but as a literal: equality compares the stored id and text, not
// the rendering.
GLngString LiteralOfSameText() { return GLngString(GString("%1 files copied to %2")); }
GLngString OtherID() {
    GLngString m(cFolder);
    m.AddInt32(5);
    return m;
}

TEST_F(GLngStringTest, EqualityComparesIdLiteralAndEveryItemByTypeAndValue) {
    const EqualityCase cases[] = {
        {"int", WithInt},       {"string id", WithStringIDOfSameValue}, {"two ints", WithTwoInts},
        {"string", WithString}, {"nested", WithNested},                 {"literal", LiteralOfSameText},
        {"other id", OtherID},
    };
    for (const EqualityCase& a : cases) {
        for (const EqualityCase& b : cases) {
            SCOPED_TRACE(std::string(a.name) + " / " + b.name);
            const GLngString x = a.make();
            const GLngString y = b.make();
            // Equal only when both come from the same factory, since each row differs from each
            // other row in id, literal, item count, item type or item value.
            EXPECT_EQ(x == y, a.make == b.make);
            EXPECT_EQ(x != y, a.make != b.make);
            if (a.make == b.make) {
                // Hashes are compared only for equal pairs, since unequal messages may share a
                // hash.
                EXPECT_EQ(x.GetHash(), y.GetHash());
            }
        }
    }
}

TEST_F(GLngStringTest, StringsOfDifferentEncodingsCompareAndHashByText) {
    GLngString ascii = Literal("%1");
    ascii.AddString(GString("caf"));
    GLngString unicode = GLngString(GString(u"%1"));
    unicode.AddString(GString(u"caf"));
    // An 8-bit and a UTF-16 string with the same characters count as the same literal and the same
    // item.
    EXPECT_EQ(ascii, unicode);
    EXPECT_EQ(ascii.GetHash(), unicode.GetHash());
}

TEST_F(GLngStringTest, TheHashAddsIdLiteralAndItems) {
    GLngString message(1000);
    message.AddInt32(20);
    message.AddStringID(300);
    // The hash is a plain sum of the id, the literal's hash (here the empty string's) and each int
    // and string-id value: 1000 + hash("") + 20 + 300.
    EXPECT_EQ(message.GetHash(), 1000u + GString().GetHash() + 20u + 300u);
    GLngString withString;
    withString.AddString(GString("abc"));
    // With no id nothing is added for it; the string item adds its own text hash.
    EXPECT_EQ(withString.GetHash(), GString().GetHash() + GString("abc").GetHash());
}

TEST_F(GLngStringTest, TheBaseIDIsTheFirstIdFound) {
    EXPECT_EQ(GLngString(40010).GetBaseStringID(), 40010);
    EXPECT_EQ(Literal("x").GetBaseStringID(), 0);

    GLngString literal = Literal("%1 %2 %3");
    literal.AddInt32(99);
    literal.AddString(GString("s"));
    literal.AddStringID(40012);
    // The int and the string are skipped; the first string-id item, 40012, becomes the base id.
    EXPECT_EQ(literal.GetBaseStringID(), 40012);

    GLngString nested = Literal("%1%2");
    nested.AddLngString(Literal("no id"));
    nested.AddLngString(literal);
    // Nested items are searched in order: the first has no id anywhere, so the search goes on into
    // the second and finds 40012.
    EXPECT_EQ(nested.GetBaseStringID(), 40012);
}

}  // namespace

namespace {

// Stands for GPathName, which lives above this layer.
struct FakePath {
    GString text;
    const GString& GetCrossPlatformString() const { return text; }
};

void BracketedPoints(double points, GString& out) { out = GString((std::string("[") + std::to_string(static_cast<int>(points)) + " pt]").c_str()); }

// Builds one message with an item of each of the six kinds, fresh at each call, so tests can't
// change each other's copy.
GLngString EveryKind() {
    GLngString message(GString("%1|%2|%3|%4|%5|%6"));
    message.AddStringID(cFolder);
    // INT32_MIN written as a difference, since the literal 2147483648 does not fit in an int; the
    // sign and widest value must survive both rendering and the text form.
    message.AddInt32(-2147483647 - 1);
    // The %1 inside this string is content, not a placeholder, and appears unchanged in the
    // rendering.
    message.AddString(GString("a \"quoted\" %1 text"));
    message.AddPathName(FakePath{GString("/Volumes/Out/a b.pdf")});
    GLngString nested(cFilesCopied);
    nested.AddInt32(3);
    // An empty string item, so the nested rendering ends in "to " and the text form has to carry a
    // zero-length string.
    nested.AddString(GString(""));
    message.AddLngString(nested);
    message.AddMeasurement(72.5);
    return message;
}

TEST_F(GLngStringTest, EverySubstitutionType) {
    EXPECT_EQ(Text(EveryKind()),
              "the output folder|-2147483648|a \"quoted\" %1 text|/Volumes/Out/a b.pdf|3 files copied to |72.5 pt");
    // The formatter is process-wide, so it is reset at the end; nullptr restores the default
    // "<value> pt" form.
    GLngString::SetMeasurementFormatter(&BracketedPoints);
    GLngString measured(GString("%s"));
    measured.AddMeasurement(12);
    EXPECT_EQ(Text(measured), "[12 pt]");
    GLngString::SetMeasurementFormatter(nullptr);
    EXPECT_EQ(Text(measured), "12 pt");
}

TEST_F(GLngStringTest, TheTextFormReadsBack) {
    GString text;
    GLngString::ToString(Literal("ab"), text);
    // The text form is a head letter and its fields separated by spaces: S is a literal followed
    // by its length and text, s an id, and the last number the item count.
    EXPECT_EQ(Text(text), "S 2 ab 0");
    GLngString::ToString(GLngString(40066), text);
    EXPECT_EQ(Text(text), "s 40066 0");

    GLngString nan(GString("%1"));
    nan.AddMeasurement(std::nan(""));
    GLngString unicode(GString("\xE6\x97\xA5 %1", GUTF8Encoding::GetInstance()));
    unicode.AddString(GString("\xF0\x9F\x98\x80", GUTF8Encoding::GetInstance()));  // two UTF-16 units
    const GLngString messages[] = {GLngString(), Literal("ab"), GLngString(-5), EveryKind(), unicode};
    for (const GLngString& message : messages) {
        GLngString::ToString(message, text);
        // FromString returns a new object the unique_ptr owns; on text it rejects, it still
        // returns a message, an empty one.
        std::unique_ptr<GLngString> back(GLngString::FromString(text));
        EXPECT_TRUE(*back == message) << Text(text);
        EXPECT_EQ(back->GetHash(), message.GetHash());
    }
    GLngString::ToString(EveryKind(), text);
    // Items follow the count one after another: i an int, p a path and l a nested message, each
    // string-like kind with its length first; l 19 counts "s 990001 2 i 3 S 0 ", including the
    // separator before the empty string, which is why S 0 is followed by two spaces.
    EXPECT_EQ(Text(text), "S 17 %1|%2|%3|%4|%5|%6 6 s 990002 i -2147483648 S 18 a \"quoted\" %1 text p 20 /Volumes/Out/a b.pdf "
                          "l 19 s 990001 2 i 3 S 0  m 72.5");
}

// Appending builds one nesting level per step; the text form is written only as deep as it is read.
TEST_F(GLngStringTest, ADeeplyNestedMessageIsWrittenOnlyWhenItReadsBack) {
    // Checks the cap itself and the two depths just past it.
    for (int depth : {GLngString::cMaxNesting, GLngString::cMaxNesting + 1, GLngString::cMaxNesting + 2}) {
        SCOPED_TRACE(depth);
        GLngString message = Literal("x");
        for (int i = 0; i < depth; ++i)
            message += Literal("y");
        GString text;
        const bool written = GLngString::ToString(message, text);
        // Past the cap, ToString returns false and leaves the text empty.
        EXPECT_EQ(written, depth <= GLngString::cMaxNesting);
        std::unique_ptr<GLngString> back(GLngString::FromString(text));
        if (written) {
            EXPECT_TRUE(*back == message);
        } else {
            EXPECT_TRUE(text.IsEmpty());
            // Reading the empty text gives an empty message rather than a null pointer.
            EXPECT_TRUE(back->IsEmpty());
        }
    }
}

TEST_F(GLngStringTest, TheTextFormIsReadWithinItsBounds) {
    std::string inner = "S 0  0";
    for (int i = 0; i < GLngString::cMaxNesting + 5; ++i)
        inner = "S 0  1 l " + std::to_string(inner.size()) + " " + inner;
    struct Case {
        std::string text;
        bool empty;
    } const cases[] = {
        {"", true},
        {"S", true},
        {"S 5 ab 0", true},               // a length past the end
        {"S 2 ab 1 S 99 x", true},        // an item's length past the end
        {"S 2 ab 1 l 50 S 1 x 0", true},  // a nested message longer than the text
        {"S -1 ab 0", true},
        {"S 2 ab 2000000000", true},      // more items than the text could hold
        {"s 99999999999 0", true},        // an id beyond 32 bits
        {"x 1 0", true},                  // an unknown head
        {"S 2 ab 1 q 5", true},           // an unknown item type
        {"S 2 ab 1 m abc", true},
        {inner, true},                    // nested deeper than the cap
        {"s 12 0", false},
        {"S 2 ab 1 i -7", false},
        {"S 2 ab 1 m 1e3", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GLngString> message(GLngString::FromString(GString(c.text.c_str())));
        // A rejected text yields a message with no id, no literal and no items, while the last
        // three cases must keep their content, such as id 12 or the item read from 1e3.
        EXPECT_EQ(message->IsEmpty() && message->GetItemCount() == 0, c.empty) << c.text.substr(0, 40);
    }
}

TEST_F(GLngStringTest, MeasurementsCompareAndHashByValue) {
    GLngString nan(GString("%1"));
    nan.AddMeasurement(std::nan(""));
    // NaN never equals itself, so a message holding a NaN measurement differs even from its own
    // copy.
    EXPECT_FALSE(nan == GLngString(nan));
    GLngString a(GString("%1"));
    a.AddMeasurement(12.25);
    GLngString b(GString("%1"));
    b.AddMeasurement(12.25);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHash(), b.GetHash());
    GLngString zero(GString("%1"));
    zero.AddMeasurement(0);
    EXPECT_EQ(zero.GetHash(), Literal("%1").GetHash());  // 0 and NaN add nothing
    EXPECT_EQ(nan.GetHash(), Literal("%1").GetHash());
    // The exclusive-or of the double's bytes, each taken as signed.
    double value = 12.25;
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);
    signed char folded = 0;
    // Worked on 12.25: the eight bytes fold into one signed byte, which is sign-extended to 32
    // bits before it is added to the literal's hash.
    for (unsigned char byte : bytes)
        folded = static_cast<signed char>(folded ^ static_cast<signed char>(byte));
    EXPECT_EQ(a.GetHash(), Literal("%1").GetHash() + static_cast<uint32_t>(static_cast<int32_t>(folded)));
}

}  // namespace
