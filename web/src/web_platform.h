#pragma once
// The engine's platform in a browser page. The run loop lives on the page's
// one thread; Asyncify lets a C++ call wait for the browser (a turn of the
// event loop, a dialog closed, the cue played) and go on where it stopped.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/platform.h"
#include "engine/random.h"

namespace zq::web {

class WebPlatform : public Platform {
  public:
    // `soundOn` tells whether the cue may play (the Sound item's check mark).
    explicit WebPlatform(std::function<bool()> soundOn);

    // Nearly free when there is nothing to do: a counter, and a clock reading
    // every kClockCheckEvery calls. Once kTurnMs have passed since the last
    // turn, the page is redrawn and the browser gets its turn (clicks on
    // Stop, repainting). A turn costs well under a millisecond with
    // scheduler.yield(), about 4 ms with the timer fallback, hence by time.
    void Yield() override;
    float Uniform() override;
    void ShowMessage(std::string_view text, std::string_view title) override;
    void PlaySoundCue(int resource) override;
    void ReportError(std::string_view message) override;

    // Replaces the generator by a fixed list of draws, the last repeated for
    // ever: the browser tests choose every draw with it, as the engine tests
    // do. An empty list goes back to the generator.
    void ReplayDraws(const float* draws, int count);

    static constexpr std::uint32_t kClockCheckEvery = 1024;  // a power of two
    static constexpr double kTurnMs = 12;

  private:
    std::function<bool()> soundOn_;
    Xoshiro256pp rng_;
    std::uint32_t calls_ = 0;
    double lastTurn_ = 0;
    std::vector<float> script_;
    std::size_t scriptNext_ = 0;
};

}  // namespace zq::web
