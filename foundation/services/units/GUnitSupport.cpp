/*
 * Converts lengths between points and the user's default unit, and formats them for display. A
 * table indexed by unit code gives each unit's symbol and points per unit; every lookup passes the
 * code through a range check, so a code outside the table reads as points. The default unit is
 * read from the preferences on each call, trying the two symbol keys before the older numeric key.
 * Initialize and Finalize are counted: the first Initialize registers the unit names and installs
 * GLngString's measurement formatter, and the Finalize that brings the count back to zero removes
 * it.
 */
#include "services/units/GUnitSupport.h"

#include "core/base/GException.h"
#include "core/signals/GBasicSignals.h"
#include "core/text/GLngString.h"
#include "core/text/GStringPoolData.h"
#include "services/preferences/GPreferences.h"
#include "services/strings/GStringPoolSupport.h"
#include "services/units/GKelvoraGeneralPrefs.h"

namespace {

struct UnitInfo {
    char const* symbol;
    double pointsPerUnit;
};

// Rows must stay in the order of the Unit enum, because a code is used directly as the index. For
// example, code 3 (cm) gives 72 / 2.54, about 28.35 points per unit.
constexpr UnitInfo sUnitInfo[GUnitSupport::cUnitCount] = {
    {"pt", 1.0},           {"p", 12.0},          {"in", 72.0}, {"cm", 72.0 / 2.54},
    {"mm", 72.0 / 25.4},   {"m", 7200.0 / 2.54}, {"ft", 864.0},
};

// Counts Initialize calls not yet matched by Finalize.
int sInitCount = 0;

GBuffer Static(char const* text) {
    GBuffer buffer;
    buffer.SetFromStatic(text);
    return buffer;
}

// The preference key that held the unit as a number before symbols were stored.
GBuffer const& NumericUnitKey() {
    static GBuffer const cKey = Static("2");
    return cKey;
}

bool IsUnitCode(int code) { return code >= 0 && code < GUnitSupport::cUnitCount; }

// A code that did not come from the table (a stored number, a cast) reads as points.
GUnitSupport::Unit Checked(int code) {
    // For example, a stored 9 or -1 both give cPoints.
    return IsUnitCode(code) ? static_cast<GUnitSupport::Unit>(code) : GUnitSupport::cPoints;
}

UnitInfo const& InfoOf(GUnitSupport::Unit code) { return sUnitInfo[Checked(code)]; }

// A negative count is treated as 0. pt and mm keep the requested count and every other unit gets
// one more, so 2 decimals in inches becomes 3.
int DecimalsFor(GUnitSupport::Unit code, int decimals) {
    if (decimals < 0)
        decimals = 0;
    return code == GUnitSupport::cPoints || code == GUnitSupport::cMillimeters ? decimals : decimals + 1;
}

GString Number(double value, int decimals) {
    GString text;
    text.Set(value, decimals);
    return text;
}

// points in the default unit: the unit is read once, so a size or a rectangle never mixes two.
struct DefaultUnitFormat {
    // Members are initialized in declaration order, so code must stay above factor; factor reads
    // code.
    GUnitSupport::Unit code = GUnitSupport::GetDefaultUnitCode();
    double factor = GUnitSupport::GetFactorForUnitCode(code);

    // For example, 36 points in inches with 2 decimals: 36 / 72 = 0.5, written with at most 3
    // decimals.
    GString Format(double points, int decimals) const { return Number(points / factor, DecimalsFor(code, decimals)); }

    GString Suffix() const {
        GString suffix(" ");
        suffix += GUnitSupport::GetSymbolForUnitCode(code);
        return suffix;
    }
};

// A message's measurement: the default unit with four decimals. A preference that cannot be
// read must not fail the message, so it then shows points.
void FormatMeasurement(double points, GString& out) {
    try {
        GUnitSupport::FormatValueWithUnit(out, points, 4);
    } catch (GMemoryException const&) {
        throw;
    } catch (GException const&) {
        out = Number(points, 4);
        out += GString(" pt");
    }
}

void RegisterTexts() {
    // Each run starts at an explicit id and each -1 takes the next id. Points to Feet are
    // therefore 1300 to 1306 in unit-code order, and rows must follow the enum.
    static GStringPoolDataStruct const sStringPoolData[] = {
        {1300, "Points"},         {-1, "Picas"},          {-1, "Inches"}, {-1, "Centimeters"},
        {-1, "Millimeters"},      {-1, "Meters"},         {-1, "Feet"},   {1325, "Pixels per inch"},
        {1400, "Point"},          {-1, "Pica"},           {-1, "Inch"},   {-1, "Centimeter"},
        {-1, "Millimeter"},       {-1, "Meter"},          {-1, "Foot"},   {1425, "Pixel per inch"},
        {1500, "pt"},             {-1, "p"},              {-1, "in"},     {-1, "cm"},
        {-1, "mm"},               {-1, "m"},              {-1, "ft"},     {1525, "ppi"},
    };
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", sStringPoolData,
                                          static_cast<int>(sizeof sStringPoolData / sizeof sStringPoolData[0]), false);
}

}  // namespace

GBuffer const GUnitSupport::cPrefUnitV3 = Static("UnitV3");
GBuffer const GUnitSupport::cPrefUnitV2 = Static("Unit");

