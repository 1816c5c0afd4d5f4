// Spins per second of the batch simulator: settings 1/1, a stay goes on until
// the fall. items_per_second is spins per second of wall-clock time.
//   Batch/OneThread, Batch/AllThreads              the kernel the command uses
//                                                  (its name is the label)
//   BatchScalar/OneThread, BatchScalar/AllThreads  the scalar kernel, the
//                                                  same figures one stay at a time
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "batch/batch.h"

namespace {

void RunBatchBench(benchmark::State& state, zq::batch::Kernel kernel, unsigned threads) {
    zq::batch::Job job;
    job.pairs = {{1, 1}};
    job.rule = zq::batch::Rule::UntilFall;
    job.staysPerPair = 1 << 18;  // about 26.5 million spins
    job.threads = threads;
    job.kernel = kernel;
    std::uint64_t spins = 0;
    for (auto _ : state) {
        ++job.seed;
        const auto result = zq::batch::RunBatch(job);
        spins += result.pairs[0].tally.spins.sum;
        benchmark::DoNotOptimize(spins);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(spins));
    state.SetLabel(std::string(zq::batch::KernelName(zq::batch::Resolve(kernel))));
    state.counters["threads"] = threads;
}

unsigned AllCores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void OneThread(benchmark::State& state) {
    RunBatchBench(state, zq::batch::Kernel::Auto, 1);
}
void AllThreads(benchmark::State& state) {
    RunBatchBench(state, zq::batch::Kernel::Auto, AllCores());
}
void ScalarOneThread(benchmark::State& state) {
    RunBatchBench(state, zq::batch::Kernel::Scalar, 1);
}
void ScalarAllThreads(benchmark::State& state) {
    RunBatchBench(state, zq::batch::Kernel::Scalar, AllCores());
}

}  // namespace

BENCHMARK(OneThread)->Name("Batch/OneThread")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads)->Name("Batch/AllThreads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ScalarOneThread)
    ->Name("BatchScalar/OneThread")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScalarAllThreads)
    ->Name("BatchScalar/AllThreads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The work runs on threads of its own, so the figures are per second of wall
// clock; the library marks such benchmarks by appending "/real_time" to their
// names. The console shows the plain names (Batch/OneThread, ...); JSON
// (--benchmark_format=json) keeps the library's, whose "/real_time" tells a
// reader that items_per_second counts wall-clock seconds (the library's CSV
// format is deprecated).
class PlainNames : public benchmark::ConsoleReporter {
  public:
    PlainNames() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> renamed = runs;
        for (Run& run : renamed) run.run_name.time_type.clear();
        ConsoleReporter::ReportRuns(renamed);
    }
};

int main(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) json = json || std::string(argv[i]) == "--benchmark_format=json";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (json) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        PlainNames reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
