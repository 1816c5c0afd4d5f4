// The fit check: exact binomial tails, the typing slips it must catch, and
// its false-alarm rate and power over seeded simulated plays.
#include "estimate/fit.h"

#include <gtest/gtest.h>

#include "counts.h"

#include <cmath>
#include <random>

namespace zq::estimate {
namespace {

double DirectAtMost(std::uint64_t k, std::uint64_t n, double q) {
    double sum = 0;
    for (std::uint64_t i = 0; i <= k; ++i)
        sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(n - i + 1.0) +
                        static_cast<double>(i) * std::log(q) +
                        static_cast<double>(n - i) * std::log1p(-q));
    return sum;
}

TEST(BinomialTails, AgreeWithTheSumOfTheTerms) {
    struct Case {
        std::uint64_t k, n;
        double q;
    } cases[] = {{0, 10, 0.1},
                 {3, 10, 0.1},
                 {10, 10, 0.5},
                 {97, 20000, 319 / 65536.0},
                 {60, 20000, 319 / 65536.0},
                 {150, 20000, 319 / 65536.0},
                 {5, 30, 11 / 1024.0},
                 {900, 1000, 0.92}};
    for (const Case& c : cases) {
        const double atMost = DirectAtMost(c.k, c.n, c.q);
        const double atLeast = c.k == 0 ? 1 : 1 - DirectAtMost(c.k - 1, c.n, c.q);
        EXPECT_NEAR(BinomialAtMost(c.k, c.n, c.q), atMost, 1e-9 + 1e-9 * atMost)
            << c.k << "/" << c.n;
        EXPECT_NEAR(BinomialAtLeast(c.k, c.n, c.q), atLeast, 1e-9 + 1e-9 * atLeast)
            << c.k << "/" << c.n;
    }
}

TEST(BinomialTails, HugeCountsGiveSmoothTailsWithoutLosingTheirWay) {
    // A trillion spins with the expected REG count plus 5 sd and minus 5 sd.
    const double n = 1e12, q = 80 / 65536.0, sd = std::sqrt(n * q * (1 - q));
    const auto mean = static_cast<std::uint64_t>(n * q);
    const double above =
        BinomialAtLeast(mean + static_cast<std::uint64_t>(5 * sd), 1'000'000'000'000, q);
    EXPECT_NEAR(above, 2.87e-7, 0.2e-7);
    EXPECT_GT(BinomialAtMost(mean, 1'000'000'000'000, q), 0.45);
    // Rare rows among a billion: the Poisson side.
    EXPECT_NEAR(BinomialAtMost(0, 1'000'000'000, 1e-9), std::exp(-1.0), 1e-6);
}

using testing::Counts;

TEST(FitCheck, CatchesTheTypingSlipsAndNamesTheCount) {
    struct Case {
        const char* name;
        Observation obs;
        const char* worst;
        bool above;
    } cases[] = {
        {"miss typed as 840 for 84", Counts(20000, 60, 28, 2740, 312, 840, 30), "miss", true},
        {"BIG on every spin", Counts(200000, 200000, 0, 0, 0, 0, 0), "big", true},
        {"no replay in 20,000 spins", Counts(20000, 60, 28, 0, 312, 97, 30), "replay", false},
        {"almost no wins on the misses", Counts(20000, 60, 28, 2740, 312, 97, 2), "wins", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fit fit = CheckFit(c.obs, Prior{});
        EXPECT_FALSE(fit.plausible);
        EXPECT_LT(fit.pValue, kFitAlarm);
        EXPECT_EQ(FitFieldKey(fit.worst), c.worst);
        EXPECT_EQ(fit.above, c.above);
    }
    const Fit slip = CheckFit(Counts(20000, 60, 28, 2740, 312, 840, 30), Prior{});
    EXPECT_EQ(JapaneseFitMessage(slip),
              "どの設定とも合いません: ハズレが多すぎます — 入力を確かめてください");
    // The same play typed right fits, and so does no data at all.
    EXPECT_TRUE(CheckFit(Counts(20000, 60, 28, 2740, 312, 84, 30), Prior{}).plausible);
    EXPECT_EQ(CheckFit(Observation{}, Prior{}).pValue, 1);
}

TEST(FitCheck, UnitsNoAllowedColumnFavoursAreCaught) {
    // 40 wins, 30 of them 29 units: column A grants 29 units 7 times in 1024.
    Observation o = Counts(20000, 60, 28, 2740, 312, 97, 40);
    o.unitsRecorded = true;
    o.unitsByRow[0] = 10;
    o.unitsByRow[kAddOnRows - 1] = 30;
    const Fit fit = CheckFit(o, Prior{});
    EXPECT_FALSE(fit.plausible);
    EXPECT_EQ(FitFieldKey(fit.worst), "units-29");
}

// One honest play of `spins` high-probability spins under (main, sub), every
// win's units written down.
Observation Play(std::mt19937_64& rng, std::uint64_t spins, int main, int sub) {
    Observation o;
    o.spins = spins;
    std::uint64_t left = spins;
    double share = 1;
    std::uint64_t* roles[] = {&o.big, &o.reg, &o.replay, &o.cherry, &o.miss};
    for (int r = 0; r < kOddsRoleCount; ++r) {
        const double q =
            kMainOdds[static_cast<std::size_t>(main)][static_cast<std::size_t>(r)] / 65536.0;
        std::binomial_distribution<std::uint64_t> draw(left, std::min(1.0, q / share));
        *roles[r] = draw(rng);
        left -= *roles[r];
        share -= q;
    }
    std::binomial_distribution<std::uint64_t> wins(
        o.miss, kZelvThreshold[static_cast<std::size_t>(sub)] / 256.0);
    o.wins = wins(rng);
    o.unitsRecorded = true;
    const auto& upper = kAddOnUpper[static_cast<std::size_t>(AddOnColumnFor(sub))];
    std::uniform_int_distribution<int> addOn(1, 1024);
    for (std::uint64_t w = 0; w < o.wins; ++w) {
        const int a = addOn(rng);
        int row = 0;
        while (a > upper[static_cast<std::size_t>(row)]) ++row;
        ++o.unitsByRow[static_cast<std::size_t>(row)];
    }
    return o;
}

// Honest plays of 300 to 30,000 spins on random pairs: the check may cry
// wolf at most once in 1,000 plays. 10,000 plays expect at most 10 alarms;
// more than 10 + 3.3 sd (21) would say the promise is broken.
TEST(FitCheck, HonestPlaysRaiseAtMostOneAlarmInAThousand) {
    std::mt19937_64 rng(20261213);
    std::uniform_int_distribution<int> setting(0, kSettingCount - 1);
    const std::uint64_t lengths[] = {300, 3000, 30000};
    constexpr int kPlays = 10000;
    int alarms = 0;
    for (int i = 0; i < kPlays; ++i) {
        const Observation o = Play(rng, lengths[i % 3], setting(rng), setting(rng));
        alarms += CheckFit(o, Prior{}).plausible ? 0 : 1;
    }
    EXPECT_LE(alarms, 21) << alarms << " alarms in " << kPlays << " honest plays";
    RecordProperty("alarms", alarms);
}

// The slip of the report: ハズレ typed with one zero too many after 20,000
// spins. Every play so mistyped must be caught (at most 1 in 100 missed).
TEST(FitCheck, AMissCountTypedTenTimesTooLargeIsCaught) {
    std::mt19937_64 rng(84084);
    std::uniform_int_distribution<int> setting(0, kSettingCount - 1);
    constexpr int kPlays = 1000;
    int caught = 0;
    for (int i = 0; i < kPlays; ++i) {
        Observation o = Play(rng, 20000, setting(rng), setting(rng));
        o.miss *= 10;
        const Fit fit = CheckFit(o, Prior{});
        caught += !fit.plausible && FitFieldKey(fit.worst) == "miss" ? 1 : 0;
    }
    EXPECT_GE(caught, kPlays - 10);
}

}  // namespace
}  // namespace zq::estimate
