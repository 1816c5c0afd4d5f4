/*
 * Turns a pair's tally into a PairReport: a fixed list of figures, each with its simulated value,
 * its exact value from ComputeExact and, where the data allow, a 95 % interval and a standard
 * error, plus histograms of spins and of streak units per stay. It then renders a header and the
 * pair reports as an aligned text table, as CSV rows or as JSON. The three formatters only walk
 * the figures and bins that MakePairReport built, so a figure added there appears in every format.
 * Percent figures are scaled in Estimate, value, interval and exact alike, so the outside mark
 * compares like with like.
 */
#include "batch/report.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "batch/interval.h"
#include "engine/json_writer.h"

namespace zq::batch {
namespace {

// Marks a histogram bin with no upper bound; it is written as an empty CSV cell and as JSON null.
constexpr std::uint64_t kOpenEnd = std::numeric_limits<std::uint64_t>::max();

// Fills only the names, the unit, the value and the decimals; the other fields keep the defaults
// of Figure.
Figure Plain(std::string key, std::string unit, std::string en, std::string ja, double sim,
             int decimals) {
    Figure f;
    f.key = std::move(key);
    f.unit = std::move(unit);
    f.labelEn = std::move(en);
    f.labelJa = std::move(ja);
    f.simulated = sim;
    f.decimals = decimals;
    return f;
}

Figure WithExact(Figure f, double exact) {
    f.hasExact = true;
    f.exact = exact;
    return f;
}

// A simulated figure with its interval (if any); the mark says whether the
// exact value lies outside it.
Figure Estimate(Figure f, double exact, std::optional<Interval> interval, double se,
                double scale = 1) {
    // The scale, such as 100 for a percent, applies to the exact value, the simulated value, the
    // standard error and both bounds together.
    f = WithExact(std::move(f), exact * scale);
    f.simulated *= scale;
    f.standardError = se * scale;
    // No interval is shown for a value that is not finite, such as the NaN mean of a pair with no
    // stays, so such a figure is never marked outside.
    if (interval && std::isfinite(f.simulated)) {
        f.hasInterval = true;
        f.low = interval->low * scale;
        f.high = interval->high * scale;
        // An exact value that is NaN fails both comparisons and is not marked.
        f.outside = f.exact < f.low || f.exact > f.high;
    }
    return f;
}

// Indexed by role in the order of Tally::roles and ExactFigures::roleShare.
constexpr const char* kRoleKey[kRoleCount] = {"big", "reg", "replay", "cherry", "miss", "15coin"};
constexpr const char* kRoleEn[kRoleCount] = {"BIG", "REG", "replay", "cherry", "miss", "15-coin"};
constexpr const char* kRoleJa[kRoleCount] = {"BIG",      "REG",    "リプレイ",
                                             "チェリー", "ハズレ", "15枚"};

// A fixed number of decimals for the table; any value that is not finite shows as "-".
std::string Number(double v, int decimals) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Significant digits of the machine-readable formats: beyond what the
// figures can tell, and the same text from the native and the web build,
// whose libraries may differ in a double's last bits.
constexpr int kMachineDigits = 10;

// For example, 1234.56789012 gives "1234.56789", because %g keeps 10 significant digits and drops
// trailing zeros. A value that is not finite gives an empty CSV cell.
std::string Raw(double v) {
    if (!std::isfinite(v)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", kMachineDigits, v);
    return buf;
}

// Never cuts a string: a string wider than the column pushes the rest of the row to the right.
std::string Pad(const std::string& s, std::size_t width, bool right) {
    if (s.size() >= width) return s;
    const std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
}

// Appends the pieces one by one (no temporaries of operator+).
template <typename... Parts>
void Append(std::string& out, const Parts&... parts) {
    (out += ... += parts);
}

// What the `exact` value of a figure is: a long-run value, or the expected
// value for the batch's number of stays.
const char* ExactKind(const Figure& f) {
    return f.exactIsExpected ? "expected" : "exact";
}

std::string PairTitle(const PairReport& p) {
    return "main " + std::to_string(p.mainSetting) + " / sub " + std::to_string(p.subSetting);
}

}  // namespace

// staysRequested is the job's stays per pair; the pair's own count of stays can be lower when the
// run was cancelled.
ReportHeader MakeReportHeader(const Job& job, const BatchResult& result) {
    return ReportHeader{job.rule, job.staysPerPair, job.seed, job.threads, result.cancelled};
}

PairReport MakePairReport(const PairResult& pair, Rule rule) {
    const Tally& t = pair.tally;
    const ExactFigures x = ComputeExact(pair.mainSetting, pair.subSetting, rule);
    PairReport r;
    r.mainSetting = pair.mainSetting;
    r.subSetting = pair.subSetting;
    r.rule = rule;
    r.stays = t.stays;
    r.spins = t.spins.sum;
    const double n = static_cast<double>(t.stays);
    // With no stays, every mean and share is NaN, and the formats print it as missing.
    const bool any = t.stays > 0;
    auto mean = [&](const Moments& m) { return any ? static_cast<double>(m.sum) / n : kNaN; };
    auto& f = r.figures;

    f.push_back(Plain("stays", "stays", "stays", "滞在数", n, 0));
    f.push_back(Estimate(
        Plain("spins_mean", "spins", "spins per stay: mean", "滞在ゲーム数 平均", mean(t.spins), 4),
        x.spinsMean, MeanInterval(t.spins, t.stays), MeanStandardError(t.spins, t.stays)));
    // MeanStandardError is the standard deviation over sqrt(n), so multiplying by sqrt(n) gives
    // the standard deviation back; it is NaN below two stays.
    const double sd = MeanStandardError(t.spins, t.stays) * std::sqrt(n);
    f.push_back(WithExact(Plain("spins_sd", "spins", "spins per stay: standard deviation",
                                "滞在ゲーム数 標準偏差", sd, 4),
                          x.spinsSd));
    struct Pct {
        const char* key;
        const char* en;
        const char* ja;
        double p;
    };
    for (const Pct& q :
         {Pct{"spins_median", "spins per stay: median", "滞在ゲーム数 中央値", 0.5},
          Pct{"spins_p90", "spins per stay: 90th percentile", "滞在ゲーム数 90%点", 0.9},
          Pct{"spins_p99", "spins per stay: 99th percentile", "滞在ゲーム数 99%点", 0.99}}) {
        // Nearest rank: the smallest n with at least p of the stays at most n,
        // the same definition as the exact quantile.
        double v = kNaN;
        if (any) {
            // For example, with 20 stays and p = 0.9, k = ceil(18) = 18, so the value is the 18th
            // smallest stay's spins; k is at least 1, so KthSpins is never asked for rank 0.
            const auto k = static_cast<std::uint64_t>(std::ceil(q.p * n));
            v = t.KthSpins(k < 1 ? 1 : k);
        }
        f.push_back(WithExact(Plain(q.key, "spins", q.en, q.ja, v, 0),
                              static_cast<double>(x.SpinsQuantile(q.p))));
    }
    f.push_back(WithExact(
        Plain("spins_longest", "spins", "spins per stay: longest (exact: expected)",
              "滞在ゲーム数 最長 (理論値は期待値)", any ? static_cast<double>(t.longest) : kNaN, 0),
        x.ExpectedLongest(std::max<std::uint64_t>(t.stays, 1))));
    // Labels the exact value as expected rather than long-run in the CSV and JSON output.
    f.back().exactIsExpected = true;
    f.push_back(Estimate(
        Plain("wins_mean", "wins", "Zelv wins per stay", "ゼル当選回数/滞在", mean(t.wins), 4),
        x.winsMean, MeanInterval(t.wins, t.stays), MeanStandardError(t.wins, t.stays)));
    const double withWin = static_cast<double>(t.staysWithWin);
    f.push_back(Estimate(Plain("win_share_pct", "percent", "stays with a Zelv win (%)",
                               "ゼル当選した滞在 (%)", any ? withWin / n : kNaN, 4),
                         x.winShare, WilsonInterval(withWin, n),
                         any ? std::sqrt(withWin / n * (1 - withWin / n) / n) : kNaN, 100));
    f.push_back(Estimate(
        Plain("units_mean", "units", "streak units per stay", "ゼル連数/滞在", mean(t.units), 4),
        x.unitsMean, MeanInterval(t.units, t.stays), MeanStandardError(t.units, t.stays)));
    f.push_back(Estimate(Plain("streak_sum_mean", "units", "streak sum added per stay",
                               "連数合計/滞在", mean(t.streakSum), 4),
                         x.streakSumMean, MeanInterval(t.streakSum, t.stays),
                         MeanStandardError(t.streakSum, t.stays)));
    // Ratios of two sums over the stays; the standard error is the delta
    // method's, for reference beside the interval.
    auto ratio = [&](const Moments& num, const Moments& den, const CrossMoments& both) {
        struct {
            double value, se;
            std::optional<Interval> interval;
        } out{den.sum > 0 ? static_cast<double>(num.sum) / static_cast<double>(den.sum) : kNaN,
              RatioStandardError(num, den, both, t.stays), RatioInterval(num, den, both, t.stays)};
        return out;
    };
    const auto streak = ratio(t.streakSum, t.wins, t.streakSumByWins);
    f.push_back(
        Estimate(Plain("average_streak", "units per win", "average streak (streak sum / wins)",
                       "平均ゼル連数", streak.value, 4),
                 x.averageStreak, streak.interval, streak.se));
    for (std::size_t role = 0; role < kRoleCount; ++role) {
        auto share = ratio(t.roles[role], t.spins, t.rolesBySpins[role]);
        // Cut to [0, 1] before Estimate scales it to a percent, so the bounds stay within 0 and
        // 100.
        if (share.interval) share.interval = Within(*share.interval, 0, 1);  // a share of spins
        f.push_back(Estimate(Plain(std::string("role_") + kRoleKey[role] + "_pct", "percent",
                                   std::string(kRoleEn[role]) + " share of spins (%)",
                                   std::string(kRoleJa[role]) + " 出現率 (%)", share.value, 4),
                             x.roleShare[role], share.interval, share.se, 100));
    }

    // Spins per stay in bins of kSpinsBinWidth, then the rest.
    auto share = [&](std::uint64_t c) { return any ? static_cast<double>(c) / n : kNaN; };
    std::uint64_t counted = 0;
    for (std::uint64_t i = 0; i < kSpinsBinCount; ++i) {
        HistogramBin bin;
        // Bin i covers spins i × width + 1 through (i + 1) × width; were the width 10, bin 0 would
        // be 1-10 and bin 1 would be 11-20.
        bin.low = i * kSpinsBinWidth + 1;
        bin.high = (i + 1) * kSpinsBinWidth;
        bin.label = std::to_string(bin.low) + "-" + std::to_string(bin.high);
        // Adds the counts of stays with each number of spins in the bin.
        for (std::uint64_t s = bin.low; s <= bin.high; ++s) bin.count += t.StaysWithSpins(s);
        counted += bin.count;
        bin.share = share(bin.count);
        // The exact share of the bin is the difference of the CDF at its two ends.
        bin.exactShare = x.SpinsCdf(bin.high) - x.SpinsCdf(bin.low - 1);
        r.spinsHistogram.push_back(bin);
    }
    HistogramBin rest;
    rest.low = kSpinsBinCount * kSpinsBinWidth + 1;
    rest.high = kOpenEnd;
    rest.label = std::string(">").append(std::to_string(rest.low - 1));
    // Every stay not in a bin lands in the rest, so the counts of the bins add up to the stays.
    rest.count = t.stays - counted;
    rest.share = share(rest.count);
    // The exact probability of more spins than the last bin holds.
    rest.exactShare = 1 - x.SpinsCdf(rest.low - 1);
    r.spinsHistogram.push_back(rest);

    // Streak units per stay, one bin per value, then the rest.
    counted = 0;
    double exactCounted = 0;
    for (std::uint64_t u = 0; u < kUnitsBinCount; ++u) {
        HistogramBin bin;
        bin.low = bin.high = u;
        bin.label = std::to_string(u);
        bin.count = t.StaysWithUnits(u);
        counted += bin.count;
        bin.share = share(bin.count);
        // The bin for value u takes its exact share directly from the probability of exactly u
        // units.
        bin.exactShare = x.unitsPmf[static_cast<std::size_t>(u)];
        exactCounted += bin.exactShare;
        r.unitsHistogram.push_back(bin);
    }
    rest = HistogramBin{};
    rest.low = kUnitsBinCount;
    rest.high = kOpenEnd;
    rest.label = std::to_string(kUnitsBinCount) + "+";
    rest.count = t.stays - counted;
    rest.share = share(rest.count);
    // Clamped at zero, because rounding can make the sum of the bins' exact shares slightly more
    // than 1.
    rest.exactShare = std::max(0.0, 1 - exactCounted);
    r.unitsHistogram.push_back(rest);
    return r;
}

std::string FormatTable(const ReportHeader& h, const std::vector<PairReport>& pairs,
                        bool withHistograms) {
    // The rule and run settings, written once above every pair.
    std::string out = "rule: " + std::string(RuleName(h.rule)) +
                      (h.rule == Rule::UntilFall ? " (a stay goes on until the fall)"
                                                 : " (a stay also ends at the first Zelv win)") +
                      "\nseed " + std::to_string(h.seed) + ", threads " +
                      std::to_string(h.threads) + ", " + std::to_string(h.staysRequested) +
                      " stays per pair\n";
    if (h.cancelled) out += "cancelled: the figures cover the completed stays only\n";
    // Counted over every pair; the count drives the footnote at the end of the table.
    int outside = 0;
    for (const PairReport& p : pairs) {
        Append(out, "\n", PairTitle(p), ": ", std::to_string(p.stays), " stays, ",
               std::to_string(p.spins), " spins\n");
        Append(out, "  ", Pad("figure", 38, false), Pad("simulated", 14, true), "   ",
               Pad("95% interval", 29, false), Pad("exact", 14, true), "\n");
        for (const Figure& f : p.figures) {
            std::string interval;
            // Left as an empty cell when the figure has no interval.
            if (f.hasInterval)
                Append(interval, "[", Number(f.low, f.decimals), ", ", Number(f.high, f.decimals),
                       "]");
            Append(out, "  ", Pad(f.labelEn, 38, false),
                   Pad(Number(f.simulated, f.decimals), 14, true), "   ", Pad(interval, 29, false),
                   Pad(f.hasExact ? Number(f.exact, f.decimals) : "", 14, true),
                   f.outside ? " *" : "", "\n");
            outside += f.outside ? 1 : 0;
        }
        if (withHistograms) {
            for (int which = 0; which < 2; ++which) {
                const auto& bins = which == 0 ? p.spinsHistogram : p.unitsHistogram;
                out += std::string("  ") +
                       (which == 0 ? "spins per stay" : "streak units per stay") + ": " +
                       Pad("bin", 10, false) + Pad("stays", 12, true) + Pad("share", 12, true) +
                       Pad("exact", 12, true) + "\n";
                // The widths of "  spins per stay: " (18) and "  streak units per stay: " (25), so
                // the bin rows line up under the "bin" heading.
                const std::string indent(which == 0 ? 18 : 25, ' ');
                for (const HistogramBin& b : bins) {
                    // Skips bins with no stays whose exact share would print as 0.000000 at 6
                    // decimals.
                    if (b.count == 0 && b.exactShare < 5e-7) continue;
                    out += indent + Pad(b.label, 10, false) +
                           Pad(std::to_string(b.count), 12, true) +
                           Pad(Number(b.share, 6), 12, true) +
                           Pad(Number(b.exactShare, 6), 12, true) + "\n";
                }
            }
        }
    }
    Append(out, "\n", std::string(kIntervalNote), "\n");
    // The footnote appears only when at least one figure is marked.
    if (outside > 0)
        Append(out, "* ", std::to_string(outside),
               outside == 1 ? " exact value lies" : " exact values lie",
               " outside the 95% interval. ", std::string(kCommonStreamsNote), "\n");
    return out;
}

std::string FormatCsv(const ReportHeader& h, const std::vector<PairReport>& pairs) {
    // One unit per column: `simulated`, `ci_low`, `ci_high` and `exact` are in
    // the row's `unit` (a histogram row: a share of the stays, 0 to 1, with
    // the count of stays in `bin_stays`); `exact_kind` says whether `exact`
    // is a long-run value or an expected one (docs/batch.md).
    std::string out =
        "main,sub,rule,seed,threads,stays_requested,stays,cancelled,section,name,unit,bin_low,"
        "bin_high,bin_stays,simulated,ci_low,ci_high,exact,outside,exact_kind\n";
    // The run's columns, which are the same on every row.
    const std::string run = std::string(RuleName(h.rule)) + "," + std::to_string(h.seed) + "," +
                            std::to_string(h.threads) + "," + std::to_string(h.staysRequested);
    for (const PairReport& p : pairs) {
        const std::string lead = std::to_string(p.mainSetting) + "," +
                                 std::to_string(p.subSetting) + "," + run + "," +
                                 std::to_string(p.stays) + "," + (h.cancelled ? "1" : "0") + ",";
        for (const Figure& f : p.figures) {
            // Fields are written without quotes, so a key, unit or label that held a comma would
            // shift the columns. Figure rows leave bin_low, bin_high and bin_stays empty, and
            // outside is empty without an interval.
            Append(out, lead, "figure,", f.key, ",", f.unit, ",,,,", Raw(f.simulated), ",",
                   f.hasInterval ? Raw(f.low) : "", ",", f.hasInterval ? Raw(f.high) : "", ",",
                   f.hasExact ? Raw(f.exact) : "", ",",
                   f.hasInterval ? (f.outside ? "1" : "0") : "", ",",
                   f.hasExact ? ExactKind(f) : "", "\n");
        }
        for (int which = 0; which < 2; ++which) {
            const auto& bins = which == 0 ? p.spinsHistogram : p.unitsHistogram;
            const std::string section = which == 0 ? "spins_histogram" : "units_histogram";
            for (const HistogramBin& b : bins) {
                // A histogram row puts its label in name, leaves the interval and outside cells
                // empty, and always gives exact as its exact_kind; an open bin has an empty
                // bin_high.
                Append(out, lead, section, ",", b.label, ",share of stays,", std::to_string(b.low),
                       ",", b.high == kOpenEnd ? "" : std::to_string(b.high), ",",
                       std::to_string(b.count), ",", Raw(b.share), ",,,", Raw(b.exactShare),
                       ",,exact\n");
            }
        }
    }
    return out;
}

std::string FormatJson(const ReportHeader& h, const std::vector<PairReport>& pairs) {
    JsonWriter w;
    w.BeginObject();
    // Written first, so a reader can check the version before reading the rest.
    w.Key("format_version").Int(kBatchJsonFormatVersion);
    w.Key("rule").String(RuleName(h.rule));
    // The seed is a string: a 64-bit number is beyond what JavaScript and jq
    // read exactly.
    w.Key("seed").String(std::to_string(h.seed));
    w.Key("threads").UInt(h.threads);
    w.Key("stays_requested").UInt(h.staysRequested);
    w.Key("cancelled").Bool(h.cancelled);
    w.Key("intervals").String(kIntervalNote);
    w.Key("streams").String(kCommonStreamsNote);
    w.Key("pairs").BeginArray();
    for (const PairReport& p : pairs) {
        w.BeginObject();
        w.Key("main").Int(p.mainSetting);
        w.Key("sub").Int(p.subSetting);
        w.Key("stays").UInt(p.stays);
        w.Key("spins").UInt(p.spins);
        w.Key("figures").BeginObject();
        for (const Figure& f : p.figures) {
            w.Key(f.key).BeginObject();
            w.Key("unit").String(f.unit);
            // The same 10 significant digits as the CSV output.
            w.Key("simulated").Number(f.simulated, kMachineDigits);
            if (f.hasInterval) {
                w.Key("ci_low").Number(f.low, kMachineDigits);
                w.Key("ci_high").Number(f.high, kMachineDigits);
            }
            if (f.hasExact) {
                w.Key("exact").Number(f.exact, kMachineDigits);
                w.Key("exact_kind").String(ExactKind(f));
            }
            // Written only with an interval, as in the CSV output, where the cell is empty
            // otherwise.
            if (f.hasInterval) w.Key("outside").Bool(f.outside);
            w.EndObject();
        }
        w.EndObject();
        for (int which = 0; which < 2; ++which) {
            w.Key(which == 0 ? "spins_histogram" : "units_histogram").BeginArray();
            for (const HistogramBin& b : which == 0 ? p.spinsHistogram : p.unitsHistogram) {
                w.BeginObject();
                w.Key("low").UInt(b.low);
                w.Key("high");
                // null for the open last bin instead of the sentinel's maximum value.
                if (b.high == kOpenEnd)
                    w.Null();
                else
                    w.UInt(b.high);
                w.Key("stays").UInt(b.count);
                w.Key("share").Number(b.share, kMachineDigits);
                w.Key("exact_share").Number(b.exactShare, kMachineDigits);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // A final newline, so the output ends like the other formats.
    return w.Text() + "\n";
}

}  // namespace zq::batch
