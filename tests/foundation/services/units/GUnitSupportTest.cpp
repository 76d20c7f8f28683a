/*
 * Tests the length units service: the table that ties each unit code to a symbol and a
 * points-per-unit factor, the text forms of lengths, sizes and rectangles in the default unit, and
 * how the default unit is read from and written to the General preferences. Each test runs in a
 * fixture that restarts signals, preferences and units around a memory module at the user level,
 * so no test sees a unit stored by another. Most tests choose the default unit by writing the
 * "UnitV3" key straight into that module, then read the results back through GUnitSupport.
 */
#include "services/units/GUnitSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cmath>
#include <string>

#include "core/signals/GBasicSignals.h"
#include "core/signals/GEmptyMessage.h"
#include "core/signals/GReceiver.h"
#include "core/signals/GSignalBase.h"
#include "core/text/GLngString.h"
#include "services/preferences/GPrefFileModule.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "services/preferences/GPreferences.h"
#include "services/units/GKelvoraGeneralPrefs.h"
#include "support/PrefTestText.h"
#include "support/StringPoolTestSetup.h"

using namespace preftest;

namespace {

using Unit = GUnitSupport::Unit;

// The seven codes in their declared order; the tests loop over them for every unit and every pair
// of units.
constexpr Unit cAllUnits[] = {GUnitSupport::cPoints,      GUnitSupport::cPicas,       GUnitSupport::cInches,
                              GUnitSupport::cCentimeters, GUnitSupport::cMillimeters, GUnitSupport::cMeters,
                              GUnitSupport::cFeet};

// Codes that name no unit, as a damaged preference or a bad cast would give them.
constexpr int cUnknownCodes[] = {-1, 7, 42, INT_MIN, INT_MAX};

// Counts the preference-change signals it receives from the moment it is built, so a test can
// check that one call sends exactly one signal.
class PreferencesChanged : public GReceiver<GEmptyMessage> {
public:
    PreferencesChanged() { Subscribe(GBasicSignals::cPreferencesChanged); }
    // The signal ID and the empty message carry nothing the tests need; only the count is kept.
    void Receive(int, GEmptyMessage const&) override { ++mCount; }
    int mCount = 0;
};

// The units with the preferences: a memory module at the user level (-3) and one above it
// standing for the system's defaults (-1), the string pool fresh, the units started. The start-up
// started the units already (counted), so its start is set aside for the test and put back after.
class GUnitSupportTest : public StringPoolTest {
protected:
    // Units are stopped first and started last, after signals, preferences and the user module are
    // in place; this is the reverse of the order in which TearDown stops them.
    void SetUp() override {
        StringPoolTest::SetUp();
        GUnitSupport::Finalize();
        GSignalBase::Initialize();
        GPreferences::Initialize();
        // The fixture keeps only a raw pointer to the module, for direct writes and reads, and
        // never deletes it itself.
        GPreferences::SetPrefModule(GPreferences::cUserLevel, mUser = new GPrefMemoryModule, true);
        GUnitSupport::Initialize();
    }

    // After the string pool is torn down, the three services are started again in the same order
    // as in SetUp, so tests that run later find them started.
    void TearDown() override {
        GUnitSupport::Finalize();
        GPreferences::Finalize();
        GSignalBase::Finalize();
        StringPoolTest::TearDown();
        GSignalBase::Initialize();
        GPreferences::Initialize();
        GUnitSupport::Initialize();
    }

    // The group that every unit key is stored under.
    static GBuffer const& General() { return GKelvoraGeneralPrefs::cGroupIDGeneralPrefs; }

    // Stores any text, whether or not it names a unit, so tests can plant damaged or older values
    // that SetDefaultUnitCode would never write.
    void SetUser(char const* key, char const* value) { mUser->Set(General(), GBuffer(key), GString(value)); }

    // Converts the symbol to std::string for comparisons and trace labels.
    static std::string Symbol(Unit code) { return Text(GUnitSupport::GetSymbolForUnitCode(code)); }

