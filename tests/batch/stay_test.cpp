// The batch inner loop against the window's engine: the same draws from the
// same stream give the same stays.
#include <gtest/gtest.h>

#include "pair_case.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/stay.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "support/engine_support.h"

namespace zq::batch {
namespace {

using test::StreamPlatform;

// Each row of PairCase gives the settings and the rule. The row's name becomes the test's name
// through PairCaseName.
class StayMatchesEngine : public ::testing::TestWithParam<PairCase> {};

TEST_P(StayMatchesEngine, StayByStay) {
    const PairCase& c = GetParam();
    // The engine's platform and the batch loop are both seeded with this value, so they read the
    // same sequence of draws. The check after the loop confirms that both consumed the same number
    // of draws.
    constexpr std::uint64_t kSeed = 20240611;
    constexpr int kStays = 2000;
    StreamPlatform platform(kSeed);
    Engine engine(platform, "test");
    engine.Form_Load();
    // The combo indices start at zero, so setting s sits at index s - 1. For example, setting 6 is
    // index 5.
    engine.form().Combo1.SetIndex(c.mainSetting - 1);
    engine.form().Combo2.SetIndex(c.subSetting - 1);
    engine.form().Combo3.SetIndex(0);  // no history
    // Check3 set to 1 selects the until-fall rule and 0 selects first-win. This must agree with
    // the rule given to MakeBands below.
    engine.form().Check3.value = c.rule == Rule::UntilFall ? 1 : 0;

    const Bands bands = MakeBands(c.mainSetting, c.subSetting, c.rule);
    Xoshiro256pp rng(kSeed);
    int stayedAfterWin = 0;
    for (int stay = 0; stay < kStays; ++stay) {
        // Label31 and streakSum keep running totals across stays. Their values before the stay are
        // kept so that only this stay's share is compared. The role labels and Label39 are
        // compared as they stand.
        const double winsBefore = engine.form().Label31.Number();
        const double sumBefore = engine.streakSum();
        engine.Command1_Click();
        // A stay that does not end with Halt::Ended stops the test with the engine's own
        // explanation. Any later stay would start from a different point of the stream.
        ASSERT_EQ(engine.RunToEnd(), Halt::Ended) << engine.FailureText();
        const StayOutcome s = SimulateStay(bands, rng);
        SCOPED_TRACE("stay " + std::to_string(stay));
        ASSERT_EQ(s.spins, engine.spinCount());
        ASSERT_EQ(s.roles[0], engine.form().Label23.Number());
        ASSERT_EQ(s.roles[1], engine.form().Label24.Number());
        ASSERT_EQ(s.roles[2], engine.form().Label25.Number());
        ASSERT_EQ(s.roles[3], engine.form().Label26.Number());
        ASSERT_EQ(s.roles[4], engine.form().Label27.Number());
        ASSERT_EQ(s.wins, engine.form().Label31.Number() - winsBefore);
        ASSERT_EQ(s.units, engine.form().Label39.Number());
        // The engine keeps its streak sum as a double, so the batch's integer sum is converted
        // before the two are compared.
        ASSERT_EQ(static_cast<double>(s.streakSum), engine.streakSum() - sumBefore);
        // A stay counts here when it has more than one win. Under the until-fall rule, at least
        // one of the 2000 stays must be such a stay. Otherwise the test never reached the path
        // that goes on after a win.
        stayedAfterWin += s.wins > 1 ? 1 : 0;
    }
    // Both streams were used to the same point.
    EXPECT_EQ(platform.rng.Next(), rng.Next());
    if (c.rule == Rule::UntilFall) {
        EXPECT_GT(stayedAfterWin, 0) << "no stay with two wins";
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, StayMatchesEngine,
                         ::testing::Values(PairCase{"Settings11UntilFall", 1, 1, Rule::UntilFall},
                                           PairCase{"Settings11FirstWin", 1, 1, Rule::FirstWin},
                                           PairCase{"Settings32UntilFall", 3, 2, Rule::UntilFall},
                                           PairCase{"Settings66UntilFall", 6, 6, Rule::UntilFall},
                                           PairCase{"Settings66FirstWin", 6, 6, Rule::FirstWin}),
                         PairCaseName);

// The shifts of the inner loop equal the engine's floor(N * u + 1) for every
// one of the 2^24 values that Uniform24 can take.
TEST(StayDraws, ShiftsEqualTheEnginesFloorForEveryUniformValue) {
    // Mismatches are counted instead of asserted one by one. A failure then gives one message with
    // the first bad k, not up to 2^24 messages.
    std::uint64_t mismatches = 0, firstBad = 0;
    for (std::uint64_t k = 0; k < (std::uint64_t{1} << 24); ++k) {
        // For every k below 2^24, the float k * 2^-24 is exact, which gives u in [0, 1). For
        // example, k = 2^23 gives u = 0.5.
        const double u = static_cast<double>(static_cast<float>(k) * 0x1.0p-24f);
        // With k in the top 24 bits, shifting right by 48, 56 and 54 keeps its top 16, 8 and 10
        // bits. For k = 2^23, next >> 48 is 32768, which equals 65536 * 0.5.
        const std::uint64_t next = k << 40;  // Uniform24 keeps the top 24 bits
        const bool same = std::floor(65536 * u + 1) == static_cast<double>((next >> 48) + 1) &&
                          std::floor(256 * u + 1) == static_cast<double>((next >> 56) + 1) &&
                          std::floor(1024 * u + 1) == static_cast<double>((next >> 54) + 1);
        // The post-increment compares the old count, so firstBad is set on the first mismatch
        // only.
        if (!same && mismatches++ == 0) firstBad = k;
    }
    EXPECT_EQ(mismatches, 0u) << "first at k = " << firstBad;
}

TEST(StayBands, EdgesOfTheBandsForSettingsOneAndSix) {
    for (const test::BandEdge& e : test::kBandEdges) {
        const Bands b = MakeBands(e.mainSetting, 1, Rule::UntilFall);
        // e.r is one-based, like the engine's floor(N * u + 1), while ClassifySpin takes the
        // zero-based value, hence the minus one.
        EXPECT_EQ(ClassifySpin(b, static_cast<std::uint32_t>(e.r - 1)), e.role)
            << test::BandEdgeName(e);
    }
}

// The test uses main setting 2 and the first-win rule for every sub setting. Thresholds 1 to 3
// stay fixed, while threshold 4 and the add-on column follow the tables below.
TEST(StayBands, ThresholdsAndAddOnColumnFollowTheSubSetting) {
    const int zelv[] = {55, 79, 105, 127, 155, 236};
    const int column[] = {0, 1, 0, 1, 0, 2};
    for (int s = 1; s <= 6; ++s) {
        const Bands b = MakeBands(2, s, Rule::FirstWin);
        EXPECT_EQ(b.threshold[1], 128);
        EXPECT_EQ(b.threshold[2], 10);
        EXPECT_EQ(b.threshold[3], 64);
        EXPECT_EQ(b.threshold[4], zelv[s - 1]);
        EXPECT_EQ(b.addOnColumn, column[s - 1]);
    }
    // A setting outside 1..6 throws std::out_of_range, whether it is the main setting or the sub
    // setting.
    EXPECT_THROW(MakeBands(7, 1, Rule::UntilFall), std::out_of_range);
    EXPECT_THROW(MakeBands(1, 0, Rule::UntilFall), std::out_of_range);
}

}  // namespace
}  // namespace zq::batch
