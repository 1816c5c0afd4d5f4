// Entry points of the test and benchmark build of the module only; the site
// never links them.
#include <emscripten.h>

#include "simulator.h"

namespace {
EM_JS(void, zq_js_bench_done, (double spins, double ms), {
    if (Module.zqBenchDone) Module.zqBenchDone(spins, ms);
});
}  // namespace

extern "C" {

// From now on the simulator draws these values (each 0 <= u < 1), the last
// repeated for ever; count 0 goes back to the generator.
EMSCRIPTEN_KEEPALIVE void zq_test_replay_draws(const float* draws, int count) {
    zq::web::TheSimulator().platform.ReplayDraws(draws, count);
}

// Runs one run after another through Start, with the page's platform (its
// turns included), for about `ms` milliseconds; reports the spins and the
// time taken through Module.zqBenchDone.
EMSCRIPTEN_KEEPALIVE void zq_bench_simulator(double ms) {
    auto& engine = zq::web::TheSimulator().engine;
    double spins = 0;
    const double start = emscripten_get_now();
    double now = start;
    for (int runs = 1; now - start < ms; ++runs) {
        engine.Command1_Click();
        spins += engine.spinCount();
        if (runs % 64 == 0) {  // the clock is read as rarely as the engine's own benchmark does
            if (engine.form().Label30.Number() > 1e6) engine.form().Combo1.SetIndex(0);
            now = emscripten_get_now();
        }
    }
    zq_js_bench_done(spins, now - start);
}

}  // extern "C"
