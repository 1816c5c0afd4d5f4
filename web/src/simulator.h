#pragma once
// The stay simulator of the page: the window's engine with the page's
// platform, one per page.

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

// Runs Start and tells the page when the run has ended (Module.zqRunEnded).
void StartRun(Simulator& sim);

}  // namespace zq::web
