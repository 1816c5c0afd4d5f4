#pragma once
// A batch job in one line, for the tests of the runner and its kernels.

#include <cstdint>
#include <utility>
#include <vector>

#include "batch/batch.h"

namespace zq::batch {

inline Job MakeJob(std::vector<SettingPair> pairs, Rule rule, std::uint64_t stays,
                   std::uint64_t seed, unsigned threads, Kernel kernel = Kernel::Auto) {
    Job job;
    job.pairs = std::move(pairs);
    job.rule = rule;
    job.staysPerPair = stays;
    job.seed = seed;
    job.threads = threads;
    job.kernel = kernel;
    return job;
}

}  // namespace zq::batch
