#pragma once
// What the engine needs from outside itself. The window program implements it
// with Qt; tests script every call.

#include <string_view>

namespace zq {

class Platform {
  public:
    virtual ~Platform() = default;

    // Lets the window system process every pending event (Stop, End, the
    // menus, repainting) and returns. Called once per spin: an implementation
    // must make a call with nothing to do cost next to nothing.
    virtual void Yield() = 0;

    // Re-seeds the random source from the clock and draws one uniform
    // single-precision value 0 <= u < 1. The engine calls it before every
    // draw: the spin value, the lottery draw and the add-on draw.
    virtual float Uniform() = 0;

    // Shows a modal message with the information icon and one OK button and
    // returns when it has been closed.
    virtual void ShowMessage(std::string_view text, std::string_view title) = 0;

    // Plays the sound cue with this resource number, if the user has sound
    // switched on; returns when it has finished.
    virtual void PlaySoundCue(int resource) = 0;

    // Reports a failure that ended a run, as one clear message.
    virtual void ReportError(std::string_view message) = 0;
};

}  // namespace zq
