// The export dialog over a real actor registry and a real preference file, driven by key and
// mouse events: what reaches the export action, Alt turning OK into Remove (also when the Alt
// release is lost), incomplete page ranges, remembered choices, failures that must not leave
// the dialog, and real Trovelor packages read once per choice.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "printerprocessor/packages/GPPTrovelorPackageWriter.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "services/preferences/GPreferences.h"
#include "support/FileFixtures.h"
#include "support/TrovelorPackages.h"
#include "ui/export/DialogFixture.h"
#include "ui/export/CopyrightDialog.h"
#include "ui/frames/GQUICollapsibleFrame.h"
#include "ui/frames/GQUIExpandCollapseButton.h"
#include "ui/layer/GQUILayer.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

using namespace dialogtest;

namespace {

// Registers two Trovelors whose display texts sort opposite to their names: "Digital Proof"
// (Proof) comes before "Press Quality" (Press), so the first entry of the list is Proof, and a
// removal or a Down key switches to Press.
class ExportDialog : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Register("Press", "Press Quality", "GUID-P");
        Register("Proof", "Digital Proof", "GUID-R");
    }
    // Picks the range radio first, then selects all and deletes, so the typed text replaces any
    // earlier range instead of adding to it; keyClicks sends one key event per character, as a
    // user would type them.
    static void TypeRange(QWidget& dialog, QString const& text) {
        Click(Find<QRadioButton>(dialog, "rangeRadio"));
        QLineEdit* edit = Find<QLineEdit>(dialog, "rangeEdit");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void PressAlt(QWidget& dialog) { QTest::keyPress(&dialog, Qt::Key_Alt, Qt::AltModifier); }
    // The release carries NoModifier, matching the keyboard state after Alt has gone up, so the
    // dialog's modifier check sees Alt as no longer held.
    static void ReleaseAlt(QWidget& dialog) { QTest::keyRelease(&dialog, Qt::Key_Alt, Qt::NoModifier); }
};

}  // namespace

TEST_F(ExportDialog, TheChoicesOfTheUserReachTheExportAction) {
    auto dialog = Open();
    // Sorted by display text; the last choice is unknown, so the first is taken.
    EXPECT_EQ(QStringList({"Digital Proof", "Press Quality"}), Shown(*dialog));
    EXPECT_EQ("Proof", LastChoice());
    // The remembered choice follows the selection at once, before OK, so a choice is stored even
    // if the export is later cancelled.
    QTest::keyClick(List(*dialog), Qt::Key_Down);
    EXPECT_EQ("Press", LastChoice());

    TypeRange(*dialog, "1-3,5");
    auto* options = Find<GQUICollapsibleFrame>(*dialog, "optionsFrame");
    ASSERT_TRUE(options->isVisible());
    // The bleed controls live inside Options, so the frame is expanded before they are clicked.
    Click(options->GetButton());
    ASSERT_TRUE(options->IsExpanded());
    QCheckBox* bleed = Find<QCheckBox>(*dialog, "bleedCheck");
    Click(bleed);
    ASSERT_TRUE(bleed->isChecked());
    auto* amount = Find<GQUIUnitSpinBox>(*dialog, "bleedAmount");
    // The unit spin box's inner line edit is selected so that Delete clears the whole value; Tab
    // then moves focus away, which commits "3mm" before OK is clicked.
    amount->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(amount, Qt::Key_Delete);
    QTest::keyClicks(amount, "3mm");
    QTest::keyClick(amount, Qt::Key_Tab);
    Click(Find<QCheckBox>(*dialog, "includePackageCheck"));
    // The package box is remembered under the Trovelor's GUID as soon as it is clicked, not at OK.
    EXPECT_EQ("true", Remembered("GUID-P", "IncludeFilePackageChecked"));

    Click(Ok(*dialog));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QDialog::Accepted, dialog->result());
    GCPTSaveAsProperties const* request = mAction.GetRequest();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("Press", U8(request->GetName()));
    EXPECT_EQ(1, request->GetHasRange());
    EXPECT_EQ("1-3,5", U8(request->GetRange()));
    GGPCPluginCSSettings const* settings = request->GetPluginSettings();
    EXPECT_EQ(GGPCPluginCSSettings::BleedChoice(1), settings->GetBleedChoice());
    // The bleed reaches the settings in points: 3 mm is 3 * 72 / 25.4 ≈ 8.5039 pt; the tolerance
    // covers rounding in the unit conversion.
    EXPECT_NEAR(3 * 72 / 25.4, settings->GetBleedTopValue(), 1e-4);
    EXPECT_TRUE(settings->IsFilePackageIncluded());
}

