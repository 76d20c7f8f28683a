// Shows the toolkit's message dialogs and password windows (also with passwords that do not
// match), the export dialog's adjustments panel, the legal notices, the export dialog and the
// messages of its failures one after the other and saves a picture of each, under its window's
// title, into the folder named on the command line, for review; the callers' texts in the user's
// language. The plug-in's
// UI layer is started as the host starts it, so the pictures show its own application, look,
// style sheet and translations (run under a virtual display: scripts/screenshots-ui).
#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ExportDialogShots.h"
#include "WindowPicture.h"
#include "core/text/GString.h"
#include "core/text/GStringPool.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "plugin/settings/GGPCPluginCSSettings.h"
#include "services/filesystem/GFileSystem.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "services/preferences/GPreferences.h"
#include "services/units/GUnitSupport.h"
#include "ui/export/CopyrightDialog.h"
#include "ui/export/GCUSPDFSettingsAdjWdt.h"
#include "ui/frames/GQUICollapsibleFrame.h"
#include "ui/layer/GQUILayer.h"
#include "ui/messages/GQUIAlertWindow.h"
#include "ui/messages/GQUICreatePasswordDialog.h"
#include "ui/messages/GQUIPasswordWindow.h"
#include "ui/messages/GQUIPrefAlertDialog.h"
#include "ui/messages/GQUIUserMessage.h"
#include "ui/startup/GCSPUPluginUILayer.h"

namespace {

QString sFolder;
QString sSuffix;

// The host's main-window hook: it has no Qt window to give.
void* NoMainWindow() { return nullptr; }

QString PicturePath(QString const& name) { return QDir(sFolder).filePath(name + sSuffix + ".png"); }

bool IsGerman() { return GStringPool::GetLanguage() == GString("deDE"); }

// The caller's text in the user's language.
GString Say(char const* english, char const* german) {
    return GString(IsGerman() ? german : english, GUTF8Encoding::GetInstance());
}

// Types into the password fields of the window: the same word into each, or a second word into
// the second field.
void TypePasswords(QWidget* window, char const* second) {
    QList<QLineEdit*> const fields = window->findChildren<QLineEdit*>();
    for (int i = 0; i < fields.size(); ++i)
        QTest::keyClicks(fields[i], i == 1 && second != nullptr ? second : "secret");
}

// Once the next modal window is up: type into its password fields, save its picture, close it.
void Capture(QString const& name) {
    QTimer::singleShot(300, [name] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr) {
            Capture(name);
            return;
        }
        TypePasswords(window, nullptr);
        QTest::qWait(200);
        WindowPicture::Titled(*window).save(PicturePath(name));
        window->close();
    });
}

void Save(QWidget& window, QString const& name) {
    QTest::qWait(200);
    WindowPicture::Titled(window).save(PicturePath(name));
}

// Two passwords that differ: the window's message, then the window again, which is closed.
void CaptureMismatch() {
    QTimer::singleShot(300, [] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr)
            return;
        TypePasswords(window, "secreT");
        QTimer::singleShot(300, [] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr)
                return;
            WindowPicture::Titled(*box).save(PicturePath("ui-create-password-mismatch"));
            box->close();
            QTimer::singleShot(300, [] {
                if (QWidget* again = QApplication::activeModalWidget())
                    again->close();
            });
        });
        QTest::keyClick(window, Qt::Key_Return);
    });
}

// The panel in its options frame, expanded, with a bleed and two of the five marks checked, in
// points and then in millimetres.
void CaptureAdjustments() {
    GPrefMemoryModule package;
    GGPCPluginCSSettings settings(package);
    settings.SetBleedChoice(GGPCPluginCSSettings::cBleedChoiceUseGivenValue);
    settings.SetBleedTopValue(9.0);
    settings.SetMarkTrimAllow(true);
    settings.SetMarkPrnRegistrationAllow(true);
    settings.SetMarkOffset(6.0);
    QWidget window;
    window.setWindowTitle(GQStringSupport::ToQString(Say("Export to Trovelor", "Nach Trovelor exportieren")));
    auto* frame = new GQUICollapsibleFrame(&window, GCUSPDFSettingsAdjWdt::GetTitle(),
                                           GCUSPDFSettingsAdjWdt::GetTitle(), true, 0);
    auto* panel = new GCUSPDFSettingsAdjWdt;
    frame->SetMainPane(panel);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(frame);
    panel->LoadSettings(settings);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return;
    Save(window, "ui-adjustments-pt");
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cMillimeters);
    Save(window, "ui-adjustments-mm");
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cPoints);
}

// The password windows; their labels and buttons come from the toolkit and Qt, the prompts from
// the caller, here in the user's language.
void CapturePasswords() {
    GString password;
    Capture("ui-password");
    GQUIPasswordWindow::ShowDialog(Say("Open Package", "Paket öffnen"),
                                   Say("The package \"Report\" is protected. Enter its password.",
                                       "Das Paket „Report“ ist geschützt. Geben Sie sein Kennwort ein."),
                                   password);
    GString const title = Say("Protect Package", "Paket schützen");
    GString const prompt = Say("Choose a password for the package.", "Wählen Sie ein Kennwort für das Paket.");
    Capture("ui-create-password");
    GQUICreatePasswordDialog::ShowDialog(title, prompt, password);
    CaptureMismatch();
    GQUICreatePasswordDialog::ShowDialog(title, prompt, password);
}

