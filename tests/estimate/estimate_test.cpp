// The posterior against cases small enough to write down by hand, the prior
// alone, settings ruled out, huge counts, and every kind of bad input.
#include "estimate/estimate.h"

#include <gtest/gtest.h>

#include "counts.h"

#include <cmath>
#include <functional>
#include <numeric>

namespace zq::estimate {
namespace {

using testing::Counts;

Observation WithUnits(Observation o, std::vector<int> units) {
    o.unitsRecorded = true;
    o.unitsByRow = CountUnits(units);
    return o;
}

Dist Ratio(std::array<double, 6> weights) {
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    for (double& w : weights) w /= sum;
    return weights;
}

constexpr Dist kUniform = {1. / 6, 1. / 6, 1. / 6, 1. / 6, 1. / 6, 1. / 6};

void ExpectDist(const Dist& actual, const Dist& expected) {
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "setting " << i + 1;
}

struct HandCase {
    const char* name;
    Observation obs;
    Prior prior;
    Dist main, sub;
};

// Each expected value is a ratio of the tables' numbers, worked out by hand:
// a BIG has odds 149 (settings 1-5) or 188 (setting 6); a miss 319, 318, 317,
// 316, 315, 269; a miss wins with 55, 79, 105, 127, 155, 236 in 256; a win of
// 2 units has 48 (settings 1, 3, 5), 20 (2, 4) or 0 (6) draws in 1024.
const HandCase kHandCases[] = {
    {"one spin, a BIG: setting 6 has 188 of 933 BIG values",
     Counts(1, 1, 0, 0, 0, 0, 0),
     {},
     Ratio({149, 149, 149, 149, 149, 188}),
     kUniform},
    {"a miss that won 2 units: odds x threshold x add-on width, setting 6 ruled out",
     WithUnits(Counts(1, 0, 0, 0, 0, 1, 1), {2}),
     {},
     Ratio({319, 318, 317, 316, 315, 269}),
     Ratio({55 * 48, 79 * 20, 105 * 48, 127 * 20, 155 * 48, 0})},
    {"two lost misses among ten spins: squares of the odds and of the losing values",
     Counts(10, 0, 0, 8, 0, 2, 0),
     {},
     Ratio({319 * 319, 318 * 318, 317 * 317, 316 * 316, 315 * 315, 269 * 269}),
     Ratio({201 * 201, 177 * 177, 151 * 151, 129 * 129, 101 * 101, 20 * 20})},
    {"two wins, the units of one written down (2): both thresholds, one add-on width",
     WithUnits(Counts(2, 0, 0, 0, 0, 2, 2), {2}),
     {},
     Ratio({319 * 319, 318 * 318, 317 * 317, 316 * 316, 315 * 315, 269 * 269}),
     Ratio({55 * 55 * 48, 79 * 79 * 20, 105 * 105 * 48, 127 * 127 * 20, 155 * 155 * 48, 0})},
    {"a win without its units: the threshold alone",
     Counts(5, 0, 0, 0, 0, 1, 1),
     {},
     Ratio({319, 318, 317, 316, 315, 269}),
     Ratio({55, 79, 105, 127, 155, 236})},
    {"a prior on settings 5 and 6 only, then a BIG", Counts(1, 1, 0, 0, 0, 0, 0),
     Prior{{0, 0, 0, 0, 1, 1}, {2, 1, 1, 0, 0, 0}}, Ratio({0, 0, 0, 0, 149, 188}),
     Ratio({2, 1, 1, 0, 0, 0})},
    {"no data: the prior itself", Counts(0, 0, 0, 0, 0, 0, 0),
     Prior{{1, 2, 3, 4, 5, 6}, {0.5, 0, 0, 0, 0, 1.5}}, Ratio({1, 2, 3, 4, 5, 6}),
     Ratio({1, 0, 0, 0, 0, 3})},
    {"spins with 15-coin only: the same under every setting, so the prior",
     Counts(1000, 0, 0, 0, 0, 0, 0),
     {},
     kUniform,
     kUniform},
};

TEST(PosteriorTest, MatchesHandComputedCases) {
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.name);
        const Posterior p = ComputePosterior(c.obs, c.prior);
        ExpectDist(p.main, c.main);
        ExpectDist(p.sub, c.sub);
        for (std::size_t m = 0; m < 6; ++m)
            for (std::size_t s = 0; s < 6; ++s)
                EXPECT_NEAR(p.pairs[m][s], c.main[m] * c.sub[s], 1e-12);
    }
}

TEST(PosteriorTest, TopSettingsAreTheLargest) {
    const Posterior p = ComputePosterior(WithUnits(Counts(1, 0, 0, 0, 0, 1, 1), {2}), Prior{});
    EXPECT_EQ(p.topMain, 0);  // 319 is the largest miss odds
    EXPECT_EQ(p.topSub, 4);   // 155 * 48 is the largest product
}

