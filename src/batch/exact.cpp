#include "batch/exact.h"

#include <cmath>

namespace zq::batch {

// Derivations. Per spin, with the role probabilities p_role = odds / 65536:
//   f = (p_REG * 128 + p_replay * 10 + p_cherry * 64) / 256   the spin falls
//   z = p_miss * zt / 256                                     the spin wins
// A spin has one role, so it cannot both fall and win.
//
// Until the fall (Check3 checked): the stay ends at the first falling spin.
//   Spins N ~ geometric(e) on 1, 2, ... with e = f:
//     E[N] = 1/e, Var N = (1 - e)/e^2, P(N <= n) = 1 - (1 - e)^n.
//   Only spins that fall or win matter for the wins. Each of them is a win
//   with probability q = z/(f + z), independently, and the first fall ends
//   the stay, so the wins W ~ geometric on 0, 1, ...: P(W = w) = (1-q) q^w,
//     E[W] = q/(1-q) = z/f,  Var W = q/(1-q)^2,  P(W >= 1) = q.
//   Units U = a_1 + ... + a_W with add-ons a_j independent of W (mean m,
//   second moment m2, variance s2 = m2 - m^2):
//     E[U] = m E[W],  Var U = E[W] s2 + m^2 Var W.
//   The window adds the whole streak so far after each win, so a stay adds
//     T = sum_{j=1..W} (a_1 + ... + a_j) = sum_{i=1..W} (W - i + 1) a_i,
//     E[T | W] = m W (W + 1)/2,  E[T] = m (E[W^2] + E[W]) / 2,
//   and with E[W^2] = q(1+q)/(1-q)^2: E[W^2] + E[W] = 2q/(1-q)^2, so
//     E[T] = m q/(1-q)^2.
//   The window's average streak is its streak sum over its wins; over many
//   stays it tends to E[T]/E[W] = m/(1-q) = m (f + z)/f.
//   Units pmf g: U = 0 with probability 1-q, else a + U' (U' distributed as
//   U), so g(0) = 1 - q and g(u) = q sum_k P(a = k) g(u - k) for u >= 1.
//
// First win (Check3 clear): the stay ends at the first spin that falls or
// wins, e = f + z. N ~ geometric(e) as above; W is 0 or 1 with P(W = 1) = q;
//   E[W] = q, Var W = q(1-q); U = a W: E[U] = m q, Var U = m2 q - (m q)^2;
//   T = U (one win adds its own streak), average streak = E[T]/E[W] = m;
//   g(0) = 1 - q, g(u) = q P(a = u).
//
// Role counts: the end of a stay is a stopping time of independent spins, so
// by Wald's identity a stay holds E[N] p_role spins of each role, and the
// share of each role among all spins tends to p_role under either rule.

ExactFigures ComputeExact(int mainSetting, int subSetting, Rule rule) {
    const Bands b = MakeBands(mainSetting, subSetting, rule);
    ExactFigures x;
    const double range = kSpinRange;
    double prev = 0;
    for (int i = 0; i < kOddsRoleCount; ++i) {
        const double upper = b.upper[static_cast<std::size_t>(i)];
        x.roleShare[static_cast<std::size_t>(i)] = (upper - prev) / range;
        prev = upper;
    }
    x.roleShare[static_cast<std::size_t>(Role::FifteenCoin)] = (range - prev) / range;
    auto win = [&](Role r) {
        return b.threshold[static_cast<std::size_t>(r)] / double(kLotteryRange);
    };
    auto share = [&](Role r) { return x.roleShare[static_cast<std::size_t>(r)]; };
    x.fall = share(Role::Reg) * win(Role::Reg) + share(Role::Replay) * win(Role::Replay) +
             share(Role::Cherry) * win(Role::Cherry);
    x.zelvWin = share(Role::Miss) * win(Role::Miss);
    x.winBeforeEnd = x.zelvWin / (x.fall + x.zelvWin);
    x.end = rule == Rule::UntilFall ? x.fall : x.fall + x.zelvWin;

    std::array<double, 30> addOnPmf{};  // by units; the largest add-on is 29
    const auto& column = kAddOnLookup[static_cast<std::size_t>(b.addOnColumn)];
    for (int a = 1; a <= kAddOnRange; ++a)
        addOnPmf[column[static_cast<std::size_t>(a)]] += 1.0 / kAddOnRange;
    for (std::size_t k = 0; k < addOnPmf.size(); ++k) {
        x.addOnMean += addOnPmf[k] * static_cast<double>(k);
        x.addOnMeanSq += addOnPmf[k] * static_cast<double>(k * k);
    }
    const double m = x.addOnMean, m2 = x.addOnMeanSq, q = x.winBeforeEnd, e = x.end;

    x.spinsMean = 1 / e;
    x.spinsSd = std::sqrt(1 - e) / e;
    for (std::size_t r = 0; r < x.rolesPerStay.size(); ++r)
        x.rolesPerStay[r] = x.roleShare[r] * x.spinsMean;
    x.winShare = q;
    x.unitsPmf.assign(kUnitBins, 0.0);
    x.unitsPmf[0] = 1 - q;
    if (rule == Rule::UntilFall) {
        x.winsMean = q / (1 - q);
        const double winsVar = q / ((1 - q) * (1 - q));
        x.winsSd = std::sqrt(winsVar);
        x.unitsMean = m * x.winsMean;
        x.unitsSd = std::sqrt(x.winsMean * (m2 - m * m) + m * m * winsVar);
        x.streakSumMean = m * q / ((1 - q) * (1 - q));
        x.averageStreak = m / (1 - q);
        for (std::size_t u = 1; u < x.unitsPmf.size(); ++u) {
            double g = 0;
            for (std::size_t k = 1; k < addOnPmf.size() && k <= u; ++k)
                g += addOnPmf[k] * x.unitsPmf[u - k];
            x.unitsPmf[u] = q * g;
        }
    } else {
        x.winsMean = q;
        x.winsSd = std::sqrt(q * (1 - q));
        x.unitsMean = m * q;
        x.unitsSd = std::sqrt(m2 * q - m * q * m * q);
        x.streakSumMean = m * q;
        x.averageStreak = m;
        for (std::size_t k = 1; k < addOnPmf.size(); ++k) x.unitsPmf[k] = q * addOnPmf[k];
    }
    return x;
}

double ExactFigures::SpinsCdf(std::uint64_t n) const {
    return -std::expm1(static_cast<double>(n) * std::log1p(-end));
}

double ExactFigures::SpinsPmf(std::uint64_t n) const {
    if (n == 0) return 0;
    return end * std::exp(static_cast<double>(n - 1) * std::log1p(-end));
}

std::uint64_t ExactFigures::SpinsQuantile(double p) const {
    // (1 - e)^n <= 1 - p  <=>  n >= log(1 - p) / log(1 - e); the estimate is
    // then corrected against the CDF itself, so rounding cannot shift it.
    const double estimate = std::ceil(std::log1p(-p) / std::log1p(-end));
    std::uint64_t n = estimate < 1 ? 1 : static_cast<std::uint64_t>(estimate);
    while (n > 1 && SpinsCdf(n - 1) >= p) --n;
    while (SpinsCdf(n) < p) ++n;
    return n;
}

double ExactFigures::ExpectedLongest(std::uint64_t stays) const {
    // E[max] = sum over n >= 0 of P(max > n) = sum of 1 - P(N <= n)^stays.
    const double k = static_cast<double>(stays);
    double sum = 0;
    for (std::uint64_t n = 0;; ++n) {
        const double term =
            -std::expm1(k * std::log1p(-std::exp(static_cast<double>(n) * std::log1p(-end))));
        sum += term;
        if (term < 1e-12 && n > 0) break;
    }
    return sum;
}

}  // namespace zq::batch