TEST_F(ExportDialog, EscapeAndCancelExportNothing) {
    // Each pass opens a fresh dialog, so the check after the loop covers both Escape and Cancel at
    // once.
    for (bool escape : {true, false}) {
        auto dialog = Open();
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            Click(Find<QDialogButtonBox>(*dialog, "buttonBox")->button(QDialogButtonBox::Cancel));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(QDialog::Rejected, dialog->result());
    }
    EXPECT_EQ(nullptr, mAction.GetRequest());
    // Neither way of closing counted as a removal: both Trovelors are still registered.
    EXPECT_TRUE(Offered("Press") && Offered("Proof"));
}

TEST_F(ExportDialog, OnlyACompleteRangeEnablesOk) {
    auto dialog = Open();
    // Empty, a trailing dash and a trailing comma are each incomplete; "20-" checks that a number
    // before the dash is not enough.
    for (char const* text : {"", "1-", "1,", "20-"}) {
        TypeRange(*dialog, text);
        EXPECT_FALSE(Ok(*dialog)->isEnabled()) << text;
        // Return in the edit would accept the dialog if OK were enabled; the dialog staying
        // visible shows that the disabled OK also blocks the keyboard path.
        QTest::keyClick(Find<QLineEdit>(*dialog, "rangeEdit"), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << text;
    }
    // With All pages chosen, the edit's incomplete text no longer matters.
    Click(Find<QRadioButton>(*dialog, "allPagesRadio"));
    EXPECT_TRUE(Ok(*dialog)->isEnabled());
    TypeRange(*dialog, "2,4-6");
    EXPECT_TRUE(Ok(*dialog)->isEnabled());
    QTest::keyClick(Find<QLineEdit>(*dialog, "rangeEdit"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_NE(nullptr, mAction.GetRequest());
    EXPECT_EQ("2,4-6", U8(mAction.GetRequest()->GetRange()));
}

TEST_F(ExportDialog, AltTurnsOkIntoRemoveAndKeepsTheDialogOpen) {
    auto dialog = Open();
    // The dialog starts on Proof, so the Alt click below removes Proof.
    PressAlt(*dialog);
    EXPECT_EQ("Remove", Ok(*dialog)->text());
    Click(Ok(*dialog), Qt::AltModifier);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Offered("Proof"));
    EXPECT_TRUE(Offered("Press"));
    // After the removal the list is refilled from the registry and the dialog stays open for
    // further choices.
    EXPECT_EQ(QStringList({"Press Quality"}), Shown(*dialog));
    ReleaseAlt(*dialog);
    EXPECT_EQ("OK", Ok(*dialog)->text());

    // Removing the last one empties the list.
    PressAlt(*dialog);
    // Press is now the only entry, so this removal leaves the registry and the list empty.
    Click(Ok(*dialog), Qt::AltModifier);
    EXPECT_FALSE(Offered("Press"));
    EXPECT_EQ(0, List(*dialog)->count());
    EXPECT_EQ("No PDF Settings found", Find<QLabel>(*dialog, "statusLabel")->text());
    EXPECT_FALSE(Ok(*dialog)->isEnabled());
    // With nothing left, the remembered choice is cleared rather than left pointing at a removed
    // Trovelor.
    EXPECT_EQ("", LastChoice());
    EXPECT_EQ(nullptr, mAction.GetRequest());
}

// The Alt press went to another window: the keyboard at the click decides, not the key events.
TEST_F(ExportDialog, AltHeldAtTheClickRemovesThoughTheDialogNeverSawItsPress) {
    auto dialog = Open();
    ASSERT_EQ("OK", Ok(*dialog)->text());
    // Only the click carries Alt: no key press reached the dialog, so the label is still OK, yet
    // the click removes.
    Click(Ok(*dialog), Qt::AltModifier);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Offered("Proof"));
    EXPECT_EQ(QStringList({"Press Quality"}), Shown(*dialog));
    EXPECT_EQ(nullptr, mAction.GetRequest());
}

TEST_F(ExportDialog, ALostAltReleaseNeverRemoves) {
    auto dialog = Open();
    PressAlt(*dialog);
    // The release went to another window; the dialog lost the focus meanwhile.
    QEvent deactivate(QEvent::WindowDeactivate);
    // A WindowDeactivate alone, without a key release, has to end remove mode.
    QApplication::sendEvent(dialog.get(), &deactivate);
    EXPECT_EQ("OK", Ok(*dialog)->text());
    EXPECT_EQ(0, dialog->GetRemoveMode());

    PressAlt(*dialog);
    ASSERT_EQ("Remove", Ok(*dialog)->text());
    // The label says Remove, but the click carries no modifier, so the keyboard state at the click
    // wins and the dialog exports instead.
    Click(Ok(*dialog), Qt::NoModifier);
    EXPECT_TRUE(Offered("Proof") && Offered("Press"));
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_NE(nullptr, mAction.GetRequest());
    // Proof was still the current choice, so it is the one exported.
    EXPECT_EQ("Proof", U8(mAction.GetRequest()->GetName()));
}

TEST_F(ExportDialog, AHiddenDialogForgetsAlt) {
    auto dialog = Open();
    PressAlt(*dialog);
    // Hiding drops remove mode, so a dialog shown again starts with OK.
    dialog->hide();
    EXPECT_EQ(0, dialog->GetRemoveMode());
    EXPECT_EQ("OK", Ok(*dialog)->text());
}

TEST_F(ExportDialog, TheLastChoiceIsPreselectedByTrovelorName) {
    // Twin shares the display text "Digital Proof" with Proof; preselection has to match the
    // Trovelor name, not the first entry with that text.
    Register("Twin", "Digital Proof", "GUID-T");
    mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Twin"));
    auto dialog = Open();
    EXPECT_EQ("Twin", List(*dialog)->currentData().toString());
    // The first dialog is destroyed before the next Open, so the two never share state.
    dialog.reset();

    // A last choice that is no longer registered falls back to the first entry, and that entry is
    // written back as the new last choice.
    mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Gone"));
    dialog = Open();
    EXPECT_EQ(0, List(*dialog)->currentIndex());
    EXPECT_EQ(List(*dialog)->itemData(0).toString().toStdString(), LastChoice());
}

TEST_F(ExportDialog, BookExportSendsNoRange) {
    // The temporary dialog gives the baseline: with the page-range feature on, the Pages label is
    // enabled.
    EXPECT_TRUE(Find<QLabel>(*Open(), "pagesLabel")->isEnabled());
    mFeatures.SetFeatureAvailable(GCPTFeatureConfiguration::cFeaturePageRange, false);
    auto dialog = Open();
    EXPECT_TRUE(Find<QRadioButton>(*dialog, "allPagesRadio")->isChecked());
    for (char const* name : {"allPagesRadio", "rangeRadio"})
        EXPECT_FALSE(Find<QRadioButton>(*dialog, name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QLabel>(*dialog, "pagesLabel")->isEnabled()) << "its buttons are all closed";
    EXPECT_FALSE(Find<QLineEdit>(*dialog, "rangeEdit")->isEnabled());
    // Clicking a disabled radio has no effect, so the request still carries no range.
    Click(Find<QRadioButton>(*dialog, "rangeRadio"));
    Click(Ok(*dialog));
    ASSERT_NE(nullptr, mAction.GetRequest());
    EXPECT_EQ(0, mAction.GetRequest()->GetHasRange());
}

TEST_F(ExportDialog, APackageWithoutUserSettingsKeepsItsOwnPackageChoice) {
    // For this package the test observes: Options and the box are hidden and nothing is remembered
    // for GUID-R, yet the request still includes the file package.
    mTool.mPackages["Proof"] = Package{false, true};
    auto dialog = Open();
    EXPECT_FALSE(Find<QWidget>(*dialog, "optionsFrame")->isVisible());
    EXPECT_FALSE(Find<QWidget>(*dialog, "includePackageCheck")->isVisible());
    EXPECT_EQ("", Remembered("GUID-R", "IncludeFilePackageChecked"));
    Click(Ok(*dialog));
    ASSERT_NE(nullptr, mAction.GetRequest());
    EXPECT_TRUE(mAction.GetRequest()->GetPluginSettings()->IsFilePackageIncluded());
}

TEST_F(ExportDialog, TheRememberedPackageChoiceWinsOverThePackage) {
    // The package's own value is remembered on open; unchecking overwrites it, and the reopened
    // dialog shows the remembered false, not the package's value.
    mTool.mPackages["Proof"] = Package{true, true};
    auto dialog = Open();
    EXPECT_EQ("true", Remembered("GUID-R", "IncludeFilePackageChecked"));
    Click(Find<QCheckBox>(*dialog, "includePackageCheck"));
    EXPECT_EQ("false", Remembered("GUID-R", "IncludeFilePackageChecked"));
    dialog.reset();
    dialog = Open();
    EXPECT_FALSE(Find<QCheckBox>(*dialog, "includePackageCheck")->isChecked());
}

TEST_F(ExportDialog, WithoutTheFilePackageFeatureNoPackageIsAskedFor) {
    // With the feature off, the box is hidden and the request excludes the package, even though
    // the package asks to include it.
    mFeatures.SetFeatureAvailable(GCPTFeatureConfiguration::cFeatureIncludeFilePackage, false);
    mTool.mPackages["Proof"] = Package{true, true};
    auto dialog = Open();
    EXPECT_FALSE(Find<QWidget>(*dialog, "includePackageCheck")->isVisible());
    Click(Ok(*dialog));
    ASSERT_NE(nullptr, mAction.GetRequest());
    EXPECT_FALSE(mAction.GetRequest()->GetPluginSettings()->IsFilePackageIncluded());
}

TEST_F(ExportDialog, AFailedGUIDLookupRemembersNothing) {
    // An empty GUID; "A Loose One" sorts first, so this Trovelor is selected on open.
    Register("Loose", "A Loose One", "");
    auto dialog = Open();
    ASSERT_EQ("Loose", List(*dialog)->currentData().toString());
    Click(Find<QCheckBox>(*dialog, "includePackageCheck"));
    // Flushes the preferences to the file so that the groups can be read back from disk; a group
    // with an empty name would show that the click was remembered under the missing GUID.
    mPrefs->WriteDict();
    GPrefFileModule file(P(mPrefPath), Unicode());
    GTable<GBuffer> groups;
    file.GetGroupNames(groups);
    for (GBuffer const& group : groups)
        EXPECT_NE(0, group.GetLength());
    EXPECT_EQ("", Remembered("", "IncludeFilePackageChecked"));
}

TEST_F(ExportDialog, AnEmptyRegistryOpensAnEmptyDialog) {
    GPPActorRegistry().UnRegister(T("Press"));
    GPPActorRegistry().UnRegister(T("Proof"));
    // The remembered choice names a Trovelor that is gone, so nothing can be preselected.
    mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Proof"));
    auto dialog = Open();
    EXPECT_EQ(0, List(*dialog)->count());
    EXPECT_EQ("No PDF Settings found", Find<QLabel>(*dialog, "statusLabel")->text());
    EXPECT_FALSE(Ok(*dialog)->isEnabled());
    EXPECT_FALSE(Find<QWidget>(*dialog, "optionsFrame")->isVisible());
    EXPECT_FALSE(Find<QWidget>(*dialog, "includePackageCheck")->isVisible());
    EXPECT_EQ("", LastChoice());
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(nullptr, mAction.GetRequest());
    // An empty registry is not an error: nothing is shown to the user, and Return exports nothing.
    EXPECT_TRUE(mErrors.empty());
}

TEST_F(ExportDialog, TwoHundredTrovelorsAreListedSorted) {
    // Registers T199 down to T002, in reverse so that the list's order cannot come from
    // registration order; with Press and Proof that makes 198 + 2 = 200 entries.
    for (int i = 199; i >= 2; --i) {
        char name[32];
        // %03d pads to three digits, so text order matches number order: "T002" sorts before
        // "T150".
        std::snprintf(name, sizeof name, "T%03d", i);
        Register(name, std::string("Settings ") + name, std::string("GUID-") + name);
    }
    mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("T150"));
    auto dialog = Open();
    QStringList const shown = Shown(*dialog);
    ASSERT_EQ(200, shown.size());
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, shown);
    EXPECT_EQ("Settings T150", List(*dialog)->currentText());
}

