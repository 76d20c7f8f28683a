// The export dialog hands the host no length beyond what the host takes: a bleed, mark offset or
// mark weight past its bound, typed with real keys or stored in the package, gets a message while
// the dialog stays open and nothing is exported; a value at the bound goes through.
#include <gtest/gtest.h>

#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include "ui/export/DialogFixture.h"
#include "ui/frames/GQUICollapsibleFrame.h"
#include "ui/frames/GQUIExpandCollapseButton.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

using namespace dialogtest;

namespace {

std::string const cTitle = "Export as Ambrelled PDF Error";
std::string const cBleedMessage = "The bleed must be from 0 pt to 432 pt.";
std::string const cOffsetMessage = "The offset of the printer's marks must be from 0 pt to 72 pt.";

class ExportDialogBounds : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        mFeatures.SetAdjustmentLimits(GCPTAdjustmentLimits(432, 72, 10));
        Register("Press", "Press Quality", "GUID-P");
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }
    static void OpenOptions(QWidget& dialog) {
        auto* options = Find<GQUICollapsibleFrame>(dialog, "optionsFrame");
        if (!options->IsExpanded())
            Click(options->GetButton());
        ASSERT_TRUE(options->IsExpanded());
    }
    // Into the field with the mouse, its text selected with Ctrl+A, the new text typed, Tab on.
    static void TypeInto(QWidget& dialog, char const* name, QString const& text) {
        auto* field = Find<GQUIUnitSpinBox>(dialog, name);
        ASSERT_NE(nullptr, field);
        ASSERT_TRUE(field->isEnabled()) << name;
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 2, field->height() / 2));
        QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus(), text);
        QTest::keyClick(Focus(), Qt::Key_Tab);
    }
    // The field that holds the keyboard focus (a spin box's focus sits in its line edit).
    static QString FocusName() {
        for (QWidget* widget = Focus(); widget != nullptr; widget = widget->parentWidget())
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
                return widget->objectName();
        return QString();
    }
    bool Exported() const { return mAction.GetRequest() != nullptr || !mAction.mSaveFolders.empty(); }
    // The dialog's own messages; the export that follows OK may add its own (these packages are
    // stood in for, so it cannot read their job options).
    saveastest::Shown DialogMessages() const {
        saveastest::Shown shown;
        for (auto const& message : mErrors)
            if (message.first == cTitle || message.first == "Fehler beim Export als Ambrelled-PDF")
                shown.push_back(message);
        return shown;
    }
};

struct TypedCase {
    char const* name;
    char const* field;
    char const* typed;
    // Empty when the value goes through; then `points` is what the export gets.
    std::string message;
    double points;
};

class TypedLengths : public ExportDialogBounds, public ::testing::WithParamInterface<TypedCase> {};

}  // namespace

