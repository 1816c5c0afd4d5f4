// The 95 % intervals hold their coverage at small batches: over many seeds,
// the exact value lies inside the interval of a 100- or 1000-stay batch in
// about 95 % of the runs, for every figure that has an interval, and misses
// on both sides alike.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "batch/batch.h"
#include "batch/interval.h"
#include "batch/report.h"

namespace zq::batch {
namespace {

struct Coverage {
    int runs = 0, inside = 0, below = 0, above = 0, none = 0;
};

// Figure key -> coverage over `seeds` runs of `stays` stays of one pair.
std::map<std::string, Coverage> Measure(int mainSetting, int subSetting, Rule rule,
                                        std::uint64_t stays, int seeds) {
    std::map<std::string, Coverage> c;
    Job job;
    job.pairs = {{mainSetting, subSetting}};
    job.rule = rule;
    job.staysPerPair = stays;
    for (int seed = 1; seed <= seeds; ++seed) {
        job.seed = static_cast<std::uint64_t>(seed) * 7919;
        const PairReport r = MakePairReport(RunBatch(job).pairs[0], rule);
        for (const Figure& f : r.figures) {
            if (!std::isfinite(f.standardError) && !f.hasInterval) continue;
            Coverage& k = c[f.key];
            ++k.runs;
            if (!f.hasInterval)
                ++k.none;
            else if (f.exact < f.low)
                ++k.below;
            else if (f.exact > f.high)
                ++k.above;
            else
                ++k.inside;
        }
    }
    return c;
}

struct CoverageCase {
    const char* name;
    int mainSetting, subSetting;
    Rule rule;
    std::uint64_t stays;
};
void PrintTo(const CoverageCase& c, std::ostream* os) {
    *os << c.name;
}

class IntervalCoverage : public ::testing::TestWithParam<CoverageCase> {};

bool IsRatio(const std::string& key) {
    return key == "average_streak" || key.rfind("role_", 0) == 0;
}

// 1000 runs: a true coverage of 95 % gives a measured one below 93 % with a
// probability under 0.2 %; the normal intervals used before (85-92 % at
// these sizes, misses mostly on one side) fail.
TEST_P(IntervalCoverage, IsNearNinetyFivePercentOnBothSides) {
    const CoverageCase& p = GetParam();
    constexpr int kSeeds = 1000;
    const auto coverage = Measure(p.mainSetting, p.subSetting, p.rule, p.stays, kSeeds);
    EXPECT_EQ(coverage.size(), 12u);
    for (const auto& [key, k] : coverage) {
        // A run without an interval counts as a miss: no figure may dodge.
        const double share = static_cast<double>(k.inside) / k.runs;
        std::printf("coverage %-16s %s %5llu stays: %.3f (below %d, above %d, none %d)\n",
                    key.c_str(), std::string(RuleName(p.rule)).c_str(),
                    static_cast<unsigned long long>(p.stays), share, k.below, k.above, k.none);
        EXPECT_GE(share, 0.93) << key;
        EXPECT_LE(share, 0.99) << key;  // not bought with needlessly wide intervals
        // Neither side takes most of the misses (2.5 % each, ideally). A
        // ratio whose divisor counts a handful of wins in 100 stays leans a
        // little more.
        EXPECT_LE(std::max(k.below, k.above), (IsRatio(key) ? 0.05 : 0.045) * k.runs) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, IntervalCoverage,
    ::testing::Values(CoverageCase{"Settings11UntilFall100", 1, 1, Rule::UntilFall, 100},
                      CoverageCase{"Settings11UntilFall1000", 1, 1, Rule::UntilFall, 1000},
                      CoverageCase{"Settings66FirstWin100", 6, 6, Rule::FirstWin, 100},
                      CoverageCase{"Settings35UntilFall1000", 3, 5, Rule::UntilFall, 1000}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Intervals, TinyBatchesGiveSoundIntervalsOrNone) {
    // 5 stays: a share stays inside 0..100 %, and a figure with no spread at
    // all (no win in any stay) gets no interval, hence no mark.
    Job job;
    job.pairs = {{1, 1}};
    job.staysPerPair = 5;
    job.seed = 3;
    const PairReport r = MakePairReport(RunBatch(job).pairs[0], job.rule);
    for (const Figure& f : r.figures) {
        if (!f.hasInterval) {
            EXPECT_FALSE(f.outside) << f.key;
            continue;
        }
        EXPECT_LT(f.low, f.high) << f.key;
        if (f.unit == "percent") {
            EXPECT_GE(f.low, 0) << f.key;
            EXPECT_LE(f.high, 100) << f.key;
        }
    }
    const auto wilson = WilsonInterval(0, 5);
    ASSERT_TRUE(wilson);
    EXPECT_EQ(wilson->low, 0);
    EXPECT_NEAR(wilson->high, 0.4345, 1e-4);  // 0 of 5: [0, 43.4 %]
}

// Means of counts that are mostly zero: the skewness-corrected interval
// reached below zero (wins per stay at 5 stays, units per stay at 100); the
// bounds stay inside the range of a count, and the upper bound is untouched.
TEST(Intervals, MeansOfCountsStayAtOrAboveZero) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> values;
        double high;  // the upper bound, as before
    };
    auto mostlyZero = [](std::size_t zeros, std::vector<std::uint64_t> rest) {
        std::vector<std::uint64_t> v(zeros, 0);
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    };
    const Case cases[] = {
        {"wins per stay, one win in 5 stays (was -0.0988)", mostlyZero(4, {1}), 1.106138},
        {"wins per stay, two wins in 5 stays (was -0.0395)", mostlyZero(3, {1, 1}), 0.934628},
        {"wins per stay, 4 of 5 stays with a win (was -0.1061)", mostlyZero(1, {1, 1, 1, 1}),
         1.098850},
        {"units per stay, one unit in 100 stays (was -0.0024)", mostlyZero(99, {1}), 0.072434},
        {"streak sum, 3 units in 100 stays (was -0.0071)", mostlyZero(99, {3}), 0.217302},
    };
    for (const Case& c : cases) {
        Moments m;
        for (std::uint64_t v : c.values) m.Add(v);
        const auto i = MeanInterval(m, c.values.size());
        ASSERT_TRUE(i) << c.what;
        EXPECT_EQ(i->low, 0) << c.what;
        EXPECT_NEAR(i->high, c.high, 1e-5) << c.what;
    }
    // A spread-out sample keeps its lower bound above zero as it was.
    Moments m;
    for (std::uint64_t v : {0, 0, 1, 1, 2}) m.Add(v);
    const auto i = MeanInterval(m, 5);
    ASSERT_TRUE(i);
    EXPECT_NEAR(i->low, 0.119831, 1e-5);
}

TEST(Intervals, WithinCutsBothBoundsToTheRange) {
    struct Case {
        Interval in;
        double lowest, highest;
        Interval out;
    };
    const Case cases[] = {
        {{-0.2, 0.5}, 0, 1, {0, 0.5}},
        {{0.9, 1.3}, 0, 1, {0.9, 1}},
        {{-0.1, 1.1}, 0, 1, {0, 1}},
        {{0.2, 0.4}, 0, 1, {0.2, 0.4}},
    };
    for (const Case& c : cases) {
        const Interval got = Within(c.in, c.lowest, c.highest);
        EXPECT_EQ(got.low, c.out.low);
        EXPECT_EQ(got.high, c.out.high);
    }
}

// Every figure of a small batch keeps its interval inside its range: counts
// per stay at or above zero, shares within 0 to 100 %.
TEST(Intervals, SmallBatchesKeepBoundsInRange) {
    for (std::uint64_t stays : {5u, 100u}) {
        for (int seed = 1; seed <= 40; ++seed) {
            Job job;
            job.pairs = {{1, 1}, {6, 6}};
            job.staysPerPair = stays;
            job.seed = static_cast<std::uint64_t>(seed);
            const BatchResult result = RunBatch(job);
            for (const PairResult& pair : result.pairs) {
                for (const Figure& f : MakePairReport(pair, job.rule).figures) {
                    if (!f.hasInterval) continue;
                    EXPECT_GE(f.low, 0) << f.key << " seed " << seed << " stays " << stays;
                    if (f.unit == "percent") {
                        EXPECT_LE(f.high, 100) << f.key;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zq::batch
