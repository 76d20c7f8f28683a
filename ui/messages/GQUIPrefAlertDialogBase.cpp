/*
 * Builds the remember-the-answer dialog and turns its closing into a value for the caller's
 * preference. The constructor lays out the icon, the plain-text message, an optional check box and
 * the buttons at a fixed size. accept and reject record the result, then RememberAnswerIfChecked
 * works out the value and passes it to the subclass's DoSetPreference before the dialog closes.
 */
#include "ui/messages/GQUIPrefAlertDialogBase.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "plugin/qtstrings/GQStringSupport.h"
#include "ui/layer/GQUISlotGuard.h"
#include "ui/support/GQUISupport.h"

GQUIPrefAlertDialogBase::GQUIPrefAlertDialogBase(GString const& title, GString const& text, GString const& okText,
                                                 GString const& cancelText, GString const& checkBoxText,
                                                 bool withCancel, bool rememberOnAccept, bool rememberOnReject)
    : GQUIWindow(title, true, nullptr),
      mRememberOnAccept(rememberOnAccept),
      mRememberOnReject(rememberOnReject) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(GQStringSupport::ToQString(text));
    label->setWordWrap(true);
    GQUISupport::FitPrompt(*label);
    auto* icon = new QLabel(this);
    // A dialog with Cancel shows the warning icon; one with OK alone shows the information icon.
    QStyle::StandardPixmap const which = withCancel ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(style()->standardIcon(which).pixmap(40, 40));
    QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok;
    if (withCancel)
        buttons |= QDialogButtonBox::Cancel;
    mButtonBox = new QDialogButtonBox(buttons, this);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    if (!okText.IsEmpty())
        mButtonBox->button(QDialogButtonBox::Ok)->setText(GQStringSupport::ToQString(okText));
    // rejected is connected only when the Cancel button exists.
    if (withCancel) {
        if (!cancelText.IsEmpty())
            mButtonBox->button(QDialogButtonBox::Cancel)->setText(GQStringSupport::ToQString(cancelText));
        connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // An empty check box text means no check box: mCheckBox stays null, and the value written is
    // then cAsk.
    if (!checkBoxText.IsEmpty()) {
        mCheckBox = new QCheckBox(GQStringSupport::ToQString(checkBoxText), this);
        mCheckBox->setChecked(false);
    }
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(label, 1);
    layout->addLayout(top);
    if (mCheckBox != nullptr)
        layout->addWidget(mCheckBox);
    layout->addWidget(mButtonBox);
    GQUISupport::RemoveDialogButtonIcons(*this);
    updateGeometry();
    // Fixed at the size hint of the finished layout, with no size grip.
    setFixedSize(sizeHint());
    setSizeGripEnabled(false);
}

GQUIPrefAlertDialogBase::~GQUIPrefAlertDialogBase() = default;

void GQUIPrefAlertDialogBase::RememberAnswerIfChecked() {
    // A value is written on every call. Example: checked, accepted, with mRememberOnAccept true,
    // gives cAccepted; checked but declined with mRememberOnReject false gives cAsk.
    GTriState value = cAsk;
    if (mCheckBox != nullptr && mCheckBox->isChecked()) {
        if (mAccepted == 1 && mRememberOnAccept)
            value = cAccepted;
        else if (mAccepted == 0 && mRememberOnReject)
            value = cDeclined;
    }
    DoSetPreference(value);
}

void GQUIPrefAlertDialogBase::accept() {
    // mAccepted is set before RememberAnswerIfChecked reads it, and the preference is written
    // before QDialog::accept ends the loop.
    mAccepted = 1;
    GQUISlotGuard::Run([this] { RememberAnswerIfChecked(); });
    QDialog::accept();
}

void GQUIPrefAlertDialogBase::reject() {
    mAccepted = 0;
    GQUISlotGuard::Run([this] { RememberAnswerIfChecked(); });
    QDialog::reject();
}
