// The length expressions: their values under several default units, the input check, and the
// cost of long texts.
#include <gtest/gtest.h>

#include <string>

#include "services/units/GUnitSupport.h"
#include "ui/widgets/GQUIUnitExpression.h"

namespace {

// Points in one inch, millimetre and centimetre, so every expected value below is in points: "2mm
// * 3in" expects 6 * cMM, about 17.01.
constexpr double cInch = 72;
constexpr double cMM = 72 / 25.4;
constexpr double cCM = 72 / 2.54;

struct Case {
    char const* text;
    double points;
};

// One const expression evaluates every case; the tolerance of 1e-9 allows for the rounding in
// factors such as 72 / 25.4, and a failure names the text and the unit.
void ExpectValues(GUnitSupport::Unit unit, std::vector<Case> const& cases) {
    GQUIUnitExpression const expression;
    for (Case const& c : cases)
        EXPECT_NEAR(c.points, expression.Evaluate(QString::fromUtf8(c.text), unit), 1e-9)
            << "\"" << c.text << "\" in unit " << unit;
}

}  // namespace

// A comma reads as a decimal point, symbols ignore case, and "1p6" is one pica and six points, 12
// + 6 = 18. In a product or quotient the first symbol met gives the unit and the other side counts
// as a plain number: "2mm / 2in" is 1 mm. Reading stops at what cannot continue the expression, so
// "2 | 3" keeps 2, and "10 / 0" leaves the dividend, 10.
TEST(UnitExpression, ValuesWithPointsAsTheDefaultUnit) {
    ExpectValues(GUnitSupport::cPoints,
                 {
                     {"10", 10},
                     {"12,5", 12.5},
                     {"12.5", 12.5},
                     {"1in + 2pt", 74},
                     {"10 * 2mm", 20 * cMM},
                     {"2mm * 3in", 6 * cMM},
                     {"5-3", 2},
                     {"5 -3", 2},
                     {"5 - 3", 2},
                     {"- 3", -3},
                     {"-3", -3},
                     {"10 / 0", 10},
                     {"10 / 4", 2.5},
                     {"1p6", 18},
                     {"1p 6pt", 18},
                     {"", 0},
                     {"   ", 0},
                     {"2 | 3", 2},
                     {"1PT + 1Mm", 1 + cMM},
                     {"2IN", 2 * cInch},
                     {"1ft", 864},
                     {"1m", 100 * cCM},
                     {"5 + pt 7", 5},
                     {".5in", 36},
                     {"3,", 3},
                     {"+", 0},
                     {"-", 0},
                     {".", 0},
                     {"2cm * 2 * 2", 8 * cCM},
                     {"10 / 2mm", 5 * cMM},
                     {"2mm / 2in", cMM},
                     {"- 1in + 2", -70},
                     {"1 - - 2", 3},
                     {"1+2+3+4+5+6+7+8+9+10", 55},
                     {"7 garbage", 7},
                 });
}

// With millimetres as the default, the bare six of "1p6" is 6 mm too, and "2 * 3" is 6 mm: the
// unit is applied once to a product, not to each factor.
TEST(UnitExpression, ANumberWithoutASymbolIsInTheDefaultUnit) {
    ExpectValues(GUnitSupport::cMillimeters, {
                                                 {"10", 10 * cMM},
                                                 {"10 * 2mm", 20 * cMM},
                                                 {"1in + 2pt", 74},
                                                 {"1p6", 12 + 6 * cMM},
                                                 {"- 3", -3 * cMM},
                                                 {"2 * 3", 6 * cMM},
                                             });
    // In inches, "0,5" is half of 72, so 36 points, as is "1in / 2".
    ExpectValues(GUnitSupport::cInches, {
                                            {"1", cInch},
                                            {"2 * 3", 6 * cInch},
                                            {"10 * 2mm", 20 * cMM},
                                            {"1in / 2", 36},
                                            {"0,5", 36},
                                        });
    // In picas the bare six of "1p6" is six picas, so 12 + 72 points, and "2" is 2 × 12 = 24.
    ExpectValues(GUnitSupport::cPicas, {{"1p6", 12 + 72}, {"2", 24}, {"1,5", 18}});
}

