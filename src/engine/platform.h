#pragma once
// What the engine needs from outside itself: its random source. The window
// program implements it with its own generator; tests script every draw.
// Everything else a run needs of its surroundings (a turn of the event loop,
// a pause box, the sound cue, an error report) the engine asks for by
// returning from Engine::Advance with the reason (engine.h).

namespace zq {

class Platform {
  public:
    virtual ~Platform() = default;

    // Draws one uniform single-precision value 0 <= u < 1, independent of
    // every earlier draw, also of those made within the same clock tick. The
    // engine calls it once for each draw it makes: the spin value, then the
    // lottery draw, then the add-on draw. The machine re-seeds from the clock
    // before each draw; an implementation need not, and the window's does not
    // (random.h says why): it carries on one seeded stream.
    virtual float Uniform() = 0;
};

}  // namespace zq
