// Message boxes and password windows, driven with real key and mouse events.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cstdlib>

#include <vector>

#include "core/text/GStringPool.h"
#include "ModalDriver.h"
#include "services/messages/GUserMessage.h"
#include "ui/layer/GQUILayer.h"
#include "ui/layer/GQUILayerStrings.h"
#include "ui/messages/GCSPUUserMessage.h"
#include "ui/messages/GQUIAlertWindow.h"
#include "ui/messages/GQUICreatePasswordDialog.h"
#include "ui/messages/GQUIPasswordWindow.h"
#include "ui/messages/GQUIPrefAlertDialog.h"
#include "ui/messages/GQUIUserMessage.h"

namespace {

// Each start hook adds +1 and each stop hook -1, so a running sum of the list is the number of
// modal loops open at that point.
std::vector<int> sHookCalls;
void StartHook(void*) { sHookCalls.push_back(+1); }
void StopHook(void*) { sHookCalls.push_back(-1); }

// Records errors instead of showing them.
class RecordingMessage : public GQUIUserMessage {
public:
    // Static, so it would carry over between cases; SetUp sets it back to zero after installing a
    // new instance.
    static int sErrors;
    void ShowErrorMessage(GString const&, GString const&) const override { ++sErrors; }
};
int RecordingMessage::sErrors = 0;

// Every case registers the layer's texts, sends the modal hooks into sHookCalls and installs a
// RecordingMessage as the shared GUserMessage instance, so errors that dialogs report are counted
// instead of opening more windows; TearDown undoes all three.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        GQUILayerStrings::Register();
        sHookCalls.clear();
        GQUILayer::SetStartModalLoopHandler(StartHook);
        GQUILayer::SetStopModalLoopHandler(StopHook);
        GUserMessage::SetInstance(new RecordingMessage);
        RecordingMessage::sErrors = 0;
    }
    void TearDown() override {
        GUserMessage::SetInstance(nullptr);
        GQUILayer::SetStartModalLoopHandler(nullptr);
        GQUILayer::SetStopModalLoopHandler(nullptr);
        // Checked after the hooks are cleared: a dialog that started a loop and never stopped it
        // fails here even when its own test passed.
        EXPECT_EQ(GQUILayer::GetOpenModalLoopCount(), 0);
    }
    // Needs exactly two calls per loop, a running depth that never drops below zero and a final
    // depth of zero; for example +1,+1,-1,-1 passes, while -1,+1 has the right size and sum but
    // fails at its first step.
    static void ExpectBalancedHooks(size_t loops) {
        ASSERT_EQ(sHookCalls.size(), 2 * loops);
        int depth = 0;
        for (int call : sHookCalls) {
            depth += call;
            EXPECT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
    }
};

void ClickButton(QWidget* window, QDialogButtonBox::StandardButton which) {
    auto* box = window->findChild<QDialogButtonBox*>();
    // An ASSERT in a void helper only returns from the helper, so the calling test goes on after a
    // missing button box.
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

void TypeInto(QLineEdit* field, QString const& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

}  // namespace

TEST_F(Messages, WarningReturnsZeroOnlyForOkAndCallsHooksAroundTheBox) {
    GQUIUserMessage const message;
    // Each action is set up before the call that opens the box, because that call does not return
    // until the box is closed; Return gives 0 and Escape gives 1, two boxes and so two balanced
    // loops.
    WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(message.ShowWarningMessage("Title", "Text"), 0);
    WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(message.ShowWarningMessage("Title", "Text"), 1);
    ExpectBalancedHooks(2);
}

TEST_F(Messages, ShowMessageAsksTheInstalledInstanceForAWarning) {
    WhenModal([](QWidget* box) {
        auto* messageBox = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(messageBox, nullptr);
        EXPECT_EQ(messageBox->icon(), QMessageBox::Warning);
        QTest::mouseClick(messageBox->button(QMessageBox::Cancel), Qt::LeftButton);
    });
    // The installed instance is the RecordingMessage, and its ShowMessage opens a warning box;
    // Cancel makes it return 1.
    EXPECT_EQ(GUserMessage::GetInstance()->ShowMessage("Title", "Text"), 1);
}

TEST_F(Messages, OutsideTextsAreShownAsPlainText) {
    // Both message classes must pass the same markup through unchanged and with PlainText format,
    // so no tag in a file name is rendered.
    for (bool plugin : {false, true}) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        WhenModal([&](QWidget* box) {
            auto* messageBox = qobject_cast<QMessageBox*>(box);
            shown = messageBox->text();
            format = messageBox->textFormat();
            QTest::keyClick(box, Qt::Key_Return);
        });
        GString const name("<b>Report</b> <img src=\"x\">.indd");
        if (plugin)
            GCSPUUserMessage().ShowInfoMessage("Title", name);
        else
            GQUIUserMessage().ShowInfoMessage("Title", name);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, QString("<b>Report</b> <img src=\"x\">.indd"));
    }
}

