/*
 * Turns a pair of settings and a rule into the Bands that SimulateStay compares against, and lists
 * the 36 pairs a batch can run; settings outside 1..6 throw instead of reading past the odds
 * tables.
 */
#include "batch/stay.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zq::batch {

std::string_view RuleName(Rule rule) {
    return rule == Rule::UntilFall ? "fall" : "first-win";
}

std::vector<SettingPair> AllPairs() {
    std::vector<SettingPair> pairs;
    for (int m = 1; m <= kSettingCount; ++m)
        for (int s = 1; s <= kSettingCount; ++s) pairs.push_back({m, s});
    return pairs;
}

Bands MakeBands(int mainSetting, int subSetting, Rule rule) {
    if (mainSetting < 1 || mainSetting > kSettingCount || subSetting < 1 ||
        subSetting > kSettingCount)
        throw std::out_of_range("settings must be 1..6, got " + std::to_string(mainSetting) + "/" +
                                std::to_string(subSetting));
    Bands b;
    std::uint32_t sum = 0;
    const auto& odds = kMainOdds[static_cast<std::size_t>(mainSetting - 1)];
    // Running sums: role i's band ends at the total odds of roles 0..i, so ClassifySpin picks the
    // first role whose sum exceeds r0 (a role with odds 0 gets an empty band).
    for (int i = 0; i < kOddsRoleCount; ++i) {
        sum += static_cast<std::uint32_t>(odds[static_cast<std::size_t>(i)]);
        b.upper[static_cast<std::size_t>(i)] = sum;
    }
    // The lottery draws 1..256: a threshold of 0 or less never wins and one of
    // 256 or more always wins, which the clamp keeps for the unsigned compare.
    auto clamp = [](int t) { return std::clamp(t, 0, kLotteryRange); };
    // Index 0 is BIG, which draws no lottery; the other four follow the role order of
    // SimulateStay, the last being the Zelv lottery on a miss, whose threshold depends on the sub
    // setting.
    b.threshold = {0, clamp(kFallThresholdReg), clamp(kFallThresholdReplay),
                   clamp(kFallThresholdCherry),
                   clamp(kZelvThreshold[static_cast<std::size_t>(subSetting - 1)])};
    b.addOnColumn = AddOnColumnFor(subSetting - 1);
    b.rule = rule;
    return b;
}

}  // namespace zq::batch
