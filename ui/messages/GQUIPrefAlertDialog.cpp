#include "ui/messages/GQUIPrefAlertDialog.h"

#include "ui/support/GQUISupport.h"

// Shows the remember-the-answer dialog unless the caller's state already holds an answer, and
// returns 1 for accepted or 0 otherwise. The getter and setter reach answer through a pointer, so
// a checked box updates the caller's variable before this returns.
int GQUIPrefAlertDialog::ShowDialog(GString const& title, GString const& text, GString const& okText,
                                    GString const& cancelText, GString const& checkBoxText, bool withCancel,
                                    bool rememberOnAccept, bool rememberOnReject, GTriState& answer) {
    if (answer == GQUIPrefAlertDialogBase::cAccepted)
        return 1;
    // A remembered decline, or any value other than ask, answers 0 without a dialog.
    if (answer != GQUIPrefAlertDialogBase::cAsk)
        return 0;
    GTriState* const state = &answer;
    auto getter = [state] { return *state; };
    auto setter = [state](GTriState value) { *state = value; };
    GQUIPrefAlertDialogTemplate<decltype(getter), decltype(setter)> dialog(getter, setter, title, text, okText,
                                                                           cancelText, checkBoxText, withCancel,
                                                                           rememberOnAccept, rememberOnReject);
    // Geometry of a one-off message is not worth keeping, and it is centred below.
    dialog.SetSaveLoadGeometry(false);
    GQUISupport::MoveToMiddleOfScreen(dialog);
    dialog.exec();
    return dialog.GetAccepted();
}
