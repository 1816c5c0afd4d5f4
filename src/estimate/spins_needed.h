#pragma once
// How many more high-probability spins would make the estimate sure?
//
// The figure is what a player reads into it: after that many more spins, the
// estimate puts 90 % (95 %) on the true setting with a chance of 80 %
// (kSureChance), if the current posterior is right. The true setting is drawn
// from the current posterior, the next n spins are played under it, and the
// chance C(n) is that the posterior after them gives the true setting at
// least the level; the figure is the smallest n with C(n) >= 80 %, found by
// bisection. (Not the n at which the average top probability reaches the
// level: at that n only two plays in three are that sure.)
//
// C(n) is estimated by Monte Carlo with common random numbers: every sample
// keeps its uniforms for every n and turns them into counts through the
// quantile functions of the counts' distributions (Poisson for the role
// counts, binomial for the wins among the misses, conditional binomials for
// the units), so the estimate moves smoothly with n and the answer is the
// same for the same seed on every run. The figure is shown to two
// significant figures, the accuracy it has. See docs/estimate.md.

#include <cstdint>
#include <optional>
#include <string>

#include "estimate/estimate.h"

namespace zq::estimate {

// Beyond this many further spins the figure is not given: the answer is
// "more than ten million", which is what settings 1 to 5 need from each
// other (they differ by one REG in 65536).
inline constexpr std::uint64_t kSpinsNeededLimit = 10'000'000;

// The chance of being that sure after the figure's spins.
inline constexpr double kSureChance = 0.80;

struct SpinsNeeded {
    // Further spins after which the estimate gives the true main / sub
    // setting 90 % and 95 % with a chance of kSureChance; empty when beyond
    // kSpinsNeededLimit, 0 when already there. Not rounded.
    std::optional<std::uint64_t> main90, main95, sub90, sub95;
};

// The figures' heading, as the command and the windows print it.
inline constexpr const char* kSpinsNeededTitle =
    "あと何回転で確かになるか (8割の確率で、正しい設定が 90% / 95% に届くまで)";

// n to two significant figures (26,586 -> 27,000; 7 -> 7).
std::uint64_t RoundToTwoFigures(std::uint64_t n);

// One figure as the player reads it, to two significant figures:
// "約 27,000 回転", "到達済み" (0), or "1000万回転を超える" (empty: beyond
// kSpinsNeededLimit).
std::string SpinsNeededText(const std::optional<std::uint64_t>& n);

// Which setting the question is about.
enum class Board { Main, Sub };

// C(n) for n further spins and a level (0.9, 0.95), from the posterior `now`
// (see above). Units are part of the future evidence exactly when
// obs.unitsRecorded or obs.wins == 0.
double ChanceOfBeingSure(Board board, const Observation& obs, const Posterior& now, std::uint64_t n,
                         double level, std::uint64_t seed = 1);

// The four figures. Deterministic for a seed; a few tenths of a second.
SpinsNeeded ComputeSpinsNeeded(const Observation& obs, const Posterior& now,
                               std::uint64_t seed = 1);

}  // namespace zq::estimate
