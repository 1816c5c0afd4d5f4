#include "estimate/spins_needed.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/random.h"
#include "estimate/input.h"

namespace zq::estimate {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
// Samples per setting. The coarse search brackets the answer within 5 %;
// the fine one settles it with a chance estimated to about 0.2 percentage
// points, which moves the figure by well under 1 %: less than the half step
// of its two significant figures (docs/estimate.md; checked over seeds by a
// test).
constexpr int kCoarseSamples = 512;
constexpr int kFineSamples = 8192;
constexpr double kCoarseTolerance = 0.05;
constexpr double kClearMargin = 0.05;
// Settings with less posterior weight than this are left out of E[P_n]; the
// error this makes is below 6e-9.
constexpr double kNegligibleWeight = 1e-9;
// Below this mean a count is drawn by summing its probabilities; above it the
// Cornish-Fisher expansion (normal quantile with a skewness term) is within
// one count of the exact quantile.
constexpr double kExactMeanLimit = 40;
// Bisection stops when the bracket is narrower than this share of the answer
// (well under the smallest step of two significant figures, 1 % at 99,000).
constexpr double kRelativeTolerance = 0.004;

// A uniform value strictly inside (0, 1).
double OpenUniform(Xoshiro256pp& rng) {
    return (static_cast<double>(rng.Next() >> 11) + 0.5) * 0x1.0p-53;
}

// Inverse of the standard normal distribution function (Acklam's rational
// approximation, relative error below 1.2e-9).
double NormalQuantile(double u) {
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                   -1.556989798598866e+02, 6.680131188771972e+01,
                                   -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                   2.445134137142996e+00, 3.754408661907416e+00};
    constexpr double low = 0.02425;
    if (u < low) {
        const double q = std::sqrt(-2 * std::log(u));
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    if (u > 1 - low) return -NormalQuantile(1 - u);
    const double q = u - 0.5, r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

// Discrete quantile from the Cornish-Fisher expansion with the given mean,
// standard deviation and skewness, clamped to [0, top].
double ApproximateQuantile(double u, double mean, double sd, double skew, double top) {
    const double z = NormalQuantile(u);
    const double x = mean + sd * (z + skew * (z * z - 1) / 6);
    return std::clamp(std::ceil(x - 0.5), 0.0, top);
}

// Smallest k with P(X <= k) >= u, X ~ Poisson(mean).
double PoissonQuantile(double u, double mean) {
    if (mean <= 0) return 0;
    if (mean >= kExactMeanLimit)
        return ApproximateQuantile(u, mean, std::sqrt(mean), 1 / std::sqrt(mean),
                                   std::numeric_limits<double>::max());
    double k = 0, p = std::exp(-mean), cdf = p;
    while (cdf < u && p > 0) {
        ++k;
        p *= mean / k;
        cdf += p;
    }
    return k;
}

// Smallest k with P(X <= k) >= u, X ~ binomial(n, p) (approximately for the
// upper tail when p > 1/2, where X is drawn as n minus its complement).
double BinomialQuantile(double u, double n, double p) {
    if (n <= 0 || p <= 0) return 0;
    if (p >= 1) return n;
    if (p > 0.5) return n - BinomialQuantile(1 - u, n, 1 - p);
    if (n * p >= kExactMeanLimit)
        return ApproximateQuantile(u, n * p, std::sqrt(n * p * (1 - p)),
                                   (1 - 2 * p) / std::sqrt(n * p * (1 - p)), n);
    const double ratio = p / (1 - p);
    double k = 0, pmf = std::exp(n * std::log1p(-p)), cdf = pmf;
    while (cdf < u && k < n && pmf > 0) {
        pmf *= (n - k) / (k + 1) * ratio;
        ++k;
        cdf += pmf;
    }
    return k;
}

// Given the future counts, the true setting is distributed as the posterior
// after them (if the current one is right), so the chance that the truth has
// at least `level` (> 1/2: only the top setting can) is the top probability
// when it reaches the level, else 0. Averaging this rather than whether the
// drawn setting reached the level gives the same mean with less spread.
double SureShare(const Dist& logWeights, double level) {
    const double top = *std::max_element(logWeights.begin(), logWeights.end());
    double sum = 0;
    for (double l : logWeights)
        if (l != kMinusInfinity) sum += std::exp(l - top);
    return 1 / sum >= level ? 1 / sum : 0;
}

Dist LogOf(const Dist& p) {
    Dist out{};
    for (std::size_t i = 0; i < p.size(); ++i) out[i] = p[i] > 0 ? std::log(p[i]) : kMinusInfinity;
    return out;
}

// log of each role's probability per main setting; 15-coin last.
std::array<std::array<double, kRoleCount>, kSettingCount> RoleLogs() {
    std::array<std::array<double, kRoleCount>, kSettingCount> out{};
    for (std::size_t m = 0; m < out.size(); ++m) {
        int rest = kSpinRange;
        for (std::size_t r = 0; r < kOddsRoleCount; ++r) {
            rest -= kMainOdds[m][r];
            out[m][r] = std::log(kMainOdds[m][r] / double(kSpinRange));
        }
        out[m][kOddsRoleCount] = std::log(rest / double(kSpinRange));
    }
    return out;
}

double AddOnProbability(int column, int row) {
    const auto& upper = kAddOnUpper[static_cast<std::size_t>(column)];
    const int below = row == 0 ? 0 : upper[static_cast<std::size_t>(row - 1)];
    return (upper[static_cast<std::size_t>(row)] - below) / double(kAddOnRange);
}

// The chance for the main board: the true main setting from the posterior,
// the five role counts of n spins as independent Poisson counts (the
// multinomial of rare roles; the variance differs by the role's probability,
// under 14 % for replay and far less for the roles that tell settings apart).
double ChanceMain(const Posterior& now, std::uint64_t n, double level, std::uint64_t seed,
                  int samples) {
    static const auto logs = RoleLogs();
    const Dist prior = LogOf(now.main);
    const double spins = static_cast<double>(n);
    Xoshiro256pp rng(seed);
    double expected = 0;
    for (int truth = 0; truth < kSettingCount; ++truth) {
        const double weight = now.main[static_cast<std::size_t>(truth)];
        if (weight < kNegligibleWeight) continue;
        const auto& odds = kMainOdds[static_cast<std::size_t>(truth)];
        double sum = 0;
        for (int j = 0; j < samples; ++j) {
            std::array<double, kRoleCount> counts{};
            double rest = spins;
            for (std::size_t r = 0; r < kOddsRoleCount; ++r) {
                counts[r] = PoissonQuantile(OpenUniform(rng), spins * odds[r] / kSpinRange);
                rest -= counts[r];
            }
            counts[kOddsRoleCount] = std::max(rest, 0.0);
            Dist post = prior;
            for (std::size_t m = 0; m < post.size(); ++m) {
                if (post[m] == kMinusInfinity) continue;
                for (std::size_t r = 0; r < kRoleCount; ++r)
                    if (counts[r] > 0) post[m] += counts[r] * logs[m][r];
            }
            sum += SureShare(post, level);
        }
        expected += weight * sum / samples;
    }
    return expected;
}

// The chance for the sub board: the true pair from the posterior, the misses
// of n spins Poisson under its main setting, the wins binomial among them,
// and (when units are evidence) the wins spread over the add-on rows by
// conditional binomials.
double ChanceSub(const Posterior& now, bool withUnits, std::uint64_t n, double level,
                 std::uint64_t seed, int samples) {
    const Dist prior = LogOf(now.sub);
    std::array<double, kSettingCount> winLog{}, lossLog{};
    std::array<std::array<double, kAddOnRows>, kSettingCount> unitLog{};
    for (std::size_t s = 0; s < kSettingCount; ++s) {
        const double t = kZelvThreshold[s] / double(kLotteryRange);
        winLog[s] = std::log(t);
        lossLog[s] = std::log1p(-t);
        for (int row = 0; row < kAddOnRows; ++row) {
            const double p = AddOnProbability(AddOnColumnFor(static_cast<int>(s)), row);
            unitLog[s][static_cast<std::size_t>(row)] = p > 0 ? std::log(p) : kMinusInfinity;
        }
    }
    const double spins = static_cast<double>(n);
    Xoshiro256pp rng(seed ^ 0x5u);
    double expected = 0;
    for (int truth = 0; truth < kSettingCount; ++truth) {
        const double weight = now.sub[static_cast<std::size_t>(truth)];
        if (weight < kNegligibleWeight) continue;
        const double t = kZelvThreshold[static_cast<std::size_t>(truth)] / double(kLotteryRange);
        const int column = AddOnColumnFor(truth);
        double sum = 0;
        for (int j = 0; j < samples; ++j) {
            // The main setting, from its own posterior, sets the miss rate.
            const double pick = OpenUniform(rng);
            std::size_t main = 0;
            for (double cdf = now.main[0]; main + 1 < kSettingCount && cdf < pick;)
                cdf += now.main[++main];
            const double misses = PoissonQuantile(
                OpenUniform(rng),
                spins * kMainOdds[main][static_cast<std::size_t>(Role::Miss)] / kSpinRange);
            const double wins = BinomialQuantile(OpenUniform(rng), misses, t);
            std::array<double, kAddOnRows> rows{};
            if (withUnits) {
                double left = wins, mass = 1;
                for (int row = 0; row < kAddOnRows; ++row) {
                    const double p = AddOnProbability(column, row);
                    const double u = OpenUniform(rng);
                    if (left <= 0 || p <= 0) continue;
                    const double k = row + 1 == kAddOnRows || p >= mass
                                         ? left
                                         : BinomialQuantile(u, left, p / mass);
                    rows[static_cast<std::size_t>(row)] = k;
                    left -= k;
                    mass -= p;
                }
            }
            Dist post = prior;
            for (std::size_t s = 0; s < post.size(); ++s) {
                if (post[s] == kMinusInfinity) continue;
                post[s] += wins * winLog[s] + (misses - wins) * lossLog[s];
                for (std::size_t row = 0; row < kAddOnRows; ++row)
                    if (rows[row] > 0) post[s] += rows[row] * unitLog[s][row];
            }
            sum += SureShare(post, level);
        }
        expected += weight * sum / samples;
    }
    return expected;
}

// Smallest n in (lo, hi] with f(n) >= level, to a relative tolerance, given
// f(lo) < level <= f(hi).
template <typename F>
std::uint64_t Bisect(const F& f, double level, std::uint64_t lo, std::uint64_t hi,
                     double tolerance) {
    while (hi - lo > 1 && static_cast<double>(hi - lo) > tolerance * static_cast<double>(hi)) {
        // Geometric steps while the bracket spans a factor of more than 4.
        const std::uint64_t mid =
            lo > 0 && hi / lo > 4 ? static_cast<std::uint64_t>(std::sqrt(double(lo) * double(hi)))
            : lo == 0 && hi > 64  ? hi / 16
                                  : lo + (hi - lo) / 2;
        if (f(mid) >= level)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// The figure for one board and level: a coarse search with few samples, then
// a fine one around its answer with many. `from` is an n known to fall short
// (0, or the figure for a lower level).
template <typename F>
std::optional<std::uint64_t> Figure(const F& chance, double atZero, std::uint64_t from) {
    if (atZero >= kSureChance) return 0;
    const auto coarse = [&](std::uint64_t n) { return chance(n, kCoarseSamples); };
    const auto fine = [&](std::uint64_t n) { return chance(n, kFineSamples); };
    // Beyond the limit: the coarse estimate decides when it is far from the
    // chance (its standard error is below 1 point), the fine one otherwise.
    const double atLimit = coarse(kSpinsNeededLimit);
    if (atLimit < kSureChance - kClearMargin ||
        (atLimit < kSureChance + kClearMargin && fine(kSpinsNeededLimit) < kSureChance))
        return std::nullopt;
    std::uint64_t hi = kSpinsNeededLimit;
    if (atLimit >= kSureChance) hi = Bisect(coarse, kSureChance, from, hi, kCoarseTolerance);
    // The fine estimate's own bracket around the coarse answer.
    std::uint64_t lo = std::max(from, hi - hi / 8);
    if (lo > from && fine(lo) >= kSureChance) lo = from;
    hi = std::min(kSpinsNeededLimit, hi + hi / 8 + 1);
    if (fine(hi) < kSureChance) hi = kSpinsNeededLimit;
    return Bisect(fine, kSureChance, lo, hi, kRelativeTolerance);
}

double Chance(Board board, const Observation& obs, const Posterior& now, std::uint64_t n,
              double level, std::uint64_t seed, int samples) {
    if (board == Board::Main) return ChanceMain(now, n, level, seed, samples);
    return ChanceSub(now, obs.unitsRecorded || obs.wins == 0, n, level, seed, samples);
}

}  // namespace

double ChanceOfBeingSure(Board board, const Observation& obs, const Posterior& now, std::uint64_t n,
                         double level, std::uint64_t seed) {
    return Chance(board, obs, now, n, level, seed, kFineSamples);
}

SpinsNeeded ComputeSpinsNeeded(const Observation& obs, const Posterior& now, std::uint64_t seed) {
    SpinsNeeded out;
    for (const Board board : {Board::Main, Board::Sub}) {
        const Dist& d = board == Board::Main ? now.main : now.sub;
        const double top = *std::max_element(d.begin(), d.end());
        std::optional<std::uint64_t>* figures[] = {board == Board::Main ? &out.main90 : &out.sub90,
                                                   board == Board::Main ? &out.main95 : &out.sub95};
        const double levels[] = {0.90, 0.95};
        std::uint64_t from = 0;
        for (int i = 0; i < 2; ++i) {
            const double level = levels[i];
            const auto chance = [&](std::uint64_t n, int samples) {
                return Chance(board, obs, now, n, level, seed, samples);
            };
            // Now: sure already exactly when the top setting has the level,
            // and then the chance is that setting's probability.
            *figures[i] = Figure(chance, top >= level ? top : 0, from);
            if (!*figures[i]) break;
            from = **figures[i] > 0 ? **figures[i] - 1 : 0;
        }
    }
    return out;
}

std::uint64_t RoundToTwoFigures(std::uint64_t n) {
    std::uint64_t step = 1;
    while (n / step >= 100) step *= 10;
    return (n + step / 2) / step * step;
}

std::string SpinsNeededText(const std::optional<std::uint64_t>& n) {
    static_assert(kSpinsNeededLimit % 10'000 == 0, "the limit is worded in units of 万");
    if (!n) return std::to_string(kSpinsNeededLimit / 10'000) + "万回転を超える";
    if (*n == 0) return "到達済み";
    return "約 " + GroupedDigits(RoundToTwoFigures(*n)) + " 回転";
}

}  // namespace zq::estimate
