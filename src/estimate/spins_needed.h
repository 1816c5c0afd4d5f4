#pragma once
// How many more high-probability spins would make the estimate sure?
//
// If the current posterior is right, the true setting is drawn from it and the
// next n spins are played under that setting. After them the posterior puts
// probability P_n on its top setting; its expectation E[P_n] is both the
// average top probability the player will see and the chance that the top
// setting is then the true one. E[P_n] never falls as n grows (the posterior
// is a martingale and the maximum is convex), so "the spins needed for 90 %"
// is the smallest n with E[P_n] >= 0.9, found by bisection.
//
// E[P_n] is estimated by Monte Carlo with common random numbers: every sample
// keeps its uniforms for every n and turns them into counts through the
// quantile functions of the counts' distributions (Poisson for the role
// counts, binomial for the wins among the misses, conditional binomials for
// the units), so the estimate moves smoothly with n and the answer is the
// same for the same seed on every run. See docs/estimate.md.

#include <cstdint>
#include <optional>
#include <string>

#include "estimate/estimate.h"

namespace zq::estimate {

// Beyond this many further spins the figure is not given: the answer is
// "more than ten million", which is what settings 1 to 5 need from each
// other (they differ by one REG in 65536).
inline constexpr std::uint64_t kSpinsNeededLimit = 10'000'000;

struct SpinsNeeded {
    // Further spins for the top main / sub setting to reach 90 % and 95 % on
    // average; empty when beyond kSpinsNeededLimit. 0 when already there.
    std::optional<std::uint64_t> main90, main95, sub90, sub95;
};

// One figure as the player reads it: "約 1,234 回転", "到達済み" (0), or
// "1000万回転を超える" (empty: beyond kSpinsNeededLimit).
std::string SpinsNeededText(const std::optional<std::uint64_t>& n);

// Which setting the question is about.
enum class Board { Main, Sub };

// E[P_n] for n further spins, from the posterior `now` (see above). Units are
// part of the future evidence exactly when obs.unitsRecorded or obs.wins == 0.
double ExpectedTopProbability(Board board, const Observation& obs, const Posterior& now,
                              std::uint64_t n, std::uint64_t seed = 1);

// The four figures. Deterministic for a seed; about 0.1 s.
SpinsNeeded ComputeSpinsNeeded(const Observation& obs, const Posterior& now,
                               std::uint64_t seed = 1);

}  // namespace zq::estimate