void GUnitSupport::Initialize() {
    if (sInitCount++ > 0)
        return;
    try {
        RegisterTexts();
    } catch (...) {
        --sInitCount;
        throw;
    }
    // Installed only after the texts are registered, so a failed registration leaves no formatter.
    GLngString::SetMeasurementFormatter(&FormatMeasurement);
}

void GUnitSupport::Finalize() {
    // A Finalize without a matching Initialize does nothing, so the count never goes below zero.
    if (sInitCount == 0 || --sInitCount > 0)
        return;
    GLngString::SetMeasurementFormatter(nullptr);
}

void GUnitSupport::SetDefaultUnitCode(Unit code) {
    // Stores the symbol, not the number, so the value can be read back through
    // GetUnitCodeForSymbol.
    GPreferences::Set(-3, GKelvoraGeneralPrefs::cGroupIDGeneralPrefs, cPrefUnitV3, GetSymbolForUnitCode(code));
    GBasicSignals::SendPreferencesChanged();
}

GUnitSupport::Unit GUnitSupport::GetDefaultUnitCode() {
    GBuffer const& group = GKelvoraGeneralPrefs::cGroupIDGeneralPrefs;
    if (GPreferences::Has(group, cPrefUnitV3))
        return GetUnitCodeForSymbol(GPreferences::Get(group, cPrefUnitV3));
    if (GPreferences::Has(group, cPrefUnitV2))
        return GetUnitCodeForSymbol(GPreferences::Get(group, cPrefUnitV2));
    // The oldest form stores a number. It goes through Checked, so a stored 12 reads as points.
    return Checked(GPreferences::Get(group, NumericUnitKey()).GetInt32());
}

GString GUnitSupport::GetDefaultUnitSymbol() { return GetSymbolForUnitCode(GetDefaultUnitCode()); }

double GUnitSupport::GetDefaultUnitFactor() { return GetFactorForUnitCode(GetDefaultUnitCode()); }

GString GUnitSupport::GetSymbolForUnitCode(Unit code) { return GString(InfoOf(code).symbol); }

double GUnitSupport::GetFactorForUnitCode(Unit code) { return InfoOf(code).pointsPerUnit; }

GUnitSupport::Unit GUnitSupport::GetUnitCodeForSymbol(GString const& symbol) {
    // Preset because the two-argument overload leaves code untouched when the symbol is unknown.
    Unit code = cPoints;
    GetUnitCodeForSymbol(symbol, code);
    return code;
}

bool GUnitSupport::GetUnitCodeForSymbol(GString const& symbol, Unit& code) {
    for (int i = 0; i < cUnitCount; ++i) {
        // Linear search over the seven symbols; the first exact match wins.
        if (symbol == GString(sUnitInfo[i].symbol)) {
            code = static_cast<Unit>(i);
            return true;
        }
    }
    return false;
}

GUnitSupport::Unit GUnitSupport::GetUnitForIndex(int index) {
    // Display order is not code order. For example, index 3 gives cFeet, code 6.
    static Unit const cDisplayOrder[cUnitCount] = {cPoints, cPicas, cInches, cFeet, cMillimeters, cCentimeters, cMeters};
    return IsUnitCode(index) ? cDisplayOrder[index] : cPoints;
}

void GUnitSupport::FormatValueWithUnit(GString& out, double points, int decimals) {
    // The unit is read once, so the number and the suffix always agree.
    DefaultUnitFormat const unit;
    out = unit.Format(points, decimals);
    out += unit.Suffix();
}

GString GUnitSupport::FormatValueWithUnit(double points, int decimals) {
    GString out;
    FormatValueWithUnit(out, points, decimals);
    return out;
}

void GUnitSupport::FormatValueWithoutUnit(GString& out, double points, int decimals) {
    out = DefaultUnitFormat().Format(points, decimals);
}

GString GUnitSupport::FormatValueWithoutUnit(double points, int decimals) {
    GString out;
    FormatValueWithoutUnit(out, points, decimals);
    return out;
}

GString GUnitSupport::FormatValueWithUnit(GSizeBase<double> const& size, int decimals) {
    DefaultUnitFormat const unit;
    GString out("(");
    out += unit.Format(size.GetWidth(), decimals);
    out += GString(", ");
    out += unit.Format(size.GetHeight(), decimals);
    out += GString(")");
    out += unit.Suffix();
    return out;
}

GString GUnitSupport::FormatValueWithUnit(GRectBase<double> const& rect, int decimals) {
    DefaultUnitFormat const unit;
    // Stored coordinates 10, 20, 30, 40 appear in the order 10, 30, 20, 40.
    static int const cOrder[] = {0, 2, 1, 3};
    GString out("(");
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            out += GString(", ");
        out += unit.Format(rect.Get(cOrder[i]), decimals);
    }
    out += GString(")");
    out += unit.Suffix();
    return out;
}

void GUnitSupport::FormatValueToPointsWithoutUnit(GString& out, double value, Unit code) {
    // Converts into points, independent of the default unit. For example, 2 in code cInches gives
    // 2 × 72 = 144.
    out = GString(value * GetFactorForUnitCode(code));
}

GString GUnitSupport::FormatValueToPointsWithoutUnit(double value, Unit code) {
    GString out;
    FormatValueToPointsWithoutUnit(out, value, code);
    return out;
}