    GPrefMemoryModule* mUser = nullptr;
};

// The factors are points per unit. An inch is 72 points, so a foot is 12 × 72 = 864; a centimeter
// is 72 / 2.54 = 28.3464566…, a millimeter a tenth of that and a meter a hundred times it.
TEST_F(GUnitSupportTest, TheUnitTable) {
    struct Case {
        Unit code;
        char const* symbol;
        double pointsPerUnit;
    } const cases[] = {
        {GUnitSupport::cPoints, "pt", 1.0},
        {GUnitSupport::cPicas, "p", 12.0},
        {GUnitSupport::cInches, "in", 72.0},
        {GUnitSupport::cCentimeters, "cm", 28.346456692913385},
        {GUnitSupport::cMillimeters, "mm", 2.834645669291339},
        {GUnitSupport::cMeters, "m", 2834.645669291339},
        {GUnitSupport::cFeet, "ft", 864.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(Symbol(c.code), c.symbol);
        EXPECT_DOUBLE_EQ(GUnitSupport::GetFactorForUnitCode(c.code), c.pointsPerUnit);
        // Seeded with feet so that the two-argument lookup has to write the code; for the feet row
        // the check shows only that the call succeeds.
        Unit code = GUnitSupport::cFeet;
        EXPECT_TRUE(GUnitSupport::GetUnitCodeForSymbol(GString(c.symbol), code));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(GString(c.symbol)), c.code);
    }
}

// Symbols match exactly: case, blanks and look-alikes make an unknown symbol, which is points
// and leaves the caller's code alone.
TEST_F(GUnitSupportTest, UnknownSymbols) {
    char const* const symbols[] = {"MM", "Pt", " mm", "mm ", "", "millimeter", "i", "pts", "m\tm"};
    for (char const* symbol : symbols) {
        SCOPED_TRACE(symbol);
        Unit code = GUnitSupport::cInches;
        EXPECT_FALSE(GUnitSupport::GetUnitCodeForSymbol(GString(symbol), code));
        EXPECT_EQ(code, GUnitSupport::cInches);
        EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(GString(symbol)), GUnitSupport::cPoints);
    }
    // A six-byte UTF-8 string built from raw bytes. It is none of the table's symbols, so the
    // one-argument lookup falls back to points.
    GString const fullWidth(reinterpret_cast<unsigned char const*>("\xEF\xBD\x8D\xEF\xBD\x8D"), 6, UTF8());
    EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(fullWidth), GUnitSupport::cPoints);
}

// The display order differs from the code order: feet come right after inches, and the metric
// units follow from smallest to largest. An index outside the range, including negative and
// extreme values, gives points.
TEST_F(GUnitSupportTest, DisplayOrder) {
    Unit const expected[] = {GUnitSupport::cPoints,      GUnitSupport::cPicas,       GUnitSupport::cInches,
                             GUnitSupport::cFeet,        GUnitSupport::cMillimeters, GUnitSupport::cCentimeters,
                             GUnitSupport::cMeters};
    for (int index = 0; index < GUnitSupport::cUnitCount; ++index)
        EXPECT_EQ(GUnitSupport::GetUnitForIndex(index), expected[index]) << index;
    for (int index : cUnknownCodes)
        EXPECT_EQ(GUnitSupport::GetUnitForIndex(index), GUnitSupport::cPoints) << index;
}

// A code outside the table is answered as points by every entry point that takes one.
TEST_F(GUnitSupportTest, UnknownCodesReadAsPoints) {
    // The unknown codes are cast to Unit, so each entry point receives a value that is not in the
    // enumeration's table.
    for (int raw : cUnknownCodes) {
        SCOPED_TRACE(raw);
        Unit const code = static_cast<Unit>(raw);
        EXPECT_EQ(Symbol(code), "pt");
        EXPECT_EQ(GUnitSupport::GetFactorForUnitCode(code), 1.0);
        // A factor of 1.0 leaves 12.5 unchanged.
        EXPECT_EQ(Text(GUnitSupport::FormatValueToPointsWithoutUnit(12.5, code)), "12.5");
        // Setting an unknown code stores the points symbol rather than the raw number, so reading
        // it back gives points and nothing damaged is left in the preferences.
        GUnitSupport::SetDefaultUnitCode(code);
        EXPECT_EQ(Text(mUser->Get(General(), GUnitSupport::cPrefUnitV3)), "pt");
        EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::cPoints);
    }
}