TEST_F(ExportDialog, OutsideNamesAreShownAsTheyAre) {
    std::string const longName(300, 'L');
    // A 300-character name, a non-Latin name, an e followed by a combining acute accent, and text
    // that looks like HTML.
    std::string const names[] = {longName, "印刷用プリセット", "Cafe\xCC\x81 Proof", "<b>Bold</b> &amp; <img src=x>"};
    for (std::string const& name : names)
        Register("N-" + name, name, "GUID-" + std::to_string(name.size()));
    auto dialog = Open();
    QStringList const shown = Shown(*dialog);
    // Canonically equal: a decomposed name may come back composed. The list keeps the long one
    // whole; only the closed box shortens it (see ExportDialogLookTest).
    for (std::string const& name : names) {
        QString const text = QString::fromStdString(name).normalized(QString::NormalizationForm_C);
        EXPECT_TRUE(shown.contains(text)) << name;
    }
    // Plain-text labels keep the HTML-looking name from rendering bold text or an image.
    for (QLabel const* label : dialog->findChildren<QLabel*>())
        EXPECT_NE(Qt::RichText, label->textFormat()) << label->text().toStdString();

    // The HTML-looking one is removed by its own name, not by what it looks like.
    int const index = List(*dialog)->findText(QString::fromStdString(names[3]));
    ASSERT_GE(index, 0);
    List(*dialog)->setCurrentIndex(index);
    PressAlt(*dialog);
    Click(Ok(*dialog), Qt::AltModifier);
    EXPECT_FALSE(Offered("N-" + names[3]));
    EXPECT_TRUE(Offered("N-" + names[2]));
}

