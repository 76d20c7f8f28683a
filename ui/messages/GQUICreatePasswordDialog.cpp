/*
 * Asks for a new password twice and returns it only when both entries match. The constructor
 * builds the form through GQUIPasswordForm and fixes the size to a hint widened to the title.
 * Accept marks the dialog accepted, and after exec GetPassword reads the fields. ShowDialog makes
 * a fresh dialog each time the entries differ, ending on a match or a cancel.
 */
#include "ui/messages/GQUICreatePasswordDialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "core/text/GStringPool.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/messages/GUserMessage.h"
#include "ui/layer/GQUILayerStrings.h"
#include "ui/layer/GQUISlotGuard.h"
#include "ui/messages/GQUIPasswordForm.h"

GQUICreatePasswordDialog::GQUICreatePasswordDialog(GString const& title, GString const& text)
    : GQUIWindow(title, true, nullptr) {
    // Build stores the two new fields in mPassword and mConfirm, so both are set before the focus
    // call below.
    QDialogButtonBox* buttons = GQUIPasswordForm::Build(*this, text, {{2440, &mPassword}, {2441, &mConfirm}});
    // sizeHint is this class's override, so the fixed size already fits the title.
    setFixedSize(sizeHint());
    setSizeGripEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &GQUICreatePasswordDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GQUICreatePasswordDialog::Reject);
    mPassword->setFocus();
}

GQUICreatePasswordDialog::~GQUICreatePasswordDialog() = default;

QSize GQUICreatePasswordDialog::sizeHint() const { return GQUIPasswordForm::WidenToTitle(*this, QDialog::sizeHint()); }

void GQUICreatePasswordDialog::Accept() {
    GQUISlotGuard::Run([this] {
        // Set before accept() so that GetPassword, called once exec returns, sees the acceptance.
        mAccepted = true;
        accept();
    });
}

void GQUICreatePasswordDialog::Reject() {
    GQUISlotGuard::Run([this] { QDialog::reject(); });
}

bool GQUICreatePasswordDialog::ArePasswordsEqual() const { return mPassword->text() == mConfirm->text(); }

// Three outcomes: false when not accepted; true with matched false after the mismatch error; true
// with matched true and the password filled. Both outputs are reset first, so a cancel or a
// mismatch leaves the password empty.
bool GQUICreatePasswordDialog::GetPassword(GString& password, bool& matched) const {
    matched = false;
    password = GString();
    if (!mAccepted)
        return false;
    if (!ArePasswordsEqual()) {
        GUserMessage::GetInstance()->ShowErrorMessage(GStringPool::GetString(GQUILayerStrings::cWrongConfirm),
                                                      GStringPool::GetString(GQUILayerStrings::cPasswordsDoNotMatch));
        return true;
    }
    password = GQStringSupport::ToGString(mPassword->text());
    matched = true;
    return true;
}

bool GQUICreatePasswordDialog::ShowDialog(GString const& title, GString const& text, GString& password) {
    // Asked again in a loop, not by recursion: a user who keeps mistyping never runs the stack
    // out, and only one window exists at a time.
    for (;;) {
        bool matched = false;
        auto const dialog = std::make_unique<GQUICreatePasswordDialog>(title, text);
        dialog->exec();
        if (!dialog->GetPassword(password, matched))
            return false;
        if (matched)
            return true;
    }
}