// Validate allows at most ten terms, joined by operators or by spaces, so an eleventh makes the
// text Invalid. A text that may still grow into a unit symbol, as "2c" into cm, is Intermediate,
// while "2x", "2cmx" and the exponent of "1e5" are Invalid. Texts that Evaluate reads only in
// part, like "2 | 3" or "1..2", are still Acceptable.
TEST(UnitExpression, TheInputCheck) {
    GQUIUnitExpression const expression;
    struct Check {
        char const* text;
        QValidator::State state;
    };
    for (Check c : {Check{"", QValidator::Acceptable}, Check{"12,5 mm", QValidator::Acceptable},
                    Check{"1+1+1+1+1+1+1+1+1+1", QValidator::Acceptable},
                    Check{"1+1+1+1+1+1+1+1+1+1+1", QValidator::Invalid}, Check{"1 2 3 4 5 6 7 8 9 10", QValidator::Acceptable},
                    Check{"1 2 3 4 5 6 7 8 9 10 11", QValidator::Invalid}, Check{"2c", QValidator::Intermediate},
                    Check{"2 F", QValidator::Intermediate}, Check{"2i", QValidator::Intermediate},
                    Check{"2x", QValidator::Invalid}, Check{"2cmx", QValidator::Invalid}, Check{"1e5", QValidator::Invalid},
                    Check{"5 - 3", QValidator::Acceptable}, Check{"2 | 3", QValidator::Acceptable},
                    Check{"1p6", QValidator::Acceptable}, Check{"2mmm", QValidator::Acceptable},
                    Check{"1/2*3+4", QValidator::Acceptable}, Check{"1..2", QValidator::Acceptable},
                    Check{"ptptptptptptptptptptpt", QValidator::Invalid}}) {
        EXPECT_EQ(c.state, expression.Validate(QString::fromUtf8(c.text))) << c.text;
    }
}

TEST(UnitExpression, LongTextsAreReadInOnePass) {
    // A pattern of ten optional number terms backtracks without end on texts like these; the
    // reader takes each once (a regression shows as this case running into its timeout).
    GQUIUnitExpression const expression;
    // A million digits make one term, so the text is Acceptable, yet the "x" after them is still
    // reached and makes it Invalid.
    QString const digits(1000000, QLatin1Char('7'));
    EXPECT_EQ(QValidator::Acceptable, expression.Validate(digits));
    EXPECT_EQ(QValidator::Invalid, expression.Validate(digits + "x"));
    // A million sevens are far beyond the largest double; the check needs only a value above
    // 1e300.
    EXPECT_GT(expression.Evaluate(digits, GUnitSupport::cPoints), 1e300);
    // 400 nines already exceed the largest double, about 1.8e308.
    EXPECT_EQ(0.0, expression.Evaluate(QString(400, QLatin1Char('9')) + " * 0", GUnitSupport::cPoints))
        << "an overflow times 0 is not a number, and reads as 0";
    // Half a million space-separated ones are far past ten terms; both this and the run of signs
    // are refused.
    QString const spaced = QString(" 1").repeated(500000);
    EXPECT_EQ(QValidator::Invalid, expression.Validate(spaced));
    QString const signs = QString("-").repeated(1000000);
    EXPECT_EQ(QValidator::Invalid, expression.Validate(signs));
}

// NumberValue reads the text between the two positions: a lone sign, a lone dot or nothing give 0,
// a comma counts as a point, and "7." reads as 7.
TEST(UnitExpression, NumbersReadAsTheirNumericPrefix) {
    struct Number {
        char const* text;
        double value;
    };
    for (Number n : {Number{"12", 12}, Number{"-12.5", -12.5}, Number{"+3", 3}, Number{".25", 0.25}, Number{"7.", 7},
                     Number{"-", 0}, Number{".", 0}, Number{"", 0}, Number{"0,5", 0.5}}) {
        QString const text = QString::fromUtf8(n.text);
        EXPECT_EQ(n.value, GQUIUnitExpression::NumberValue(text, 0, text.size())) << n.text;
    }
}
