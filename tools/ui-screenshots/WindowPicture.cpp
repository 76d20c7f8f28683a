/*
 * Turns a window into a review picture with a bold title strip above it, standing in for a window
 * manager's frame. Titled takes the window's own grab. TitledWith first paints the window and the
 * given overlapping windows onto a grey canvas, each at its offset inside the union of their
 * geometries. Both then hand the result to UnderTitle, which centres the title over the window's
 * span.
 */
#include "WindowPicture.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace {

// The title is centred over the window's part of the content (left and width, in its pixels).
QImage UnderTitle(QWidget& window, QPixmap const& content, int left, int width) {
    // Scaled screens: the grab has device pixels, the strip is laid out in the window's own.
    qreal const ratio = content.devicePixelRatio();
    // Logical size: an 800×600 grab at ratio 2 gives 400×300, the size the strip and title are
    // laid out in.
    QSize const size = content.size() / ratio;
    QFont font = window.font();
    font.setBold(true);
    // Strip height is one bold line plus 8 pixels; with a 16-pixel line height the strip is 24
    // tall.
    int const strip = QFontMetrics(font).height() + 8;
    // Allocated in device pixels and then tagged with the ratio, so the grab is drawn without
    // rescaling.
    QImage picture(QSize(size.width(), size.height() + strip) * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window.palette().color(QPalette::Window).darker(115));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(window.palette().color(QPalette::WindowText));
    painter.drawText(QRect(left, 0, width, strip), Qt::AlignCenter, window.windowTitle());
    painter.drawPixmap(0, strip, content);
    return picture;
}

}  // namespace

QImage WindowPicture::Titled(QWidget& window) { return UnderTitle(window, window.grab(), 0, window.width()); }

QImage WindowPicture::TitledWith(QWidget& window, QList<QWidget*> const& over) {
    // Example: window at (100,100), 400 wide, and a tool tip at (80,300) give an area whose left
    // is 80.
    QRect area = window.geometry();
    for (QWidget const* other : over)
        area = area.united(other->geometry());
    qreal const ratio = window.devicePixelRatioF();
    QPixmap content(area.size() * ratio);
    content.setDevicePixelRatio(ratio);
    content.fill(QColor(0xd8, 0xd8, 0xd8));
    QPainter painter(&content);
    // Each grab goes at its offset from the area's corner; in the example the window lands at
    // x=20.
    painter.drawPixmap(window.geometry().topLeft() - area.topLeft(), window.grab());
    for (QWidget* other : over)
        painter.drawPixmap(other->geometry().topLeft() - area.topLeft(), other->grab());
    // Painting ends here, before the pixmap is itself drawn into the titled picture.
    painter.end();
    // In the example the title is centred over x 20 to 420, not over the whole canvas.
    return UnderTitle(window, content, window.geometry().left() - area.left(), window.width());
}
