#pragma once
// Counts for the estimator's tests, in the order of the form.

#include <cstdint>

#include "estimate/estimate.h"

namespace zq::estimate::testing {

inline Observation Counts(std::uint64_t spins, std::uint64_t big, std::uint64_t reg,
                          std::uint64_t replay, std::uint64_t cherry, std::uint64_t miss,
                          std::uint64_t wins) {
    Observation o;
    o.spins = spins;
    o.big = big;
    o.reg = reg;
    o.replay = replay;
    o.cherry = cherry;
    o.miss = miss;
    o.wins = wins;
    return o;
}

}  // namespace zq::estimate::testing