TEST_P(TypedLengths, OnlyAValueWithinTheHostsBoundReachesTheExport) {
    TypedCase const& c = GetParam();
    auto dialog = OpenActive();
    OpenOptions(*dialog);
    Click(Find<QCheckBox>(*dialog, "bleedCheck"));
    TypeInto(*dialog, c.field, c.typed);
    Click(Ok(*dialog));
    if (c.message.empty()) {
        EXPECT_TRUE(DialogMessages().empty()) << DialogMessages().front().second;
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_NE(nullptr, mAction.GetRequest());
        GGPCPluginCSSettings const& settings = *mAction.GetRequest()->GetPluginSettings();
        double const sent =
                std::string(c.field) == "bleedAmount" ? settings.GetBleedTopValue() : settings.GetMarkOffset();
        EXPECT_NEAR(c.points, sent, 1e-4);
        // The field's text, read back, is what the export gets: nothing is rounded after the check.
        auto* field = Find<GQUIUnitSpinBox>(*dialog, c.field);
        EXPECT_EQ(sent, field->valueFromText(field->text())) << field->text().toStdString();
        return;
    }
    EXPECT_EQ(saveastest::Shown({{cTitle, c.message}}), DialogMessages());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Exported());
    // The user is taken to the field to mend it; mended, the export goes out.
    EXPECT_EQ(c.field, FocusName());
    TypeInto(*dialog, c.field, "10pt");
    Click(Ok(*dialog));
    EXPECT_EQ(1u, DialogMessages().size());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(Exported());
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedLengths,
                         ::testing::Values(TypedCase{"Bleed500pt", "bleedAmount", "500pt", cBleedMessage, 0},
                                           TypedCase{"BleedOneKm", "bleedAmount", "1km", cBleedMessage, 0},
                                           TypedCase{"BleedJustAbove", "bleedAmount", "432.01", cBleedMessage, 0},
                                           TypedCase{"BleedAtTheBound", "bleedAmount", "432pt", "", 432},
                                           TypedCase{"BleedSixInches", "bleedAmount", "6in", "", 432},
                                           TypedCase{"BleedInMillimetres", "bleedAmount", "152.4mm", "", 432},
                                           TypedCase{"Offset73pt", "offsetAmount", "73pt", cOffsetMessage, 0},
                                           TypedCase{"OffsetOneFoot", "offsetAmount", "1ft", cOffsetMessage, 0},
                                           TypedCase{"OffsetAtTheBound", "offsetAmount", "72pt", "", 72},
                                           TypedCase{"OffsetOneInch", "offsetAmount", "1in", "", 72},
                                           // Shown, checked and handed on as the field shows it.
                                           TypedCase{"BleedBelowTheShownDecimals", "bleedAmount", "432.00001pt", "",
                                                     432},
                                           TypedCase{"BleedAtTheShownDecimals", "bleedAmount", "432.00006pt",
                                                     cBleedMessage, 0},
                                           TypedCase{"OffsetBelowTheShownDecimals", "offsetAmount", "72.00004", "",
                                                     72}),
                         [](::testing::TestParamInfo<TypedCase> const& info) { return std::string(info.param.name); });

// The weight list holds no weight beyond the host's 10 pt; a host that takes less is held to.
TEST_F(ExportDialogBounds, AWeightBeyondTheBoundIsRefusedAndTheBoundPasses) {
    mFeatures.SetAdjustmentLimits(GCPTAdjustmentLimits(432, 72, 0.25));
    auto dialog = OpenActive();
    OpenOptions(*dialog);
    auto* weight = Find<QComboBox>(*dialog, "weightCombo");
    ASSERT_EQ("0.25 pt", weight->currentText());
    weight->setFocus(Qt::TabFocusReason);
    QTest::keyClick(weight, Qt::Key_Down);
    ASSERT_EQ("0.50 pt", weight->currentText());
    Click(Ok(*dialog));
    EXPECT_EQ(
            saveastest::Shown({{cTitle, "The weight of the printer's marks must be above 0 pt and at most 0.25 pt."}}),
            DialogMessages());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Exported());
    EXPECT_EQ("weightCombo", FocusName());
    QTest::keyClick(weight, Qt::Key_Up);
    Click(Ok(*dialog));
    EXPECT_EQ(1u, DialogMessages().size());
    ASSERT_TRUE(Exported());
    EXPECT_EQ(GGPCPluginCSSettings::cMarkWeightType025, mAction.GetRequest()->GetPluginSettings()->GetMarkWeight());
}

namespace {

// A package whose own stored bleed is the same on all four sides: beyond the host's bound unless
// given.
class BleedingTool : public StandInTool {
public:
    BleedingTool(GCPTSaveAsAction& action, GCPTFeatureConfiguration* features, double bleed = 600)
        : StandInTool(action, features),
          mBleed(bleed) {}
    void SetPrinterName(GString const& name) override {
        StandInTool::SetPrinterName(name);
        GGPCPluginCSSettings& settings = *GetPluginSettings();
        settings.SetBleedChoice(GGPCPluginCSSettings::cBleedChoiceUseGivenValue);
        for (auto set : {&GGPCPluginCSSettings::SetBleedTopValue, &GGPCPluginCSSettings::SetBleedBottomValue,
                         &GGPCPluginCSSettings::SetBleedInsideValue, &GGPCPluginCSSettings::SetBleedOutsideValue})
            (settings.*set)(mBleed);
    }

private:
    double mBleed;
};

}  // namespace