// From every unit to every other through points and back: the text forms keep the value.
TEST_F(GUnitSupportTest, ConversionsBetweenEveryPairRoundTrip) {
    // The values cover a whole number, a fraction, a negative number and a larger magnitude.
    double const values[] = {1.0, 0.25, -3.5, 1234.5};
    for (Unit from : cAllUnits) {
        for (Unit to : cAllUnits) {
            for (double value : values) {
                SCOPED_TRACE(Symbol(from) + " to " + Symbol(to) + " " + std::to_string(value));
                // The conversion returns text, and GetReal parses it back: 1 inch gives 72.
                double const points = GUnitSupport::FormatValueToPointsWithoutUnit(value, from).GetReal();
                EXPECT_NEAR(points, value * GUnitSupport::GetFactorForUnitCode(from), 1e-6);
                GUnitSupport::SetDefaultUnitCode(to);
                // With the default set to the target unit, this turns points into target units at
                // nine decimals. For example, 72 points with centimeters as the default is 72 /
                // 28.3464566… = 2.54.
                double const converted = GUnitSupport::FormatValueWithoutUnit(points, 9).GetReal();
                double const expected =
                    value * GUnitSupport::GetFactorForUnitCode(from) / GUnitSupport::GetFactorForUnitCode(to);
                // The tolerance is relative for large results and never smaller than 1e-6 in
                // absolute terms.
                EXPECT_NEAR(converted, expected, 1e-6 * std::max(1.0, std::fabs(expected)));
                // The default goes back to the source unit, so turning the converted value into
                // points and formatting it should give the first value. That value has now passed
                // through three texts, which is why the tolerance is looser.
                GUnitSupport::SetDefaultUnitCode(from);
                double const back =
                    GUnitSupport::FormatValueWithoutUnit(GUnitSupport::FormatValueToPointsWithoutUnit(converted, to).GetReal(), 9)
                        .GetReal();
                EXPECT_NEAR(back, value, 1e-5 * std::max(1.0, std::fabs(value)));
            }
        }
    }
}

// The number is written in the default unit, rounded, and has trailing zeros and a trailing dot
// cut. For example, 100 pt is 1.3888… in, and two decimals plus one gives 1.389. 18 pt is 1.5 p,
// written with one decimal although none were asked for. 1 pt is 0.00035278 m, which at five
// decimals is 0.00035. Points, like millimeters, keep the count asked for: 10.26 with one decimal
// gives 10.3.
TEST_F(GUnitSupportTest, TextFormsOfLengths) {
    struct Case {
        char const* unit;
        double points;
        int decimals;
        char const* withUnit;
    } const cases[] = {
        {"mm", 72.0, 2, "25.4 mm"},        // mm keeps the decimals asked for
        {"mm", 1.0, 2, "0.35 mm"},
        {"cm", 72.0, 2, "2.54 cm"},        // other units one more: 2.540, trailing zero cut
        {"cm", 1.0, 2, "0.035 cm"},
        {"pt", 10.26, 1, "10.3 pt"},
        {"pt", 10.0, 4, "10 pt"},
        {"pt", 0.0, 4, "0 pt"},
        {"pt", -7.5, 4, "-7.5 pt"},
        {"p", 18.0, 0, "1.5 p"},
        {"in", 100.0, 2, "1.389 in"},
        {"in", 72.0, 4, "1 in"},
        {"ft", 1296.0, 0, "1.5 ft"},
        {"m", 2834.645669291339, 2, "1 m"},
        {"m", 1.0, 4, "0.00035 m"},
        {"mm", 72.0, -3, "25 mm"},         // fewer than no decimals: none
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.withUnit);
        SetUser("UnitV3", c.unit);
        EXPECT_EQ(Text(GUnitSupport::FormatValueWithUnit(c.points, c.decimals)), c.withUnit);
        // The out string starts with other text, which shows that the output form replaces the
        // text rather than appending to it.
        GString out("old");
        GUnitSupport::FormatValueWithUnit(out, c.points, c.decimals);
        EXPECT_EQ(Text(out), c.withUnit);
        // The form without the unit must equal the text of the form with it, up to the first
        // space.
        std::string const number = std::string(c.withUnit).substr(0, std::string(c.withUnit).find(' '));
        EXPECT_EQ(Text(GUnitSupport::FormatValueWithoutUnit(c.points, c.decimals)), number);
        GUnitSupport::FormatValueWithoutUnit(out, c.points, c.decimals);
        EXPECT_EQ(Text(out), number);
    }
}

