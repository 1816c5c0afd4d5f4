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

    // Draws one uniform single-precision value 0 <= u < 1, independent of
    // every earlier draw, also of those made within the same clock tick. The
    // engine calls it once for each draw it makes: the spin value, then the
    // lottery draw, then the add-on draw. The machine re-seeds from the clock
    // before each draw; an implementation need not, and the window's does not
    // (random.h says why): it carries on one seeded stream.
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
