#pragma once
// The engine's platform on Qt: the yield to the event loop, the random
// source, the modal message boxes and the sound cue. Everything runs on the
// user-interface thread.

#include <QWidget>
#include <chrono>
#include <cstdint>

#include "engine/platform.h"

namespace zq::app {

// What the window takes from the program around it, given at construction:
// main() passes the program's own (ProgramServices), a test its own, which
// chooses every draw and stands in for the sound and the program's end.
class Services {
  public:
    virtual ~Services() = default;
    // One uniform draw 0 <= u < 1; asked before every draw of a run.
    virtual float Uniform() = 0;
    // Plays the sound cue `resource` (nothing when soundOn is false) and
    // returns when it has finished, or at once when the program's event
    // loops are told to quit meanwhile. The event loop runs while it plays.
    virtual void PlaySoundCue(int resource, bool soundOn) = 0;
    // Ends the program's event loops: main() then returns.
    virtual void Exit() = 0;
};

// What the platform needs of its window.
class PlatformHost {
  public:
    // Mirrors the model into the widgets. turn: called by a yield's turn of
    // the event loop, which may leave slow widgets for a later turn.
    virtual void Refresh(bool turn) = 0;
    // Whether the Sound menu item is checked.
    virtual bool SoundOn() const = 0;
    // The parent of the message boxes.
    virtual QWidget* DialogParent() = 0;

  protected:
    ~PlatformHost() = default;
};

class QtPlatform : public zq::Platform {
  public:
    // How often a yield looks at the clock, in calls (a power of two), and
    // how long it lets pass between two turns of the event loop. A turn
    // refreshes the widgets and processes every pending event, so Stop, End
    // and the menus answer within a few milliseconds while the spins in
    // between run at engine speed.
    static constexpr std::uint32_t kClockCheckEvery = 256;
    static constexpr std::chrono::microseconds kTurnInterval{4000};

    QtPlatform(PlatformHost& host, Services& services);

    void Yield() override;
    float Uniform() override { return services_.Uniform(); }
    void ShowMessage(std::string_view text, std::string_view title) override;
    // The window shows the run that has just ended while its cue plays.
    void PlaySoundCue(int resource) override;
    void ReportError(std::string_view message) override;

    // True while the sound cue plays: the run has ended, its inputs stay
    // locked until the cue has finished.
    bool CuePlaying() const { return cuePlaying_; }

  private:
    PlatformHost& host_;
    Services& services_;
    std::uint32_t calls_ = 0;
    std::chrono::steady_clock::time_point lastTurn_;
    bool cuePlaying_ = false;
};

}  // namespace zq::app