TEST_F(GUnitSupportTest, TextFormsOfSizesAndRectangles) {
    SetUser("UnitV3", "mm");
    EXPECT_EQ(Text(GUnitSupport::FormatValueWithUnit(GSizeBase<double>(72.0, 36.0), 2)), "(25.4, 12.7) mm");
    SetUser("UnitV3", "in");
    EXPECT_EQ(Text(GUnitSupport::FormatValueWithUnit(GSizeBase<double>(612.0, 792.0), 1)), "(8.5, 11) in");
    // The coordinates in the order first, third, second, fourth.
    EXPECT_EQ(Text(GUnitSupport::FormatValueWithUnit(GRectBase<double>(0.0, 72.0, 144.0, 216.0), 2)),
              "(0, 2, 1, 3) in");
    SetUser("UnitV3", "pt");
    EXPECT_EQ(Text(GUnitSupport::FormatValueWithUnit(GRectBase<double>(-1.5, 2.3, 3.0, 4.0), 1)),
              "(-1.5, 3, 2.3, 4) pt");
}

// The output is value times factor, written in points. For example, 2.54 cm × 28.3464566… is 72
// exactly, while 1 mm gives 2.8346456…, which is written rounded to 2.834646.
TEST_F(GUnitSupportTest, ValuesToPoints) {
    struct Case {
        double value;
        Unit code;
        char const* points;
    } const cases[] = {
        {1.0, GUnitSupport::cInches, "72"},      {2.54, GUnitSupport::cCentimeters, "72"},
        {1.0, GUnitSupport::cMillimeters, "2.834646"}, {0.5, GUnitSupport::cFeet, "432"},
        {-2.0, GUnitSupport::cPicas, "-24"},     {0.1, GUnitSupport::cPoints, "0.1"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(Text(GUnitSupport::FormatValueToPointsWithoutUnit(c.value, c.code)), c.points) << c.points;
        GString out;
        GUnitSupport::FormatValueToPointsWithoutUnit(out, c.value, c.code);
        EXPECT_EQ(Text(out), c.points);
    }
}

// Numbers are written with "." even when the process's numeric locale uses ",".
TEST_F(GUnitSupportTest, TextFormsIgnoreTheNumericLocale) {
    // Copied into a std::string because the pointer that setlocale returns can be overwritten by
    // the next setlocale call.
    std::string const previous = std::setlocale(LC_NUMERIC, nullptr);
    // Two common spellings of the German locale name are tried.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated (scripts/install-deps makes it)";
    SetUser("UnitV3", "cm");
    std::string const length = Text(GUnitSupport::FormatValueWithUnit(72.0, 2));
    std::string const size = Text(GUnitSupport::FormatValueWithUnit(GSizeBase<double>(36.0, 18.0), 2));
    std::string const points = Text(GUnitSupport::FormatValueToPointsWithoutUnit(1.5, GUnitSupport::cInches));
    std::string const back = Text(GUnitSupport::FormatValueToPointsWithoutUnit(0.5, GUnitSupport::cPoints));
    // All four texts are taken while the German locale is active, and the previous locale is
    // restored before any check runs. The expected values are 72 pt = 2.54 cm, 36 × 18 pt = 1.27 ×
    // 0.635 cm and 1.5 in = 108 pt.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(length, "2.54 cm");
    EXPECT_EQ(size, "(1.27, 0.635) cm");
    EXPECT_EQ(points, "108");
    EXPECT_EQ(back, "0.5");
}

// The default unit: "UnitV3", else the older "Unit", else the number under key "2", else points;
// whatever a module holds that names no unit reads as points.
TEST_F(GUnitSupportTest, DefaultUnitFromThePreferences) {
    // A key that is present decides the result even when its value names no unit: the search stops
    // there and gives points. That is why "MM", an empty "UnitV3" or "yards" never falls through
    // to a later key. The number is read as a unit code, so 5 gives meters.
    struct Case {
        char const* name;
        char const* unitV3;  // null: absent
        char const* unit;
        char const* numeric;
        Unit expected;
    } const cases[] = {
        {"nothing stored", nullptr, nullptr, nullptr, GUnitSupport::cPoints},
        {"UnitV3", "mm", nullptr, nullptr, GUnitSupport::cMillimeters},
        {"UnitV3 before Unit", "cm", "in", "2", GUnitSupport::cCentimeters},
        {"older Unit", nullptr, "in", nullptr, GUnitSupport::cInches},
        {"Unit before the number", nullptr, "ft", "3", GUnitSupport::cFeet},
        {"number alone", nullptr, nullptr, "5", GUnitSupport::cMeters},
        {"wrong case reads as points, the older key not asked", "MM", "in", nullptr, GUnitSupport::cPoints},
        {"empty UnitV3", "", "in", nullptr, GUnitSupport::cPoints},
        {"unknown older symbol", nullptr, "yards", "4", GUnitSupport::cPoints},
        {"number past the table", nullptr, nullptr, "7", GUnitSupport::cPoints},
        {"negative number", nullptr, nullptr, "-1", GUnitSupport::cPoints},
        {"huge number", nullptr, nullptr, "99999999999", GUnitSupport::cPoints},
        {"not a number", nullptr, nullptr, "mm", GUnitSupport::cPoints},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears all three keys left by the previous case before the keys for this case are
        // stored.
        mUser->RemoveGroup(General());
        if (c.unitV3 != nullptr)
            SetUser("UnitV3", c.unitV3);
        if (c.unit != nullptr)
            SetUser("Unit", c.unit);
        if (c.numeric != nullptr)
            SetUser("2", c.numeric);
        EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), c.expected);
        // The symbol and the factor must agree with the code that was read, for each case,
        // including the cases that fall back to points.
        EXPECT_EQ(Text(GUnitSupport::GetDefaultUnitSymbol()), Symbol(c.expected));
        EXPECT_EQ(GUnitSupport::GetDefaultUnitFactor(), GUnitSupport::GetFactorForUnitCode(c.expected));
    }
}

