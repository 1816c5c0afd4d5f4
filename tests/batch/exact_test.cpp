// The exact figures against numbers worked out by hand from the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "batch/exact.h"

namespace zq::batch {
namespace {

// Settings 1/1, in 1/2^24 units of a spin (65536 spin values x 256 lottery
// values):
//   falls  REG 80 x 128 + replay 8980 x 10 + cherry 1024 x 64 = 165576
//   wins   miss 319 x 55                                      =  17545
// The first add-on column has mean 6 (6144 / 1024).
constexpr double kSpinUnits = 16777216.0;
constexpr double kFall11 = 165576.0;
constexpr double kWin11 = 17545.0;

TEST(ExactFigures, UntilFallAtSettings11MatchesTheHandWorkedNumbers) {
    const ExactFigures x = ComputeExact(1, 1, Rule::UntilFall);
    const double q = kWin11 / (kFall11 + kWin11);  // 17545 / 183121
    EXPECT_DOUBLE_EQ(x.fall, kFall11 / kSpinUnits);
    EXPECT_DOUBLE_EQ(x.zelvWin, kWin11 / kSpinUnits);
    EXPECT_DOUBLE_EQ(x.addOnMean, 6.0);
    EXPECT_NEAR(x.spinsMean, kSpinUnits / kFall11, 1e-9);  // 101.3264
    EXPECT_NEAR(x.spinsMean, 101.32635, 1e-4);
    EXPECT_NEAR(x.spinsSd, std::sqrt(1 - kFall11 / kSpinUnits) * kSpinUnits / kFall11, 1e-9);
    EXPECT_NEAR(x.winsMean, kWin11 / kFall11, 1e-12);  // 0.105964
    EXPECT_NEAR(x.winShare, q, 1e-12);                 // 0.095811
    EXPECT_NEAR(x.unitsMean, 6 * kWin11 / kFall11, 1e-12);
    // Streak sum per stay: 6 q / (1 - q)^2 = 6 x 17545 x 183121 / 165576^2.
    EXPECT_NEAR(x.streakSumMean, 6 * kWin11 * (kFall11 + kWin11) / (kFall11 * kFall11), 1e-12);
    // The window's average streak in the long run: 6 x 183121 / 165576.
    EXPECT_NEAR(x.averageStreak, 6 * (kFall11 + kWin11) / kFall11, 1e-12);
    EXPECT_NEAR(x.averageStreak, 6.63578, 1e-5);
    EXPECT_NEAR(x.roleShare[static_cast<int>(Role::FifteenCoin)], 54984.0 / 65536.0, 1e-15);
    EXPECT_NEAR(x.roleShare[static_cast<int>(Role::Replay)], 8980.0 / 65536.0, 1e-15);
}

TEST(ExactFigures, FirstWinAtSettings11EndsAtTheFirstFallOrWin) {
    const ExactFigures x = ComputeExact(1, 1, Rule::FirstWin);
    const double q = kWin11 / (kFall11 + kWin11);
    EXPECT_NEAR(x.spinsMean, kSpinUnits / (kFall11 + kWin11), 1e-9);  // 91.6189
    EXPECT_NEAR(x.winsMean, q, 1e-12);
    EXPECT_NEAR(x.winShare, q, 1e-12);
    EXPECT_NEAR(x.winsSd, std::sqrt(q * (1 - q)), 1e-12);
    EXPECT_NEAR(x.unitsMean, 6 * q, 1e-12);
    EXPECT_NEAR(x.streakSumMean, 6 * q, 1e-12);
    EXPECT_DOUBLE_EQ(x.averageStreak, 6.0);
}

TEST(ExactFigures, AddOnMeansOfTheThreeColumns) {
    EXPECT_DOUBLE_EQ(ComputeExact(1, 3, Rule::UntilFall).addOnMean, 6.0);
    EXPECT_DOUBLE_EQ(ComputeExact(1, 4, Rule::UntilFall).addOnMean, 5.0);
    EXPECT_DOUBLE_EQ(ComputeExact(1, 6, Rule::UntilFall).addOnMean, 925.0 / 512.0);
    // Setting 6 falls with 91 x 128 + 8980 x 10 + 1024 x 64 = 166984 in 2^24.
    EXPECT_DOUBLE_EQ(ComputeExact(6, 1, Rule::UntilFall).fall, 166984.0 / kSpinUnits);
}

TEST(ExactFigures, QuantilesAreTheSmallestSpinCountReachingTheShare) {
    const ExactFigures x = ComputeExact(1, 1, Rule::UntilFall);
    const double stay = 1 - kFall11 / kSpinUnits;  // a spin does not fall
    for (double p : {0.5, 0.9, 0.99}) {
        const auto n = x.SpinsQuantile(p);
        EXPECT_GE(1 - std::pow(stay, static_cast<double>(n)), p) << p;
        EXPECT_LT(1 - std::pow(stay, static_cast<double>(n - 1)), p) << p;
    }
    EXPECT_EQ(x.SpinsQuantile(0.5), 70u);  // ln 2 / -ln(1 - 165576/2^24) = 69.9...
    // One stay: its expected longest is its mean.
    EXPECT_NEAR(x.ExpectedLongest(1), x.spinsMean, 1e-6);
    EXPECT_GT(x.ExpectedLongest(1000000), x.ExpectedLongest(1000));
}

// The units distribution, built by recursion, agrees with the closed forms.
TEST(ExactFigures, UnitsDistributionMatchesItsMomentsForEveryPairAndRule) {
    for (Rule rule : {Rule::UntilFall, Rule::FirstWin}) {
        for (int m = 1; m <= 6; ++m) {
            for (int s = 1; s <= 6; ++s) {
                const ExactFigures x = ComputeExact(m, s, rule);
                double total = 0, mean = 0, sq = 0;
                for (std::size_t u = 0; u < x.unitsPmf.size(); ++u) {
                    total += x.unitsPmf[u];
                    mean += x.unitsPmf[u] * static_cast<double>(u);
                    sq += x.unitsPmf[u] * static_cast<double>(u * u);
                }
                SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(s));
                EXPECT_NEAR(total, 1.0, 1e-12);
                EXPECT_NEAR(mean, x.unitsMean, 1e-9);
                EXPECT_NEAR(std::sqrt(sq - mean * mean), x.unitsSd, 1e-9);
                EXPECT_NEAR(x.unitsPmf[0], 1 - x.winShare, 1e-15);
            }
        }
    }
}

TEST(ExactFigures, RefusesSettingsOutsideOneToSix) {
    EXPECT_THROW(ComputeExact(0, 1, Rule::UntilFall), std::out_of_range);
    EXPECT_THROW(ComputeExact(1, 7, Rule::FirstWin), std::out_of_range);
}

}  // namespace
}  // namespace zq::batch
