#include "ui/messages/GQUICentredMessageBox.h"

#include "ui/support/GQUISupport.h"

// The base lays the box out and sizes it; the window is mapped only after this returns.
void GQUICentredMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    GQUISupport::MoveToMiddleOfParent(*this);
}