// The keys are searched through every module, highest level first.
TEST_F(GUnitSupportTest, DefaultUnitSearchesTheModulesFromTheTop) {
    // The system module at level -1 sits above the user level. "UnitV3" at the user level still
    // beats "Unit" above it, so all modules are searched for a key before the next key is tried.
    // Once the system module also holds "UnitV3", the system module's value wins.
    auto* system = new GPrefMemoryModule;
    GPreferences::SetPrefModule(-1, system, true);
    system->Set(General(), GBuffer("Unit"), GString("ft"));
    SetUser("UnitV3", "mm");
    EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::cMillimeters);  // UnitV3 anywhere wins
    system->Set(General(), GBuffer("UnitV3"), GString("p"));
    EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::cPicas);
}

// A preference file from an older version holds only "Unit".
TEST_F(GUnitSupportTest, AnOlderPreferenceFileGivesItsUnit) {
    // A file whose General group holds only "Unit" is installed at the user level in place of the
    // memory module. 36 pt is 0.5 in.
    GPathName const path =
        WriteFile("Older.prefs", UTF16("#BEGINPREFS\r\r\"General\"\r#BEGINDICT\r\"Unit\" \"in\"\r#ENDDICT\r\r#ENDPREFS\r", true));
    GPreferences::SetPrefModule(GPreferences::cUserLevel, new GPrefFileModule(path, Unicode()), true);
    EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::cInches);
    EXPECT_EQ(Text(GUnitSupport::FormatValueWithUnit(36.0, 2)), "0.5 in");
}

