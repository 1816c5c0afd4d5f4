#include "qt_platform.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

namespace zq::app {

QtPlatform::QtPlatform(PlatformHost& host, Services& services)
    : host_(host), services_(services), lastTurn_(std::chrono::steady_clock::now()) {}

void QtPlatform::Yield() {
    // Nearly free when there is nothing to do: a counter, and a clock
    // reading every kClockCheckEvery calls.
    if ((++calls_ & (kClockCheckEvery - 1)) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTurn_ < kTurnInterval) return;
    host_.Refresh(true);
    QCoreApplication::processEvents();
    lastTurn_ = std::chrono::steady_clock::now();
}

void QtPlatform::ShowMessage(std::string_view text, std::string_view title) {
    // The window shows the spin that led to the pause.
    host_.Refresh(false);
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(title), QString::fromUtf8(text),
                    QMessageBox::Ok, host_.DialogParent());
    box.setObjectName("pauseMessage");
    box.exec();
    lastTurn_ = std::chrono::steady_clock::now();
}

void QtPlatform::PlaySoundCue(int resource) {
    // The counts, the average, the lamp and the indicators of the run that
    // has just ended are on screen before the sound starts; Start and the
    // locked inputs stay disabled until it has finished.
    host_.Refresh(false);
    cuePlaying_ = true;
    services_.PlaySoundCue(resource, host_.SoundOn());
    cuePlaying_ = false;
}

void QtPlatform::ReportError(std::string_view message) {
    host_.Refresh(false);
    QWidget* parent = host_.DialogParent();
    QMessageBox box(QMessageBox::Critical,
                    parent ? parent->windowTitle() : QCoreApplication::applicationName(),
                    QString::fromUtf8(message), QMessageBox::Ok, parent);
    box.setObjectName("errorMessage");
    box.exec();
}

}  // namespace zq::app
