// The window's outer frame at the screen's corner, once the window manager
// has told its size.
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "main_window.h"

namespace zq::app {

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placing_.isValid()) return;
    // The window manager adds its frame around the content after the window
    // is shown, and Qt hears of the frame's size without any event: the
    // window looks for it a little while and then puts the frame, not the
    // content, at the corner.
    placing_.start();
    auto* timer = new QTimer(this);
    timer->setInterval(kPlacingStep);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (PlaceFrameAtCorner() || placing_.hasExpired(kPlacingTime.count())) timer->deleteLater();
    });
    timer->start();
}

bool MainWindow::PlaceFrameAtCorner() {
    QWindow* w = windowHandle();
    const QScreen* s = screen();
    if (!w || !s) return true;
    const QMargins frame = w->frameMargins();
    if (frame.isNull()) return false;  // no frame yet, or none at all
    const QPoint corner = s->geometry().topLeft();
    if (w->framePosition() == corner) return true;
    // Asked again until the window manager has done it.
    const QPoint content = corner + QPoint(frame.left(), frame.top());
    if (w->position() != content) w->setPosition(content);
    return false;
}

}  // namespace zq::app
