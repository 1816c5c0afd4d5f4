#pragma once
// Do the counts fit any setting at all? A typing slip (ハズレ 840 for 84)
// still gives a posterior, and it may name a setting at 100 %: the fit check
// says when no setting the prior allows could plausibly have given the counts.
//
// The test (docs/estimate.md, "Does any setting fit?"): under a setting each
// count is binomial — a role's count among the spins with the role's odds,
// the wins among the misses with the setting's threshold, a row's wins among
// the wins whose units were written down with the row's share of the add-on
// column. Each count gets its exact two-sided tail probability
// p_i = min(1, 2 min(P(X <= k), P(X >= k))). A board's counts fit a setting
// with p = min(1, K min_i p_i) over its K counts (Bonferroni), the board's p
// is its best setting's, and the whole fits with
//   pValue = min(1, 2 min(p_main, p_sub)).
// Under the true setting P(pValue <= a) <= a for every a: the check raises a
// false alarm at most once in 1 / a honest plays (a = kFitAlarm).

#include <cstdint>

#include "estimate/estimate.h"
#include "estimate/input.h"

namespace zq::estimate {

// Counts whose pValue is below this fit no setting.
inline constexpr double kFitAlarm = 0.001;

struct Fit {
    double pValue = 1;
    bool plausible = true;  // pValue >= kFitAlarm
    // The count furthest from what the best-fitting setting of the worse
    // board expects, and whether it is above that expectation.
    FieldId worst{};
    bool above = false;
    double expected = 0;  // what that setting expects of it
};

// The check over the settings with a prior weight above 0. Valid input only
// (see Validate).
Fit CheckFit(const Observation& obs, const Prior& prior);

// P(X <= k) and P(X >= k) for X ~ Binomial(n, q): exact (regularised
// incomplete beta) where that is cheap, else a Poisson or signed-root
// likelihood-ratio approximation whose error is far below kFitAlarm.
double BinomialAtMost(std::uint64_t k, std::uint64_t n, double q);
double BinomialAtLeast(std::uint64_t k, std::uint64_t n, double q);

// The fit's message for the windows and the page: empty when plausible, else
// "どの設定とも合いません: ハズレが多すぎます — 入力を確かめてください".
std::string JapaneseFitMessage(const Fit& fit);
// The fit in one line for the command and the windows: the warning when the
// counts fit no setting, else "当てはまり: p = 0.42 (どれかの設定と合っています)".
std::string JapaneseFitText(const Fit& fit);
// The command's key for the worst count: "big", "miss", "wins", "units-5".
std::string FitFieldKey(FieldId field);

}  // namespace zq::estimate
