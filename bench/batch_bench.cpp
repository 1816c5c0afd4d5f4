// Spins per second of the batch simulator: settings 1/1, a stay goes on until
// the fall. items_per_second is spins per second of wall-clock time.
#include <benchmark/benchmark.h>

#include <thread>

#include "batch/batch.h"

namespace {

void RunBatchBench(benchmark::State& state, unsigned threads) {
    zq::batch::Job job;
    job.pairs = {{1, 1}};
    job.rule = zq::batch::Rule::UntilFall;
    job.staysPerPair = 1 << 18;  // about 26.5 million spins
    job.threads = threads;
    std::uint64_t spins = 0;
    for (auto _ : state) {
        ++job.seed;
        const auto result = zq::batch::RunBatch(job);
        spins += result.pairs[0].tally.spins;
        benchmark::DoNotOptimize(spins);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(spins));
    state.counters["threads"] = threads;
}

void OneThread(benchmark::State& state) {
    RunBatchBench(state, 1);
}
void AllThreads(benchmark::State& state) {
    RunBatchBench(state, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

BENCHMARK(OneThread)->Name("Batch/OneThread")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads)->Name("Batch/AllThreads")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
