// Spins per second of the run loop, headless: many runs back to back through
// Start, settings 1/1, "転落するまで続行" checked, so each run lasts until the
// fall lottery is won.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/random.h"

namespace {

class BenchPlatform : public zq::Platform {
  public:
    float Uniform() override { return rng.Uniform24(); }
    zq::Xoshiro256pp rng{zq::EntropySeed()};
};

void RunLoop(benchmark::State& state, int combo3Index) {
    BenchPlatform platform;
    zq::Engine engine(platform, "bench");
    engine.Form_Load();
    engine.form().Combo3.SetIndex(combo3Index);
    engine.form().Check3.value = 1;
    double spins = 0;
    for (auto _ : state) {
        engine.Command1_Click();
        engine.RunToEnd();
        spins += engine.spinCount();
        if (engine.form().Label30.Number() > 1e6) engine.form().Combo1.SetIndex(0);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(spins));
    state.counters["spins_per_run"] = spins / static_cast<double>(state.iterations());
}

void HistoryOff(benchmark::State& state) {
    RunLoop(state, 0);
}
void History500(benchmark::State& state) {
    RunLoop(state, 5);
}

}  // namespace

BENCHMARK(HistoryOff)->Name("RunLoop/HistoryOff");
BENCHMARK(History500)->Name("RunLoop/History500");

BENCHMARK_MAIN();
