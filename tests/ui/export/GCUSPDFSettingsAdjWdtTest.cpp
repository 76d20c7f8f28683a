// The PDF adjustments panel against a real package preference file: loading, the enabling rules
// of the bleed controls, the all-marks box with the options frame collapsed and the bleed mark
// hidden, lengths that must not go negative, and package bleeds that must not be lost.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <map>
#include <string>

#include "plugin/settings/GGPCPluginCSSettings.h"
#include "services/preferences/GPrefFileModule.h"
#include "services/units/GUnitSupport.h"
#include "support/PrefTestText.h"
#include "support/ScopedTempFolder.h"
#include "ui/export/GCUSPDFSettingsAdjWdt.h"
#include "ui/frames/GQUICollapsibleFrame.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

using namespace preftest;
using Settings = GGPCPluginCSSettings;

namespace {

using Values = std::map<std::string, std::string>;

// The five printer-mark boxes that allMarksCheck governs. The tests loop over them to check that
// one click on the all-marks box sets or clears every one.
constexpr char const* cMarks[] = {"cropMarksCheck", "bleedMarksCheck", "registrationMarksCheck", "colorBarsCheck",
                                  "pageInfoCheck"};

// Each test gets a fresh temporary folder, so the preference file at mPath starts absent. Write,
// Load, Save and Stored each reopen it by path, so no module object is shared between steps.
class Adjustments : public ::testing::Test {
protected:
    // Expected lengths are in points ("9 pt", or "74.000000" for 1in + 2pt), so the default unit
    // is reset before each test. ALengthFieldShowsItsWholeText switches it to millimetres.
    void SetUp() override { GUnitSupport::SetDefaultUnitCode(GUnitSupport::cPoints); }

    // The package's project preferences, as a file of their own.
    void Write(Values const& values) {
        // A new module on each call. Values go into the plug-in settings group, and WriteDict puts
        // them in the file before the panel loads it.
        GPrefFileModule file(P(mPath), Unicode());
        for (auto const& [key, value] : values)
            file.Set(Settings::cPluginSettingsGroup, B(key), T(value));
        file.WriteDict();
    }
    // Reads back one key as the text the file holds, e.g. "74.000000". A fresh module rereads
    // whatever Save last wrote.
    std::string Stored(char const* key) const {
        GPrefFileModule file(P(mPath), Unicode());
        return U8(file.Get(Settings::cPluginSettingsGroup, B(key)));
    }
    void Load(GCUSPDFSettingsAdjWdt& panel) const {
        // Settings are built from a freshly opened file, so a panel loaded twice in one test sees
        // the latest Write each time.
        GPrefFileModule file(P(mPath), Unicode());
        panel.LoadSettings(Settings(file));
    }
    void Save(GCUSPDFSettingsAdjWdt const& panel) const {
        GPrefFileModule file(P(mPath), Unicode());
        // GetSettings fills the settings wrapped around the module, and WriteDict persists them.
        // Keys the panel does not write keep what the file already had.
        Settings settings(file);
        panel.GetSettings(settings);
        file.WriteDict();
    }

