#include "ExportDialogShots.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowPicture.h"
#include "core/text/GLngString.h"
#include "core/text/GStringPool.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "plugin-host/export/GIDCSPHelperMethods.h"
#include "plugin/saveas/GCPTFeatureConfiguration.h"
#include "plugin/saveas/GCPTSaveAsAction.h"
#include "plugin/saveas/GCPTSaveAsTool.h"
#include "plugin/settings/GGPCPluginCSSettings.h"
#include "plugin/tools/GCPTStringIDs.h"
#include "printerprocessor/actors/GPPActorRegistry.h"
#include "printerprocessor/actors/GPPSettings.h"
#include "services/messages/GUserMessage.h"
#include "services/units/GUnitSupport.h"
#include "ui/export/CopyrightDialog.h"
#include "ui/export/GCSPUSaveAsAmbrelledPDFDialog.h"
#include "ui/frames/GQUICollapsibleFrame.h"
#include "ui/frames/GQUIExpandCollapseButton.h"
#include "ui/layer/GQUILayerStrings.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

namespace {

GString Text(std::string const& utf8) { return GString(utf8.c_str(), GUTF8Encoding::GetInstance()); }

// Appended to every picture's name (the language or scale of the run).
QString sSuffix;

QString PicturePath(QString const& folder, QString const& name) {
    return QDir(folder).filePath(name + sSuffix + ".png");
}

// Nothing is exported while pictures are taken: the sample packages do not exist, so an export
// request ends before these are called, as for a package that cannot be read.
class IdleAction : public GCPTSaveAsAction {
    bool SaveAsPDF(GCPTSaveAsProperties const&, GPathName const&) override { return false; }
    bool CreatePackage(GPathName const&) override { return false; }
};

// What the sample packages would say: adjustments allowed, a 3 mm bleed, crop marks.
class SampleTool : public GCPTSaveAsTool {
public:
    using GCPTSaveAsTool::GCPTSaveAsTool;
    void SetPrinterName(GString const& name) override {
        GCPTSaveAsTool::SetPrinterName(name);
        GGPCPluginCSSettings* settings = GetPluginSettings();
        settings->SetUserSettingEnable(true);
        settings->SetBleedChoice(GGPCPluginCSSettings::cBleedChoiceUseGivenValue);
        settings->SetBleedTopValue(3 * 72 / 25.4);
        settings->SetMarkTrimAllow(true);
        settings->IncludeFilePackage(true);
    }
};

void SetTrovelors(std::vector<std::pair<std::string, std::string>> const& trovelors) {
    GPPActorRegistry registry;
    GTable<GString> names;
    registry.GetActorList(names);
    for (GString const& name : names)
        registry.UnRegister(name);
    int guid = 0;
    for (auto const& [name, pdfSettings] : trovelors) {
        GPPSettings settings;
        GPathName package = GPPSettings::GetSettingsFolder();
        package.Append(Text("GUID-" + std::to_string(++guid)));
        package.Append(Text("package.zip"));
        settings.ContextFilePath = package;
        settings.IsPlugin = true;
        settings.PDFSettings = Text(pdfSettings);
        registry.Register(Text(name), settings);
    }
}

using Step = std::function<void(GCSPUSaveAsAmbrelledPDFDialog&)>;

// Opens the dialog over the registry as it stands and runs `step` once it is on screen; false
// when it never showed.
bool WithDialog(bool book, Step const& step) {
    IdleAction action;
    GCPTFeatureConfiguration features;
    for (int feature = 0; feature <= 5; ++feature)
        features.SetFeatureAvailable(static_cast<GCPTFeatureConfiguration::Feature>(feature), true);
    if (book)
        features.SetFeatureAvailable(GCPTFeatureConfiguration::cFeaturePageRange, false);
    // The bounds the plug-in holds the dialog to.
    features.SetAdjustmentLimits(GIDCSPHelperMethods::GetHostLimits());
    SampleTool tool(action, &features);
    // The title the action gives, in the user's language.
    GCSPUSaveAsAmbrelledPDFDialog dialog(action.GetTitle(), tool);
    dialog.SetSaveLoadGeometry(false);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    if (step)
        step(dialog);
    return true;
}

void Shoot(QString const& folder, QString const& name, bool book, Step const& prepare) {
    WithDialog(book, [&](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        if (prepare)
            prepare(dialog);
        QTest::qWait(200);
        WindowPicture::Titled(dialog).save(PicturePath(folder, name));
    });
}

// The dialog with the tool tip that a rest of the pointer over `widget` brings up.
void ShootToolTip(QString const& folder, QString const& name, GCSPUSaveAsAmbrelledPDFDialog& dialog, QWidget* widget) {
    // A tip shown before the window is active goes away when it becomes so.
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog))
        std::fprintf(stderr, "the dialog did not become active for %s\n", name.toLocal8Bit().constData());
    QTest::qWait(100);
    QPoint const at(widget->width() / 2, widget->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    QTest::qWait(300);
    QList<QWidget*> tips;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("QTipLabel"))
            tips << window;
    if (tips.isEmpty())
        std::fprintf(stderr, "no tool tip was shown for %s\n", name.toLocal8Bit().constData());
    WindowPicture::TitledWith(dialog, tips).save(PicturePath(folder, name));
    QToolTip::hideText();
}

