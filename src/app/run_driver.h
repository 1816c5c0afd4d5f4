#pragma once
// Drives the engine's run from the window's own event loop: slices of spins
// between turns of the loop, the pause boxes opened without blocking, the
// cue played beside the loop. Nothing waits inside a handler: every event
// the run must refuse (a second Start, a setting chosen while it ends) the
// engine refuses by its state.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>

#include "engine/engine.h"
#include "qt_platform.h"

class QWidget;

namespace zq::app {

// What the driver needs of its window.
class RunHost {
  public:
    // Mirrors the model into the widgets. turn: called at a turn of the
    // event loop between two slices, which may leave slow widgets for a
    // later turn.
    virtual void Refresh(bool turn) = 0;
    // Whether the Sound menu item is checked.
    virtual bool SoundOn() const = 0;
    // The parent of the message boxes.
    virtual QWidget* DialogParent() = 0;
    // The run has ended (by itself, by Stop or by a failure): after its end
    // steps, or when the program is ending.
    virtual void RunEnded() = 0;

  protected:
    ~RunHost() = default;
};

class RunDriver : public QObject {
    Q_OBJECT
  public:
    // How many spins a slice asks of the engine between two looks at the
    // clock, and how long the spins run between two turns of the event loop.
    // A turn refreshes the widgets and lets the loop handle every pending
    // event, so Stop, End and the menus answer within a few milliseconds
    // while the spins in between run at engine speed.
    static constexpr std::uint32_t kSliceSpins = 256;
    static constexpr std::chrono::microseconds kTurnInterval{4000};

    RunDriver(zq::Engine& engine, RunHost& host, Services& services, QObject* parent);

    // Called once Start has begun a run: drives it until the first turn of
    // the event loop, then from the loop until it ends.
    void Drive();
    // A modal window of the program (the about window) holds the run while
    // it is open, as it holds the whole window.
    void Hold();
    void Release();
    // Whether the run waits for a pause box or the cue.
    bool Waiting() const { return waiting_; }

  private:
    void Step();
    void Schedule();
    void Resume();
    void ShowPause();
    void ShowFailure();

    zq::Engine& engine_;
    RunHost& host_;
    Services& services_;
    QTimer next_;  // the next slice, once the event loop has had its turn
    int holds_ = 0;
    bool waiting_ = false;
};

}  // namespace zq::app