    template <class T>
    static T* Find(QWidget& panel, char const* name) {
        T* child = panel.findChild<T*>(name);
        // A missing child fails the test with its name but still returns null, so a caller that
        // dereferences it can still crash.
        EXPECT_NE(nullptr, child) << name;
        return child;
    }
    static QCheckBox* Box(QWidget& panel, char const* name) { return Find<QCheckBox>(panel, name); }
    // On the box's indicator: a box in a layout may be wider than what it reacts to.
    static void Click(QWidget& panel, char const* name) {
        QCheckBox* box = Box(panel, name);
        // x = 6 lands on the indicator at the box's left edge, and y is the vertical middle.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }
    static void Type(QWidget& panel, char const* name, QString const& text) {
        auto* field = Find<GQUIUnitSpinBox>(panel, name);
        // Selecting all and deleting clears the old text, so the typed text replaces it rather
        // than being appended. Return then commits the entry, so expressions such as "1in + 2pt"
        // are evaluated.
        field->findChild<QLineEdit*>()->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static double Value(QWidget& panel, char const* name) { return Find<GQUIUnitSpinBox>(panel, name)->value(); }
    static void Show(QWidget& widget) {
        widget.show();
        // Clicks and visibility checks need an exposed window. The ASSERT returns only from Show,
        // not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    // Declared before mPath, so the folder exists when mPath is built from it.
    ScopedTempFolder mFolder;
    std::string mPath = mFolder / "Project.prefs";
};

}  // namespace

// Every other test finds controls by these object names, so a renamed control fails here first.
TEST_F(Adjustments, EveryControlHasItsName) {
    GCUSPDFSettingsAdjWdt panel;
    for (char const* name : {"bleedCheck", "useDocBleedCheck", "includeSlugCheck", "printSpreadsCheck", "allMarksCheck",
                             "cropMarksCheck", "bleedMarksCheck", "registrationMarksCheck", "colorBarsCheck",
                             "pageInfoCheck"})
        EXPECT_NE(nullptr, panel.findChild<QCheckBox*>(name)) << name;
    EXPECT_NE(nullptr, panel.findChild<GQUIUnitSpinBox*>("bleedAmount"));
    EXPECT_NE(nullptr, panel.findChild<GQUIUnitSpinBox*>("offsetAmount"));
    EXPECT_NE(nullptr, panel.findChild<QComboBox*>("weightCombo"));
}

TEST_F(Adjustments, DocumentBleedLoadsCheckedAndUncheckingBleedWritesNone) {
    // "BleedUseDocSettingsSet" loads with both bleed and the document box checked and the amount
    // greyed out, yet the amount still shows BleedTopValue 9.
    Write({{"BleedChoice", "BleedUseDocSettingsSet"}, {"BleedTopValue", "9.000000"}});
    GCUSPDFSettingsAdjWdt panel;
    Show(panel);
    Load(panel);
    EXPECT_TRUE(Box(panel, "bleedCheck")->isChecked());
    EXPECT_TRUE(Box(panel, "useDocBleedCheck")->isChecked());
    EXPECT_TRUE(Box(panel, "useDocBleedCheck")->isEnabled());
    EXPECT_FALSE(Find<GQUIUnitSpinBox>(panel, "bleedAmount")->isEnabled());
    EXPECT_EQ(9.0, Value(panel, "bleedAmount"));

    // Unchecking the document box enables the amount and saves "BleedValueSet". Unchecking bleed
    // then disables both dependent controls and saves "BleedNotSet".
    Click(panel, "useDocBleedCheck");
    EXPECT_TRUE(Find<GQUIUnitSpinBox>(panel, "bleedAmount")->isEnabled());
    Save(panel);
    EXPECT_EQ("BleedValueSet", Stored("BleedChoice"));

    Click(panel, "bleedCheck");
    EXPECT_FALSE(Box(panel, "useDocBleedCheck")->isEnabled());
    EXPECT_FALSE(Find<GQUIUnitSpinBox>(panel, "bleedAmount")->isEnabled());
    Save(panel);
    EXPECT_EQ("BleedNotSet", Stored("BleedChoice"));
}

// Worked number: 1 in is 72 pt, plus 2 pt gives 74. That value is written to all four sides,
// although the file held only top and bottom.
TEST_F(Adjustments, ATypedBleedGoesToAllFourSides) {
    Write({{"BleedChoice", "BleedValueSet"}, {"BleedTopValue", "9.000000"}, {"BleedBottomValue", "9.000000"}});
    GCUSPDFSettingsAdjWdt panel;
    Show(panel);
    Load(panel);
    Type(panel, "bleedAmount", "1in + 2pt");
    Save(panel);
    for (char const* key : {"BleedTopValue", "BleedBottomValue", "BleedInsideValue", "BleedOutsideValue"})
        EXPECT_EQ("74.000000", Stored(key)) << key;
}

// A package may give each side its own bleed; the panel shows only the top one, so as long as the
// user leaves the field alone the four stay as the package has them.
TEST_F(Adjustments, UnequalPackageBleedsSurviveAnUntouchedField) {
    // "BleedNotSet" makes the bleed box start unchecked. The four unequal sides must survive
    // checking it.
    Write({{"BleedChoice", "BleedNotSet"},
           {"BleedTopValue", "9.000000"},
           {"BleedBottomValue", "3.000000"},
           {"BleedInsideValue", "4.250000"},
           {"BleedOutsideValue", "5.000000"}});
    GCUSPDFSettingsAdjWdt panel;
    Show(panel);
    Load(panel);
    // The field shows the top one; its tool tip tells the four that the export will use.
    EXPECT_EQ(9.0, Value(panel, "bleedAmount"));
    // Newlines are replaced so each phrase such as "inside 4.25 pt" can match even when the tip
    // breaks across lines.
    QString const tip = Find<GQUIUnitSpinBox>(panel, "bleedAmount")->toolTip().replace('\n', ' ');
    for (char const* side : {"top 9 pt", "bottom 3 pt", "inside 4.25 pt", "outside 5 pt"})
        EXPECT_TRUE(tip.contains(side)) << side << " in " << tip.toStdString();
    // Checking bleed is not an edit of the field, so the four sides are saved exactly as loaded.
    Click(panel, "bleedCheck");
    Save(panel);
    EXPECT_EQ("BleedValueSet", Stored("BleedChoice"));
    EXPECT_EQ("9.000000", Stored("BleedTopValue"));
    EXPECT_EQ("3.000000", Stored("BleedBottomValue"));
    EXPECT_EQ("4.250000", Stored("BleedInsideValue"));
    EXPECT_EQ("5.000000", Stored("BleedOutsideValue"));

    // Typing, even the value shown, makes the field the bleed of every side.
    for (char const* typed : {"9", "6"}) {
        // BleedChoice is not rewritten here, so the value saved just before stays in the file.
        Write({{"BleedTopValue", "9.000000"},
               {"BleedBottomValue", "3.000000"},
               {"BleedInsideValue", "4.250000"},
               {"BleedOutsideValue", "5.000000"}});
        // Reloading the same panel must reset its typed state, or the previous pass through the
        // loop could decide the result.
        Load(panel);
        Type(panel, "bleedAmount", typed);
        // Once anything is typed, the tip about unequal sides clears. Typing 9, equal to the top
        // side, still saves 9.000000 to all four.
        EXPECT_EQ("", Find<GQUIUnitSpinBox>(panel, "bleedAmount")->toolTip().toStdString()) << typed;
        Save(panel);
        for (char const* key : {"BleedTopValue", "BleedBottomValue", "BleedInsideValue", "BleedOutsideValue"})
            EXPECT_EQ(std::string(typed) + ".000000", Stored(key)) << key;
    }

    // Equal bleeds need no word.
    Write({{"BleedTopValue", "2.000000"},
           {"BleedBottomValue", "2.000000"},
           {"BleedInsideValue", "2.000000"},
           {"BleedOutsideValue", "2.000000"}});
    Load(panel);
    EXPECT_EQ("", Find<GQUIUnitSpinBox>(panel, "bleedAmount")->toolTip().toStdString());
}

TEST_F(Adjustments, NegativeAndDamagedLengthsNeverReachTheSettings) {
    // Top -5, bottom nan and offset -inf all load as 0. On save, the field's 0 also overwrites
    // inside and outside, which were 2.
    Write({{"BleedChoice", "BleedValueSet"},
           {"BleedTopValue", "-5.000000"},
           {"BleedBottomValue", "nan"},
           {"BleedInsideValue", "2.000000"},
           {"BleedOutsideValue", "2.000000"},
           {"MarkOffset", "-inf"}});
    GCUSPDFSettingsAdjWdt panel;
    Show(panel);
    Load(panel);
    EXPECT_EQ(0.0, Value(panel, "bleedAmount"));
    EXPECT_EQ(0.0, Value(panel, "offsetAmount"));
    Save(panel);
    for (char const* key : {"BleedTopValue", "BleedBottomValue", "BleedInsideValue", "BleedOutsideValue", "MarkOffset"})
        EXPECT_EQ("0.000000", Stored(key)) << key;

    // A package with a sound bleed but a bad other side is written whole from the field.
    Write({{"BleedTopValue", "3.000000"}, {"BleedBottomValue", "-1.000000"}});
    Load(panel);
    Save(panel);
    EXPECT_EQ("3.000000", Stored("BleedBottomValue"));

    // Each of these texts would give a negative length. Both fields clamp to 0, and 0.000000
    // reaches the file.
    for (char const* typed : {"-3", "2 - 7", "- 1in"}) {
        Type(panel, "bleedAmount", typed);
        Type(panel, "offsetAmount", typed);
        EXPECT_EQ(0.0, Value(panel, "bleedAmount")) << typed;
        Save(panel);
        EXPECT_EQ("0.000000", Stored("BleedTopValue")) << typed;
        EXPECT_EQ("0.000000", Stored("MarkOffset")) << typed;
    }
}

TEST_F(Adjustments, OneMarkCheckedMakesAllMarksPartlyCheckedAndCounted) {
    // An empty map still creates the file, with no keys, so every mark loads unchecked.
    Write({});
    GCUSPDFSettingsAdjWdt panel;
    Show(panel);
    Load(panel);
    QCheckBox* all = Box(panel, "allMarksCheck");
    EXPECT_EQ(Qt::Unchecked, all->checkState());
    // One mark makes all-marks partly checked. PrinterMarks is then saved true, with only Trim
    // true and Bleed false.
    Click(panel, "cropMarksCheck");
    EXPECT_EQ(Qt::PartiallyChecked, all->checkState());
    Save(panel);
    EXPECT_EQ("true", Stored("PrinterMarks"));
    EXPECT_EQ("true", Stored("Trim"));
    EXPECT_EQ("false", Stored("Bleed"));

    for (char const* mark : {"bleedMarksCheck", "registrationMarksCheck", "colorBarsCheck", "pageInfoCheck"})
        Click(panel, mark);
    EXPECT_EQ(Qt::Checked, all->checkState());
    // With all five checked the box is not tristate, so the user's own clicks never put it into
    // the partial state.
    EXPECT_FALSE(all->isTristate());
    Click(panel, "pageInfoCheck");
    EXPECT_EQ(Qt::PartiallyChecked, all->checkState());
    // A click on the partly checked box checks every mark.
    Click(panel, "allMarksCheck");
    EXPECT_EQ(Qt::Checked, all->checkState());
    for (char const* mark : cMarks)
        EXPECT_TRUE(Box(panel, mark)->isChecked()) << mark;
    Click(panel, "allMarksCheck");
    for (char const* mark : cMarks)
        EXPECT_FALSE(Box(panel, mark)->isChecked()) << mark;
    Save(panel);
    // With no mark left checked, PrinterMarks is saved false.
    EXPECT_EQ("false", Stored("PrinterMarks"));
}

// The options frame of the export dialog starts collapsed, and the panel is loaded before the
// dialog is first shown: the bleed mark still counts, and "All Printer's Marks" still sets it.
TEST_F(Adjustments, TheBleedMarkCountsWhileTheFrameIsCollapsed) {
    // Four marks on, the bleed mark off.
    Values const fourMarks{{"PrinterMarks", "true"},    {"Trim", "true"}, {"PrinterRegistration", "true"},
                           {"ColorBars", "true"},       {"PageInfo", "true"}, {"Bleed", "false"}};
    Write(fourMarks);
    GQUICollapsibleFrame frame(nullptr, "Options", "Options", true, 0);
    auto* panel = new GCUSPDFSettingsAdjWdt;
    frame.SetMainPane(panel);
    // Collapsed before the first show, so the bleed box is hidden only because its parent frame
    // is, not through ShowBleedMarks.
    frame.SetExpandState(false);
    Show(frame);
    ASSERT_FALSE(Box(*panel, "bleedMarksCheck")->isVisible());
    Load(*panel);
    // Partial, because the hidden bleed box still counts as an unchecked mark; skipping it would
    // make the four read as all checked.
    EXPECT_EQ(Qt::PartiallyChecked, Box(*panel, "allMarksCheck")->checkState());

    // setChecked from code rather than a click, since hidden boxes cannot be clicked. The cascade
    // must still reach the bleed box.
    Box(*panel, "allMarksCheck")->setChecked(true);
    EXPECT_TRUE(Box(*panel, "bleedMarksCheck")->isChecked());
    Box(*panel, "allMarksCheck")->setChecked(false);
    EXPECT_FALSE(Box(*panel, "bleedMarksCheck")->isChecked());
    Save(*panel);
    EXPECT_EQ("false", Stored("Bleed"));

    // Never shown at all.
    Write(fourMarks);
    // The same partial state must come from a panel that was never made visible.
    GCUSPDFSettingsAdjWdt unshown;
    Load(unshown);
    EXPECT_EQ(Qt::PartiallyChecked, Box(unshown, "allMarksCheck")->checkState());
}

TEST_F(Adjustments, AHiddenBleedMarkIsLeftAsItWasAndDoesNotCount) {
    Write({{"Trim", "true"}, {"PrinterRegistration", "true"}, {"ColorBars", "true"}, {"Bleed", "true"}});
    GCUSPDFSettingsAdjWdt panel;
    // Unlike the collapsed frame, ShowBleedMarks(false) takes the bleed mark out of the count, and
    // all-marks leaves it as loaded.
    panel.ShowBleedMarks(false);
    Show(panel);
    Load(panel);
    // Trim, registration and colour bars on, page info off gives partial. Clicking page info
    // completes the four shown marks, so the box reads checked.
    EXPECT_EQ(Qt::PartiallyChecked, Box(panel, "allMarksCheck")->checkState());
    Click(panel, "pageInfoCheck");
    EXPECT_EQ(Qt::Checked, Box(panel, "allMarksCheck")->checkState());
    // Unchecking through all-marks clears the four shown marks but keeps Bleed true. PrinterMarks
    // is saved false, because no shown mark is on.
    Click(panel, "allMarksCheck");
    EXPECT_TRUE(Box(panel, "bleedMarksCheck")->isChecked());
    EXPECT_FALSE(Box(panel, "cropMarksCheck")->isChecked());
    Save(panel);
    EXPECT_EQ("true", Stored("Bleed"));
    EXPECT_EQ("false", Stored("PrinterMarks"));
}

TEST_F(Adjustments, TheWeightIsChosenByItsData) {
    Write({{"MarkWeight", "MarkWeight050"}});
    GCUSPDFSettingsAdjWdt panel;
    // False before any load. It turns true once the non-default "MarkWeight050" loads as "0.50
    // pt".
    EXPECT_FALSE(panel.IsDefaultPluginSettingsChanged());
    Show(panel);
    Load(panel);
    auto* weight = Find<QComboBox>(panel, "weightCombo");
    EXPECT_EQ(QString("0.50 pt"), weight->currentText());
    EXPECT_TRUE(panel.IsDefaultPluginSettingsChanged());
    weight->setFocus();
    // Two Up presses from "0.50 pt" reach "0.125 pt", which is saved as "MarkWeight0125", the
    // item's stored data.
    QTest::keyClick(weight, Qt::Key_Up);
    QTest::keyClick(weight, Qt::Key_Up);
    EXPECT_EQ(QString("0.125 pt"), weight->currentText());
    Save(panel);
    EXPECT_EQ("MarkWeight0125", Stored("MarkWeight"));
    // An unknown stored weight reads as the default.
    Write({{"MarkWeight", "MarkWeight7"}});
    Load(panel);
    EXPECT_EQ(QString("0.25 pt"), weight->currentText());
    EXPECT_FALSE(panel.IsDefaultPluginSettingsChanged());
}

TEST_F(Adjustments, LoadingIsSilentAndEditsSignal) {
    Write(
        {{"BleedChoice", "BleedValueSet"}, {"BleedTopValue", "4.000000"}, {"PrinterMarks", "true"}, {"Trim", "true"}});
    GCUSPDFSettingsAdjWdt panel;
    Show(panel);
    // The spy is attached before Load, so any signal emitted while loading would be counted.
    QSignalSpy changed(&panel, &GCUSPDFSettingsAdjWdt::DataChanged);
    Load(panel);
    // Loading must emit nothing. Each edit must emit at least once, and GE allows an edit to emit
    // more than once.
    EXPECT_EQ(0, changed.count());
    for (char const* box : {"includeSlugCheck", "printSpreadsCheck", "colorBarsCheck"}) {
        changed.clear();
        Click(panel, box);
        EXPECT_GE(changed.count(), 1) << box;
    }
    changed.clear();
    // Typed with points as the default unit: 3 × 72 / 25.4 = 8.503937 pt, which the field shows to
    // four decimals.
    Type(panel, "offsetAmount", "3mm");
    EXPECT_GE(changed.count(), 1);
    Save(panel);
    EXPECT_EQ("true", Stored("BleedSlugArea"));
    EXPECT_EQ("true", Stored("PrintSpreads"));
    EXPECT_EQ("true", Stored("ColorBars"));
    // What the field shows, "8.5039 pt", not the 8.503937 pt that 3 mm is.
    EXPECT_EQ("8.503900", Stored("MarkOffset"));
}

TEST_F(Adjustments, FeatureSwitchesHideTheirControls) {
    GCUSPDFSettingsAdjWdt panel;
    // The switches are set before Show. The bleed mark has its own switch and stays visible.
    panel.ShowPrintSpreads(false);
    panel.ShowIncludeSlugArea(false);
    panel.ShowTrimMarkWeight(false);
    Show(panel);
    EXPECT_FALSE(Box(panel, "printSpreadsCheck")->isVisible());
    EXPECT_FALSE(Box(panel, "includeSlugCheck")->isVisible());
    EXPECT_FALSE(Find<QComboBox>(panel, "weightCombo")->isVisible());
    EXPECT_FALSE(Find<QWidget>(panel, "mWeightLabel")->isVisible());
    EXPECT_TRUE(Box(panel, "bleedMarksCheck")->isVisible());
}

// The length fields show their whole text with its unit, also in millimetres and in a larger
// font than the fields' 80 px were made for.
TEST_F(Adjustments, ALengthFieldShowsItsWholeText) {
    Write({{"BleedChoice", "BleedValueSet"}, {"BleedTopValue", "9.000000"}});
    // The font is saved because setFont is process-wide and would leak into later tests. No ASSERT
    // here ends the test early, so the restore below is always reached.
    QFont const before = QApplication::font();
    for (int points : {9, 14}) {
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        GUnitSupport::SetDefaultUnitCode(GUnitSupport::cMillimeters);
        GCUSPDFSettingsAdjWdt panel;
        Show(panel);
        Load(panel);
        for (char const* name : {"bleedAmount", "offsetAmount"}) {
            auto* field = Find<GQUIUnitSpinBox>(panel, name);
            QLineEdit const* line = field->findChild<QLineEdit*>();
            // 2.1167 × 72 / 25.4 ≈ 6.0001 pt, so the field shows a millimetre value with decimals
            // and its unit, at 9 pt and at 14 pt.
            field->setValue(2.1167 * 72 / 25.4);
            int const needed = line->fontMetrics().horizontalAdvance(line->text());
            // The line edit must be at least as wide as its text measured in its own current font.
            EXPECT_GE(line->width(), needed) << points << " pt, " << name << ": \"" << line->text().toStdString() << "\"";
        }
    }
    QApplication::setFont(before);
}
