#include "batch/interval.h"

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

std::optional<Interval> MeanInterval(const Moments& m, std::uint64_t stays, double z) {
    if (stays < 2) return std::nullopt;
    const double n = static_cast<double>(stays);
    const Spread s = SpreadOf(m, n);
    if (!(s.variance > 0)) return std::nullopt;  // every stay alike: no spread to go on
    const double se = std::sqrt(s.variance / n);
    const double a = s.skewness / (3 * std::sqrt(n)), b = s.skewness / (6 * std::sqrt(n));
    // g(t) = ((1 + a t)^3 - 1) / (3 a) + b, increasing for every t.
    auto inverse = [&](double y) {
        if (std::fabs(a) < 1e-12) return y - b;
        return (std::cbrt(1 + 3 * a * (y - b)) - 1) / a;
    };
    return Interval{s.mean - se * inverse(z), s.mean - se * inverse(-z)};
}

std::optional<Interval> RatioInterval(double n, double sumX, double sumY, double sxx, double sxy,
                                      double syy, double z) {
    if (n < 2) return std::nullopt;
    const double mx = sumX / n, my = sumY / n;
    const double vxx = std::max(0.0, (sxx - n * mx * mx) / (n - 1));
    const double vyy = std::max(0.0, (syy - n * my * my) / (n - 1));
    const double vxy = (sxy - n * mx * my) / (n - 1);
    const double k = z * z / n;
    // (mx - R my)^2 <= k (vxx - 2 R vxy + R^2 vyy)  <=>  a R^2 - 2 b R + c <= 0
    const double a = my * my - k * vyy, b = mx * my - k * vxy, c = mx * mx - k * vxx;
    if (!(a > 0)) return std::nullopt;    // the divisor is not clearly above zero
    if (!(vxx > 0)) return std::nullopt;  // every stay alike (say, no win in any)
    const double root = std::sqrt(std::max(0.0, b * b - a * c));
    // Sums of counts: the ratio is never negative.
    return Interval{std::max(0.0, (b - root) / a), (b + root) / a};
}

}  // namespace zq::batch
