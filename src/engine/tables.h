#pragma once
// The machine's fixed tables: role odds presets, lottery thresholds and the
// add-on columns. Everything that simulates a stay (the window's engine, the
// batch simulator, the exact solver) reads them from here and only here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zq {

// Roles in the order their bands are tested.
enum class Role : std::uint8_t { Big = 0, Reg, Replay, Cherry, Miss, FifteenCoin };
inline constexpr int kRoleCount = 6;
inline constexpr int kOddsRoleCount = 5;  // every role but 15-coin has an odds field

// Entry of the recent-spin history.
inline constexpr std::array<std::string_view, kRoleCount> kHistoryTag = {
    "BIG", "REG", "リプ", "チェリー", "ハズレ", "15枚"};

// Name passed to the lottery and used in its pause message; empty where a
// role starts no lottery.
inline constexpr std::array<std::string_view, kRoleCount> kLotteryRoleName = {
    "", "REG", "リプレイ", "チェリー", "ハズレ", ""};

// The spin value is drawn from 1..kSpinRange, a lottery from 1..kLotteryRange
// and an add-on from 1..kAddOnRange.
inline constexpr int kSpinRange = 65536;
inline constexpr int kLotteryRange = 256;
inline constexpr int kAddOnRange = 1024;

inline constexpr int kSettingCount = 6;
// The names of the settings of either board, as the setting lists show them.
inline constexpr std::array<std::string_view, kSettingCount> kSettingNames = {
    "設定１", "設定２", "設定３", "設定４", "設定５", "設定６"};

// Main board presets: how many of the 65536 spin values select each role,
// in the order BIG, REG, replay, cherry, miss. 15-coin takes the rest.
inline constexpr std::array<std::array<int, kOddsRoleCount>, kSettingCount> kMainOdds = {{
    {149, 80, 8980, 1024, 319},
    {149, 81, 8980, 1024, 318},
    {149, 82, 8980, 1024, 317},
    {149, 83, 8980, 1024, 316},
    {149, 84, 8980, 1024, 315},
    {188, 91, 8980, 1024, 269},
}};

// Sub board presets: how many of the 256 lottery values win the Zelv lottery
// on a miss.
inline constexpr std::array<int, kSettingCount> kZelvThreshold = {55, 79, 105, 127, 155, 236};

// Fall lottery thresholds on REG, replay and cherry. No setting changes them.
inline constexpr int kFallThresholdReg = 128;
inline constexpr int kFallThresholdReplay = 10;
inline constexpr int kFallThresholdCherry = 64;

// Add-on table: a Zelv win draws 1..1024 and adds kAddOnUnits[row] streak
// units, where row is the first whose upper bound is >= the draw. A row with
// the same bound as the row before it is empty in that column.
inline constexpr int kAddOnRows = 14;
inline constexpr int kAddOnColumns = 3;
inline constexpr std::array<int, kAddOnRows> kAddOnUnits = {1,  2,  3,  5,  7,  9,  11,
                                                            13, 15, 17, 19, 21, 25, 29};
inline constexpr std::array<std::array<int, kAddOnRows>, kAddOnColumns> kAddOnUpper = {{
    {228, 276, 412, 617, 729, 841, 953, 964, 975, 986, 997, 1008, 1017, 1024},
    {329, 349, 487, 692, 792, 892, 992, 997, 1002, 1007, 1012, 1017, 1021, 1024},
    {680, 680, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024},
}};

// The sub board setting index 0..5 picks the add-on column: settings 1, 3
// and 5 share the first, 2 and 4 the second, 6 has the third.
constexpr int AddOnColumnFor(int subSetting) {
    if (subSetting == 5) return 2;
    return (subSetting % 2 == 0) ? 0 : 1;
}

// Streak units for an add-on draw 1..1024 in a column 0..2.
constexpr int AddOnUnitsFor(int column, int addOn) {
    const auto& upper = kAddOnUpper[static_cast<std::size_t>(column)];
    for (std::size_t row = 0; row < upper.size(); ++row) {
        if (addOn <= upper[row]) return kAddOnUnits[row];
    }
    return 0;  // unreachable for 1..1024: every column ends at 1024
}

// The same lookup as a table indexed by the draw (index 0 unused), for loops
// that draw add-ons by the million.
constexpr std::array<std::array<std::uint8_t, kAddOnRange + 1>, kAddOnColumns> MakeAddOnLookup() {
    std::array<std::array<std::uint8_t, kAddOnRange + 1>, kAddOnColumns> t{};
    for (std::size_t c = 0; c < t.size(); ++c)
        for (std::size_t a = 1; a < t[c].size(); ++a)
            t[c][a] =
                static_cast<std::uint8_t>(AddOnUnitsFor(static_cast<int>(c), static_cast<int>(a)));
    return t;
}
inline constexpr auto kAddOnLookup = MakeAddOnLookup();

}  // namespace zq