// Saves the picture of the next message box the plug-in shows and closes it, so that the step
// that raised it goes on. A box that never comes is told on stderr when the step is over.
class MessageShot {
public:
    MessageShot(QString const& folder, QString const& name)
        : mFile(PicturePath(folder, name)),
          mName(name),
          mState(std::make_shared<State>()) {
        Poll(mFile, mState);
    }
    MessageShot(MessageShot const&) = delete;
    MessageShot& operator=(MessageShot const&) = delete;
    ~MessageShot() {
        mState->over = true;
        if (!mState->taken)
            std::fprintf(stderr, "no message box was shown for %s\n", mName.toLocal8Bit().constData());
    }

private:
    struct State {
        bool taken = false;
        bool over = false;
    };
    static void Poll(QString const& file, std::shared_ptr<State> const& state) {
        QTimer::singleShot(100, [file, state] {
            if (state->over || state->taken)
                return;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                Poll(file, state);
                return;
            }
            state->taken = true;
            QTest::qWait(200);
            WindowPicture::Titled(*box).save(file);
            box->close();
        });
    }

    QString mFile;
    QString mName;
    std::shared_ptr<State> mState;
};

void ClickOk(GCSPUSaveAsAmbrelledPDFDialog& dialog) {
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void Expand(GCSPUSaveAsAmbrelledPDFDialog& dialog) {
    auto* frame = dialog.findChild<GQUICollapsibleFrame*>("optionsFrame");
    QTest::mouseClick(frame->GetButton(), Qt::LeftButton);
}

}  // namespace

void ExportDialogShots::UsePrivateUser() {
    static QTemporaryDir fHome;
    for (char const* folder : {"home", "config", "data", "tmp"})
        QDir(fHome.path()).mkpath(folder);
    setenv("HOME", QDir(fHome.path()).filePath("home").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", QDir(fHome.path()).filePath("config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", QDir(fHome.path()).filePath("data").toLocal8Bit().constData(), 1);
    setenv("TMPDIR", QDir(fHome.path()).filePath("tmp").toLocal8Bit().constData(), 1);
}

void ExportDialogShots::Capture(QString const& folder, QString const& suffix, bool dialogOnly) {
    sSuffix = suffix;
    SetTrovelors({{"Press", "Press Quality"}, {"Proof", "Digital Proof"}, {"News", "Newsprint 2024"}});
    Shoot(folder, "ui-export-dialog", false, nullptr);
    Shoot(folder, "ui-export-dialog-expanded-pt", false, Expand);
    // The check boxes and spin boxes of the options, three times their size, pixel for pixel.
    WithDialog(false, [&folder](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        Expand(dialog);
        QTest::qWait(200);
        auto* adjustments = dialog.findChild<QWidget*>("adjustments");
        QImage const picture = adjustments->grab().toImage();
        picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(PicturePath(folder, "ui-export-checkboxes-closeup"));
    });
    SetTrovelors(
            {{"Long", "Hochauflösender Offsetdruck mit 3 mm Anschnitt, allen Druckermarken, Farbkontrollstreifen und "
                      "Seiteninformationen für den Bogendruck, Frühjahr 2025"},
             {"Press", "Press Quality"}});
    Shoot(folder, "ui-export-dialog-long-name", false, [](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>("pdfSettingsCombo");
        list->setCurrentIndex(list->findData("Long"));
        Expand(dialog);
    });
    if (dialogOnly)
        return;
    SetTrovelors({{"Press", "Press Quality"}, {"Proof", "Digital Proof"}, {"News", "Newsprint 2024"}});
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cMillimeters);
    Shoot(folder, "ui-export-dialog-expanded-mm", false, Expand);
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cPoints);
    Shoot(folder, "ui-export-dialog-book", true, nullptr);
    Shoot(folder, "ui-export-dialog-alt", false,
          [](GCSPUSaveAsAmbrelledPDFDialog& dialog) { QTest::keyPress(&dialog, Qt::Key_Alt, Qt::AltModifier); });
    SetTrovelors({{"Long", "Hochauflösender Offsetdruck mit Anschnitt und allen Druckermarken, Frühjahr 2025"},
                  {"Japan", "印刷用プリセット（高品質）"},
                  {"Html", "<b>Bold</b> &amp; <img src=x>"}});
    Shoot(folder, "ui-export-dialog-long-names", false, [&folder](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>("pdfSettingsCombo");
        list->setCurrentIndex(list->findData("Long"));
        list->showPopup();
        QTest::qWait(200);
        list->view()->window()->grab().save(PicturePath(folder, "ui-export-dialog-long-names-list"));
        list->hidePopup();
    });
    SetTrovelors({});
    Shoot(folder, "ui-export-dialog-empty", false, nullptr);

    SetTrovelors({{"Press", "Press Quality"}, {"Proof", "Digital Proof"}, {"News", "Newsprint 2024"}});
    // The keyboard's place: Tab from the list to the file-package box.
    Shoot(folder, "ui-export-dialog-focus", false, [](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            std::fprintf(stderr, "the dialog did not become active: no focus mark\n");
        for (int i = 0; i < 10 && QApplication::focusWidget() != nullptr &&
                        QApplication::focusWidget()->objectName() != "includePackageCheck";
             ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    });
    WithDialog(false, [&folder](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        ShootToolTip(folder, "ui-export-dialog-copyright-tooltip", dialog,
                     dialog.findChild<QWidget*>("copyrightButton"));
    });
    SetTrovelors(
            {{"Long", "Hochauflösender Offsetdruck mit 3 mm Anschnitt, allen Druckermarken, Farbkontrollstreifen und "
                      "Seiteninformationen für den Bogendruck, Frühjahr 2025"},
             {"Press", "Press Quality"}});
    WithDialog(false, [&folder](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>("pdfSettingsCombo");
        list->setCurrentIndex(list->findData("Long"));
        ShootToolTip(folder, "ui-export-dialog-tooltip", dialog, list);
    });
}

