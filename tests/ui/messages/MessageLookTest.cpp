// Every message and password window of the toolkit and the plug-in as a user meets it: no stock
// icons on their buttons where the platform's style offers them, and a short message that wraps
// does not leave its last word alone (on a 1600 x 1000 X screen in an Xvfb child, when Xvfb is
// installed: the sizes are those of the review pictures).
#include <gtest/gtest.h>

#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>

#include <cstdlib>
#include <functional>
#include <string>

#include "ModalDriver.h"
#include "StockIconStyle.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "support/XvfbChildCase.h"
#include "ui/layer/GQUILayer.h"
#include "ui/layer/GQUILayerStrings.h"
#include "ui/messages/GCSPUUserMessage.h"
#include "ui/messages/GQUIAlertWindow.h"
#include "ui/messages/GQUICreatePasswordDialog.h"
#include "ui/messages/GQUIPasswordWindow.h"
#include "ui/messages/GQUIUserMessage.h"

namespace {

constexpr char const* cMessageScreenChildVariable = "TROVEL_UI_MESSAGE_SCREEN_CHILD";

GString Text(char const* utf8) { return GString(utf8, GUTF8Encoding::GetInstance()); }

struct Window {
    char const* what;
    std::function<void(GString const& text)> show;  // blocks until the window is closed
};

Window const cWindows[] = {
        {"Warning", [](GString const& text) { GQUIUserMessage().ShowWarningMessage("Export", text); }},
        {"Error", [](GString const& text) { GQUIUserMessage().ShowErrorMessage("Export", text); }},
        {"PluginError", [](GString const& text) { GCSPUUserMessage().ShowErrorMessage("Export", text); }},
        {"YesNo", [](GString const& text) { GQUIUserMessage().ShowYesNoMessage("Replace", text); }},
        {"FourButtons",
         [](GString const& text) {
             GQUIAlertWindow::ShowDialog("Replace", text, GQUIAlertWindow::cWarning, "Replace", "Keep", "Replace All",
                                         "Cancel");
         }},
        {"DontShowAgain",
         [](GString const& text) {
             bool dontShow = false;
             GQUIUserMessage().ShowPreferenceMessage("Export", text, dontShow, true);
         }},
        {"Password",
         [](GString const& text) {
             GString password;
             GQUIPasswordWindow::ShowDialog("Open Package", text, password);
         }},
        {"CreatePassword",
         [](GString const& text) {
             GString password;
             GQUICreatePasswordDialog::ShowDialog("Protect Package", text, password);
         }},
};

// Shows the window with the text, hands it to check once it is up, and closes it.
void ShowAndCheck(Window const& window, GString const& text, std::function<void(QWidget*)> const& check) {
    bool seen = false;
    WhenModal([&](QWidget* shown) {
        seen = true;
        check(shown);
        if (auto* dialog = qobject_cast<QDialog*>(shown))
            dialog->reject();
    });
    window.show(text);
    EXPECT_TRUE(seen);
}

class MessageWindows : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override { GQUILayerStrings::Register(); }
};

// The words on the last line of the label's text as the label wraps it now.
QString LastLine(QLabel const& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QString last;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        last = label.text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return last.simplified();
}

// The label that shows the message.
QLabel* Message(QWidget* window, QString const& text) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

}  // namespace

TEST_P(MessageWindows, HaveNoStockIconsOnTheirButtons) {
    ScopedStockIconStyle const style;
    QDialogButtonBox plain(QDialogButtonBox::Ok);
    ASSERT_FALSE(plain.button(QDialogButtonBox::Ok)->icon().isNull()) << "the style offers no icons";

    ShowAndCheck(GetParam(), "Message", [](QWidget* window) {
        int buttons = 0;
        for (QDialogButtonBox const* box : window->findChildren<QDialogButtonBox*>())
            for (QAbstractButton const* button : box->buttons()) {
                ++buttons;
                EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
            }
        EXPECT_GT(buttons, 0);
    });
}

// Short messages that Qt's or the layout's own widths wrapped before their last word. Each case
// runs itself again in a child on a 1600 x 1000 X screen, where it checks the lines.
TEST_P(MessageWindows, KeepTheLastWordOfAShortMessageInCompany) {
    if (RanItselfOnXvfb(cMessageScreenChildVariable, {"-screen", "0", "1600x1000x24"}, {}, "the screen case"))
        return;
    // The plug-in's look, as its layer sets it: it decides the widths of the windows' fields.
    qApp->setStyleSheet(GQUILayer::GetPlatformStyleSheet());
    for (char const* text :
         {"The document \"<b>Report</b>.indd\" uses fonts that are missing.", "Choose a password for the package.",
          "Wählen Sie ein Kennwort für das Paket.", "The package \"Report\" is protected. Enter its password.",
          "Das Dokument „<b>Report</b>.indd“ verwendet Schriften, die fehlen.",
          "Bleeds are only written for documents with bleed settings.",
          "Anschnitte werden nur für Dokumente mit Anschnitteinstellungen geschrieben."}) {
        SCOPED_TRACE(text);
        ShowAndCheck(GetParam(), Text(text), [text](QWidget* window) {
            QLabel const* label = Message(window, QString::fromUtf8(text));
            ASSERT_NE(nullptr, label);
            QString const last = LastLine(*label);
            EXPECT_TRUE(last.contains(' '))
                    << "last line: " << last.toStdString() << " in " << label->contentsRect().width() << " pixels";
        });
    }
}

INSTANTIATE_TEST_SUITE_P(MessageLook, MessageWindows, ::testing::ValuesIn(cWindows),
                         [](::testing::TestParamInfo<Window> const& info) { return std::string(info.param.what); });

