#pragma once
// The engine's random source in a browser page: the generator, or a list of
// draws the browser tests choose.

#include <cstddef>
#include <vector>

#include "engine/platform.h"
#include "engine/random.h"

namespace zq::web {

class WebPlatform : public Platform {
  public:
    WebPlatform();

    float Uniform() override;

    // Replaces the generator by a fixed list of draws, the last repeated for
    // ever: the browser tests choose every draw with it, as the engine tests
    // do. An empty list goes back to the generator.
    void ReplayDraws(const float* draws, int count);

  private:
    Xoshiro256pp rng_;
    std::vector<float> script_;
    std::size_t scriptNext_ = 0;
};

}  // namespace zq::web
