// The unit spin box in a real application: typed expressions, the range, the forced-text state,
// the display in the default unit and its change.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <cmath>
#include <limits>

#include "services/units/GUnitSupport.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

namespace {

// Points in one millimetre.
constexpr double cMM = 72 / 25.4;

// Every box reads the default unit, a shared setting, so each test starts and ends in points and
// no unit change carries into the next test.
class UnitSpinBox : public ::testing::Test {
protected:
    void SetUp() override { GUnitSupport::SetDefaultUnitCode(GUnitSupport::cPoints); }
    void TearDown() override { GUnitSupport::SetDefaultUnitCode(GUnitSupport::cPoints); }

    // Types the text into the field as a user would, and finishes the edit with Return.
    static void Type(GQUIUnitSpinBox& box, QString const& text) {
        // Selecting all and deleting first empties the field, so the typed text replaces the old
        // one instead of joining it.
        Edit(box)->selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        // Each character goes in as a key press, so the validator sees every partial text and can
        // refuse a character along the way.
        QTest::keyClicks(&box, text);
        QTest::keyClick(&box, Qt::Key_Return);
    }
    static QLineEdit* Edit(GQUIUnitSpinBox& box) { return box.findChild<QLineEdit*>(); }
    static QString Shown(GQUIUnitSpinBox& box) { return Edit(box)->text(); }
};

}  // namespace

// The defaults are a range of ±999999999999 points, four decimals, a step of 1 and no buttons;
// with the buttons hidden the Up key does not step, and once arrows are shown it steps by 1.
TEST_F(UnitSpinBox, StartsInPointsWithoutButtons) {
    GQUIUnitSpinBox box;
    EXPECT_EQ(-999999999999.0, box.minimum());
    EXPECT_EQ(999999999999.0, box.maximum());
    EXPECT_EQ(4, box.decimals());
    EXPECT_EQ(1.0, box.singleStep());
    EXPECT_FALSE(box.keyboardTracking());
    EXPECT_EQ(QAbstractSpinBox::NoButtons, box.buttonSymbols());
    box.setValue(5);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(5.0, box.value()) << "no stepping while the buttons are hidden";
    box.setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(6.0, box.value());
}

TEST_F(UnitSpinBox, TypedExpressionsBecomePoints) {
    GQUIUnitSpinBox box;
    struct Case {
        char const* typed;
        double points;
        char const* shown;
    };
    // "10 * 2mm" is 20 × 72 / 25.4 = 56.69291… points, shown to four decimals; trailing zeros are
    // dropped, so "12,5" shows as "12.5 pt", and an empty field reads as 0.
    for (Case c : {Case{"1in + 2pt", 74, "74 pt"}, Case{"12,5", 12.5, "12.5 pt"}, Case{"1p6", 18, "18 pt"},
                   Case{"5 - 3", 2, "2 pt"}, Case{"10 * 2mm", 56.6929, "56.6929 pt"}, Case{"", 0, "0 pt"}}) {
        Type(box, QString::fromUtf8(c.typed));
        EXPECT_NEAR(c.points, box.value(), 1e-4) << c.typed;
        EXPECT_EQ(QString(c.shown), Shown(box)) << c.typed;
    }
}

// In every unit the value a typed text leaves is the one the field then shows, read back: it is
// rounded once, to what is shown, so a check of the value and the text never disagree.
TEST_F(UnitSpinBox, ATypedValueIsTheOneTheFieldShows) {
    // An empty shown text leaves the display unchecked; points is the exact value expected.
    struct Case {
        GUnitSupport::Unit unit;
        char const* typed;
        char const* shown;
        double points;
    };
    // The value is rounded once: "15.2401cm" is 15.2401 × 72 / 2.54 = 432.00283 points and is held
    // as 432.003, while "152.40001mm" is 432.00003 points and comes to 432.
    for (Case c : {Case{GUnitSupport::cPoints, "432.00001pt", "432 pt", 432},
                   Case{GUnitSupport::cPoints, "432.00006pt", "432.0001 pt", 432.0001},
                   Case{GUnitSupport::cMillimeters, "152.40001mm", "152.4 mm", 432},
                   Case{GUnitSupport::cMillimeters, "152.4mm", "152.4 mm", 432},
                   Case{GUnitSupport::cCentimeters, "15.240001cm", "15.24 cm", 432},
                   Case{GUnitSupport::cCentimeters, "15.2401cm", "15.2401 cm", 432.003},
                   Case{GUnitSupport::cInches, "6.000001in", "6 in", 432},
                   Case{GUnitSupport::cPicas, "36.00001p", "", 432}, Case{GUnitSupport::cPicas, "36.0001p", "", 432.001}}) {
        SCOPED_TRACE(c.typed);
        GUnitSupport::SetDefaultUnitCode(c.unit);
        GQUIUnitSpinBox box;
        Type(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.points, box.value());
        // Reading the shown text back, and rounding the value again, must both give the value
        // unchanged.
        EXPECT_EQ(box.value(), box.valueFromText(Shown(box))) << Shown(box).toStdString();
        EXPECT_EQ(box.value(), box.ShownValue(box.value()));
        if (c.shown[0] != '\0') {
            EXPECT_EQ(QString(c.shown), Shown(box));
        }
    }
}

TEST_F(UnitSpinBox, AnEleventhTermCannotBeTyped) {
    GQUIUnitSpinBox box;
    // Nine ones plus the 12 formed at the end add up to 21.
    Type(box, "1+1+1+1+1+1+1+1+1+1+2");
    EXPECT_EQ(21.0, box.value()) << "the eleventh \"+\" is refused, its digit joins the tenth number";
    int pos = 0;
    QString eleven = "1+1+1+1+1+1+1+1+1+1+1";
    EXPECT_EQ(QValidator::Invalid, box.validate(eleven, pos));
}

