#include "run_driver.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zq::app {

RunDriver::RunDriver(zq::Engine& engine, RunHost& host, Services& services, QObject* parent)
    : QObject(parent), engine_(engine), host_(host), services_(services) {
    // A zero timer fires once the window system's pending events have been
    // handled: the turn of the event loop between two slices.
    next_.setSingleShot(true);
    next_.setInterval(0);
    connect(&next_, &QTimer::timeout, this, &RunDriver::Step);
}

void RunDriver::Drive() {
    waiting_ = false;
    Step();
}

void RunDriver::Hold() {
    ++holds_;
    next_.stop();
}

void RunDriver::Release() {
    if (holds_ > 0 && --holds_ == 0 && !waiting_) Schedule();
}

void RunDriver::Schedule() {
    if (holds_ == 0 && !next_.isActive()) next_.start();
}

void RunDriver::Resume() {
    waiting_ = false;
    Schedule();
}

void RunDriver::Step() {
    if (holds_ > 0 || waiting_) return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    zq::Halt halt;
    do {
        halt = engine_.Advance(kSliceSpins);
    } while (halt == zq::Halt::Slice && Clock::now() - start < kTurnInterval);

    switch (halt) {
        case zq::Halt::Slice:
            host_.Refresh(true);
            Schedule();
            return;
        case zq::Halt::Pause:
            ShowPause();
            return;
        case zq::Halt::Cue: {
            // The counts, the average, the lamp and the indicators of the run
            // that has just ended are on screen before the sound starts;
            // Start and the locked inputs stay disabled until it has finished.
            host_.Refresh(false);
            waiting_ = true;
            QPointer<RunDriver> self(this);
            services_.PlaySoundCue(zq::kCueResource, host_.SoundOn(), [self] {
                if (self) self->Resume();
            });
            return;
        }
        case zq::Halt::Failed:
            ShowFailure();
            host_.RunEnded();
            return;
        case zq::Halt::Ended:
            host_.RunEnded();
            return;
    }
}

void RunDriver::ShowPause() {
    // The window shows the spin that led to the pause; the box holds the
    // whole program as a modal box does, and the spin goes on once it has
    // been closed, however.
    host_.Refresh(false);
    waiting_ = true;
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromUtf8(zq::kPauseTitle),
                                QString::fromStdString(engine_.PauseText()), QMessageBox::Ok,
                                host_.DialogParent());
    box->setObjectName("pauseMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(true);
    connect(box, &QDialog::finished, this, &RunDriver::Resume);
    box->show();
}

void RunDriver::ShowFailure() {
    host_.Refresh(false);
    QWidget* parent = host_.DialogParent();
    auto* box = new QMessageBox(
        QMessageBox::Critical, parent ? parent->windowTitle() : QCoreApplication::applicationName(),
        QString::fromStdString(engine_.FailureText()), QMessageBox::Ok, parent);
    box->setObjectName("errorMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(true);
    box->show();
}

}  // namespace zq::app
