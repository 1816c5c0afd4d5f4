/*
 * Turns the exact figures of setting pairs into comparison rows and prints them as a table, CSV or
 * JSON. ComparePairs calls CompareOne for each rule and pair. CompareOne calls ComputeExact and
 * stores each figure at its ComparedFigure index in `values`. The three formatters then walk
 * kComparedFigures in the same order, so the enum and that array must stay aligned for each value
 * to land under its own label and key.
 */
#include "batch/compare.h"

#include <cmath>
#include <cstdio>

#include "batch/exact.h"
#include "batch/report.h"
#include "engine/json_writer.h"

namespace zq::batch {
namespace {

// Median, p90 and p99, read by position in CompareOne; these must match the order of SpinsMedian,
// SpinsP90 and SpinsP99.
constexpr std::array<double, 3> kQuantiles = {0.5, 0.9, 0.99};

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Enough digits to read the double back exactly.
std::string Full(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Right-aligns `s`, so "mean spins" (10 characters) at width 11 gets one leading space. A string
// longer than `width` comes back whole, not cut.
std::string Pad(const std::string& s, std::size_t width) {
    std::string out(width > s.size() ? width - s.size() : 0, ' ');
    out += s;
    return out;
}

}  // namespace

ComparisonRow CompareOne(int mainSetting, int subSetting, Rule rule) {
    const ExactFigures x = ComputeExact(mainSetting, subSetting, rule);
    ComparisonRow row;
    row.mainSetting = mainSetting;
    row.subSetting = subSetting;
    row.rule = rule;
    // Writes by enum index, so the order of `values` follows the ComparedFigure order, not the
    // order of these calls.
    auto set = [&](ComparedFigure f, double v) { row.values[static_cast<std::size_t>(f)] = v; };
    set(ComparedFigure::SpinsMean, x.spinsMean);
    set(ComparedFigure::SpinsMedian, static_cast<double>(x.SpinsQuantile(kQuantiles[0])));
    set(ComparedFigure::SpinsP90, static_cast<double>(x.SpinsQuantile(kQuantiles[1])));
    set(ComparedFigure::SpinsP99, static_cast<double>(x.SpinsQuantile(kQuantiles[2])));
    set(ComparedFigure::WinSharePct, x.winShare * 100);
    set(ComparedFigure::WinsMean, x.winsMean);
    set(ComparedFigure::UnitsMean, x.unitsMean);
    set(ComparedFigure::AverageStreak, x.averageStreak);
    return row;
}

std::vector<ComparisonRow> ComparePairs(const std::vector<SettingPair>& pairs,
                                        const std::vector<Rule>& rules) {
    std::vector<ComparisonRow> rows;
    rows.reserve(pairs.size() * rules.size());
    // The rule is the outer loop, so all rows of one rule are adjacent; the table prints one
    // header block per run of equal rules.
    for (Rule rule : rules)
        for (const SettingPair& p : pairs) rows.push_back(CompareOne(p[0], p[1], rule));
    return rows;
}

std::vector<ComparisonRow> CompareAll() {
    return ComparePairs(AllPairs(), {Rule::UntilFall, Rule::FirstWin});
}

std::string FormatComparisonTable(const std::vector<ComparisonRow>& rows) {
    std::string out =
        "exact figures, no simulation: spins, wins and units per stay; win % is the\n"
        "share of stays with at least one Zelv win\n";
    constexpr std::size_t kWidth = 11;
    bool first = true;
    Rule current = Rule::UntilFall;
    for (const ComparisonRow& r : rows) {
        // A new header block starts at each change of rule, so interleaved rules would repeat
        // headers. `current` is not read before the first row sets it.
        if (first || r.rule != current) {
            out += std::string(first ? "" : "\n") + "rule: " + std::string(RuleName(r.rule)) +
                   (r.rule == Rule::UntilFall ? " (a stay goes on until the fall)\n"
                                              : " (a stay also ends at the first Zelv win)\n");
            out += "main  sub";
            for (const ComparedFigureInfo& f : kComparedFigures)
                out += Pad(std::string(f.labelEn), kWidth);
            out += "\n";
            first = false;
            current = r.rule;
        }
        // Widths 4 and 5 right-align the numbers under "main" and "  sub" in the header.
        out += Pad(std::to_string(r.mainSetting), 4) + Pad(std::to_string(r.subSetting), 5);
        for (std::size_t i = 0; i < kComparedFigures.size(); ++i)
            out += Pad(Fixed(r.values[i], kComparedFigures[i].decimals), kWidth);
        out += "\n";
    }
    return out;
}

std::string FormatComparisonCsv(const std::vector<ComparisonRow>& rows) {
    std::string out = "main,sub,rule";
    for (const ComparedFigureInfo& f : kComparedFigures) {
        out += ',';
        out += f.key;
    }
    out += "\n";
    for (const ComparisonRow& r : rows) {
        out += std::to_string(r.mainSetting) + "," + std::to_string(r.subSetting) + "," +
               std::string(RuleName(r.rule));
        // The values go out in array order, which matches the header built from kComparedFigures
        // above.
        for (double v : r.values) {
            out += ',';
            out += Full(v);
        }
        out += "\n";
    }
    return out;
}

std::string FormatComparisonJson(const std::vector<ComparisonRow>& rows) {
    JsonWriter w;
    w.BeginObject();
    w.Key("format_version").Int(kBatchJsonFormatVersion);
    w.Key("exact_only").Bool(true);
    w.Key("rows").BeginArray();
    for (const ComparisonRow& r : rows) {
        w.BeginObject();
        w.Key("main").Int(r.mainSetting);
        w.Key("sub").Int(r.subSetting);
        w.Key("rule").String(RuleName(r.rule));
        for (std::size_t f = 0; f < kComparedFigures.size(); ++f)
            w.Key(kComparedFigures[f].key).Number(r.values[f]);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The trailing newline makes the JSON end in a newline, like the table and CSV outputs.
    return w.Text() + "\n";
}

}  // namespace zq::batch
