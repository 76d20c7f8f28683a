#pragma once
// WindowPicture: a window's picture under a strip that shows its title, as a window manager's
// frame would: the virtual display draws no frames, and the title is part of what the user reads.
#include <QtCore/QList>
#include <QtGui/QImage>

class QWidget;

class WindowPicture {
public:
    WindowPicture() = delete;
    // The window as it draws itself.
    static QImage Titled(QWidget& window);
    // The window with windows over it (a tool tip, say) where the screen shows them, under the
    // window's title strip; the rest of the picture is the desktop's plain grey.
    static QImage TitledWith(QWidget& window, QList<QWidget*> const& over);
};
