/*
 * Tests whether the counts could have come from any setting the prior allows, using binomial tail
 * probabilities. BinomialAtMost and BinomialAtLeast use MethodFor to pick an exact incomplete-beta
 * tail, a Poisson tail through the incomplete gamma function, or a signed-root normal
 * approximation. TwoSided doubles the smaller tail. FitBoard scores each setting with positive
 * weight on the tests CheckFit builds for it and keeps the largest Bonferroni-corrected p;
 * CheckFit then reports the worse of the two boards. The remaining functions turn a Fit into
 * Japanese text or a command key.
 */
#include "estimate/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zq::estimate {
namespace {

// Step cap for the series and continued fractions; when BetaFraction reaches it, the NaN it
// returns makes TwoSided treat the count as fitting (p = 1).
constexpr int kMaxIterations = 100000;
// Floor that keeps the Lentz values d and c off zero, so a vanishing term never divides by zero.
constexpr double kTiny = 1e-300;

// Continued fraction of the incomplete beta function (modified Lentz).
// Returns NaN when it does not converge.
double BetaFraction(double a, double b, double x) {
    const double qab = a + b, qap = a + 1, qam = a - 1;
    // The Lentz start uses the first numerator qab * x / qap; h accumulates the fraction's value.
    double c = 1, d = 1 - qab * x / qap;
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= kMaxIterations; ++m) {
        const double m2 = 2.0 * m;
        // Even step: the numerator is m(b - m)x / ((a + 2m - 1)(a + 2m)).
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        h *= d * c;
        // Odd step: the numerator is -(a + m)(a + b + m)x / ((a + 2m)(a + 2m + 1)).
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < 1e-15) return h;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Regularised incomplete beta I_x(a, b), a, b > 0.
double IncompleteBeta(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // x^a (1 - x)^b / B(a, b), computed in log space; log1p keeps precision for x near 0.
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    // The fraction converges quickly only for x below (a + 1) / (a + b + 2); above that, I_x(a, b)
    // = 1 - I_{1-x}(b, a) is used. Example: a = 3, b = 8 switches at 4/13, about 0.31.
    if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
    return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

// Regularised lower incomplete gamma P(a, x) and its complement Q(a, x).
double GammaLower(double a, double x, bool complement) {
    // No mass lies at or below x <= 0, so P = 0 and Q = 1.
    if (x <= 0) return complement ? 1 : 0;
    const double front = std::exp(-x + a * std::log(x) - std::lgamma(a));
    // Below a + 1 the power series for P converges quickly; above it, the continued fraction for Q
    // is used. Each path computes the tail it is accurate for and takes the other as 1 minus it.
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n <= kMaxIterations; ++n) {
            term *= x / (a + n);
            sum += term;
            if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
        }
        const double p = sum * front;
        return complement ? 1 - p : p;
    }
    // Lentz setup for Q's fraction: b starts at x + 1 - a and grows by 2 each step, and the
    // numerators are -i(i - a).
    double b = x + 1 - a, c = 1 / kTiny, d = 1 / b, h = d;
    for (int i = 1; i <= kMaxIterations; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < 1e-15) break;
    }
    const double q = front * h;
    return complement ? q : 1 - q;
}

double NormalUpper(double z) {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

// P(X >= k) by the signed root of the likelihood ratio, for counts whose
// variance is large (error of order 1 / variance).
double SignedRootAtLeast(double k, double n, double q) {
    // At or below the mean the upper tail is large; returning 1 leaves TwoSided to use the other
    // tail.
    const double mean = n * q;
    if (k <= mean) return 1;
    // a + b is the log-likelihood ratio of k/n against q. A term is dropped when its count is 0,
    // where x log x tends to 0.
    const double a = k > 0 ? k * std::log(k / mean) : 0;
    const double b = n - k > 0 ? (n - k) * std::log((n - k) / (n - mean)) : 0;
    return NormalUpper(std::sqrt(std::max(0.0, 2 * (a + b))));
}

// How each count's tail is worked out.
enum class Method { Exact, Poisson, SignedRoot };

// A variance above 10^4 selects the signed root. Otherwise n up to ten million uses the exact
// tail, and a larger n with small variance means q or 1 - q is tiny. Example: n = 10^9 and q =
// 1e-6 give variance about 1000, so the Poisson tail is used.
Method MethodFor(std::uint64_t n, double q) {
    const double nd = static_cast<double>(n);
    if (nd * q * (1 - q) > 1e4) return Method::SignedRoot;
    if (n <= 10'000'000) return Method::Exact;
    return Method::Poisson;  // a huge n with a variance this small: q is tiny
}

}  // namespace

