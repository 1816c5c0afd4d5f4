// The estimator is honest: plays simulated by the batch simulator from known
// pairs of settings, grouped by the probability the posterior gives its top
// setting, find the top setting right about as often as that probability says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "batch/stay.h"
#include "engine/random.h"
#include "estimate/estimate.h"

namespace zq::estimate {
namespace {

struct Claim {
    double probability;  // what the posterior gives its top setting
    bool right;          // whether the top setting is the true one
};

// One play: whole stays until at least `spins` spins, counted as a player
// would. With the first-win rule every stay has at most one win, so each
// win's units are the stay's units.
Observation Play(int main, int sub, std::uint64_t spins, Xoshiro256pp& rng) {
    const batch::Bands bands = batch::MakeBands(main, sub, batch::Rule::FirstWin);
    Observation o;
    o.unitsRecorded = true;
    while (o.spins < spins) {
        const batch::StayOutcome s = batch::SimulateStay(bands, rng);
        o.spins += s.spins;
        o.big += s.roles[0];
        o.reg += s.roles[1];
        o.replay += s.roles[2];
        o.cherry += s.roles[3];
        o.miss += s.roles[4];
        o.wins += s.wins;
        if (s.wins == 1) ++o.unitsByRow[static_cast<std::size_t>(AddOnRowOf(int(s.units)))];
    }
    return o;
}

// Groups claims by probability; in each group with enough plays the number
// right must lie within three binomial standard deviations of the sum of the
// claimed probabilities, and so must the number right over all plays (an
// estimator overconfident by a factor of 1.3 in its log-likelihoods fails
// that). Returns how many groups were tested.
int ExpectCalibrated(const std::vector<Claim>& claims, const char* board) {
    const double edges[] = {0, 0.3, 0.5, 0.7, 0.9, 0.99, 1.0000001};
    int tested = 0;
    for (std::size_t g = 0; g + 1 < std::size(edges); ++g) {
        double claimed = 0, variance = 0;
        int plays = 0, right = 0;
        for (const Claim& c : claims) {
            if (c.probability < edges[g] || c.probability >= edges[g + 1]) continue;
            ++plays;
            right += c.right ? 1 : 0;
            claimed += c.probability;
            variance += c.probability * (1 - c.probability);
        }
        if (plays < 30) continue;
        ++tested;
        std::printf("%s %.2f-%.2f: %d plays, claimed %.1f right, were right %d\n", board, edges[g],
                    std::min(edges[g + 1], 1.0), plays, claimed, right);
        EXPECT_NEAR(right, claimed, 3 * std::sqrt(variance) + 1)
            << board << ": " << plays << " plays claiming " << edges[g] << " to " << edges[g + 1]
            << " were right " << right << " times, expected " << claimed;
    }
    double claimed = 0, variance = 0;
    int right = 0;
    for (const Claim& c : claims) {
        right += c.right ? 1 : 0;
        claimed += c.probability;
        variance += c.probability * (1 - c.probability);
    }
    std::printf("%s overall: %zu plays, claimed %.1f right, were right %d\n", board, claims.size(),
                claimed, right);
    EXPECT_NEAR(right, claimed, 3 * std::sqrt(variance)) << board << " over all plays";
    return tested;
}

TEST(CalibrationTest, TopSettingIsRightAsOftenAsClaimed) {
    // The true pairs run through all 36 in turn: the uniform prior the
    // estimator assumes. Plays last 300 to 300000 spins, evenly on a log scale.
    Xoshiro256pp rng(1);
    std::vector<Claim> mainClaims, subClaims;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        for (int main = 1; main <= 6; ++main) {
            for (int sub = 1; sub <= 6; ++sub) {
                const double u = (rng.Next() >> 11) * 0x1.0p-53;
                const auto spins = static_cast<std::uint64_t>(300 * std::pow(1000.0, u));
                const Posterior p = ComputePosterior(Play(main, sub, spins, rng), Prior{});
                mainClaims.push_back(
                    {p.main[static_cast<std::size_t>(p.topMain)], p.topMain == main - 1});
                subClaims.push_back(
                    {p.sub[static_cast<std::size_t>(p.topSub)], p.topSub == sub - 1});
            }
        }
    }
    // The main board spreads its claims from near 1/5 (settings 1-5 look
    // alike) to near 1 (setting 6 stands out); the sub board is mostly sure.
    EXPECT_GE(ExpectCalibrated(mainClaims, "main"), 3);
    EXPECT_GE(ExpectCalibrated(subClaims, "sub"), 2);
}

}  // namespace
}  // namespace zq::estimate
