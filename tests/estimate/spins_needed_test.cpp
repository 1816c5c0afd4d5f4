// How many more spins until the top setting is 90 % / 95 % sure.
#include "estimate/spins_needed.h"

#include <gtest/gtest.h>

#include "batch/stay.h"
#include "engine/random.h"

namespace zq::estimate {
namespace {

Observation NoData() {
    return Observation{};
}

TEST(SpinsNeededTest, SettingsOneToFiveFromNothingAreBeyondTenMillion) {
    const Posterior now = ComputePosterior(NoData(), Prior{});
    const SpinsNeeded n = ComputeSpinsNeeded(NoData(), now);
    EXPECT_FALSE(n.main90.has_value());
    EXPECT_FALSE(n.main95.has_value());
    // The sub board's thresholds are far apart: tens of thousands of spins.
    ASSERT_TRUE(n.sub90.has_value());
    ASSERT_TRUE(n.sub95.has_value());
    EXPECT_GT(*n.sub90, 2000u);
    EXPECT_LT(*n.sub90, 200000u);
    EXPECT_GE(*n.sub95, *n.sub90);
}

TEST(SpinsNeededTest, AlreadySureNeedsNoSpins) {
    const Posterior now = ComputePosterior(NoData(), Prior{{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0}});
    const SpinsNeeded n = ComputeSpinsNeeded(NoData(), now);
    EXPECT_EQ(n.main90, 0u);
    EXPECT_EQ(n.main95, 0u);
    EXPECT_EQ(n.sub90, 0u);
    EXPECT_EQ(n.sub95, 0u);
}

TEST(SpinsNeededTest, FiguresAreWordedAsThePlayerReadsThem) {
    const std::pair<std::optional<std::uint64_t>, const char*> cases[] = {
        {std::nullopt, "1000万回転を超える"},
        {0, "到達済み"},
        {7, "約 7 回転"},
        {99, "約 99 回転"},
        {999, "約 1,000 回転"},
        {1234, "約 1,200 回転"},
        {26'586, "約 27,000 回転"},
        {9'999'999, "約 10,000,000 回転"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(SpinsNeededText(n), text);
}

TEST(SpinsNeededTest, SameSeedSameAnswer) {
    Observation o;
    o.spins = 2000;
    o.big = 6;
    o.reg = 3;
    o.miss = 9;
    o.wins = 4;
    const Posterior now = ComputePosterior(o, Prior{});
    const SpinsNeeded a = ComputeSpinsNeeded(o, now, 7), b = ComputeSpinsNeeded(o, now, 7);
    EXPECT_EQ(a.main90, b.main90);
    EXPECT_EQ(a.sub90, b.sub90);
    EXPECT_EQ(a.sub95, b.sub95);
}

// Plays exactly n spins of a pair with the batch simulator's band test and
// draws, and returns what a player would have counted.
Observation Spins(int main, int sub, std::uint64_t n, Xoshiro256pp& rng) {
    const batch::Bands b = batch::MakeBands(main, sub, batch::Rule::UntilFall);
    Observation o;
    o.spins = n;
    o.unitsRecorded = true;
    for (std::uint64_t i = 0; i < n; ++i) {
        switch (batch::ClassifySpin(b, static_cast<std::uint32_t>(rng.Next() >> 48))) {
            case Role::Big:
                ++o.big;
                break;
            case Role::Reg:
                ++o.reg;
                break;
            case Role::Replay:
                ++o.replay;
                break;
            case Role::Cherry:
                ++o.cherry;
                break;
            case Role::Miss:
                ++o.miss;
                if ((rng.Next() >> 56) < static_cast<std::uint64_t>(b.threshold[4])) {
                    ++o.wins;
                    const int units = kAddOnLookup[static_cast<std::size_t>(b.addOnColumn)]
                                                  [(rng.Next() >> 54) + 1];
                    ++o.unitsByRow[static_cast<std::size_t>(AddOnRowOf(units))];
                }
                break;
            case Role::FifteenCoin:
                break;
        }
    }
    return o;
}

// The figure's promise, checked by playing on: after the printed spins, the
// estimate gives the true setting 90 % in 80 % of plays. 800 plays: the share
// has a binomial sd of 1.4 points; 4.5 points is over 3 sd (the figure's own
// Monte Carlo and bisection error adds about 1 point).
TEST(SpinsNeededTest, AfterTheFigureEightPlaysInTenAreThatSureOfTheTruth) {
    // Main setting 1 or 6 with equal prior weight, sub setting 3 or 4.
    const Prior prior{{1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0}};
    const Posterior now = ComputePosterior(NoData(), prior);
    const SpinsNeeded n = ComputeSpinsNeeded(NoData(), now);
    ASSERT_TRUE(n.main90 && n.sub90);
    Xoshiro256pp rng(99);
    constexpr int kPlays = 800;
    int mainSure = 0, subSure = 0;
    for (int i = 0; i < kPlays; ++i) {
        const int m = i % 2 ? 6 : 1, s = i / 2 % 2 ? 4 : 3;
        const Posterior pm = ComputePosterior(Spins(m, s, *n.main90, rng), prior);
        mainSure += pm.main[static_cast<std::size_t>(m - 1)] >= 0.9 ? 1 : 0;
        const Posterior ps = ComputePosterior(Spins(m, s, *n.sub90, rng), prior);
        subSure += ps.sub[static_cast<std::size_t>(s - 1)] >= 0.9 ? 1 : 0;
    }
    EXPECT_NEAR(mainSure / double(kPlays), kSureChance, 0.045) << *n.main90 << " spins";
    EXPECT_NEAR(subSure / double(kPlays), kSureChance, 0.045) << *n.sub90 << " spins";
}

// The Monte Carlo error is below the rounding: other seeds give figures that
// round to the same two significant figures, or to a neighbour when the
// unrounded figure lies near a rounding boundary (within 2 %).
TEST(SpinsNeededTest, OtherSeedsMoveTheFigureLessThanItsRounding) {
    Observation o;
    o.spins = 3000;
    o.big = 9;
    o.reg = 5;
    o.replay = 410;
    o.cherry = 47;
    o.miss = 15;
    o.wins = 6;
    const Posterior now = ComputePosterior(o, Prior{});
    const SpinsNeeded reference = ComputeSpinsNeeded(o, now, 1);
    ASSERT_TRUE(reference.sub90 && reference.sub95);
    for (std::uint64_t seed = 2; seed <= 6; ++seed) {
        const SpinsNeeded other = ComputeSpinsNeeded(o, now, seed);
        for (const auto& [a, b] :
             {std::pair{reference.sub90, other.sub90}, std::pair{reference.sub95, other.sub95}}) {
            ASSERT_TRUE(b.has_value());
            EXPECT_NEAR(static_cast<double>(*b), static_cast<double>(*a),
                        0.02 * static_cast<double>(*a))
                << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace zq::estimate
