#pragma once
// 95 % intervals that keep their coverage at small batches too, from the
// sums a tally keeps. Each returns no interval where the data cannot give a
// sound one (fewer than two stays, no spread at all, a ratio whose divisor
// is not clearly above zero).

#include <cstdint>
#include <optional>

namespace zq::batch {

struct Moments;
struct CrossMoments;

// z of the two-sided 95 % normal interval.
inline constexpr double kZ95 = 1.959963984540054;

struct Interval {
    double low = 0, high = 0;
};

// A share: `hits` of `n` independent trials. Wilson's score interval: it stays
// inside [0, 1], is never empty or of zero width, and holds its coverage
// close to 95 % down to a handful of trials (unlike estimate +- z se).
std::optional<Interval> WilsonInterval(double hits, double n, double z = kZ95);

// The mean of a figure of a stay from its moments over n stays. Figures per
// stay are skewed to the right (a few long stays, a few big streaks), so the
// plain t interval misses mostly on one side at small n; Hall's
// transformation of the t statistic (Hall 1992, "On the removal of skewness
// by transformation") corrects the skewness to second order:
//   g(t) = t + a t^2 + a^2 t^3 / 3 + b,  a = skew / (3 sqrt n), b = skew / (6 sqrt n)
// and the interval is mean - se g^-1(+-z), with g^-1 in closed form. The
// figures are counts, so neither bound goes below zero (a mean of a few
// small counts would otherwise reach below it at small n).
std::optional<Interval> MeanInterval(const Moments& m, std::uint64_t n, double z = kZ95);

// The ratio sum x / sum y of two figures of a stay over n stays (the average
// streak, a role's share of spins), from the moments of x and y. Fieller's
// interval: the R for which mean(x) - R mean(y) lies within its own standard
// error times a critical value, the roots of a quadratic; this handles a
// divisor that varies from batch to batch (a few wins in a small one). The
// two critical values are Hall's skewness-corrected ones (see MeanInterval)
// for the skewness of x - R y, so that the misses fall on both sides alike.
std::optional<Interval> RatioInterval(const Moments& x, const Moments& y, const CrossMoments& xy,
                                      std::uint64_t n, double z = kZ95);

// The interval cut to the range [lowest, highest] the quantity can take (a
// share of spins is at most 1): the cut interval holds the true value
// whenever the uncut one did.
Interval Within(Interval interval, double lowest, double highest);

// The delta method's standard error of that ratio (NaN below two stays or
// without a divisor).
double RatioStandardError(const Moments& x, const Moments& y, const CrossMoments& xy,
                          std::uint64_t n);

// The standard error of a mean from its moments (NaN below two stays).
double MeanStandardError(const Moments& m, std::uint64_t n);

}  // namespace zq::batch
