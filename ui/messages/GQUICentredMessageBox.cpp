#include "ui/messages/GQUICentredMessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>

#include <algorithm>

#include "ui/support/GQUISupport.h"

// The base lays the box out and sizes it; the window is mapped only after this returns.
void GQUICentredMessageBox::showEvent(QShowEvent* event) {
    GQUISupport::RemoveDialogButtonIcons(*this);
    QMessageBox::showEvent(event);
    AvoidLoneWord();
    GQUISupport::MoveToMiddleOfParent(*this);
}

// Qt wraps a message longer than its fixed soft limit, whatever the words: widened a little, a
// short message keeps its last word in company.
void GQUICentredMessageBox::AvoidLoneWord() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr || !label->wordWrap())
        return;
    QScreen const* screen = windowHandle() != nullptr ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    int const text = label->contentsRect().width();
    int const limit = screen->availableGeometry().width() / 2 - (width() - text);
    int const wider = GQUISupport::WidthWithoutLoneWord(*label, text, limit);
    if (wider <= text)
        return;
    label->setMinimumWidth(label->width() + wider - text);
    // The box takes its size again from its layout, as when its text changes.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}
