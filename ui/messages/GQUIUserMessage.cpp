/*
 * Implements the user-message calls with Qt widgets: plain boxes through GQUIMessageBox with
 * hooks, a yes/no box with a named icon through GQUIAlertWindow, the remember-the-answer dialog,
 * the password dialogs and the open and save panels. Several int results are 0 for the affirmative
 * answer and nonzero otherwise, converted from each dialog's own result.
 */
#include "ui/messages/GQUIUserMessage.h"

#include "core/text/GStringPool.h"
#include "ui/layer/GQUILayerStrings.h"
#include "ui/messages/GQUIAlertWindow.h"
#include "ui/messages/GQUICreatePasswordDialog.h"
#include "ui/messages/GQUIMessageBox.h"
#include "ui/messages/GQUIPasswordWindow.h"
#include "ui/messages/GQUIPrefAlertDialog.h"
#include "ui/panels/GQUIOpenSavePanel.h"

int GQUIUserMessage::ShowMessage(GString const& title, GString const& message) const {
    // Answers as the GUserMessage instance's ShowWarningMessage does.
    return GUserMessage::GetInstance()->ShowWarningMessage(title, message);
}

void GQUIUserMessage::ShowInfoMessage(GString const& title, GString const& message) const {
    GQUIMessageBox::Show(title, message, QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton, true);
}

void GQUIUserMessage::ShowErrorMessage(GString const& title, GString const& message) const {
    GQUIMessageBox::Show(title, message, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton, true);
}

int GQUIUserMessage::ShowWarningMessage(GString const& title, GString const& message) const {
    // 0 when OK closed the box, 1 for any other button or way of closing.
    return GQUIMessageBox::Show(title, message, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Ok, true) != QMessageBox::Ok;
}

int GQUIUserMessage::ShowYesNoMessage(GString const& title, GString const& message) const {
    return GQUIMessageBox::Show(title, message, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes, true) != QMessageBox::Yes;
}

int GQUIUserMessage::ShowFileChooserDialog(GString const& title, GFileType const* type, GPathName& chosen) const {
    // ChooseOpen gives true on a choice, so a chosen file returns 0 and a cancel returns 1.
    return !GQUIOpenSavePanel::ChooseOpen(chosen, title, type, GPathName());
}

int GQUIUserMessage::ShowFileChooserDialog(GString const& title, GTable<GFileType const*> const& types,
                                           GPathName& chosen) const {
    return !GQUIOpenSavePanel::ChooseOpen(chosen, title, types, GPathName());
}

int GQUIUserMessage::ChooseSave(GString const& title, GString const& name, GFileType const* type,
                                GPathName& chosen) const {
    // The panel's result is passed as it is: 1 when a path was chosen, 0 on cancel.
    return GQUIOpenSavePanel::ChooseSave(chosen, title, name, type);
}

bool GQUIUserMessage::ShowYesNoMessage(GString const& title, GString const& message, GString const& iconName) const {
    // False only for Yes (result 1); No or any other way of closing gives true.
    return GQUIAlertWindow::ShowDialog(title, message, iconName, GStringPool::GetString(GQUILayerStrings::cYes),
                                       GStringPool::GetString(GQUILayerStrings::cNo), GString(), GString()) != 1;
}

int GQUIUserMessage::ShowPreferenceMessage(GString const& title, GString const& message, bool& dontShowAgain,
                                           bool withCancel) const {
    if (dontShowAgain)
        return 0;
    // Remembered on accept only. Example: OK with the box checked writes cAccepted and sets
    // dontShowAgain; Cancel with it checked writes cAsk, so the message comes back.
    GTriState answer = GQUIPrefAlertDialogBase::cAsk;
    int const accepted = GQUIPrefAlertDialog::ShowDialog(title, message, GString(), GString(),
                                                         GStringPool::GetString(GQUILayerStrings::cDontShowAgain),
                                                         withCancel, true, false, answer);
    if (answer == GQUIPrefAlertDialogBase::cAccepted)
        dontShowAgain = true;
    // 0 for OK, 1 for any close that rejects.
    return accepted != 1;
}

int GQUIUserMessage::ShowPasswordDialog(GString const& title, GString const& label, GBuffer& password) const {
    return GQUIPasswordWindow::ShowDialog(title, label, password);
}

int GQUIUserMessage::CreatePasswordDialog(GString const& title, GString const& label, GString& password) const {
    // The bool result becomes 1 when matching passwords were entered and 0 on cancel.
    return GQUICreatePasswordDialog::ShowDialog(title, label, password);
}
