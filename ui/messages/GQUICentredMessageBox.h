#pragma once
// GQUICentredMessageBox: a QMessageBox that places itself once it has its final size: centred
// over its parent's window while that window is shown, else on the screen under the pointer
// (GQUISupport::MoveToMiddleOfParent). A plain QMessageBox sizes itself only when shown, so a
// box centred before that, or over the hidden widget wrapper, opens near the screen's corner.
// Its buttons carry no stock icons, and a wrapped message does not end in one word alone while
// the box can widen to half its screen's width for it.
#include <QtWidgets/QMessageBox>

class GQUICentredMessageBox : public QMessageBox {
public:
    GQUICentredMessageBox() = default;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AvoidLoneWord();
};
