// How long the estimator takes: the posterior for any counts (target: under
// 1 ms) and the four spins-needed figures (target: under 1 s).
#include <benchmark/benchmark.h>

#include "estimate/estimate.h"
#include "estimate/spins_needed.h"

namespace {

using zq::estimate::Observation;

// Counts of a long session under settings 6/3, with every win's units.
Observation Session(double spins) {
    Observation o;
    o.spins = static_cast<std::uint64_t>(spins);
    o.big = static_cast<std::uint64_t>(spins * 188 / 65536);
    o.reg = static_cast<std::uint64_t>(spins * 91 / 65536);
    o.replay = static_cast<std::uint64_t>(spins * 8980 / 65536);
    o.cherry = static_cast<std::uint64_t>(spins * 1024 / 65536);
    o.miss = static_cast<std::uint64_t>(spins * 269 / 65536);
    o.unitsRecorded = true;
    const std::uint64_t wins = o.miss * 105 / 256;
    // Spread over the rows of the first add-on column in its proportions.
    const int widths[] = {228, 48, 136, 205, 112, 112, 112, 11, 11, 11, 11, 11, 9, 7};
    for (std::size_t r = 0; r < std::size(widths); ++r) {
        o.unitsByRow[r] = wins * static_cast<std::uint64_t>(widths[r]) / 1024;
        o.wins += o.unitsByRow[r];
    }
    return o;
}

void Posterior(benchmark::State& state) {
    const Observation o = Session(static_cast<double>(state.range(0)));
    const zq::estimate::Prior prior;
    for (auto _ : state) benchmark::DoNotOptimize(zq::estimate::ComputePosterior(o, prior));
}
BENCHMARK(Posterior)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(1'000'000)
    ->Arg(1'000'000'000'000)
    ->Unit(benchmark::kMicrosecond);

// From no data (the slowest: the sub figures need tens of thousands of
// spins, the main ones are beyond the limit), after a short session and
// after a long one.
void SpinsNeeded(benchmark::State& state) {
    const Observation o = Session(static_cast<double>(state.range(0)));
    const auto now = zq::estimate::ComputePosterior(o, zq::estimate::Prior{});
    for (auto _ : state) benchmark::DoNotOptimize(zq::estimate::ComputeSpinsNeeded(o, now));
}
BENCHMARK(SpinsNeeded)->Arg(0)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