// Results outside the range are clamped to it at either end, whether they come from typing,
// forceValue or forceText with a number. For example, 2000000000000 becomes 999999999999, and
// after setMinimum(0) "1in - 2in", which is -72 points, becomes 0.
TEST_F(UnitSpinBox, ValuesAreBoundedByTheRangeACallerSets) {
    GQUIUnitSpinBox box;
    Type(box, "2000000000000");
    EXPECT_EQ(999999999999.0, box.value());
    Type(box, "-5");
    EXPECT_EQ(-5.0, box.value());
    box.setMinimum(0);
    Type(box, "-5");
    EXPECT_EQ(0.0, box.value());
    Type(box, "1in - 2in");
    EXPECT_EQ(0.0, box.value());
    box.forceValue(-3);
    EXPECT_EQ(0.0, box.value());
    box.forceText("-3");
    EXPECT_EQ(0.0, box.value());
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cCentimeters);
    EXPECT_EQ(0.0, box.value());
}

// A change of the default unit redraws an existing box with the same 72 points; its decimals
// (three for centimetres and picas, four otherwise) and its step follow the unit, the step being
// the unit's factor.
TEST_F(UnitSpinBox, TheDefaultUnitChangeShowsTheSameLengthAgain) {
    GQUIUnitSpinBox box;
    box.setValue(72);
    EXPECT_EQ(QString("72 pt"), Shown(box));
    struct Case {
        GUnitSupport::Unit unit;
        char const* shown;
        int decimals;
    };
    for (Case c : {Case{GUnitSupport::cInches, "1 in", 4}, Case{GUnitSupport::cMillimeters, "25.4 mm", 4},
                   Case{GUnitSupport::cCentimeters, "2.54 cm", 3}, Case{GUnitSupport::cPicas, "6 p", 3},
                   Case{GUnitSupport::cFeet, "0.08333 ft", 4}, Case{GUnitSupport::cPoints, "72 pt", 4}}) {
        GUnitSupport::SetDefaultUnitCode(c.unit);
        EXPECT_EQ(72.0, box.value()) << c.shown;
        EXPECT_EQ(QString(c.shown), Shown(box));
        EXPECT_EQ(c.decimals, box.decimals()) << c.shown;
        EXPECT_EQ(GUnitSupport::GetFactorForUnitCode(c.unit), box.singleStep()) << c.shown;
    }
    // Afterwards a bare typed number is read in the new unit.
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cMillimeters);
    Type(box, "10");
    EXPECT_NEAR(10 * cMM, box.value(), 1e-4) << "a number without a symbol is in the default unit";
}

// A forced text survives a unit change, and valueFromText reads 0 while it stands, though the
// value stays 10; setValue ends it, as does a typed edit that differs.
TEST_F(UnitSpinBox, ForcedTextStaysThroughAUnitChangeAndEndsWithANewValue) {
    GQUIUnitSpinBox box;
    box.setValue(10);
    box.forceText("Mixed");
    EXPECT_TRUE(box.IsForcedText());
    EXPECT_EQ(QString("Mixed"), Shown(box));
    EXPECT_EQ(10.0, box.value());
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cMillimeters);
    EXPECT_EQ(QString("Mixed"), Shown(box));
    EXPECT_EQ(0.0, box.valueFromText("25"));
    box.setValue(cMM);
    EXPECT_FALSE(box.IsForcedText());
    EXPECT_EQ(QString("1 mm"), Shown(box));

    box.forceText("Mixed");
    Type(box, "3mm");
    EXPECT_FALSE(box.IsForcedText()) << "an edit that differs ends the state";
    EXPECT_NEAR(3 * cMM, box.value(), 1e-4);
}

TEST_F(UnitSpinBox, ForcingNumbersTakesPoints) {
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cMillimeters);
    GQUIUnitSpinBox box;
    box.forceText("12.5");
    EXPECT_FALSE(box.IsForcedText());
    EXPECT_EQ(12.5, box.value());
    box.forceValue(7);
    EXPECT_EQ(7.0, box.value());
    box.forceValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(box.IsForcedText());
    EXPECT_EQ(QString::number(std::nan(""), 'g', 6), Shown(box));
    EXPECT_EQ(7.0, box.value());
}

// clear leaves a value of 0 under an empty, forced text.
TEST_F(UnitSpinBox, ClearLeavesZeroAndAnEmptyField) {
    GQUIUnitSpinBox box;
    box.setValue(12);
    box.clear();
    EXPECT_EQ(0.0, box.value());
    EXPECT_TRUE(Shown(box).isEmpty());
    EXPECT_TRUE(box.IsForcedText());
}

// ValueChanged carries the value in points, once per change: setValue(3) out of a forced text
// emits 3, and typing "1in" emits 72.
TEST_F(UnitSpinBox, EveryValueChangeIsPassedOnWithTheCurrentValue) {
    GQUIUnitSpinBox box;
    QSignalSpy spy(&box, &GQUIUnitSpinBox::ValueChanged);
    box.forceText("Mixed");
    box.setValue(3);
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(3.0, spy.at(0).at(0).toDouble());
    EXPECT_FALSE(box.IsForcedText());
    Type(box, "1in");
    ASSERT_EQ(2, spy.count());
    EXPECT_EQ(72.0, spy.at(1).at(0).toDouble());
}