double BinomialAtLeast(std::uint64_t k, std::uint64_t n, double q) {
    // A count of 0 is always reached; more events than trials, or a zero chance, can never reach
    // k; a certain event always does.
    if (k == 0) return 1;
    if (k > n || q <= 0) return 0;
    if (q >= 1) return 1;
    const double kd = static_cast<double>(k), nd = static_cast<double>(n);
    switch (MethodFor(n, q)) {
        case Method::Exact:
            // P(X >= k) = I_q(k, n - k + 1).
            return IncompleteBeta(kd, nd - kd + 1, q);
        case Method::Poisson:
            // With q above one half the failures are the rare events, so the tail is taken on the
            // failure count, where the Poisson view holds.
            if (q > 0.5) return BinomialAtMost(n - k, n, 1 - q);
            // P(Poisson(nq) >= k) equals the lower regularised gamma P(k, nq).
            return GammaLower(kd, nd * q, false);
        case Method::SignedRoot:
            break;
    }
    return SignedRootAtLeast(kd, nd, q);
}

double BinomialAtMost(std::uint64_t k, std::uint64_t n, double q) {
    if (k >= n) return 1;
    if (q <= 0) return 1;
    if (q >= 1) return 0;
    const double kd = static_cast<double>(k), nd = static_cast<double>(n);
    switch (MethodFor(n, q)) {
        case Method::Exact:
            // P(X <= k) = I_{1-q}(n - k, k + 1).
            return IncompleteBeta(nd - kd, kd + 1, 1 - q);
        case Method::Poisson:
            if (q > 0.5) return BinomialAtLeast(n - k, n, 1 - q);
            // P(Poisson(nq) <= k) equals the upper regularised gamma Q(k + 1, nq).
            return GammaLower(kd + 1, nd * q, true);
        case Method::SignedRoot:
            break;
    }
    // X <= k is the same event as n - X >= n - k, with failure chance 1 - q.
    return SignedRootAtLeast(nd - kd, nd, 1 - q);
}

namespace {

struct CountTest {
    FieldId field;
    std::uint64_t k, n;
    double q;
};

struct BoardFit {
    double p = 0;  // the best setting's
    FieldId worst{};
    bool above = false;
    double expected = 0;
};

// With no trials every count is 0 and fits. A NaN tail also counts as a fit, and the doubled tail
// is capped at 1.
double TwoSided(const CountTest& t) {
    if (t.n == 0) return 1;
    const double p = 2 * std::min(BinomialAtMost(t.k, t.n, t.q), BinomialAtLeast(t.k, t.n, t.q));
    return std::isnan(p) ? 1 : std::min(1.0, p);
}

template <class TestsOf>
BoardFit FitBoard(const Dist& weights, TestsOf testsOf) {
    BoardFit best;
    best.p = -1;
    for (int s = 0; s < kSettingCount; ++s) {
        if (!(weights[static_cast<std::size_t>(s)] > 0)) continue;
        const std::vector<CountTest> tests = testsOf(s);
        double smallest = 1;
        const CountTest* worst = nullptr;
        for (const CountTest& t : tests) {
            const double p = TwoSided(t);
            if (!worst || p < smallest) {
                smallest = p;
                worst = &t;
            }
        }
        // Bonferroni: the number of tests times the smallest p. Example: five role tests with a
        // smallest p of 0.0004 give 0.002.
        const double p = std::min(1.0, static_cast<double>(tests.size()) * smallest);
        // A setting with no tests is ignored. Only a strictly larger p replaces the kept one, so
        // ties keep the lower index.
        if (worst && p > best.p) {
            const double expected = static_cast<double>(worst->n) * worst->q;
            best = {p, worst->field, static_cast<double>(worst->k) > expected, expected};
        }
    }
    // If no setting was tested, nothing contradicts the counts, so p = 1.
    if (best.p < 0) best.p = 1;
    return best;
}

}  // namespace

