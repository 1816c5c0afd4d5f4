#pragma once
// What the window takes from the program around it, and the engine's random
// source on it. Everything runs on the user-interface thread.

#include <functional>

#include "engine/platform.h"

namespace zq::app {

// Given at construction: main() passes the program's own (ProgramServices), a
// test its own, which chooses every draw and stands in for the sound and the
// program's end.
class Services {
  public:
    virtual ~Services() = default;
    // One uniform draw 0 <= u < 1; asked before every draw of a run.
    virtual float Uniform() = 0;
    // Starts the sound cue `resource` (silent when soundOn is false) and
    // returns; `finished` is called from the event loop once it is over,
    // never before this call returns. The event loop runs while it plays.
    virtual void PlaySoundCue(int resource, bool soundOn, std::function<void()> finished) = 0;
    // Ends the program's event loop (main() then returns); a cue that plays
    // stops, and its `finished` is not called.
    virtual void Exit() = 0;
};

// The engine's random source: the services' draws.
class QtPlatform : public zq::Platform {
  public:
    explicit QtPlatform(Services& services) : services_(services) {}
    float Uniform() override { return services_.Uniform(); }

  private:
    Services& services_;
};

}  // namespace zq::app
