/*
 * Checks the file-type registry that GFileType keeps behind static lookups. Built-in types are
 * found by user ID, extension, creator and type codes, or description. When nothing matches, the
 * lookups by extension or by creator and type make a new type of user ID 0 and keep it. SetUp
 * starts the foundation and calls Initialize, and TearDown clears the platform object before
 * Finalize, so each test sees the built-in table fresh. Descriptions come from the English string
 * pool by ID or from literal text, and an installed GFileTypeImp describes types made on the fly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>

#include "core/text/encodings/GUTF8Encoding.h"
#include "core/text/GStringPool.h"
#include "core/text/GLngString.h"
#include "services/filetypes/GFileType.h"
#include "services/filetypes/GFileTypeImp.h"
#include "support/FoundationStartup.h"

namespace {

// Encodes as UTF-8 and copies exactly GetLength bytes, so the result does not rely on a
// terminating zero and compares directly with string literals.
std::string Text(const GString& text) {
    GBuffer utf8 = text.GetBuffer(GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<const char*>(utf8.GetPtr()), static_cast<size_t>(utf8.GetLength()));
}

// Copies the raw code bytes, so four-character codes compare byte for byte with their case, length
// and trailing spaces.
std::string Bytes(const GBuffer& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

// Reads the bytes as UTF-8, the same encoding Text writes, so text taken out with Text and put
// back through U round-trips.
GString U(const char* utf8) { return GString(utf8, GUTF8Encoding::GetInstance()); }

// Maps a missing type to -1, which no lookup in these tests expects as a real ID, so a failed
// lookup shows as a number mismatch instead of a null dereference.
int UserID(const GFileType* type) { return type == nullptr ? -1 : type->GetUserID(); }

// Changes only single bytes through the C library; the cast to unsigned char keeps bytes above
// 0x7F from reaching toupper as negative values.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class FileTypes : public ::testing::Test {
protected:
    // The foundation starts before Initialize fills the registry with the built-in table, which
    // BuiltInUserIDs and most tests rely on.
    void SetUp() override {
        StartFoundation();
        GFileType::Initialize();
    }
    void TearDown() override {
        // Clears any GFileTypeImp a test installed before Finalize, so no platform object carries
        // over into the next test; PlatformObjectDescribesTypesCreatedOnTheFly shows that null
        // deletes the current one.
        GFileType::SetFileTypeImp(nullptr);
        GFileType::Finalize();
    }
};

// The user IDs that find a built-in type, as the lookup tells them.
std::set<int> BuiltInUserIDs() {
    std::set<int> ids;
    // Probes -1 through 100 only, so a built-in type with an ID outside that range is not listed.
    for (int id = -1; id <= 100; ++id)
        if (GFileType::GetFromUserID(id) != nullptr)
            ids.insert(id);
    return ids;
}

TEST_F(FileTypes, UserIDLookupFindsTheTypeOfThatIDOnly) {
    for (int id = -1; id <= 100; ++id) {
        const GFileType* type = GFileType::GetFromUserID(id);
        // Null is allowed because the IDs are not contiguous, but any hit must carry the ID it was
        // asked for.
        EXPECT_TRUE(type == nullptr || type->GetUserID() == id) << id;
    }
    // Pinned: the types callers ask for by number; 0 (made on the fly) and 11 are never built in.
    for (int id : {1, 9, 10, 12, 36, 39})
        EXPECT_NE(GFileType::GetFromUserID(id), nullptr) << id;
    for (int id : {-1, 0, 11})
        EXPECT_EQ(GFileType::GetFromUserID(id), nullptr) << id;
    // At least 20 IDs in the probed range find a type, a floor that catches an empty or cut-short
    // table without pinning its exact size.
    EXPECT_GE(BuiltInUserIDs().size(), 20u);
}

TEST_F(FileTypes, EveryBuiltInTypeIsFoundAgainByItsOwnFields) {
    for (int id : BuiltInUserIDs()) {
        SCOPED_TRACE(id);
        const GFileType* type = GFileType::GetFromUserID(id);
        ASSERT_NE(type, nullptr);
        const std::string extension = Text(type->GetExtension());
        const std::string description = Text(type->GetDescriptor());
        // Types may share a field: a lookup finds the first type that has it, never a new one.
        const GFileType* byExtension = GFileType::GetFromExtension(type->GetExtension());
        ASSERT_NE(byExtension, nullptr);
        // A nonzero user ID shows the lookup returned a registered row, not a type it made on the
        // fly for that extension.
        EXPECT_NE(byExtension->GetUserID(), 0);
        EXPECT_EQ(Text(byExtension->GetExtension()), extension);
        // The extension is passed as well, because rows may share creator and type codes and the
        // extension chooses between them.
        const GFileType* byCodes =
                GFileType::GetFromCreatorAndType(type->GetCreator(), type->GetType(), type->GetExtension());
        ASSERT_NE(byCodes, nullptr);
        EXPECT_NE(byCodes->GetUserID(), 0);
        EXPECT_EQ(Bytes(byCodes->GetCreator()), Bytes(type->GetCreator()));
        EXPECT_EQ(Bytes(byCodes->GetType()), Bytes(type->GetType()));
        EXPECT_EQ(Text(byCodes->GetExtension()), extension);
        const GFileType* byDescription = GFileType::GetFromDescriptor(type->GetDescriptor());
        ASSERT_NE(byDescription, nullptr);
        EXPECT_EQ(Text(byDescription->GetDescriptor()), description);
        // The description is the pooled text of its ID, whichever way it is asked for.
        GLngString message;
        // The GLngString overload yields the pool ID. The pool text for that ID, the message's
        // readable text and the GString overload must all equal GetDescriptor().
        type->GetDescriptor(message);
        GString pooled;
        ASSERT_TRUE(GStringPool::GetString(GStringPool::GetEnglish(), message.GetStringID(), pooled));
        EXPECT_FALSE(pooled.IsEmpty());
        EXPECT_EQ(description, Text(pooled));
        EXPECT_EQ(Text(message.GetReadableString()), description);
        // Starts non-empty, so the check shows that the overload replaces the text rather than
        // appending to it.
        GString out("stale");
        type->GetDescriptor(out);
        EXPECT_EQ(Text(out), description);
    }
}

TEST_F(FileTypes, DescriptionIDsOfTheTypesCallersAskFor) {
    struct {
        int userID;
        int descriptionID;
    } const cases[] = {{1, 7000}, {9, 7006}, {12, 7010}, {10, 7016}, {28, 7025}, {39, 7234}};
    for (const auto& c : cases) {
        const GFileType* type = GFileType::GetFromUserID(c.userID);
        ASSERT_NE(type, nullptr) << c.userID;
        GLngString message;
        type->GetDescriptor(message);
        EXPECT_EQ(message.GetStringID(), c.descriptionID) << c.userID;
    }
}

// Pinned rows: the first and last of each run of the pool, and the texts callers show.
TEST_F(FileTypes, DescriptionTextsAreRegisteredByID) {
    struct {
        int id;
        const char* text;
    } const cases[] = {
        {7000, "PDF Files"},
        {7010, "Adobe PDF Settings"},
        {7025, "QuarkXPress PS Output Style"},
        {7200, "Undefined"},
        {7203, "Portable Document Format (PDF)"},
        {7223, "XML"},
        {7231, "Comma Separated Values"},
        {7234, "Adobe Swatch Exchange"},
    };
    for (const auto& c : cases) {
        GString text;
        EXPECT_TRUE(GStringPool::GetString(GStringPool::GetEnglish(), c.id, text)) << c.id;
        EXPECT_EQ(Text(text), c.text) << c.id;
    }
    // Gaps of the pool, and the ids of the maker's own types, which are left out.
    for (int id : {7021, 7224, 7225, 7226, 7227, 7001, 7014, 7235, 7239, 7240, 6999}) {
        GString text;
        // GetString reports false for an ID with no registered text instead of handing back an
        // empty string as a success.
        EXPECT_FALSE(GStringPool::GetString(GStringPool::GetEnglish(), id, text)) << id;
    }
}

TEST_F(FileTypes, DescriptionIsLookedUpWhenAskedFor) {
    const GFileType* pdf = GFileType::GetFromUserID(1);
    GString original;
    // The original text is kept so that the entry can be put back. Later lookups of 7000 then read
    // "PDF Files" again.
    ASSERT_TRUE(GStringPool::GetString(GStringPool::GetEnglish(), 7000, original));
    GStringPool::SetString(GStringPool::GetTable(GStringPool::GetEnglish()), 7000, GString("Portable Documents"));
    // The type keeps the pool ID, not a copy of the text, so the changed entry shows on the very
    // next call.
    EXPECT_EQ(Text(pdf->GetDescriptor()), "Portable Documents");
    GStringPool::SetString(GStringPool::GetTable(GStringPool::GetEnglish()), 7000, original);
    EXPECT_EQ(Text(pdf->GetDescriptor()), "PDF Files");
}

TEST_F(FileTypes, PooledDescriptionWithoutTextIsEmpty) {
    // 7021 is one of the pool gaps pinned above, so both overloads give empty text, including the
    // output that began as "stale".
    GFileType type(7021, GString("abc"), GBuffer("ABCD"), GBuffer("EFGH"), 50);
    GString out("stale");
    type.GetDescriptor(out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(type.GetDescriptor().IsEmpty());
}

TEST_F(FileTypes, LiteralDescriptionIsItsOwnText) {
    // With the literal-text constructor, the message carries string ID 0 while its readable text
    // is still the literal.
    GFileType type(GString("Trovelor Package"), GString("trv"), GBuffer("TRVL"), GBuffer("PACK"), 50);
    EXPECT_EQ(Text(type.GetDescriptor()), "Trovelor Package");
    GLngString message;
    type.GetDescriptor(message);
    EXPECT_EQ(message.GetStringID(), 0);
    EXPECT_EQ(Text(message.GetReadableString()), "Trovelor Package");
}

TEST_F(FileTypes, ExtensionLookupIgnoresCase) {
    // Every built-in extension in upper and lower case finds the type its own text finds.
    for (int id : BuiltInUserIDs()) {
        const GString extension = GFileType::GetFromUserID(id)->GetExtension();
        // Types with no extension are skipped; the empty extension has its own on-the-fly
        // handling, tested in EmptyAndNonASCIIExtensions.
        if (extension.IsEmpty())
            continue;
        // Looks up the stored extension instead of using the row itself, because an earlier row
        // may share the extension; every casing must reach that same first type.
        const GFileType* type = GFileType::GetFromExtension(extension);
        for (const std::string& other : {Text(extension), Upper(Text(extension)), Lower(Text(extension))})
            EXPECT_EQ(GFileType::GetFromExtension(U(other.c_str())), type) << other;
    }
    // Pinned: the first of the three "xml" rows takes the extension.
    struct {
        const char* extension;
        int userID;
    } const cases[] = {{"Pdf", 1}, {"jobOPTIONS", 12}, {"tmp", 9}, {"xml", 26}, {"XML", 26}};
    for (const auto& c : cases)
        EXPECT_EQ(UserID(GFileType::GetFromExtension(GString(c.extension))), c.userID) << c.extension;
}

TEST_F(FileTypes, UnknownExtensionIsCreatedOnceAndKept) {
    const GFileType* created = GFileType::GetFromExtension(GString("XyZ"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Text(created->GetExtension()), "XyZ");
    EXPECT_EQ(Bytes(created->GetCreator()), "????");
    EXPECT_EQ(Bytes(created->GetType()), "????");
    EXPECT_EQ(created->GetUserID(), 0);
    EXPECT_TRUE(created->GetDescriptor().IsEmpty());
    GLngString message;
    created->GetDescriptor(message);
    EXPECT_EQ(message.GetStringID(), 0);

    EXPECT_EQ(GFileType::GetFromExtension(GString("xyz")), created);
    EXPECT_EQ(GFileType::GetFromExtension(GString("XYZ")), created);
    // A shorter extension is not a prefix match: "xy" gets a type of its own.
    EXPECT_NE(GFileType::GetFromExtension(GString("xy")), created);
    // The registry does not hand it out as the default.
    EXPECT_EQ(UserID(GFileType::GetDefault()), 1);
}

TEST_F(FileTypes, EmptyAndNonASCIIExtensions) {
    // A default-constructed GString and an empty literal count as one extension and share one
    // made-on-the-fly type, distinct from row 1 even though row 1 is the default.
    const GFileType* none = GFileType::GetFromExtension(GString());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->GetExtension().IsEmpty());
    EXPECT_EQ(GFileType::GetFromExtension(GString("")), none);
    EXPECT_NE(GFileType::GetFromUserID(1), none);

    // The two inputs differ only in their first character's bytes and in the case of "bc", yet
    // they find one type, which keeps the spelling it was first made with.
    const GFileType* umlaut = GFileType::GetFromExtension(U("\xC3\x84" "bc"));
    EXPECT_EQ(GFileType::GetFromExtension(U("\xC3\xA4" "BC")), umlaut);
    EXPECT_EQ(Text(umlaut->GetExtension()), "\xC3\x84" "bc");
}

TEST_F(FileTypes, LookupsByOneField) {
    // Single-field lookups need an exact byte match with case and length, so "lman" and the
    // three-byte "LMA" find nothing.
    EXPECT_EQ(UserID(GFileType::GetFromCreator(GBuffer("LMAN"))), 15);
    EXPECT_EQ(UserID(GFileType::GetFromCreator(GBuffer("XPR3"))), 17);
    EXPECT_EQ(UserID(GFileType::GetFromCreator(GBuffer("????"))), 9);
    EXPECT_EQ(UserID(GFileType::GetFromCreator(GBuffer("lman"))), -1);
    EXPECT_EQ(UserID(GFileType::GetFromCreator(GBuffer("LMA"))), -1);
    EXPECT_EQ(UserID(GFileType::GetFromType(GBuffer("TEXT"))), 9);
    EXPECT_EQ(UserID(GFileType::GetFromType(GBuffer("prof"))), 6);
    // "XML " with its trailing space is a four-byte code, and "XML" without it matches no row.
    EXPECT_EQ(UserID(GFileType::GetFromType(GBuffer("XML "))), 27);
    EXPECT_EQ(UserID(GFileType::GetFromType(GBuffer("XML"))), -1);
    EXPECT_EQ(UserID(GFileType::GetFromType(GBuffer("????"))), 23);
    EXPECT_EQ(UserID(GFileType::GetFromDescriptor(GString("ICC Profile"))), 6);
    EXPECT_EQ(UserID(GFileType::GetFromDescriptor(GString("XML File"))), 26);
    EXPECT_EQ(UserID(GFileType::GetFromDescriptor(GString("Adobe Swatch Exchange"))), 39);
    EXPECT_EQ(UserID(GFileType::GetFromDescriptor(GString("QuarkXPress PS Output Style"))), 28);
    // Descriptions compare with their case.
    EXPECT_EQ(UserID(GFileType::GetFromDescriptor(GString("icc profile"))), -1);
    // A content-kind text describes no file type.
    EXPECT_EQ(UserID(GFileType::GetFromDescriptor(GString("TrueType"))), -1);
}

TEST_F(FileTypes, CreatorAndTypeLookup) {
    struct {
        const char* creator;
        const char* type;
        const char* extension;
        int userID;
    } const cases[] = {
        {"XPR3", "XML ", "", 27},
        {"XPR3", "XML ", "xml", 27},
        // No exact match: the first "TEXT" type with any creator.
        {"ABCD", "TEXT", "", 9},
        {"ABCD", "TEXT", "csv", 36},
        {"LMAN", "TEXT", "", 15},
        {"LMAN", "TEXT", "prst", 19},
        {"sync", "prof", "icm", 7},
        {"????", "prof", "pf", 8},
        {"KCMM", "????", "", 8},
        // Exact before wildcard: "????" for both finds the first type that is "????" for both.
        {"????", "????", "", 23},
        {"????", "????", "xml", 26},
        {"ZZZZ", "????", "", 9},
        {"????", "APPL", "", 10},
        {"8BIM", "8BCO", "", 38},
        // Exact matches (every built-in type's own codes: EveryBuiltInTypeIsFoundAgainByItsOwnFields).
        {"CARO", "PDF ", "pdf", 1},
        {"DSTL", "JOpt", "", 12},
        {"????", "TEXT", "csv", 36},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserID(GFileType::GetFromCreatorAndType(GBuffer(c.creator), GBuffer(c.type), GString(c.extension))),
                  c.userID)
            << c.creator << "/" << c.type << "/" << c.extension;
    }
}

TEST_F(FileTypes, CreatorAndTypeLookupCreatesWhatItCannotFind) {
    struct {
        const char* creator;
        const char* type;
        const char* extension;
    } const cases[] = {
        {"ABCD", "EFGH", ""},
        // A type that is "????" for both codes never matches through the wildcard.
        {"ZZZZ", "ZZZZ", "printsettings"},
        {"ZZZZ", "ZZZZ", "xml"},
        // The extension compares with its case.
        {"sync", "prof", "ICM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.creator) + "/" + c.type + "/" + c.extension);
        // When no row fits, a type is made from exactly the given codes and extension, with user
        // ID 0 and no description. The identical call below must return that same pointer.
        const GFileType* created =
            GFileType::GetFromCreatorAndType(GBuffer(c.creator), GBuffer(c.type), GString(c.extension));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->GetUserID(), 0);
        EXPECT_EQ(Bytes(created->GetCreator()), c.creator);
        EXPECT_EQ(Bytes(created->GetType()), c.type);
        EXPECT_EQ(Text(created->GetExtension()), c.extension);
        EXPECT_TRUE(created->GetDescriptor().IsEmpty());
        EXPECT_EQ(GFileType::GetFromCreatorAndType(GBuffer(c.creator), GBuffer(c.type), GString(c.extension)),
                  created);
    }
    // The first type registered with an extension keeps it.
    EXPECT_EQ(UserID(GFileType::GetFromExtension(GString("xml"))), 26);
    EXPECT_EQ(UserID(GFileType::GetFromExtension(GString("icm"))), 7);
}

TEST_F(FileTypes, NumericCodesAreBigEndian) {
    // The uint32 overload reads each code most significant byte first, so 0x58505233 is the bytes
    // 0x58 0x50 0x52 0x33 in that order.
    EXPECT_EQ(UserID(GFileType::GetFromCreatorAndType(0x58505233u, 0x584D4C20u, GString())), 27);  // XPR3, "XML "
    EXPECT_EQ(UserID(GFileType::GetFromCreatorAndType(0x4341524Fu, 0x50444620u, GString())), 1);
    // UInt32ToBytes goes the other way, writing the high byte first.
    EXPECT_EQ(Bytes(GFileType::UInt32ToBytes(0x54455854u)), "TEXT");

    const GFileType* pdf = GFileType::GetFromUserID(1);
    EXPECT_EQ(pdf->GetMacCreator(), 0x4341524Fu);  // CARO
    EXPECT_EQ(pdf->GetMacType(), 0x50444620u);     // "PDF "
    // Only the first four bytes count; missing ones read as 0.
    GFileType longCodes(GString("x"), GString("x"), GBuffer("ABCDEF"), GBuffer("AB"), 50);
    // "ABCDEF" gives 0x41 0x42 0x43 0x44 and drops E and F. "AB" fills the high two bytes and
    // leaves the low two at zero, giving 0x41420000.
    EXPECT_EQ(longCodes.GetMacCreator(), 0x41424344u);
    EXPECT_EQ(longCodes.GetMacType(), 0x41420000u);
    GFileType noCodes(GString("x"), GString("x"), GBuffer(), GBuffer(), 50);
    // An empty buffer reads as 0.
    EXPECT_EQ(noCodes.GetMacCreator(), 0u);
}

TEST_F(FileTypes, DefaultIsTheFirstTypeUnlessSet) {
    EXPECT_EQ(UserID(GFileType::GetDefault()), 1);
    const GFileType* temporary = GFileType::GetFromUserID(GFileType::cTemporaryFileUserID);
    GFileType::SetDefault(temporary);
    EXPECT_EQ(GFileType::GetDefault(), temporary);
    // Null clears the chosen default, so the lookup falls back to row 1 again.
    GFileType::SetDefault(nullptr);
    EXPECT_EQ(UserID(GFileType::GetDefault()), 1);
}

TEST_F(FileTypes, FinalizeEmptiesTheRegistryAndForgetsTheDefault) {
    GFileType::SetDefault(GFileType::GetFromUserID(9));
    GFileType::GetFromExtension(GString("xyz"));
    GFileType::Finalize();
    // Finalize drops both the chosen default and the built-in rows, so every lookup below finds
    // nothing registered.
    EXPECT_EQ(GFileType::GetDefault(), nullptr);
    EXPECT_EQ(GFileType::GetFromUserID(1), nullptr);
    EXPECT_EQ(GFileType::GetFromType(GBuffer("TEXT")), nullptr);

    // Without the table an extension gives a type of its own, which is then the default.
    const GFileType* pdf = GFileType::GetFromExtension(GString("pdf"));
    EXPECT_EQ(pdf->GetUserID(), 0);
    EXPECT_EQ(GFileType::GetDefault(), pdf);
    // Finalize runs again before Initialize. Afterwards "pdf" resolves to built-in row 1 and not
    // to the user-ID-0 type made while the table was empty.
    GFileType::Finalize();

    GFileType::Initialize();
    EXPECT_EQ(UserID(GFileType::GetFromExtension(GString("pdf"))), 1);
    EXPECT_EQ(UserID(GFileType::GetDefault()), 1);
}

TEST_F(FileTypes, InitializeAgainKeepsTheTypesHandedOut) {
    const GFileType* pdf = GFileType::GetFromUserID(1);
    const GFileType* csv = GFileType::GetFromUserID(36);
    // A second Initialize without Finalize keeps the pointers already handed out valid, and the
    // lookups keep returning them.
    GFileType::Initialize();
    EXPECT_EQ(GFileType::GetFromUserID(1), pdf);
    EXPECT_EQ(GFileType::GetFromExtension(GString("csv")), csv);
    EXPECT_EQ(Text(pdf->GetDescriptor()), "PDF Files");
}

TEST_F(FileTypes, AddedTypesAreFoundButDoNotTakeAnExtension) {
    const GFileType* added =
        GFileType::AddFileType(GString("Trovelor Package"), GString("PDF"), GBuffer("TRVL"), GBuffer("PACK"), 50);
    EXPECT_EQ(UserID(GFileType::GetFromExtension(GString("pdf"))), 1);
    EXPECT_EQ(GFileType::GetFromDescriptor(GString("Trovelor Package")), added);
    EXPECT_EQ(GFileType::GetFromUserID(50), added);
    EXPECT_EQ(GFileType::GetFromCreatorAndType(GBuffer("TRVL"), GBuffer("PACK"), GString()), added);

    // Adding by pool ID takes whatever text 7221 holds. An extension no row had, like "trvl", does
    // resolve to the added type, in any case.
    const GFileType* pooled = GFileType::AddFileType(7221, GString("trvl"), GBuffer("TRVL"), GBuffer("PAC2"), 51);
    EXPECT_EQ(Text(pooled->GetDescriptor()), "ICC Profile");
    EXPECT_EQ(GFileType::GetFromExtension(GString("TRVL")), pooled);
}

TEST_F(FileTypes, EqualityComparesEveryFieldAndExtensionsIgnoringCase) {
    // Built from row 1's fields (pool ID 7000, the same codes, extension and user ID), so it
    // compares equal to the registered row.
    const GFileType base(7000, GString("pdf"), GBuffer("CARO"), GBuffer("PDF "), 1);
    EXPECT_EQ(base, *GFileType::GetFromUserID(1));
    // The extension alone may differ in case and the types still compare equal.
    EXPECT_EQ(base, GFileType(7000, GString("PDF"), GBuffer("CARO"), GBuffer("PDF "), 1));
    EXPECT_NE(base, GFileType(7005, GString("pdf"), GBuffer("CARO"), GBuffer("PDF "), 1));
    EXPECT_NE(base, GFileType(7000, GString("pdfx"), GBuffer("CARO"), GBuffer("PDF "), 1));
    // Codes compare as bytes with their case and length: "caro" and the three-byte "PDF" both make
    // the types unequal.
    EXPECT_NE(base, GFileType(7000, GString("pdf"), GBuffer("caro"), GBuffer("PDF "), 1));
    EXPECT_NE(base, GFileType(7000, GString("pdf"), GBuffer("CARO"), GBuffer("PDF"), 1));
    EXPECT_NE(base, GFileType(7000, GString("pdf"), GBuffer("CARO"), GBuffer("PDF "), 2));
    // A literal text equal to the pooled one is still another description.
    EXPECT_NE(base, GFileType(GString("PDF Files"), GString("pdf"), GBuffer("CARO"), GBuffer("PDF "), 1));
    // Two literal descriptions that differ make the types unequal, even when every other field
    // matches.
    EXPECT_NE(GFileType(GString("A"), GString("x"), GBuffer("????"), GBuffer("????"), 0),
              GFileType(GString("B"), GString("x"), GBuffer("????"), GBuffer("????"), 0));

    GFileType copy(base);
    EXPECT_EQ(copy, base);
    GFileType assigned(GString("other"));
    assigned = base;
    EXPECT_EQ(assigned, base);
    GFileType set(GString("other"));
    // Set copies every field from the registered row, including its pooled description, so the
    // copy reads the same pool text.
    set.Set(*GFileType::GetFromUserID(39));
    EXPECT_EQ(set, *GFileType::GetFromUserID(39));
    EXPECT_EQ(Text(set.GetDescriptor()), "Adobe Swatch Exchange");
}

// Describes kinds by what it was given, and says when it is deleted.
class RecordingImp : public GFileTypeImp {
public:
    // Does not own the flag; the bool must outlive the object because the destructor writes to it.
    explicit RecordingImp(bool* deleted) : mDeleted(deleted) {}
    ~RecordingImp() override { *mDeleted = true; }
    GString GetDescriptionForExtension(const GString& extension) const override {
        return GString("Files of ") + extension;
    }
    GString GetDescriptionForCreatorAndType(uint32_t creator, uint32_t type) const override {
        // Writes both codes as unsigned decimals joined by "/", so the test sees which integers
        // the codes arrive as.
        return GString(static_cast<unsigned int>(creator)) + GString("/") + GString(static_cast<unsigned int>(type));
    }

private:
    bool* mDeleted;
};

TEST_F(FileTypes, PlatformObjectDescribesTypesCreatedOnTheFly) {
    bool firstDeleted = false;
    GFileType::SetFileTypeImp(new RecordingImp(&firstDeleted));
    // A type made on the fly takes its description from the object installed when it is made.
    EXPECT_EQ(Text(GFileType::GetFromExtension(GString("abc"))->GetDescriptor()), "Files of abc");
    // "ABCD" and "EFGH" arrive as the big-endian values 0x41424344 and 0x45464748, so the expected
    // text is their decimal forms.
    EXPECT_EQ(Text(GFileType::GetFromCreatorAndType(GBuffer("ABCD"), GBuffer("EFGH"), GString())->GetDescriptor()),
              std::to_string(0x41424344u) + "/" + std::to_string(0x45464748u));
    // Registered types keep their own descriptions.
    EXPECT_EQ(Text(GFileType::GetFromExtension(GString("pdf"))->GetDescriptor()), "PDF Files");

    bool secondDeleted = false;
    // SetFileTypeImp takes ownership: installing a second object deletes the first, and null
    // deletes the current one.
    GFileType::SetFileTypeImp(new RecordingImp(&secondDeleted));
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    GFileType::SetFileTypeImp(nullptr);
    EXPECT_TRUE(secondDeleted);
    // With no object installed, a newly made type again has an empty description.
    EXPECT_TRUE(GFileType::GetFromExtension(GString("def"))->GetDescriptor().IsEmpty());
}

TEST(FileTypesWithoutInitialize, RegistryIsEmpty) {
    StartFoundation();
    // The start-up fills the registry; without it (or after Finalize) lookups find nothing.
    GFileType::Finalize();
    // On an empty registry the default, user-ID and description lookups all return null.
    EXPECT_EQ(GFileType::GetDefault(), nullptr);
    EXPECT_EQ(GFileType::GetFromUserID(1), nullptr);
    EXPECT_EQ(GFileType::GetFromDescriptor(GString("PDF Files")), nullptr);
}

}  // namespace