// The package's bleed is kept while the field is not touched, and a package without adjustments
// is sent as it stands: either way the stored value is checked, not only a typed one.
TEST_F(ExportDialogBounds, APackagesOwnBleedBeyondTheBoundIsRefusedToo) {
    for (bool adjustable : {true, false}) {
        SCOPED_TRACE(adjustable);
        mErrors.clear();
        BleedingTool tool(mAction, &mFeatures);
        tool.mPackages["Press"] = Package{adjustable, false};
        auto dialog = Open(tool);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        Click(Ok(*dialog));
        EXPECT_EQ(saveastest::Shown({{cTitle, cBleedMessage}}), DialogMessages());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(Exported());
        EXPECT_EQ(adjustable, Find<GQUICollapsibleFrame>(*dialog, "optionsFrame")->IsExpanded());
        if (adjustable) {
            EXPECT_EQ("bleedAmount", FocusName());
        }
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(Exported());
    }
}

// A stored bleed is shown rounded to the field's decimals, and that is what is checked and sent:
// one that shows as the bound passes, one that shows above it is refused.
TEST_F(ExportDialogBounds, AStoredBleedIsCheckedAndSentAsTheFieldShowsIt) {
    const struct {
        double stored;
        const char* shown;
        bool passes;
    } cases[] = {{432.00001, "432 pt", true}, {432.0001, "432.0001 pt", false}, {9.123456, "9.1235 pt", true}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.shown);
        mErrors.clear();
        BleedingTool tool(mAction, &mFeatures, c.stored);
        tool.mPackages["Press"] = Package{true, false};
        auto dialog = Open(tool);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        OpenOptions(*dialog);
        EXPECT_EQ(c.shown, Find<GQUIUnitSpinBox>(*dialog, "bleedAmount")->text().toStdString());
        Click(Ok(*dialog));
        if (!c.passes) {
            EXPECT_EQ(saveastest::Shown({{cTitle, "The bleed must be from 0 pt to 432 pt."}}), DialogMessages());
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            continue;
        }
        EXPECT_TRUE(DialogMessages().empty());
        ASSERT_NE(nullptr, tool.GetPluginSettings());
        GGPCPluginCSSettings const& sent = *tool.GetPluginSettings();
        auto* field = Find<GQUIUnitSpinBox>(*dialog, "bleedAmount");
        for (double side : {sent.GetBleedTopValue(), sent.GetBleedBottomValue(), sent.GetBleedInsideValue(),
                            sent.GetBleedOutsideValue()})
            EXPECT_EQ(field->valueFromText(QString::fromStdString(c.shown)), side);
    }
}

// The bounds are named in the unit the fields show, and in the user's language.
TEST_F(ExportDialogBounds, TheMessageSpeaksTheUsersUnitAndLanguage) {
    struct Case {
        GUnitSupport::Unit unit;
        bool german;
        std::string title;
        std::string message;
    };
    Case const cases[] = {
            {GUnitSupport::cMillimeters, false, cTitle, "The bleed must be from 0 mm to 152.4 mm."},
            {GUnitSupport::cInches, false, cTitle, "The bleed must be from 0 in to 6 in."},
            {GUnitSupport::cPoints, true, "Fehler beim Export als Ambrelled-PDF",
             "Der Anschnitt muss zwischen 0 pt und 432 pt liegen."},
    };
    QTranslator german;
    ASSERT_TRUE(german.load(QString(TROVEL_TEST_STRINGS) + "/Plugin_deDE.qm"));
    for (char const* text :
         {"The bleed must be from %1 to %2.", "The offset of the printer's marks must be from %1 to %2.",
          "The weight of the printer's marks must be above 0 pt and at most %1 pt."})
        EXPECT_FALSE(german.translate("GCSPUSaveAsAmbrelledPDFDialog", text).isEmpty()) << text;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        mErrors.clear();
        GUnitSupport::SetDefaultUnitCode(c.unit);
        if (c.german)
            QCoreApplication::installTranslator(&german);
        auto dialog = OpenActive();
        OpenOptions(*dialog);
        Click(Find<QCheckBox>(*dialog, "bleedCheck"));
        TypeInto(*dialog, "bleedAmount", "500pt");
        Click(Ok(*dialog));
        QCoreApplication::removeTranslator(&german);
        EXPECT_EQ(saveastest::Shown({{c.title, c.message}}), DialogMessages());
        EXPECT_FALSE(Exported());
    }
}
