#pragma once
// GQUICentredMessageBox: a QMessageBox that places itself once it has its final size: centred
// over its parent's window while that window is shown, else on the screen under the pointer
// (GQUISupport::MoveToMiddleOfParent). A plain QMessageBox sizes itself only when shown, so a
// box centred before that, or over the hidden widget wrapper, opens near the screen's corner.
#include <QtWidgets/QMessageBox>

class GQUICentredMessageBox : public QMessageBox {
public:
    GQUICentredMessageBox() = default;

protected:
    void showEvent(QShowEvent* event) override;
};
