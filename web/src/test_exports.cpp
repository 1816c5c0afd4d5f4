// Entry points of the test and benchmark build of the module only; the site
// never links them.
#include <emscripten.h>

#include "simulator.h"

extern "C" {

// From now on the simulator draws these values (each 0 <= u < 1), the last
// repeated for ever; count 0 goes back to the generator.
EMSCRIPTEN_KEEPALIVE void zq_test_replay_draws(const float* draws, int count) {
    zq::web::TheSimulator().platform.ReplayDraws(draws, count);
}

// One slice of the benchmark: runs one run after another through Start and
// the page's stepping (zq_sim_step's slices), answering every halt at once,
// for about `ms` milliseconds; returns the spins of the runs that ended in
// it. The page calls it again after each turn of its event loop, as it
// drives a run, so the figure includes the turns.
EMSCRIPTEN_KEEPALIVE double zq_bench_simulator_slice(double ms) {
    auto& sim = zq::web::TheSimulator();
    auto& engine = sim.engine;
    double spins = 0;
    const double start = emscripten_get_now();
    for (int runs = 1;; ++runs) {
        if (!engine.Running()) engine.Command1_Click();
        const zq::Halt halt = zq::web::Step(sim, ms - (emscripten_get_now() - start));
        if (halt == zq::Halt::Slice) break;  // the time is used; the run goes on
        if (halt == zq::Halt::Ended) {
            spins += engine.spinCount();
            if (engine.form().Label30.Number() > 1e6) engine.form().Combo1.SetIndex(0);
        }
        // The clock is read as rarely as the engine's own benchmark does.
        if (runs % 64 == 0 && emscripten_get_now() - start >= ms) break;
    }
    return spins;
}

}  // extern "C"
