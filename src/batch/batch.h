#pragma once
// Many stays at once: N stays per pair of settings, simulated on several
// threads, with results that do not depend on the number of threads.
//
// Reproducibility: the stays of a pair are cut into blocks (block.h), each
// drawing from a stream of its own, and every tally is a sum of integers, so
// merging the blocks in any order gives the same figures. Every pair uses
// the same streams (common random numbers): a pair run alone gives the same
// figures as in a run of all 36.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "batch/block.h"
#include "batch/kernel.h"
#include "batch/stay.h"
#include "batch/tally.h"

namespace zq::batch {

inline constexpr std::uint64_t kMaxStays = 1'000'000'000;  // per pair
inline constexpr unsigned kMaxThreads = 256;

struct PairResult {
    int mainSetting = 1;  // 1..6
    int subSetting = 1;   // 1..6
    Tally tally;
};

struct Job {
    std::vector<SettingPair> pairs;  // {main, sub}, each 1..6
    Rule rule = Rule::UntilFall;
    std::uint64_t staysPerPair = 0;  // 1..kMaxStays
    std::uint64_t seed = 0;
    unsigned threads = 1;          // 1..kMaxThreads
    Kernel kernel = Kernel::Auto;  // every kernel gives the same figures
};

// Shared with a running job, from any thread.
struct Control {
    std::atomic<std::uint64_t> staysDone{0};  // over all pairs
    std::atomic<bool> cancel{false};          // stop after the blocks in progress
};

struct BatchResult {
    std::vector<PairResult> pairs;     // in the order of Job::pairs
    std::uint64_t staysRequested = 0;  // per pair
    bool cancelled = false;            // some pair has fewer stays than requested
};

// Runs the job on job.threads threads and returns when it is done or, after
// control->cancel, when the blocks in progress are done (the result then holds
// the completed blocks). While waiting, calls onTick (if set) on the calling
// thread about every tickInterval. Throws std::invalid_argument for a job
// outside the limits above. Any failure (a thread the system refuses, memory
// that runs out, an exception in a worker or in onTick) stops the other
// workers after their block, joins them, and reaches the caller as the first
// exception thrown.
//
// Memory: one tally per pair, plus one block's tally per lane of each
// worker's kernel (about 41 KB each: 330 KB for a worker with 8 lanes).
BatchResult RunBatch(const Job& job, Control* control = nullptr,
                     const std::function<void()>& onTick = {},
                     std::chrono::milliseconds tickInterval = std::chrono::milliseconds(100));

}  // namespace zq::batch
