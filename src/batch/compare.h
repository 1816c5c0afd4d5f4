#pragma once
// 設定比較: the exact figures of every pair of settings side by side.
//
// Each figure is a closed form of the tables (exact.h), so a whole comparison
// of the 36 pairs under both rules takes well under a millisecond. Plain C++
// with no threads, no clock and no I/O, so that it builds for any target,
// WebAssembly included.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stay.h"

namespace zq::batch {

// The compared figures, in the order of the columns.
enum class ComparedFigure : std::uint8_t {
    SpinsMean,      // spins per stay: mean
    SpinsMedian,    // spins per stay: median (the smallest n with P(N <= n) >= 1/2)
    SpinsP90,       // 90th percentile, same definition
    SpinsP99,       // 99th percentile
    WinSharePct,    // P(at least one Zelv win in a stay), in percent
    WinsMean,       // Zelv wins per stay
    UnitsMean,      // streak units per stay
    AverageStreak,  // the window's average streak in the long run (streak sum / wins)
};
inline constexpr int kComparedFigureCount = 8;

struct ComparedFigureInfo {
    std::string_view key;      // for CSV and JSON; names the unit where there is one
    std::string_view labelEn;  // for the command's table
    std::string_view labelJa;  // for the window
    int decimals;              // for the table and the window
};

inline constexpr std::array<ComparedFigureInfo, kComparedFigureCount> kComparedFigures = {{
    {"spins_mean", "mean spins", "平均滞在ゲーム数", 2},
    {"spins_median", "median", "中央値", 0},
    {"spins_p90", "p90", "90%点", 0},
    {"spins_p99", "p99", "99%点", 0},
    {"win_share_pct", "win %", "ゼル当選率 (%)", 2},
    {"wins_mean", "wins", "ゼル当選回数/滞在", 4},
    {"units_mean", "units", "ゼル連数/滞在", 4},
    {"average_streak", "avg streak", "平均ゼル連数", 3},
}};

inline const ComparedFigureInfo& InfoOf(ComparedFigure f) {
    return kComparedFigures[static_cast<std::size_t>(f)];
}

struct ComparisonRow {
    int mainSetting = 1;  // 1..6
    int subSetting = 1;   // 1..6
    Rule rule = Rule::UntilFall;
    std::array<double, kComparedFigureCount> values{};

    double operator[](ComparedFigure f) const { return values[static_cast<std::size_t>(f)]; }
};

// The figures of one pair under one rule. Settings 1..6, else
// std::out_of_range.
ComparisonRow CompareOne(int mainSetting, int subSetting, Rule rule);

// One row per pair and rule, rule by rule in the order given, pairs in the
// order given within each rule.
std::vector<ComparisonRow> ComparePairs(const std::vector<SettingPair>& pairs,
                                        const std::vector<Rule>& rules);

// All 36 pairs under both rules: 72 rows, until-the-fall first.
std::vector<ComparisonRow> CompareAll();

// The three output formats of `zqsim-batch --exact-only`, each ending in a
// newline. CSV: a header line, then one line per row. JSON: an object with
// "exact_only": true and an array "rows" of objects.
std::string FormatComparisonTable(const std::vector<ComparisonRow>& rows);
std::string FormatComparisonCsv(const std::vector<ComparisonRow>& rows);
std::string FormatComparisonJson(const std::vector<ComparisonRow>& rows);

}  // namespace zq::batch
