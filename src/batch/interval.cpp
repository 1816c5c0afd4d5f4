#include "batch/interval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "batch/batch.h"

namespace zq::batch {
namespace {

struct Spread {
    double mean, variance, skewness;  // sample variance (n - 1), moment skewness
};

Spread SpreadOf(const Moments& m, double n) {
    const double s1 = static_cast<double>(m.sum) / n;
    const double s2 = m.sumSq.ToDouble() / n;
    const double s3 = m.sumCube.ToDouble() / n;
    const double central2 = std::max(0.0, s2 - s1 * s1);
    const double central3 = s3 - 3 * s1 * s2 + 2 * s1 * s1 * s1;
    const double variance = central2 * n / (n - 1);
    const double skewness = variance > 0 ? central3 / std::pow(variance, 1.5) : 0;
    return {s1, variance, skewness};
}

}  // namespace

std::optional<Interval> WilsonInterval(double hits, double n, double z) {
    if (!(n >= 1)) return std::nullopt;
    const double p = hits / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    return Interval{std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double MeanStandardError(const Moments& m, std::uint64_t stays) {
    if (stays < 2) return std::numeric_limits<double>::quiet_NaN();
    const double n = static_cast<double>(stays);
    return std::sqrt(SpreadOf(m, n).variance / n);
}

namespace {

// g^-1 of Hall's transformation for a skewness and n (see MeanInterval).
double HallInverse(double y, double skewness, double n) {
    const double a = skewness / (3 * std::sqrt(n)), b = skewness / (6 * std::sqrt(n));
    // g(t) = ((1 + a t)^3 - 1) / (3 a) + b, increasing for every t.
    if (std::fabs(a) < 1e-12) return y - b;
    return (std::cbrt(1 + 3 * a * (y - b)) - 1) / a;
}

// Spread of d = x - R y at the estimate R = sum x / sum y (mean d = 0).
struct RatioSpread {
    double ratio, variance, skewness;  // variance of d (n - 1), skewness of d
};

std::optional<RatioSpread> RatioSpreadOf(const Moments& x, const Moments& y, const CrossMoments& xy,
                                         double n) {
    const double sx = static_cast<double>(x.sum), sy = static_cast<double>(y.sum);
    if (n < 2 || !(sy > 0)) return std::nullopt;
    const double r = sx / sy;
    const double d2 = x.sumSq.ToDouble() - 2 * r * xy.xy.ToDouble() + r * r * y.sumSq.ToDouble();
    const double d3 = x.sumCube.ToDouble() - 3 * r * xy.xxy.ToDouble() +
                      3 * r * r * xy.xyy.ToDouble() - r * r * r * y.sumCube.ToDouble();
    const double variance = std::max(0.0, d2) / (n - 1);
    const double skewness = variance > 0 ? (d3 / n) / std::pow(variance, 1.5) : 0;
    return RatioSpread{r, variance, skewness};
}

}  // namespace

std::optional<Interval> MeanInterval(const Moments& m, std::uint64_t stays, double z) {
    if (stays < 2) return std::nullopt;
    const double n = static_cast<double>(stays);
    const Spread s = SpreadOf(m, n);
    if (!(s.variance > 0)) return std::nullopt;  // every stay alike: no spread to go on
    const double se = std::sqrt(s.variance / n);
    return Within(
        {s.mean - se * HallInverse(z, s.skewness, n), s.mean - se * HallInverse(-z, s.skewness, n)},
        0, std::numeric_limits<double>::infinity());
}

Interval Within(Interval interval, double lowest, double highest) {
    return {std::clamp(interval.low, lowest, highest), std::clamp(interval.high, lowest, highest)};
}

double RatioStandardError(const Moments& x, const Moments& y, const CrossMoments& xy,
                          std::uint64_t stays) {
    const double n = static_cast<double>(stays);
    const auto s = RatioSpreadOf(x, y, xy, n);
    if (!s) return std::numeric_limits<double>::quiet_NaN();
    return std::sqrt(s->variance / n) / (static_cast<double>(y.sum) / n);
}

std::optional<Interval> RatioInterval(const Moments& x, const Moments& y, const CrossMoments& xy,
                                      std::uint64_t stays, double z) {
    const double n = static_cast<double>(stays);
    const auto spread = RatioSpreadOf(x, y, xy, n);
    if (!spread || !(spread->variance > 0)) return std::nullopt;  // no divisor, or no spread
    const Spread sx = SpreadOf(x, n), sy = SpreadOf(y, n);
    if (!(sx.variance > 0)) return std::nullopt;  // every stay alike (say, no win in any)
    const double mx = sx.mean, my = sy.mean;
    const double vxx = sx.variance, vyy = sy.variance;
    const double vxy = (xy.xy.ToDouble() - n * mx * my) / (n - 1);
    // T(R) = (mx - R my) / sqrt((vxx - 2 R vxy + R^2 vyy) / n) falls as R
    // grows; the interval is where tLow <= T(R) <= tHigh. T(R) = t is
    // a R^2 - 2 b R + c = 0 with k = t^2 / n; the root below the estimate
    // belongs to t > 0, the root above it to t < 0.
    const double tHigh = HallInverse(z, spread->skewness, n);
    const double tLow = HallInverse(-z, spread->skewness, n);
    if (!(tHigh > 0) || !(tLow < 0)) return std::nullopt;
    auto root = [&](double t, bool below) -> std::optional<double> {
        const double k = t * t / n;
        const double a = my * my - k * vyy, b = mx * my - k * vxy, c = mx * mx - k * vxx;
        if (!(a > 0)) return std::nullopt;  // the divisor is not clearly above zero
        const double w = std::sqrt(std::max(0.0, b * b - a * c));
        return below ? (b - w) / a : (b + w) / a;
    };
    // With few hits in the divisor (a handful of wins), the corrected value
    // can leave a bound open; the plain z then gives Fieller's own bound.
    auto low = root(tHigh, true), high = root(tLow, false);
    if (!low) low = root(z, true);
    if (!high) high = root(-z, false);
    if (!low || !high) return std::nullopt;
    // Sums of counts: the ratio is never negative.
    return Interval{std::max(0.0, *low), *high};
}

}  // namespace zq::batch
