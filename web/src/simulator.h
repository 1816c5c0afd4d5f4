#pragma once
// The stay simulator of the page: the window's engine with the page's
// platform, one per page.

#include <cstdint>

#include "engine/engine.h"
#include "web_platform.h"

namespace zq::web {

struct Simulator {
    Simulator();
    WebPlatform platform;
    Engine engine;
};

// Created, with the default settings selected, on first use.
Simulator& TheSimulator();

// How many spins a slice asks of the engine between two looks at the clock.
inline constexpr std::uint32_t kSliceSpins = 4096;

// Drives the run for about `ms` milliseconds, or until it needs the page (a
// pause box, the cue, a failure, its end): returns why it stopped. The page
// calls it again after its own turn (Halt::Slice) or once the box has been
// closed or the cue has played.
Halt Step(Simulator& sim, double ms);

}  // namespace zq::web
