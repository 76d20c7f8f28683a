/*
 * Shows a centred message box with Yes and up to three more buttons whose texts the caller
 * supplies, and turns the button pressed into a small integer. Both ShowDialog forms build a
 * GQUICentredMessageBox through GQUIMessageBox::Prepare with the buttons from Buttons. They differ
 * only in how the icon is set, then hand the box to Run, which relabels the buttons and runs the
 * box between the modal-loop hooks. Buttons and Run must agree: Run only relabels a button that
 * Buttons added, and Yes is in both unconditionally.
 */
#include "ui/messages/GQUIAlertWindow.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>

#include "plugin/qtstrings/GQStringSupport.h"
#include "ui/messages/GQUICentredMessageBox.h"
#include "ui/messages/GQUIMessageBox.h"
#include "ui/support/GQUISupport.h"

namespace {

// Any value other than the three standard icons, cCustom included, falls to NoIcon.
QMessageBox::Icon StandardIcon(int icon) {
    switch (icon) {
    case GQUIAlertWindow::cCritical:
        return QMessageBox::Critical;
    case GQUIAlertWindow::cWarning:
        return QMessageBox::Warning;
    case GQUIAlertWindow::cInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// An empty text keeps Qt's own label for that button.
void SetButtonText(QMessageBox& box, QMessageBox::StandardButton which, GString const& text) {
    if (!text.IsEmpty())
        box.button(which)->setText(GQStringSupport::ToQString(text));
}

int Run(QMessageBox& box, GString const& yesText, GString const& noText, GString const& yesToAllText,
        GString const& cancelText) {
    SetButtonText(box, QMessageBox::Yes, yesText);
    if (!noText.IsEmpty()) {
        SetButtonText(box, QMessageBox::No, noText);
        // No becomes the escape button only when it exists, so in that case Escape answers 2.
        box.setEscapeButton(QMessageBox::No);
    }
    if (!yesToAllText.IsEmpty())
        SetButtonText(box, QMessageBox::YesToAll, yesToAllText);
    if (!cancelText.IsEmpty())
        SetButtonText(box, QMessageBox::Cancel, cancelText);
    // Example: noText "No" with the other texts empty gives only Yes and No, and pressing No
    // returns 2; a result that is none of the four buttons returns 0.
    switch (GQUIMessageBox::RunWithHooks(box)) {
    case QMessageBox::Yes:
        return 1;
    case QMessageBox::No:
        return 2;
    case QMessageBox::YesToAll:
        return 3;
    case QMessageBox::Cancel:
        return 4;
    default:
        return 0;
    }
}

QMessageBox::StandardButtons Buttons(GString const& noText, GString const& yesToAllText, GString const& cancelText) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes;
    if (!noText.IsEmpty())
        buttons |= QMessageBox::No;
    if (!yesToAllText.IsEmpty())
        buttons |= QMessageBox::YesToAll;
    if (!cancelText.IsEmpty())
        buttons |= QMessageBox::Cancel;
    return buttons;
}

}  // namespace

int GQUIAlertWindow::ShowDialog(GString const& title, GString const& text, IconType icon, GString const& yesText,
                                GString const& noText, GString const& yesToAllText, GString const& cancelText) {
    GQUICentredMessageBox box;
    GQUIMessageBox::Prepare(box, title, text, StandardIcon(icon), Buttons(noText, yesToAllText, cancelText),
                            QMessageBox::Yes);
    if (icon == cCustom)
        box.setIconPixmap(QPixmap());
    return Run(box, yesText, noText, yesToAllText, cancelText);
}

int GQUIAlertWindow::ShowDialog(GString const& title, GString const& text, GString const& iconName,
                                GString const& yesText, GString const& noText, GString const& yesToAllText,
                                GString const& cancelText) {
    GQUICentredMessageBox box;
    GQUIMessageBox::Prepare(box, title, text, QMessageBox::NoIcon, Buttons(noText, yesToAllText, cancelText),
                            QMessageBox::Yes);
    // Prepare was given NoIcon, so the icon comes only from this pixmap, loaded from the name
    // after GQUISupport::CreateIconString.
    box.setIconPixmap(QPixmap(GQUISupport::CreateIconString(GQStringSupport::ToQString(iconName))));
    return Run(box, yesText, noText, yesToAllText, cancelText);
}
