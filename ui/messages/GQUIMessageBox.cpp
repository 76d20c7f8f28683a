/*
 * Builds standard message boxes parented to the Qt layer's widget wrapper and runs them, with or
 * without the host's modal-loop hooks. Prepare fills a box, RunWithHooks runs a prepared one, and
 * Show does both on a GQUICentredMessageBox.
 */
#include "ui/messages/GQUIMessageBox.h"

#include "plugin/qtstrings/GQStringSupport.h"
#include "ui/layer/GQUILayer.h"
#include "ui/layer/GQUIModalLoopScope.h"
#include "ui/messages/GQUICentredMessageBox.h"

void GQUIMessageBox::Prepare(QMessageBox& box, GString const& title, GString const& text, QMessageBox::Icon icon,
                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    // Qt::Dialog is kept in the flags so the box stays a window of its own instead of becoming a
    // child widget inside the wrapper.
    box.setParent(GQUILayer::GetWidgetWrapper(), box.windowFlags() | Qt::Dialog);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(GQStringSupport::ToQString(title));
    box.setText(GQStringSupport::ToQString(text));
    box.setIcon(icon);
    box.setStandardButtons(buttons);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
}

QMessageBox::StandardButton GQUIMessageBox::RunWithHooks(QMessageBox& box) {
    // winId() makes the native window exist before exec, so the scope can hand its id to the
    // hooks.
    GQUIModalLoopScope const scope(reinterpret_cast<void*>(box.winId()));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton GQUIMessageBox::Show(GString const& title, GString const& text, QMessageBox::Icon icon,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, bool hooks) {
    GQUICentredMessageBox box;
    Prepare(box, title, text, icon, buttons, defaultButton);
    if (hooks) {
        box.setAttribute(Qt::WA_QuitOnClose, false);
        return RunWithHooks(box);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