Fit CheckFit(const Observation& obs, const Prior& prior) {
    using K = FieldId::Kind;
    // Count fields 1..5 are big to miss in role order, so role r maps to field r + 1.
    const BoardFit main = FitBoard(prior.main, [&](int m) {
        const auto& odds = kMainOdds[static_cast<std::size_t>(m)];
        const std::uint64_t counts[] = {obs.big, obs.reg, obs.replay, obs.cherry, obs.miss};
        std::vector<CountTest> tests;
        for (int r = 0; r < kOddsRoleCount; ++r)
            tests.push_back({CountId(static_cast<CountField>(r + 1)), counts[r], obs.spins,
                             odds[static_cast<std::size_t>(r)] / double(kSpinRange)});
        return tests;
    });
    const BoardFit sub = FitBoard(prior.sub, [&](int s) {
        std::vector<CountTest> tests;
        tests.push_back({CountId(CountField::Wins), obs.wins, obs.miss,
                         kZelvThreshold[static_cast<std::size_t>(s)] / double(kLotteryRange)});
        if (obs.unitsRecorded) {
            std::uint64_t written = 0;
            for (std::uint64_t n : obs.unitsByRow) written += n;
            // kAddOnUpper holds cumulative bounds, so a row's chance is its width (its bound minus
            // the previous one) over kAddOnRange.
            const auto& upper = kAddOnUpper[static_cast<std::size_t>(AddOnColumnFor(s))];
            for (int row = 0; row < kAddOnRows; ++row) {
                const auto r = static_cast<std::size_t>(row);
                const int width = upper[r] - (row == 0 ? 0 : upper[r - 1]);
                // Rows are tested only against the wins whose units were written down, so
                // unwritten wins do not count as zeros.
                if (written > 0)
                    tests.push_back(
                        {{K::Units, row}, obs.unitsByRow[r], written, width / double(kAddOnRange)});
            }
        }
        return tests;
    });
    Fit fit;
    // The board with the smaller p decides, and doubling covers both boards. Example: main 0.3 and
    // sub 0.0004 give a pValue of 0.0008, below kFitAlarm, and the sub board's worst field is
    // reported.
    const BoardFit& worse = main.p <= sub.p ? main : sub;
    fit.pValue = std::min(1.0, 2 * worse.p);
    fit.plausible = fit.pValue >= kFitAlarm;
    fit.worst = worse.worst;
    fit.above = worse.above;
    fit.expected = worse.expected;
    return fit;
}

std::string JapaneseFitMessage(const Fit& fit) {
    if (fit.plausible) return "";
    return "どの設定とも合いません: " + JapaneseCaption(fit.worst) +
           (fit.above ? "が多すぎます" : "が少なすぎます") + " — 入力を確かめてください";
}

std::string JapaneseFitText(const Fit& fit) {
    if (!fit.plausible) return JapaneseFitMessage(fit);
    char p[32];
    // Two significant digits, so 0.4237 shows as 0.42.
    std::snprintf(p, sizeof p, "%.2g", fit.pValue);
    return std::string("当てはまり: p = ") + p + " (どれかの設定と合っています)";
}

std::string FitFieldKey(FieldId field) {
    // A units field is keyed by its row's unit count, not by its row index; other fields use their
    // option name.
    if (field.kind == FieldId::Kind::Units)
        return "units-" + std::to_string(kAddOnUnits[static_cast<std::size_t>(field.index)]);
    return OptionName(field);
}

}  // namespace zq::estimate
