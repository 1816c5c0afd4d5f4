#pragma once
// The figures of a batch beside their exact values, and the three output
// formats of the command (aligned table, CSV, JSON).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/exact.h"

namespace zq::batch {

// z of the two-sided 95 % normal interval.
inline constexpr double kZ95 = 1.959963984540054;

struct Figure {
    std::string key;      // stable name for CSV and JSON
    std::string labelEn;  // for the command's table
    std::string labelJa;  // for the window
    double simulated = 0;
    bool hasInterval = false;  // a mean (or ratio) with its 95 % interval
    double low = 0, high = 0;  // the interval around the simulated value
    double halfWidth = 0;      // its half width (1.96 standard errors)
    bool hasExact = false;
    double exact = 0;
    // The simulated mean lies outside exact +- halfWidth: the interval around
    // the exact value, with the simulation's own standard error.
    bool outside = false;
    int decimals = 4;  // for the table and the window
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
