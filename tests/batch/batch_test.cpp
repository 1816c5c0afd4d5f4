// The batch runner: reproducible for any number of threads, simulated means
// close to the exact values, cancellation keeps what was completed.
#include <gtest/gtest.h>

#include "pair_case.h"

#include <cmath>

#include "batch/batch.h"
#include "batch/report.h"
#include "make_job.h"

namespace zq::batch {
namespace {

std::string Json(const BatchResult& r, const Job& job) {
    std::vector<PairReport> reports;
    for (const auto& p : r.pairs) reports.push_back(MakePairReport(p, job.rule));
    return FormatJson({job.rule, job.staysPerPair, job.seed, 1, r.cancelled}, reports);
}

TEST(BatchRun, SameSeedGivesTheSameFiguresForOneTwoAndThreeThreads) {
    // 10000 stays: two whole blocks and a partial one.
    const std::vector<std::array<int, 2>> pairs = {{1, 1}, {6, 6}, {4, 3}};
    for (Rule rule : {Rule::UntilFall, Rule::FirstWin}) {
        const Job one = MakeJob(pairs, rule, 10000, 77, 1);
        const BatchResult a = RunBatch(one);
        for (unsigned threads : {2u, 3u}) {
            const Job many = MakeJob(pairs, rule, 10000, 77, threads);
            const BatchResult b = RunBatch(many);
            ASSERT_EQ(a.pairs.size(), b.pairs.size());
            for (std::size_t i = 0; i < a.pairs.size(); ++i)
                EXPECT_TRUE(a.pairs[i].tally == b.pairs[i].tally) << "pair " << i;
            EXPECT_EQ(Json(a, one), Json(b, many));
        }
        EXPECT_EQ(a.pairs[0].tally.stays, 10000u);
        EXPECT_FALSE(a.cancelled);
    }
}

TEST(BatchRun, APairAloneEqualsThatPairAmongOthersAndSeedsMatter) {
    const BatchResult alone = RunBatch(MakeJob({{6, 6}}, Rule::UntilFall, 5000, 3, 2));
    const BatchResult among = RunBatch(MakeJob({{1, 1}, {6, 6}}, Rule::UntilFall, 5000, 3, 2));
    EXPECT_TRUE(alone.pairs[0].tally == among.pairs[1].tally);
    const BatchResult other = RunBatch(MakeJob({{6, 6}}, Rule::UntilFall, 5000, 4, 2));
    EXPECT_NE(alone.pairs[0].tally.spins.sum, other.pairs[0].tally.spins.sum);
}

TEST(BatchRun, TalliesAddUp) {
    const BatchResult r = RunBatch(MakeJob({{2, 5}}, Rule::UntilFall, 20000, 11, 2));
    const Tally& t = r.pairs[0].tally;
    std::uint64_t stays = 0, spins = 0, units = 0;
    for (std::size_t n = 0; n < t.spinHist.size(); ++n) {
        stays += t.spinHist[n];
        spins += n * t.spinHist[n];
    }
    for (auto n : t.spinOverflow) stays += 1, spins += n;
    EXPECT_EQ(stays, t.stays);
    EXPECT_EQ(spins, t.spins.sum);
    std::uint64_t roleSum = 0;
    for (const Moments& c : t.roles) roleSum += c.sum;
    EXPECT_EQ(roleSum, t.spins.sum);
    stays = 0;
    for (std::size_t u = 0; u < t.unitHist.size(); ++u)
        stays += t.unitHist[u], units += u * t.unitHist[u];
    for (auto u : t.unitOverflow) stays += 1, units += u;
    EXPECT_EQ(stays, t.stays);
    EXPECT_EQ(units, t.units.sum);
    EXPECT_LE(t.staysWithWin, t.wins.sum);
    EXPECT_GE(t.streakSum.sum, t.units.sum);  // each win adds the whole streak so far
    EXPECT_EQ(t.KthSpins(t.stays), t.longest);
    EXPECT_EQ(t.KthSpins(1), 1u);  // 20000 stays: some fall on the first spin
}

// Every simulated mean lies close to its exact value. A fault in a draw or a
// table (a threshold one off, a band shifted) moves a mean by far more than
// four standard errors at this size; four keeps the test free of chance
// failures, while the 95 % marks may appear now and then, as they should.
class SimulatedAgreesWithExact : public ::testing::TestWithParam<PairCase> {};

TEST_P(SimulatedAgreesWithExact, WithinFourStandardErrors) {
    const PairCase& c = GetParam();
    const Job job = MakeJob({{c.mainSetting, c.subSetting}}, c.rule, 100000, 2024, 2);
    const PairReport r = MakePairReport(RunBatch(job).pairs[0], c.rule);
    int intervals = 0, marks = 0;
    for (const Figure& f : r.figures) {
        if (!f.hasInterval) continue;
        ++intervals;
        marks += f.outside ? 1 : 0;
        EXPECT_LE(std::fabs(f.simulated - f.exact), f.standardError * 4)
            << f.key << ": simulated " << f.simulated << ", exact " << f.exact;
    }
    EXPECT_EQ(intervals, 12);
    EXPECT_LE(marks, 4);
    // The percentiles sit next to the exact quantiles.
    for (const Figure& f : r.figures) {
        if (f.key == "spins_median" || f.key == "spins_p90") {
            EXPECT_NEAR(f.simulated, f.exact, 0.03 * f.exact) << f.key;
        }
    }
    // The histograms follow the exact distributions.
    for (const auto* bins : {&r.spinsHistogram, &r.unitsHistogram}) {
        for (const HistogramBin& b : *bins) {
            const double se = std::sqrt(b.exactShare * (1 - b.exactShare) / 100000);
            EXPECT_LE(std::fabs(b.share - b.exactShare), 5 * se + 1e-5) << b.label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedAgreesWithExact,
                         ::testing::Values(PairCase{"Settings11UntilFall", 1, 1, Rule::UntilFall},
                                           PairCase{"Settings11FirstWin", 1, 1, Rule::FirstWin},
                                           PairCase{"Settings35UntilFall", 3, 5, Rule::UntilFall},
                                           PairCase{"Settings24FirstWin", 2, 4, Rule::FirstWin},
                                           PairCase{"Settings66UntilFall", 6, 6, Rule::UntilFall},
                                           PairCase{"Settings16UntilFall", 1, 6, Rule::UntilFall}),
                         PairCaseName);

TEST(BatchRun, CancelKeepsTheCompletedBlocks) {
    // 36 pairs x 1,000,000 stays would take seconds; the first tick cancels.
    Control control;
    const Job job = MakeJob(AllPairs(), Rule::UntilFall, 1000000, 5, 2);
    const BatchResult r = RunBatch(
        job, &control, [&] { control.cancel = true; }, std::chrono::milliseconds(1));
    EXPECT_TRUE(r.cancelled);
    ASSERT_EQ(r.pairs.size(), 36u);
    std::uint64_t done = 0;
    for (const PairResult& p : r.pairs) {
        EXPECT_EQ(p.tally.stays % kBlockStays, 0u);
        done += p.tally.stays;
    }
    EXPECT_EQ(done, control.staysDone.load());
    EXPECT_LT(done, 36u * 1000000u);
    // A pair without stays still reports, with empty simulated values.
    const PairReport last = MakePairReport(r.pairs.back(), job.rule);
    EXPECT_EQ(last.stays, 0u);
    EXPECT_TRUE(std::isnan(last.figures[1].simulated));
    EXPECT_FALSE(last.figures[1].outside);
}

TEST(BatchRun, AFailingProgressCallbackStopsTheThreadsAndReachesTheCaller) {
    const Job job = MakeJob(AllPairs(), Rule::UntilFall, 1000000, 5, 2);
    EXPECT_THROW(RunBatch(
                     job, nullptr, [] { throw std::runtime_error("progress display failed"); },
                     std::chrono::milliseconds(1)),
                 std::runtime_error);
}

TEST(BatchRun, RefusesJobsOutsideTheLimits) {
    EXPECT_THROW(RunBatch(MakeJob({}, Rule::UntilFall, 10, 1, 1)), std::invalid_argument);
    EXPECT_THROW(RunBatch(MakeJob({{1, 1}}, Rule::UntilFall, 0, 1, 1)), std::invalid_argument);
    EXPECT_THROW(RunBatch(MakeJob({{1, 1}}, Rule::UntilFall, kMaxStays + 1, 1, 1)),
                 std::invalid_argument);
    EXPECT_THROW(RunBatch(MakeJob({{1, 1}}, Rule::UntilFall, 10, 1, 0)), std::invalid_argument);
    EXPECT_THROW(RunBatch(MakeJob({{1, 7}}, Rule::UntilFall, 10, 1, 1)), std::out_of_range);
}

TEST(Tally, ClearedIsAFreshTally) {
    const BatchResult r = RunBatch(MakeJob({{6, 6}}, Rule::UntilFall, 5000, 8, 1));
    Tally t = r.pairs[0].tally;
    t.spinOverflow.push_back(5000);  // as after a very long stay
    t.unitOverflow.push_back(2000);
    t.Clear();
    EXPECT_TRUE(t == Tally{});
}

TEST(Moments, KeepExactSumsOfSquaresAndCubes) {
    Moments m;
    for (std::uint64_t v : {3u, 0u, 7u}) m.Add(v);
    EXPECT_EQ(m.sum, 10u);
    EXPECT_EQ(m.sumSq, (Sum128{58, 0}));
    EXPECT_EQ(m.sumCube, (Sum128{370, 0}));
    // The largest value the contract allows: (2^42 - 1)^3 needs 126 bits.
    Moments big;
    const std::uint64_t v = (std::uint64_t{1} << 42) - 1;
    big.Add(v);
    EXPECT_EQ(big.sumSq, Product(v, v));
    EXPECT_DOUBLE_EQ(big.sumCube.ToDouble(), std::pow(static_cast<double>(v), 3));
    EXPECT_EQ(Product(UINT64_MAX, UINT64_MAX), (Sum128{1, UINT64_MAX - 1}));
    CrossMoments c;
    c.Add(3, 7);
    c.Add(2, 0);
    EXPECT_EQ(c.xy, (Sum128{21, 0}));
    EXPECT_EQ(c.xxy, (Sum128{63, 0}));
    EXPECT_EQ(c.xyy, (Sum128{147, 0}));
}

TEST(Sum128, CarriesIntoTheHighWord) {
    Sum128 s;
    s.Add(UINT64_MAX);
    s.Add(2);
    EXPECT_EQ(s.lo, 1u);
    EXPECT_EQ(s.hi, 1u);
    EXPECT_DOUBLE_EQ(s.ToDouble(), 18446744073709551617.0);
}

}  // namespace
}  // namespace zq::batch