TEST(PosteriorTest, UnitCountOutsideAColumnRulesThatSettingOut) {
    // 3 units: setting 6 grants it with 333 of 1024 draws, so it stays in;
    // 2 units rules it out however strongly the wins speak for it.
    Observation many = Counts(100000, 0, 0, 0, 0, 500, 460);
    many.unitsRecorded = true;
    many.unitsByRow[2] = 460;  // 3 units
    const Posterior with3 = ComputePosterior(many, Prior{});
    EXPECT_GT(with3.sub[5], 0.99);
    --many.unitsByRow[2];
    ++many.unitsByRow[1];  // one of them 2 units
    const Posterior with2 = ComputePosterior(many, Prior{});
    EXPECT_EQ(with2.sub[5], 0.0);
    EXPECT_EQ(with2.pairs[2][5], 0.0);
    EXPECT_NEAR(std::accumulate(with2.sub.begin(), with2.sub.end(), 0.0), 1.0, 1e-12);
}

// Expected counts of n spins under a pair, rounded.
Observation Expected(double n, int main, int sub) {
    const auto& odds = kMainOdds[static_cast<std::size_t>(main)];
    auto count = [&](int role) { return std::llround(n * odds[role] / 65536.0); };
    Observation o =
        Counts(static_cast<std::uint64_t>(n), count(0), count(1), count(2), count(3), count(4), 0);
    o.wins = std::llround(o.miss * kZelvThreshold[static_cast<std::size_t>(sub)] / 256.0);
    return o;
}

TEST(PosteriorTest, MillionsAndTrillionsOfSpinsNeitherUnderflowNorLosePrecision) {
    struct Case {
        double spins;
        int main, sub;
    };
    for (const Case c : {Case{1e6, 5, 2}, Case{1e6, 0, 0}, Case{1e9, 1, 3}, Case{1e12, 2, 5}}) {
        SCOPED_TRACE(c.spins);
        const Observation o = Expected(c.spins, c.main, c.sub);
        const Posterior p = ComputePosterior(o, Prior{});
        for (double v : p.main) EXPECT_TRUE(std::isfinite(v));
        for (double v : p.sub) EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(std::accumulate(p.main.begin(), p.main.end(), 0.0), 1.0, 1e-12);
        EXPECT_EQ(p.topSub, c.sub);
        // Settings 1 and 2 differ by one REG and one miss value: their log
        // odds are reg ln(80/81) + miss ln(319/318), a small difference of
        // huge sums that must survive.
        const double logOdds = o.reg * std::log(80.0 / 81) + o.miss * std::log(319.0 / 318);
        if (p.main[0] > 1e-300 && p.main[1] > 1e-300) {
            EXPECT_NEAR(std::log(p.main[0] / p.main[1]), logOdds, 1e-6 * (1 + std::abs(logOdds)));
        }
    }
    // A million spins of setting 6 make setting 6 certain; each term of its
    // likelihood alone would underflow.
    EXPECT_GT(ComputePosterior(Expected(1e6, 5, 0), Prior{}).main[5], 0.999999);
}

struct BadCase {
    const char* name;
    std::function<void(Observation&, Prior&)> edit;
    const char* field;
};

const BadCase kBadCases[] = {
    {"roles above the spins", [](Observation& o, Prior&) { o.miss = 95; }, "spins"},
    {"wins above the misses", [](Observation& o, Prior&) { o.wins = 6; }, "wins"},
    {"units for more wins than there are",
     [](Observation& o, Prior&) {
         o.unitsRecorded = true;
         o.unitsByRow = CountUnits({1, 1, 3});
     },
     "units"},
    {"a unit count no column grants",
     [](Observation& o, Prior&) {
         o.unitsByRow = CountUnits({1, 4});
     },
     "units"},
    {"zero units",
     [](Observation& o, Prior&) {
         o.unitsByRow = CountUnits({0, 1});
     },
     "units"},
    {"2 units with only setting 6 in the prior",
     [](Observation& o, Prior& p) {
         o.unitsRecorded = true;
         o.unitsByRow = CountUnits({2, 1});
         p.sub = {0, 0, 0, 0, 0, 1};
     },
     "units"},
    {"a negative main weight", [](Observation&, Prior& p) { p.main[3] = -1; }, "prior-main"},
    {"a main weight that is not a number", [](Observation&, Prior& p) { p.main[0] = std::nan(""); },
     "prior-main"},
    {"all sub weights zero", [](Observation&, Prior& p) { p.sub = {}; }, "prior-sub"},
    {"a count above the largest", [](Observation& o, Prior&) { o.replay = kMaxCount + 1; },
     "replay"},
};

TEST(PosteriorTest, RejectsBadInputNamingTheField) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.name);
        Observation o = Counts(100, 10, 10, 30, 20, 5, 2);
        Prior prior;
        try {
            c.edit(o, prior);  // CountUnits refuses some lists itself
            ComputePosterior(o, prior);
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.Field(), c.field);
            EXPECT_EQ(std::string(e.what()).rfind(std::string("--") + c.field + ": ", 0), 0u)
                << e.what();
        }
    }
}

TEST(PosteriorTest, AddOnRowsAreTheTablesUnitCounts) {
    EXPECT_EQ(AddOnRowOf(1), 0);
    EXPECT_EQ(AddOnRowOf(2), 1);
    EXPECT_EQ(AddOnRowOf(29), 13);
    for (int bad : {0, 4, 6, 23, 30, -1}) EXPECT_EQ(AddOnRowOf(bad), -1) << bad;
}

}  // namespace
}  // namespace zq::estimate