void ExportDialogShots::CaptureFailures(QString const& folder, QString const& suffix) {
    // The boxes as the plug-in shows them, with its own texts: its UI layer is up.
    sSuffix = suffix;

    // An empty PDF settings name stands for the Trovelor's own name; only a record without a name
    // (a damaged registry) has none.
    SetTrovelors({{"Press", "Press Quality"}, {"", ""}});
    {
        MessageShot shot(folder, "ui-export-error-settings-missing");
        WithDialog(false, nullptr);
    }
    SetTrovelors({{"Press", "Press Quality"}, {"Proof", "Digital Proof"}});
    WithDialog(false, [&folder](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        // Gone from the registry since the dialog read it: the removal finds nothing to withdraw.
        auto* list = dialog.findChild<QComboBox*>("pdfSettingsCombo");
        list->setCurrentIndex(list->findData("Proof"));
        GPPActorRegistry().UnRegister(Text("Proof"));
        MessageShot shot(folder, "ui-export-error-remove");
        dialog.DoRemove();
    });
    SetTrovelors({{"Press", "Press Quality"}});
    WithDialog(false, [&folder](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        // The dialog closes on OK; the export then finds no package to read.
        MessageShot shot(folder, "ui-export-error-package");
        ClickOk(dialog);
    });
    WithDialog(false, [&folder](GCSPUSaveAsAmbrelledPDFDialog& dialog) {
        // A bleed typed beyond what the host takes: OK refuses it, the dialog stays open.
        Expand(dialog);
        auto* bleed = dialog.findChild<GQUIUnitSpinBox*>("bleedAmount");
        bleed->setFocus(Qt::MouseFocusReason);
        bleed->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "500pt");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        MessageShot shot(folder, "ui-export-dialog-bleed-refused");
        ClickOk(dialog);
    });
    // As the save-as tool shows the host's failures: a page range that names no page of the
    // document, and a printer-processor application that could not be told of the job.
    {
        GLngString message(GCPTStringIDs::cPluginError);
        message.AddStringID(GQUILayerStrings::cPages);
        GString text;
        message.GetReadableString(text);
        MessageShot shot(folder, "ui-export-error-range");
        GUserMessage::GetInstance()->ShowErrorMessage(GStringPool::GetString(GCPTStringIDs::cExportToTrovelorError),
                                                      text);
    }
    {
        MessageShot shot(folder, "ui-export-error-launch");
        GUserMessage::GetInstance()->ShowErrorMessage(GStringPool::GetString(GCPTStringIDs::cExportToTrovelorError),
                                                      GStringPool::GetString(GCPTStringIDs::cCannotLaunchTrovelor));
    }
    {
        MessageShot shot(folder, "ui-export-error-notices");
        CopyrightDialog notices(
                nullptr,
                GPathName(Text("/opt/trovel/TrovelExport.plugin/Contents/Resources/Licenses/TextInSoftware.txt")));
    }
}
