#pragma once
// One stay in the high-probability state, spin by spin, with exactly the draws
// of the window's engine but none of its window model: the inner loop of the
// batch simulator.
//
// The engine draws u = k / 2^24 with k = Next() >> 40 (Xoshiro256pp::Uniform24)
// and computes floor(N * u + 1) in double precision. For N a power of two up
// to 2^24 this is exact integer arithmetic on the top bits of Next():
//   spin value  floor(65536 * u + 1) = (k >> 8)  + 1 = (Next() >> 48) + 1
//   lottery     floor(256 * u + 1)   = (k >> 16) + 1 = (Next() >> 56) + 1
//   add-on      floor(1024 * u + 1)  = (k >> 14) + 1 = (Next() >> 54) + 1
// so a lottery with threshold t is won when (Next() >> 56) < t. Every draw
// consumes one Next(), in the engine's order: the spin value, then (REG,
// replay, cherry, miss) the lottery, then (Zelv win) the add-on.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/random.h"
#include "engine/tables.h"

namespace zq::batch {

// What decides when a stay ends. `UntilFall` is the window with
// "転落するまで続行" (`Check3`) checked: a stay goes on until the fall lottery
// is won. `FirstWin` is the window with it clear: the first Zelv win also ends
// the stay.
enum class Rule : std::uint8_t { UntilFall, FirstWin };

std::string_view RuleName(Rule rule);  // "fall", "first-win"

// A pair of settings {main, sub}, each 1..6 (設定１..設定６).
using SettingPair = std::array<int, 2>;

// Every pair {main, sub} for main and sub in 1..6, in the order 1/1, 1/2, ...
std::vector<SettingPair> AllPairs();

// Fine histograms of a batch: one bin per value up to these limits (longer
// stays are kept one by one, see batch.h). The exact units distribution has
// the same length.
inline constexpr std::uint32_t kSpinBins = 4096;  // spins 1..4096, index = spins
inline constexpr std::uint32_t kUnitBins = 1024;  // units 0..1023, index = units

// The tables of one pair of settings, reduced to what the inner loop compares.
// A spin value r (1..65536) falls in the band of the first role whose running
// sum S is >= r; with r0 = r - 1 that is the first role with r0 < S.
struct Bands {
    std::array<std::uint32_t, kOddsRoleCount> upper{};  // S1..S5
    std::array<int, kOddsRoleCount> threshold{};        // per role; 0 for BIG
    int addOnColumn = 0;
    Rule rule = Rule::UntilFall;
};

// mainSetting and subSetting are 1..6 (設定１..設定６); anything else is a
// programming error and throws std::out_of_range.
Bands MakeBands(int mainSetting, int subSetting, Rule rule);

// Role of a spin value r0 = r - 1 (0..65535): the engine's band test.
inline Role ClassifySpin(const Bands& b, std::uint32_t r0) {
    for (int i = 0; i < kOddsRoleCount; ++i)
        if (r0 < b.upper[static_cast<std::size_t>(i)]) return static_cast<Role>(i);
    return Role::FifteenCoin;
}

// The outcome of one stay, as the window would show it at the end of a run.
struct StayOutcome {
    std::uint32_t spins = 0;                        // spinCount
    std::array<std::uint32_t, kRoleCount> roles{};  // Label23..Label27, 15-coin by difference
    std::uint32_t wins = 0;                         // Zelv wins in this stay
    std::uint32_t units = 0;                        // streakCount at the end
    std::uint64_t streakSum = 0;                    // what the stay added to streakSum
};

// Simulates one stay, drawing from rng exactly as the engine does.
//
// Tuned for 250 million spins per second on one core: the 15-coin role (84 %
// of the spins) is tested first and takes one compare, the lottery roles
// branch out, and the counters stay in registers until the stay ends.
inline StayOutcome SimulateStay(const Bands& b, Xoshiro256pp& rng) {
    const std::uint32_t s1 = b.upper[0], s2 = b.upper[1], s3 = b.upper[2], s4 = b.upper[3],
                        s5 = b.upper[4];
    const std::uint64_t tReg = static_cast<std::uint64_t>(b.threshold[1]);
    const std::uint64_t tReplay = static_cast<std::uint64_t>(b.threshold[2]);
    const std::uint64_t tCherry = static_cast<std::uint64_t>(b.threshold[3]);
    const std::uint64_t tZelv = static_cast<std::uint64_t>(b.threshold[4]);
    const std::uint8_t* addOn = kAddOnLookup[static_cast<std::size_t>(b.addOnColumn)].data() + 1;
    const bool untilFall = b.rule == Rule::UntilFall;

    std::uint32_t spins = 0, big = 0, reg = 0, replay = 0, cherry = 0, miss = 0, wins = 0,
                  units = 0;
    std::uint64_t streakSum = 0;
    for (;;) {
        ++spins;
        const std::uint32_t r0 = static_cast<std::uint32_t>(rng.Next() >> 48);
        if (r0 >= s5) continue;  // 15-coin: no count, no lottery
        if (r0 < s2) {
            if (r0 < s1) {
                ++big;
                continue;
            }
            ++reg;
            if ((rng.Next() >> 56) < tReg) break;
            continue;
        }
        if (r0 < s3) {
            ++replay;
            if ((rng.Next() >> 56) < tReplay) break;
            continue;
        }
        if (r0 < s4) {
            ++cherry;
            if ((rng.Next() >> 56) < tCherry) break;
            continue;
        }
        ++miss;
        if ((rng.Next() >> 56) < tZelv) {
            ++wins;
            units += addOn[rng.Next() >> 54];
            streakSum += units;  // the whole streak so far, as the window adds it
            if (!untilFall) break;
        }
    }
    StayOutcome out;
    out.spins = spins;
    out.roles = {big, reg, replay, cherry, miss, spins - big - reg - replay - cherry - miss};
    out.wins = wins;
    out.units = units;
    out.streakSum = streakSum;
    return out;
}

}  // namespace zq::batch