// The toolkit's message and password windows, the adjustments panel and the legal notices.
void CaptureToolkit() {
    GQUIUserMessage const message;
    Capture("ui-message-warning");
    message.ShowWarningMessage("Export", Say("The document \"<b>Report</b>.indd\" uses fonts that are missing.",
                                             "Das Dokument „<b>Report</b>.indd“ verwendet Schriften, die fehlen."));
    Capture("ui-message-error");
    message.ShowErrorMessage(
            Say("Export as PDF", "Als PDF exportieren"),
            Say("The PDF file could not be written.", "Die PDF-Datei konnte nicht geschrieben werden."));
    Capture("ui-message-yesno");
    message.ShowYesNoMessage(Say("Replace", "Ersetzen"),
                             Say("A file named \"Report.pdf\" already exists. Replace it?",
                                 "Eine Datei „Report.pdf“ ist bereits vorhanden. Möchten Sie sie ersetzen?"));
    Capture("ui-alert-four-buttons");
    GQUIAlertWindow::ShowDialog(Say("Replace", "Ersetzen"),
                                Say("Replace the existing files?", "Die vorhandenen Dateien ersetzen?"),
                                GQUIAlertWindow::cWarning, Say("Replace", "Ersetzen"), Say("Keep", "Behalten"),
                                Say("Replace All", "Alle ersetzen"), Say("Cancel", "Abbrechen"));
    bool dontShow = false;
    Capture("ui-message-dont-show-again");
    message.ShowPreferenceMessage("Export",
                                  Say("Bleeds are only written for documents with bleed settings.",
                                      "Anschnitte werden nur für Dokumente mit Anschnitteinstellungen geschrieben."),
                                  dontShow, true);
    CapturePasswords();
    CaptureAdjustments();
    CopyrightDialog notices(nullptr, GPathName(GString(TROVEL_NOTICES_FILE)));
    Capture("ui-legal-notices");
    notices.exec();
}

// Written out here: Qt's own help text needs the application, which only the plug-in's layer makes.
char const* const cHelp =
        "Usage: trovel-ui-screenshots [--language code] [--suffix text] [--dialog-only] folder\n"
        "Review pictures of the plug-in's dialogs, drawn with the plug-in's own application, look, style sheet\n"
        "and translations, saved as PNG files into folder.\n"
        "  --language code  the user's language (LANGUAGE), e.g. de_DE\n"
        "  --suffix text    appended to each picture's name, e.g. -de\n"
        "  --dialog-only    only the export dialog's pictures and messages, and the password windows\n"
        "  -h, --help       this text\n";

int Usage(QString const& error) {
    std::fprintf(stderr, "%s\n%s", error.toLocal8Bit().constData(), cHelp);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The user's language and folders are chosen before the plug-in's layers start, as in a host.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    QCommandLineOption const help({"h", "help"}, "help");
    QCommandLineOption const language("language", "language", "code");
    QCommandLineOption const suffix("suffix", "suffix", "text");
    QCommandLineOption const dialogOnly("dialog-only", "dialog only");
    parser.addOptions({help, language, suffix, dialogOnly});
    if (!parser.parse(arguments))
        return Usage(parser.errorText());
    if (parser.isSet(help)) {
        std::printf("%s", cHelp);
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return Usage("one folder is needed");
    sFolder = parser.positionalArguments().first();
    sSuffix = parser.value(suffix);
    ExportDialogShots::UsePrivateUser();
    if (parser.isSet(language))
        setenv("LANGUAGE", parser.value(language).toLocal8Bit().constData(), 1);

    // As the action component starts the plug-in: the foundation, the bundle's strings folder, the
    // plug-in's UI layer (its own application, look, style sheet, translations and texts), the
    // hidden parent of its windows.
    GBasicFrameworkCoreLayer::Initialize();
    GFileSystem::AddSpecialPath(GFileSystem::cStringsPath, GPathName(GString(TROVEL_PLUGIN_STRINGS_DIR)));
    if (GPreferences::GetPrefModule(GPreferences::cUserLevel) == nullptr)
        GPreferences::SetPrefModule(GPreferences::cUserLevel, new GPrefMemoryModule, true);
    GCSPUPluginUILayer::Initialize();
    GQUILayer::SetMainWindowHandler(NoMainWindow);
    if (!parser.isSet(dialogOnly))
        CaptureToolkit();
    else
        CapturePasswords();
    ExportDialogShots::Capture(sFolder, sSuffix, parser.isSet(dialogOnly));
    ExportDialogShots::CaptureFailures(sFolder, sSuffix);
    GQUILayer::SetMainWindowHandler(nullptr);
    GCSPUPluginUILayer::Finalize();
    GBasicFrameworkCoreLayer::Finalize();
    return 0;
}
