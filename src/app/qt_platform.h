#pragma once
// The engine's platform on Qt: the yield to the event loop, the random
// source, the modal message boxes and the hook for the sound cue. Everything
// runs on the user-interface thread.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/platform.h"
#include "engine/random.h"

namespace zq::app {

class QtPlatform : public zq::Platform {
  public:
    // How often a yield looks at the clock, in calls (a power of two), and
    // how long it lets pass between two turns of the event loop. A turn
    // refreshes the widgets and processes every pending event, so Stop, End
    // and the menus answer within a few milliseconds while the spins in
    // between run at engine speed.
    static constexpr std::uint32_t kClockCheckEvery = 256;
    static constexpr std::chrono::microseconds kTurnInterval{4000};

    QtPlatform();

    void Yield() override;
    float Uniform() override;
    void ShowMessage(std::string_view text, std::string_view title) override;
    void PlaySoundCue(int resource) override;
    void ReportError(std::string_view message) override;

    // Set by the window: mirrors the model into the widgets (turn: called
    // by a yield's turn of the event loop, which may leave slow widgets for
    // a later turn), and tells whether the Sound menu item is checked.
    std::function<void(bool turn)> refresh;
    std::function<bool()> soundOn;
    // Parent of the message boxes.
    QPointer<QWidget> dialogParent;
    // Plays the sound cue (set by the program); unset: no sound.
    std::function<void(int resource, bool soundOn)> soundCue;
    // Replaces the random source, so that a test can choose every draw.
    std::function<float()> uniformOverride;

  private:
    zq::Xoshiro256pp rng_;
    std::uint32_t calls_ = 0;
    std::chrono::steady_clock::time_point lastTurn_;
};

}  // namespace zq::app
