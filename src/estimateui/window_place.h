#pragma once
// Where a tool window opens: beside the main window (its Start button stays
// in view) where the screen has room, as far right as it fits otherwise, and
// never taller than the screen.

class QWidget;

namespace zq::estimateui {

// Call before the window is first shown, with the main window shown.
void PlaceBeside(QWidget* window, const QWidget* mainWindow);

}  // namespace zq::estimateui
