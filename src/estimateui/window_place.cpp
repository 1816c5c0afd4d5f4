#include "estimateui/window_place.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zq::estimateui {

void PlaceBeside(QWidget* window, const QWidget* mainWindow) {
    const QScreen* screen = mainWindow->screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect mainFrame = mainWindow->frameGeometry();
    // The window manager's frame is not known before the window is shown:
    // the main window's is the best guess.
    const QSize frame = mainFrame.size() - mainWindow->geometry().size();
    window->adjustSize();
    QSize content = window->size();
    content.setHeight(std::min(content.height(), room.height() - frame.height()));
    content.setWidth(std::min(content.width(), room.width() - frame.width()));
    window->resize(content);
    const QSize outer = content + frame;
    int x = mainFrame.right() + 1;
    if (x + outer.width() > room.right() + 1) x = room.right() + 1 - outer.width();
    x = std::max(x, room.left());
    window->move(x, room.top());  // move() places the frame
}

}  // namespace zq::estimateui