TEST_F(Messages, PluginWarningAnswersAndCallsNoHooks) {
    GCSPUUserMessage const message;
    WhenModal([](QWidget* box) {
        QTest::mouseClick(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(message.ShowWarningMessage("Title", "Text"), 0);
    WhenModal([](QWidget* box) {
        QTest::mouseClick(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(message.ShowWarningMessage("Title", "Text"), 1);
    // The plug-in class answers like the toolkit one, 0 for OK and 1 for Cancel, but never goes
    // through the layer's modal hooks.
    EXPECT_TRUE(sHookCalls.empty());
}

TEST_F(Messages, AlertWithOnlyAYesTextShowsOneButton) {
    WhenModal([](QWidget* box) {
        auto* messageBox = qobject_cast<QMessageBox*>(box);
        EXPECT_EQ(messageBox->buttons().size(), 1);
        EXPECT_EQ(messageBox->button(QMessageBox::Yes)->text(), QString("Go"));
        QTest::mouseClick(messageBox->button(QMessageBox::Yes), Qt::LeftButton);
    });
    // With only the first button text given and the rest empty, the box has a single button
    // carrying that text, and clicking it gives 1; with all four texts set, Escape gives 2.
    EXPECT_EQ(GQUIAlertWindow::ShowDialog("T", "X", GQUIAlertWindow::cWarning, "Go", GString(), GString(), GString()),
              1);
    WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(GQUIAlertWindow::ShowDialog("T", "X", GQUIAlertWindow::cWarning, "Go", "Stop", "All", "Cancel"), 2);
    ExpectBalancedHooks(2);
}

TEST_F(Messages, PasswordWindowGivesTheTypedPasswordOrNothing) {
    WhenModal([](QWidget* window) {
        TypeInto(static_cast<GQUIPasswordWindow*>(window)->GetPasswordField(), "s3cret");
        ClickButton(window, QDialogButtonBox::Ok);
    });
    GBuffer password;
    // OK copies the typed text into the buffer and returns 1.
    EXPECT_EQ(GQUIUserMessage().ShowPasswordDialog("Open", "Password for <i>x</i>", password), 1);
    EXPECT_EQ(password, GBuffer("s3cret"));

    WhenModal([](QWidget* window) {
        TypeInto(static_cast<GQUIPasswordWindow*>(window)->GetPasswordField(), "typed");
        ClickButton(window, QDialogButtonBox::Cancel);
    });
    GString text("left over");
    // Cancel returns false and empties the string even though it came in holding text.
    EXPECT_FALSE(GQUIPasswordWindow::ShowDialog("Open", "Password", text));
    EXPECT_TRUE(text.IsEmpty());
    ExpectBalancedHooks(2);
}

TEST_F(Messages, CreatePasswordAsksAgainAfterAMismatchUntilCancelled) {
    // Several mismatches in a row, then cancel: one window at a time, each reported once.
    constexpr int cMismatches = 3;
    // A std::function so the lambda can call itself: rounds 0 to 2 type two different entries and
    // round 3 cancels, giving 3 reported mismatches and 4 windows. The next action is set up
    // before OK is clicked, since the click leads to the next window, and round is captured by
    // value so each window gets its own number.
    std::function<void(QWidget*, int)> drive = [&](QWidget* window, int round) {
        auto* dialog = static_cast<GQUICreatePasswordDialog*>(window);
        if (round == cMismatches) {
            ClickButton(window, QDialogButtonBox::Cancel);
            return;
        }
        TypeInto(dialog->GetPasswordField(), "one");
        TypeInto(dialog->GetConfirmField(), "two");
        WhenModal([&, round](QWidget* next) { drive(next, round + 1); }, window);
        ClickButton(window, QDialogButtonBox::Ok);
    };
    WhenModal([&](QWidget* window) { drive(window, 0); });
    GString password("old");
    // Ending with Cancel returns 0 and empties the password that held "old".
    EXPECT_EQ(GQUIUserMessage().CreatePasswordDialog("New", "Choose", password), 0);
    EXPECT_TRUE(password.IsEmpty());
    EXPECT_EQ(RecordingMessage::sErrors, cMismatches);
    ExpectBalancedHooks(cMismatches + 1);
}

TEST_F(Messages, CreatePasswordWithMatchingEntries) {
    WhenModal([](QWidget* window) {
        auto* dialog = static_cast<GQUICreatePasswordDialog*>(window);
        TypeInto(dialog->GetPasswordField(), "same");
        TypeInto(dialog->GetConfirmField(), "same");
        ClickButton(window, QDialogButtonBox::Ok);
    });
    GString password;
    EXPECT_TRUE(GQUICreatePasswordDialog::ShowDialog("New", "Choose", password));
    EXPECT_EQ(password, GString("same"));
    EXPECT_EQ(RecordingMessage::sErrors, 0);
}

TEST_F(Messages, RememberedAnswersSkipTheDialog) {
    // A remembered answer skips the dialog and its hooks: cAccepted gives 1, cDeclined 0, and 7,
    // which is neither, also gives 0.
    GTriState accepted = GQUIPrefAlertDialogBase::cAccepted;
    GTriState declined = GQUIPrefAlertDialogBase::cDeclined;
    GTriState odd = 7;
    EXPECT_EQ(GQUIPrefAlertDialog::ShowDialog("T", "X", "", "", "Box", true, true, true, accepted), 1);
    EXPECT_EQ(GQUIPrefAlertDialog::ShowDialog("T", "X", "", "", "Box", true, true, true, declined), 0);
    EXPECT_EQ(GQUIPrefAlertDialog::ShowDialog("T", "X", "", "", "Box", true, true, true, odd), 0);
    EXPECT_TRUE(sHookCalls.empty());
}

TEST_F(Messages, DontShowAgainIsKeptOnlyWhenCheckedAndAccepted) {
    GQUIUserMessage const message;
    auto answer = [](QDialogButtonBox::StandardButton which) {
        WhenModal([which](QWidget* window) {
            auto* dialog = static_cast<GQUIPrefAlertDialogBase*>(window);
            QTest::mouseClick(dialog->GetCheckBox(), Qt::LeftButton);
            ClickButton(window, which);
        });
    };
    // The check box is clicked each time: with Cancel the call returns 1 and dontShow stays false;
    // with OK it returns 0 and dontShow becomes true.
    bool dontShow = false;
    answer(QDialogButtonBox::Cancel);
    EXPECT_EQ(message.ShowPreferenceMessage("T", "X", dontShow, true), 1);
    EXPECT_FALSE(dontShow);
    answer(QDialogButtonBox::Ok);
    EXPECT_EQ(message.ShowPreferenceMessage("T", "X", dontShow, true), 0);
    EXPECT_TRUE(dontShow);
    // With dontShow already true no window opens and no action is set up for one, which is why
    // only two loops are counted.
    EXPECT_EQ(message.ShowPreferenceMessage("T", "X", dontShow, true), 0);
    ExpectBalancedHooks(2);
}

namespace {

// With no host window the boxes are parented to the hidden widget wrapper until a shown window is
// active.
void* NoHostWindow() { return nullptr; }

// Where a box's frame is centred once it is up, for the plug-in's instance and the toolkit's.
QPoint CentreOfNextBox(bool plugin) {
    QPoint centre;
    WhenModal([&centre](QWidget* box) {
        centre = box->frameGeometry().center();
        QTest::keyClick(box, Qt::Key_Return);
    });
    GString const text("The package of \"Press Quality\" cannot be read: the archive is damaged. Ask the "
                       "printer for a new Trovelor and try again.");
    if (plugin)
        GCSPUUserMessage().ShowErrorMessage("Export to Trovelor error", text);
    else
        GQUIUserMessage().ShowErrorMessage("Export to Trovelor error", text);
    return centre;
}

// Allows 3 pixels on each axis separately, for rounding when a frame is centred.
void ExpectNear(QPoint const& expected, QPoint const& actual) {
    EXPECT_LE(std::abs(expected.x() - actual.x()), 3) << actual.x() << " for " << expected.x();
    EXPECT_LE(std::abs(expected.y() - actual.y()), 3) << actual.y() << " for " << expected.y();
}

}  // namespace

// Measured once the box is laid out: over a shown parent window, else (the hidden widget wrapper,
// as after the export dialog has closed) on the screen.
TEST_F(Messages, BoxesOpenCentredOverTheirParentOrTheScreen) {
    GQUILayer::SetMainWindowHandler(NoHostWindow);
    for (bool plugin : {true, false}) {
        SCOPED_TRACE(plugin ? "plug-in instance" : "toolkit instance");
        QScreen const* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(nullptr, screen);
        ExpectNear(screen->availableGeometry().center(), CentreOfNextBox(plugin));

        QWidget window;
        window.setGeometry(40, 30, 420, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Once the shown window is active, GetWidgetWrapper returns that window itself, so the
        // next box is parented to it.
        ASSERT_EQ(&window, GQUILayer::GetWidgetWrapper());
        ExpectNear(window.frameGeometry().center(), CentreOfNextBox(plugin));
    }
    // Cleared so later cases are back to having no main-window handler.
    GQUILayer::SetMainWindowHandler(nullptr);
}