namespace {

// Where the registry's folder should be, a file: every use of the registry throws.
void BreakRegistry() {
    // Deletes the registry's folder and writes a plain file in its place, so later registry calls
    // find a file where a folder is expected.
    std::string const folder = Native(GPPActorRegistry::GetRegistryPath().GetBranch());
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
}

}  // namespace

TEST_F(ExportDialog, ARemovalThatFailsLeavesTheListAsItWas) {
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        mErrors.clear();
        // The first pass unregistered Proof, so the second pass registers it again before opening
        // its dialog.
        if (!Offered("Proof"))
            Register("Proof", "Digital Proof", "GUID-R");
        auto dialog = Open();
        // Gone from the registry behind the dialog's back, or the registry itself gone.
        if (throws)
            BreakRegistry();
        else
            ASSERT_TRUE(GPPActorRegistry().UnRegister(T("Proof")));
        PressAlt(*dialog);
        Click(Ok(*dialog), Qt::AltModifier);
        EXPECT_EQ(saveastest::Shown({{"Export as Ambrelled PDF error", "Unable to remove selected PDF setting."}}),
                  mErrors);
        EXPECT_TRUE(dialog->isVisible());
        // The list keeps both entries after the failed removal, although in the first pass Proof
        // is already gone from the registry.
        EXPECT_EQ(QStringList({"Digital Proof", "Press Quality"}), Shown(*dialog));
    }
}

