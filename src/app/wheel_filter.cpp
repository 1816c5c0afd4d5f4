// The wheel over a setting list the user has not chosen to work with.
#include <QComboBox>
#include <QEvent>

#include "main_window.h"

namespace zq::app {

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A wheel turned over a list that the user has not chosen to work with
    // would pick another setting and clear the statistics by accident.
    if (event->type() == QEvent::Wheel) {
        if (auto* box = qobject_cast<QComboBox*>(watched); box && !box->hasFocus()) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace zq::app
