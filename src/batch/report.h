#pragma once
// The figures of a batch beside their exact values, and the three output
// formats of the command (aligned table, CSV, JSON).

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/exact.h"
#include "batch/interval.h"

namespace zq::batch {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What the output says about its intervals and marks.
inline constexpr std::string_view kIntervalNote =
    "95% intervals: Wilson for the share of stays with a win; skewness-corrected t (Hall) for "
    "means per stay; Fieller with the same correction for ratios (average streak, role shares).";
inline constexpr std::string_view kCommonStreamsNote =
    "All pairs draw from the same random streams (common random numbers), so their errors move "
    "together and marks tend to come on many pairs at once.";

// The version of the two JSON documents of the command (the simulated
// report and the exact-only comparison), key "format_version"; docs/batch.md
// describes them. Version 1 had no version key and no "exact_kind".
inline constexpr int kBatchJsonFormatVersion = 2;

struct Figure {
    std::string key;      // stable name for CSV and JSON
    std::string unit;     // "spins", "percent", "wins", "units", "units per win", "stays"
    std::string labelEn;  // for the command's table
    std::string labelJa;  // for the window
    double simulated = 0;
    double standardError = kNaN;  // of a mean, share or ratio (NaN for other figures)
    bool hasInterval = false;     // a 95 % interval around the simulated value
    double low = 0, high = 0;     // not always symmetric (see interval.h)
    bool hasExact = false;
    double exact = 0;
    // The exact value is the expected value of the figure for this many
    // stays (the longest stay), not a long-run value the simulation nears.
    bool exactIsExpected = false;
    bool outside = false;  // the exact value lies outside the interval
    int decimals = 4;      // for the table and the window
};

struct HistogramBin {
    std::string label;                // "1-10", ">500", "7", "60+"
    std::uint64_t low = 0, high = 0;  // inclusive; high = UINT64_MAX for the last bin
    std::uint64_t count = 0;
    double share = 0;       // count / stays
    double exactShare = 0;  // probability of a stay in this bin
};

struct PairReport {
    int mainSetting = 1, subSetting = 1;
    Rule rule = Rule::UntilFall;
    std::uint64_t stays = 0, spins = 0;
    std::vector<Figure> figures;
    std::vector<HistogramBin> spinsHistogram;  // spins per stay, bins of 10, then > 500
    std::vector<HistogramBin> unitsHistogram;  // streak units per stay, 0..59, then 60+
};

inline constexpr std::uint64_t kSpinsBinWidth = 10;
inline constexpr std::uint64_t kSpinsBinCount = 50;
inline constexpr std::uint64_t kUnitsBinCount = 60;

// Figures of one simulated pair beside the exact ones. A pair with no stays
// (a cancelled job) has figures without simulated values (simulated = NaN).
PairReport MakePairReport(const PairResult& pair, Rule rule);

struct ReportHeader {
    Rule rule = Rule::UntilFall;
    std::uint64_t staysRequested = 0;
    std::uint64_t seed = 0;
    unsigned threads = 1;
    bool cancelled = false;
};

ReportHeader MakeReportHeader(const Job& job, const BatchResult& result);

// The whole output, ending in a newline. The table holds the histograms only
// when withHistograms is set; CSV and JSON always hold them.
std::string FormatTable(const ReportHeader& h, const std::vector<PairReport>& pairs,
                        bool withHistograms);
std::string FormatCsv(const ReportHeader& h, const std::vector<PairReport>& pairs);
std::string FormatJson(const ReportHeader& h, const std::vector<PairReport>& pairs);

}  // namespace zq::batch