// Reads back through GPreferences::Get at the user level rather than through the module, and
// expects exactly one signal for each call.
TEST_F(GUnitSupportTest, SettingTheDefaultUnitStoresItsSymbolAndSignals) {
    PreferencesChanged receiver;
    for (Unit code : cAllUnits) {
        SCOPED_TRACE(Symbol(code));
        int const before = receiver.mCount;
        GUnitSupport::SetDefaultUnitCode(code);
        EXPECT_EQ(receiver.mCount, before + 1);
        EXPECT_EQ(Text(GPreferences::Get(GPreferences::cUserLevel, General(), GBuffer("UnitV3"))), Symbol(code));
        EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), code);
    }
    // The older key is left as it was for older readers.
    EXPECT_FALSE(mUser->Has(General(), GBuffer("Unit")));
}

TEST_F(GUnitSupportTest, TheUnitsNamesAreRegistered) {
    struct Case {
        int id;
        char const* text;
    } const cases[] = {
        {1300, "Points"}, {1301, "Picas"},  {1302, "Inches"},     {1303, "Centimeters"}, {1304, "Millimeters"},
        {1305, "Meters"}, {1306, "Feet"},   {1325, "Pixels per inch"},
        {1400, "Point"},  {1401, "Pica"},   {1402, "Inch"},       {1403, "Centimeter"},  {1404, "Millimeter"},
        {1405, "Meter"},  {1406, "Foot"},   {1425, "Pixel per inch"},
        {1500, "pt"},     {1501, "p"},      {1502, "in"},         {1503, "cm"},          {1504, "mm"},
        {1505, "m"},      {1506, "ft"},     {1525, "ppi"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TextIn("enUS", c.id), c.text) << c.id;
    EXPECT_EQ(TextIn("enUS", 1307), "<none>");
    EXPECT_EQ(TextIn("enUS", 1326), "<none>");
    // The abbreviation of every code is its symbol.
    for (Unit code : cAllUnits)
        EXPECT_EQ(TextIn("enUS", GUnitSupport::cAbbreviationBase + code), Symbol(code));
}

// A message's measurement is rendered in the default unit while the units are started, and in
// points once they have stopped.
TEST_F(GUnitSupportTest, AMessageRendersItsMeasurementInTheDefaultUnit) {
    // The measurement is kept as 9 points and converted only when the message is rendered. So 9 /
    // 2.8346… = 3.175 mm, and after the unit changes, 9 / 72 = 0.125 in. A nested message is
    // rendered in the current unit as well.
    GLngString message(GString("Bleed of %1 on %2"));
    message.AddMeasurement(9.0);
    message.AddString(GString("all sides"));
    SetUser("UnitV3", "mm");
    EXPECT_EQ(Text(message.GetReadableString()), "Bleed of 3.175 mm on all sides");
    SetUser("UnitV3", "in");
    EXPECT_EQ(Text(message.GetReadableString()), "Bleed of 0.125 in on all sides");

    GLngString nested(GString("Error: %1"));
    nested.AddLngString(message);
    EXPECT_EQ(Text(nested.GetReadableString()), "Error: Bleed of 0.125 in on all sides");

    // Starts and stops are counted, so one extra start followed by a stop still leaves the units
    // started.
    GUnitSupport::Initialize();  // counted: the inner stop keeps the formatter
    GUnitSupport::Finalize();
    EXPECT_EQ(Text(message.GetReadableString()), "Bleed of 0.125 in on all sides");
    // This stop brings the count to zero, and from then on the measurement renders in points.
    GUnitSupport::Finalize();
    EXPECT_EQ(Text(message.GetReadableString()), "Bleed of 9 pt on all sides");
    // Started again so that the Finalize in TearDown balances the count.
    GUnitSupport::Initialize();
}

// The keys and the group as they are spelled in stored preferences.
TEST_F(GUnitSupportTest, GeneralPreferenceNames) {
    EXPECT_EQ(S(GKelvoraGeneralPrefs::cGroupIDGeneralPrefs), "General");
    EXPECT_EQ(S(GKelvoraGeneralPrefs::cPrefIDLanguage), "Language");
    EXPECT_EQ(S(GUnitSupport::cPrefUnitV3), "UnitV3");
    EXPECT_EQ(S(GUnitSupport::cPrefUnitV2), "Unit");
}

}  // namespace