TEST_F(ExportDialog, ARegistryThatThrowsIsShownAndTheDialogStaysUsable) {
    BreakRegistry();
    std::unique_ptr<GCSPUSaveAsAmbrelledPDFDialog> dialog;
    // Opening must not throw even though every registry call fails.
    ASSERT_NO_THROW(dialog = Open());
    EXPECT_FALSE(mErrors.empty());
    EXPECT_EQ(0, List(*dialog)->count());
    EXPECT_FALSE(Ok(*dialog)->isEnabled());
    EXPECT_NO_THROW(QTest::keyClick(dialog.get(), Qt::Key_Escape));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(nullptr, mAction.GetRequest());
}

// A registry file that cannot be read as one is said so, naming the file, and the dialog stays
// open and usable; a registry without Trovelors is only an empty list.
TEST_F(ExportDialog, ARegistryThatCannotBeReadIsNamedAndAnEmptyOneIsAnEmptyList) {
    // The registry file as written by SetUp's two registrations, kept to restore it for a later
    // case.
    std::string const file = Native(GPPActorRegistry::GetRegistryPath());
    std::string const whole = ReadFile(file);
    ASSERT_GT(whole.size(), 100u);
    std::string noise(64 * 1024, '\0');
    // A fixed seed makes the noise the same on every run.
    unsigned int seed = 40;
    for (char& byte : noise)
        byte = static_cast<char>(rand_r(&seed));
    struct Case {
        char const* what;
        std::function<void()> write;
        bool unreadable;
    };
    // Returns a writer that owns its own copy of the bytes, so each case writes its own content.
    auto contents = [&file](std::string const& bytes) {
        return [&file, bytes] { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; };
    };
    const Case cases[] = {
        {"cut short", contents(whole.substr(0, whole.size() / 2)), true},
        {"random bytes", contents(noise), true},
        {"100 MB of noise",
         [&] {
             contents(noise)();
             // Extends the 64 KiB of noise with zeros to 100 << 20 = 104,857,600 bytes, a file far
             // larger than any registry.
             std::filesystem::resize_file(file, 100LL << 20);
         },
         true},
        {"an empty file", contents(""), false},
        {"every record removed",
         [&] {
             // Earlier cases overwrote the file, so the good contents are restored before both
             // records are removed through the registry; this case must stay last.
             contents(whole)();
             ASSERT_TRUE(GPPActorRegistry().UnRegister(T("Press")));
             ASSERT_TRUE(GPPActorRegistry().UnRegister(T("Proof")));
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        mErrors.clear();
        auto dialog = Open();
        if (c.unreadable) {
            // The full path is part of the message, so the user learns which file could not be
            // read.
            EXPECT_EQ(saveastest::Shown({{"Export as Ambrelled PDF Error", "Could not read data from file: " + file}}), mErrors);
        } else {
            EXPECT_TRUE(mErrors.empty());
            EXPECT_EQ(0, List(*dialog)->count());
            EXPECT_EQ("No PDF Settings found", Find<QLabel>(*dialog, "statusLabel")->text());
        }
        EXPECT_TRUE(dialog->isVisible());
        // OK is enabled exactly when the list has an entry, in every case.
        EXPECT_EQ(List(*dialog)->count() > 0, Ok(*dialog)->isEnabled());
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(nullptr, mAction.GetRequest());
    }
}

TEST_F(ExportDialog, ItComesUpInGerman) {
    QTranslator german;
    ASSERT_TRUE(german.load(QString(TROVEL_TEST_STRINGS) + "/Plugin_deDE.qm"));
    // Each source text needs a German entry in the dialog's translation context; an empty result
    // means it has none.
    for (char const* text :
         {"PDF Settings:", "All", "Range:", "e.g. 1-5,8,11-13", "Pages:", "Include File Package",
          "Check this option to deliver an InDesign file Package.",
          "Hold down the \"Alt\" key to remove a Trovelor from the list.", "Copyrights", "No PDF Settings found",
          "Export as Ambrelled PDF Error", "PDF settings are missing for ",
          ". Launch the Trovelor manually and try again.", "Export as Ambrelled PDF error",
          "Unable to remove selected PDF setting.", "Remove", "OK", "Could not read data from file"})
        EXPECT_FALSE(german.translate("GCSPUSaveAsAmbrelledPDFDialog", text).isEmpty()) << text;

    QCoreApplication::installTranslator(&german);
    auto dialog = Open();
    EXPECT_EQ("Bereich:", Find<QRadioButton>(*dialog, "rangeRadio")->text());
    EXPECT_EQ("Dateipaket einschließen", Find<QCheckBox>(*dialog, "includePackageCheck")->text());
    EXPECT_TRUE(Find<QLabel>(*dialog, "removeHint")->text().startsWith("Halten Sie die Taste"));
    PressAlt(*dialog);
    EXPECT_EQ("Entfernen", Ok(*dialog)->text());
    // Unregistered behind the dialog, so the Alt click's removal fails and shows the translated
    // error.
    ASSERT_TRUE(GPPActorRegistry().UnRegister(T("Proof")));
    Click(Ok(*dialog), Qt::AltModifier);
    EXPECT_EQ(saveastest::Shown({{"Fehler beim Export als Ambrelled-PDF",
                                  "Die ausgewählte PDF-Einstellung konnte nicht entfernt werden."}}),
              mErrors);
    QCoreApplication::removeTranslator(&german);
}

// A damaged record without a name is named by its key, in each language: the message has no hole.
TEST_F(ExportDialog, ARecordWithoutANameIsNamedByItsKey) {
    // An empty name, display text and GUID; the loop below finds this record's key by its empty
    // name.
    Register("", "", "");
    GTable<GPPActorRegistry::Actor> actors;
    GPPActorRegistry().GetActors(actors);
    std::string key;
    for (GPPActorRegistry::Actor const& actor : actors)
        if (actor.name.IsEmpty())
            key = U8(actor.key);
    ASSERT_EQ(32u, key.size()) << key;
    struct Case {
        char const* translation;
        std::string title;
        std::string message;
    };
    Case const cases[] = {
            {nullptr, "Export as Ambrelled PDF Error",
             "PDF settings are missing for the registry record " + key +
                     ". Launch the Trovelor manually and try again."},
            {"Plugin_deDE.qm", "Fehler beim Export als Ambrelled-PDF",
             "PDF-Einstellungen fehlen für den Registrierungseintrag " + key +
                     ". Starten Sie den Trovelor manuell und versuchen Sie es erneut."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        QTranslator translator;
        if (c.translation != nullptr) {
            ASSERT_TRUE(translator.load(QString(TROVEL_TEST_STRINGS) + "/" + c.translation));
            QCoreApplication::installTranslator(&translator);
        }
        mErrors.clear();
        auto dialog = Open();
        // The error is shown while the dialog opens, so the translator can go before the checks.
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(saveastest::Shown({{c.title, c.message}}), mErrors);
        // The nameless record does not appear in the list; only the two named ones do.
        EXPECT_EQ(QStringList({"Digital Proof", "Press Quality"}), Shown(*dialog));
    }
}

namespace {

// Plain counters, because the handlers are function pointers that take a void* and cannot carry a
// capture.
int sStarts = 0;
int sStops = 0;
void CountStart(void*) { ++sStarts; }
void CountStop(void*) { ++sStops; }

// Counts the loops from zero while it lasts; the handlers go with it, also when a check ends the
// case early.
class CountedModalLoops {
public:
    CountedModalLoops() {
        sStarts = 0;
        sStops = 0;
        // Both handlers are set before any dialog runs, so every start and stop in the test is
        // counted.
        GQUILayer::SetStartModalLoopHandler(&CountStart);
        GQUILayer::SetStopModalLoopHandler(&CountStop);
    }
    ~CountedModalLoops() {
        // Unsetting both in the destructor means a case that ends early still leaves no handler
        // pointing into this file.
        GQUILayer::SetStartModalLoopHandler(nullptr);
        GQUILayer::SetStopModalLoopHandler(nullptr);
    }
    CountedModalLoops(CountedModalLoops const&) = delete;
    CountedModalLoops& operator=(CountedModalLoops const&) = delete;
};

}  // namespace

TEST_F(ExportDialog, ModalLoopsAreAnnouncedInPairs) {
    CountedModalLoops counted;
    auto dialog = std::make_unique<GCSPUSaveAsAmbrelledPDFDialog>(T("Export"), mTool);
    dialog->SetSaveLoadGeometry(false);
    // Inside the loop: a removal, the legal notices opened and closed twice, then OK.
    QTimer::singleShot(0, dialog.get(), [&dialog] {
        QTest::keyPress(dialog.get(), Qt::Key_Alt, Qt::AltModifier);
        Click(Ok(*dialog), Qt::AltModifier);
        QTest::keyRelease(dialog.get(), Qt::Key_Alt, Qt::NoModifier);
        CopyrightDialog const* first = nullptr;
        for (int i = 0; i < 2; ++i) {
            // Queued before the click, so it runs while the notices window is up; comparing with
            // the first window shows that the second opening reuses it.
            QTimer::singleShot(0, dialog.get(), [&dialog, &first] {
                auto* notices = dialog->findChild<CopyrightDialog*>();
                ASSERT_NE(nullptr, notices);
                if (first == nullptr)
                    first = notices;
                EXPECT_EQ(first, notices);
                notices->accept();
            });
            Click(Find<QPushButton>(*dialog, "copyrightButton"));
        }
        Click(Ok(*dialog));
    });
    EXPECT_EQ(QDialog::Accepted, dialog->exec());
    // Only the dialog's own exec announces a loop: the removal and the notices opened twice add no
    // further start or stop.
    EXPECT_EQ(1, sStarts);
    EXPECT_EQ(1, sStops);
    EXPECT_EQ(0, GQUILayer::GetOpenModalLoopCount());
    EXPECT_FALSE(Offered("Proof"));
    ASSERT_NE(nullptr, mAction.GetRequest());
    EXPECT_EQ("Press", U8(mAction.GetRequest()->GetName()));
    // The notices file is missing here (read once: the window is reused), and the package cannot be
    // read: both are told, neither ends the loop early.
    ASSERT_EQ(2u, mErrors.size());
    EXPECT_EQ("Copyrights", mErrors[0].first);
    EXPECT_NE(std::string::npos, mErrors[0].second.find("TextInSoftware.txt"));
    EXPECT_EQ(std::make_pair(std::string("Export to Trovelor error"), std::string("Unable to retrieve PDF setting: Press")),
              mErrors[1]);
}

namespace {

// The dialog over the real save-as tool and Trovelor packages made by the printer-processor
// side's writer: each choice reads its package, whose settings decide what the dialog offers.
class ExportDialogOverPackages : public DialogFixture {
protected:
    static void MakeTrovelor(std::string const& name, std::string const& pdfSettings, bool userSettings,
                             bool includePackage) {
        // The settings are built in memory and packed into the Trovelor's package; the offset of
        // 4.0 is read back from the dialog in the first test.
        GPrefMemoryModule prefs;
        GGPCPluginCSSettings settings(prefs);
        settings.SetUserSettingEnable(userSettings);
        settings.IncludeFilePackage(includePackage);
        settings.SetMarkOffset(4.0);
        GPPTrovelorPackageWriter writer;
        writer.AddPrinterFile("Press.joboptions", "cropMarks = true\n");
        ASSERT_TRUE(writer.AddProjectPrefs(prefs));
        // The package path comes from "GUID-" plus the name, the same path that PackageOpens
        // watches.
        GPathName const package = GPPTrovelorPackageWriter::GetPackagePath(T("GUID-" + name));
        std::string error;
        ASSERT_TRUE(writer.Write(package, error)) << error;
        ASSERT_TRUE(GPPTrovelorPackageWriter::Register(T(name), package, 1, T(pdfSettings)));
    }
    // Counts the opens of the named Trovelors' package files.
    class PackageOpens {
    public:
        // Non-blocking, so a read with no events pending fails and ends the loop in Take instead
        // of waiting.
        explicit PackageOpens(std::initializer_list<char const*> names) : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
            EXPECT_LE(0, mFd);
            for (char const* name : names) {
                std::string const folder = Native(GPPTrovelorPackageWriter::GetPackagePath(T(std::string("GUID-") + name)).GetBranch());
                // Watches the folder rather than the file, so opens of a file written there after
                // the watch was set are still seen.
                EXPECT_LE(0, inotify_add_watch(mFd, folder.c_str(), IN_OPEN)) << folder;
            }
        }
        ~PackageOpens() { close(mFd); }
        PackageOpens(PackageOpens const&) = delete;
        PackageOpens& operator=(PackageOpens const&) = delete;
        // The opens since the last call.
        int Take() {
            int count = 0;
            alignas(inotify_event) char buffer[4096];
            for (ssize_t n; (n = read(mFd, buffer, sizeof buffer)) > 0;) {
                for (char* at = buffer; at < buffer + n;) {
                    auto const* event = reinterpret_cast<inotify_event const*>(at);
                    // Only opens of a Package.trovelor file count; an event on the watched folder
                    // itself has no name, so len is zero.
                    count += event->len > 0 && std::string(event->name) == "Package.trovelor" ? 1 : 0;
                    // Events vary in length: a fixed header followed by len bytes of name.
                    at += sizeof(inotify_event) + event->len;
                }
            }
            return count;
        }

    private:
        int mFd;
    };

    // The real save-as tool over the fixture's action and features, so choices read the written
    // packages.
    GCPTSaveAsTool mPackageTool{mAction, &mFeatures};
};

}  // namespace

TEST_F(ExportDialogOverPackages, ThePackageDecidesTheOptionsAndTheFilePackage) {
    // "A Adjustable" sorts before "B Fixed", so Adjustable is selected on open.
    MakeTrovelor("Adjustable", "A Adjustable", true, true);
    MakeTrovelor("Fixed", "B Fixed", false, true);
    auto dialog = Open(mPackageTool);
    ASSERT_EQ("Adjustable", List(*dialog)->currentData().toString());
    EXPECT_TRUE(Find<QWidget>(*dialog, "optionsFrame")->isVisible());
    EXPECT_TRUE(Find<QCheckBox>(*dialog, "includePackageCheck")->isVisible());
    EXPECT_TRUE(Find<QCheckBox>(*dialog, "includePackageCheck")->isChecked());
    EXPECT_DOUBLE_EQ(4.0, Find<GQUIUnitSpinBox>(*dialog, "offsetAmount")->value());
    EXPECT_EQ("true", Remembered("GUID-Adjustable", "IncludeFilePackageChecked"));

    QTest::keyClick(List(*dialog), Qt::Key_Down);
    ASSERT_EQ("Fixed", List(*dialog)->currentData().toString());
    EXPECT_FALSE(Find<QWidget>(*dialog, "optionsFrame")->isVisible());
    EXPECT_FALSE(Find<QWidget>(*dialog, "includePackageCheck")->isVisible());
    EXPECT_EQ("", Remembered("GUID-Fixed", "IncludeFilePackageChecked"));
    std::string exported;
    // Reads the job options file while the export runs, then writes the PDF as the test action
    // does.
    mAction.mSave = [&](TestAction& self, GCPTSaveAsProperties const& request, GPathName const& folder) {
        exported = packagetest::ReadBytes(Native(request.GetJobOptions()));
        return self.WritePDF(folder);
    };
    Click(Ok(*dialog));
    GCPTSaveAsProperties const* request = mAction.GetRequest();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("Fixed", U8(request->GetName()));
    // The job options reaching the export are the printer file put into Fixed's package.
    EXPECT_EQ("cropMarks = true\n", exported);
    EXPECT_TRUE(request->GetPluginSettings()->IsFilePackageIncluded());
    EXPECT_FALSE(request->GetPluginSettings()->IsUserSettingEnabled());
}

// Whichever of the two that stay comes first in the registry, the refill reads one package: the
// one it finally selects.
TEST_F(ExportDialogOverPackages, ARefillAfterARemovalReadsOnePackage) {
    MakeTrovelor("Removed", "M Removed", true, false);
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        // The "A"/"B" prefixes swap which of X and Y sorts first; "M Removed" sorts after both.
        MakeTrovelor("X", swapped ? "B X" : "A X", true, false);
        MakeTrovelor("Y", swapped ? "A Y" : "B Y", true, false);
        // The first pass removed it, so it is made again for the second.
        if (!Offered("Removed"))
            MakeTrovelor("Removed", "M Removed", true, false);
        mPrefs->Set(B("ZARidizoUI"), B("LastSelectedPDFSetting"), T("Removed"));
        auto dialog = Open(mPackageTool);
        ASSERT_EQ("Removed", List(*dialog)->currentData().toString());
        // Created after Open, so the reads made while opening are not counted.
        PackageOpens opens{"X", "Y", "Removed"};
        Click(Ok(*dialog), Qt::AltModifier);
        ASSERT_FALSE(Offered("Removed"));
        // Exactly one package is read by the refill, not one per remaining Trovelor.
        EXPECT_EQ(1, opens.Take());
        EXPECT_EQ(0, packagetest::PackageFolders()) << "a choice writes no file";
        // After the removal the first entry in sorted order is selected: X unswapped, Y swapped,
        // the one whose display name starts with "A".
        EXPECT_EQ(swapped ? "Y" : "X", List(*dialog)->currentData().toString());
        // The tool's printer is the one now selected, so the single package read was for that
        // choice.
        EXPECT_EQ(List(*dialog)->currentData().toString().toStdString(), U8(mPackageTool.GetPrinterName()));
    }
}
