#include "qt_platform.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

namespace zq::app {

QtPlatform::QtPlatform() : rng_(zq::EntropySeed()), lastTurn_(std::chrono::steady_clock::now()) {}

void QtPlatform::Yield() {
    // Nearly free when there is nothing to do: a counter, and a clock
    // reading every kClockCheckEvery calls.
    if ((++calls_ & (kClockCheckEvery - 1)) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTurn_ < kTurnInterval) return;
    if (refresh) refresh(true);
    QCoreApplication::processEvents();
    lastTurn_ = std::chrono::steady_clock::now();
}

float QtPlatform::Uniform() {
    if (uniformOverride) return uniformOverride();
    return rng_.Uniform24();
}

void QtPlatform::ShowMessage(std::string_view text, std::string_view title) {
    // The window shows the spin that led to the pause.
    if (refresh) refresh(false);
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(title), QString::fromUtf8(text),
                    QMessageBox::Ok, dialogParent);
    box.setObjectName("pauseMessage");
    box.exec();
    lastTurn_ = std::chrono::steady_clock::now();
}

void QtPlatform::PlaySoundCue(int resource) {
    if (soundCue) soundCue(resource, soundOn ? soundOn() : true);
}

void QtPlatform::ReportError(std::string_view message) {
    if (refresh) refresh(false);
    QMessageBox box(
        QMessageBox::Critical,
        dialogParent ? dialogParent->windowTitle() : QCoreApplication::applicationName(),
        QString::fromUtf8(message), QMessageBox::Ok, dialogParent);
    box.setObjectName("errorMessage");
    box.exec();
}

}  // namespace zq::app
