#include "batch/report.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace zq::batch {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t kOpenEnd = std::numeric_limits<std::uint64_t>::max();

// Standard error of a mean from the sum and the sum of squares of n values.
double MeanStandardError(double n, double sum, double sumSq) {
    if (n < 2) return kNaN;
    const double mean = sum / n;
    const double var = std::max(0.0, (sumSq - n * mean * mean) / (n - 1));
    return std::sqrt(var / n);
}

// Standard error of the ratio R = sum x / sum y over n stays (delta method):
// Var R ~ sum (x - R y)^2 / (n (n - 1) ybar^2).
double RatioStandardError(double n, double sumX, double sumY, double sxx, double sxy, double syy) {
    if (n < 2 || sumY <= 0) return kNaN;
    const double r = sumX / sumY, ybar = sumY / n;
    const double ss = std::max(0.0, sxx - 2 * r * sxy + r * r * syy);
    return std::sqrt(ss / (n * (n - 1))) / ybar;
}

Figure Plain(std::string key, std::string en, std::string ja, double sim, int decimals) {
    Figure f;
    f.key = std::move(key);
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

// A mean or ratio with its interval; the mark compares it with the exact value.
Figure Estimate(std::string key, std::string en, std::string ja, double sim, double se,
                double exact, int decimals, double scale = 1) {
    Figure f = WithExact(Plain(std::move(key), std::move(en), std::move(ja), sim * scale, decimals),
                         exact * scale);
    if (std::isfinite(se) && std::isfinite(sim)) {
        f.hasInterval = true;
        f.halfWidth = kZ95 * se * scale;
        f.low = f.simulated - f.halfWidth;
        f.high = f.simulated + f.halfWidth;
        f.outside = std::fabs(f.simulated - f.exact) > f.halfWidth;
    }
    return f;
}

constexpr const char* kRoleKey[kRoleCount] = {"big", "reg", "replay", "cherry", "miss", "15coin"};
constexpr const char* kRoleEn[kRoleCount] = {"BIG", "REG", "replay", "cherry", "miss", "15-coin"};
constexpr const char* kRoleJa[kRoleCount] = {"BIG",      "REG",    "リプレイ",
                                             "チェリー", "ハズレ", "15枚"};

std::string Number(double v, int decimals) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Full precision for the machine-readable formats.
std::string Raw(double v) {
    if (!std::isfinite(v)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string Json(double v) {
    return std::isfinite(v) ? Raw(v) : "null";
}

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

std::string PairTitle(const PairReport& p) {
    return "main " + std::to_string(p.mainSetting) + " / sub " + std::to_string(p.subSetting);
}

}  // namespace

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
    r.spins = t.spins;
    const double n = static_cast<double>(t.stays);
    const bool any = t.stays > 0;
    auto mean = [&](double sum) { return any ? sum / n : kNaN; };
    auto& f = r.figures;

    f.push_back(Plain("stays", "stays", "滞在数", n, 0));
    const double spins = static_cast<double>(t.spins);
    f.push_back(Estimate("spins_mean", "spins per stay: mean", "滞在ゲーム数 平均", mean(spins),
                         MeanStandardError(n, spins, t.spinsSq.ToDouble()), x.spinsMean, 4));
    double sd = kNaN;
    if (t.stays >= 2)
        sd = std::sqrt(std::max(0.0, (t.spinsSq.ToDouble() - spins * spins / n) / (n - 1)));
    f.push_back(WithExact(
        Plain("spins_sd", "spins per stay: standard deviation", "滞在ゲーム数 標準偏差", sd, 4),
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
            const auto k = static_cast<std::uint64_t>(std::ceil(q.p * n));
            v = t.KthSpins(k < 1 ? 1 : k);
        }
        f.push_back(
            WithExact(Plain(q.key, q.en, q.ja, v, 0), static_cast<double>(x.SpinsQuantile(q.p))));
    }
    f.push_back(WithExact(
        Plain("spins_longest", "spins per stay: longest (exact: expected)",
              "滞在ゲーム数 最長 (理論値は期待値)", any ? static_cast<double>(t.longest) : kNaN, 0),
        x.ExpectedLongest(std::max<std::uint64_t>(t.stays, 1))));
    const double wins = static_cast<double>(t.wins);
    f.push_back(Estimate("wins_mean", "Zelv wins per stay", "ゼル当選回数/滞在", mean(wins),
                         MeanStandardError(n, wins, t.winsSq.ToDouble()), x.winsMean, 4));
    const double withWin = static_cast<double>(t.staysWithWin);
    f.push_back(Estimate("win_share_pct", "stays with a Zelv win (%)", "ゼル当選した滞在 (%)",
                         mean(withWin), MeanStandardError(n, withWin, withWin), x.winShare, 4,
                         100));
    const double units = static_cast<double>(t.units);
    f.push_back(Estimate("units_mean", "streak units per stay", "ゼル連数/滞在", mean(units),
                         MeanStandardError(n, units, t.unitsSq.ToDouble()), x.unitsMean, 4));
    const double ssum = static_cast<double>(t.streakSum);
    f.push_back(Estimate("streak_sum_mean", "streak sum added per stay", "連数合計/滞在",
                         mean(ssum), MeanStandardError(n, ssum, t.streakSumSq.ToDouble()),
                         x.streakSumMean, 4));
    f.push_back(Estimate("average_streak", "average streak (streak sum / wins)", "平均ゼル連数",
                         t.wins > 0 ? ssum / wins : kNaN,
                         RatioStandardError(n, ssum, wins, t.streakSumSq.ToDouble(),
                                            t.streakSumByWins.ToDouble(), t.winsSq.ToDouble()),
                         x.averageStreak, 4));
    for (std::size_t role = 0; role < kRoleCount; ++role) {
        const double c = static_cast<double>(t.roles[role]);
        f.push_back(
            Estimate(std::string("role_") + kRoleKey[role] + "_pct",
                     std::string(kRoleEn[role]) + " share of spins (%)",
                     std::string(kRoleJa[role]) + " 出現率 (%)", t.spins > 0 ? c / spins : kNaN,
                     RatioStandardError(n, c, spins, t.rolesSq[role].ToDouble(),
                                        t.rolesBySpins[role].ToDouble(), t.spinsSq.ToDouble()),
                     x.roleShare[role], 4, 100));
    }

    // Spins per stay in bins of kSpinsBinWidth, then the rest.
    auto share = [&](std::uint64_t c) { return any ? static_cast<double>(c) / n : kNaN; };
    std::uint64_t counted = 0;
    for (std::uint64_t i = 0; i < kSpinsBinCount; ++i) {
        HistogramBin bin;
        bin.low = i * kSpinsBinWidth + 1;
        bin.high = (i + 1) * kSpinsBinWidth;
        bin.label = std::to_string(bin.low) + "-" + std::to_string(bin.high);
        for (std::uint64_t s = bin.low; s <= bin.high; ++s) bin.count += t.StaysWithSpins(s);
        counted += bin.count;
        bin.share = share(bin.count);
        bin.exactShare = x.SpinsCdf(bin.high) - x.SpinsCdf(bin.low - 1);
        r.spinsHistogram.push_back(bin);
    }
    HistogramBin rest;
    rest.low = kSpinsBinCount * kSpinsBinWidth + 1;
    rest.high = kOpenEnd;
    rest.label = std::string(">").append(std::to_string(rest.low - 1));
    rest.count = t.stays - counted;
    rest.share = share(rest.count);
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
        bin.exactShare = x.unitsPmf[u];
        exactCounted += bin.exactShare;
        r.unitsHistogram.push_back(bin);
    }
    rest = HistogramBin{};
    rest.low = kUnitsBinCount;
    rest.high = kOpenEnd;
    rest.label = std::to_string(kUnitsBinCount) + "+";
    rest.count = t.stays - counted;
    rest.share = share(rest.count);
    rest.exactShare = std::max(0.0, 1 - exactCounted);
    r.unitsHistogram.push_back(rest);
    return r;
}

std::string FormatTable(const ReportHeader& h, const std::vector<PairReport>& pairs,
                        bool withHistograms) {
    std::string out = "rule: " + std::string(RuleName(h.rule)) +
                      (h.rule == Rule::UntilFall ? " (a stay goes on until the fall)"
                                                 : " (a stay also ends at the first Zelv win)") +
                      ", seed " + std::to_string(h.seed) + ", threads " +
                      std::to_string(h.threads) + ", " + std::to_string(h.staysRequested) +
                      " stays per pair\n";
    if (h.cancelled) out += "cancelled: the figures cover the completed stays only\n";
    bool anyOutside = false;
    for (const PairReport& p : pairs) {
        Append(out, "\n", PairTitle(p), ": ", std::to_string(p.stays), " stays, ",
               std::to_string(p.spins), " spins\n");
        Append(out, "  ", Pad("figure", 38, false), Pad("simulated", 14, true), "   ",
               Pad("95% interval", 29, false), Pad("exact", 14, true), "\n");
        for (const Figure& f : p.figures) {
            std::string interval;
            if (f.hasInterval)
                Append(interval, "[", Number(f.low, f.decimals), ", ", Number(f.high, f.decimals),
                       "]");
            Append(out, "  ", Pad(f.labelEn, 38, false),
                   Pad(Number(f.simulated, f.decimals), 14, true), "   ", Pad(interval, 29, false),
                   Pad(f.hasExact ? Number(f.exact, f.decimals) : "", 14, true),
                   f.outside ? " *" : "", "\n");
            anyOutside = anyOutside || f.outside;
        }
        if (withHistograms) {
            for (int which = 0; which < 2; ++which) {
                const auto& bins = which == 0 ? p.spinsHistogram : p.unitsHistogram;
                out += std::string("  ") +
                       (which == 0 ? "spins per stay" : "streak units per stay") + ": " +
                       Pad("bin", 10, false) + Pad("stays", 12, true) + Pad("share", 12, true) +
                       Pad("exact", 12, true) + "\n";
                const std::string indent(which == 0 ? 18 : 25, ' ');
                for (const HistogramBin& b : bins) {
                    if (b.count == 0 && b.exactShare < 5e-7) continue;
                    out += indent + Pad(b.label, 10, false) +
                           Pad(std::to_string(b.count), 12, true) +
                           Pad(Number(b.share, 6), 12, true) +
                           Pad(Number(b.exactShare, 6), 12, true) + "\n";
                }
            }
        }
    }
    if (anyOutside) out += "\n* the simulated mean lies outside exact +- 1.96 standard errors\n";
    return out;
}

std::string FormatCsv(const ReportHeader& h, const std::vector<PairReport>& pairs) {
    std::string out =
        "main,sub,rule,section,name,bin_low,bin_high,simulated,ci_low,ci_high,exact,outside\n";
    const std::string rule(RuleName(h.rule));
    for (const PairReport& p : pairs) {
        const std::string lead =
            std::to_string(p.mainSetting) + "," + std::to_string(p.subSetting) + "," + rule + ",";
        for (const Figure& f : p.figures) {
            out += lead + "figure," + f.key + ",,," + Raw(f.simulated) + "," +
                   (f.hasInterval ? Raw(f.low) : "") + "," + (f.hasInterval ? Raw(f.high) : "") +
                   "," + (f.hasExact ? Raw(f.exact) : "") + "," + (f.outside ? "1" : "0") + "\n";
        }
        for (int which = 0; which < 2; ++which) {
            const auto& bins = which == 0 ? p.spinsHistogram : p.unitsHistogram;
            const std::string section = which == 0 ? "spins_histogram" : "units_histogram";
            for (const HistogramBin& b : bins) {
                out += lead + section + "," + b.label + "," + std::to_string(b.low) + "," +
                       (b.high == kOpenEnd ? "" : std::to_string(b.high)) + "," +
                       std::to_string(b.count) + ",,," + Raw(b.exactShare) + ",\n";
            }
        }
    }
    return out;
}

std::string FormatJson(const ReportHeader& h, const std::vector<PairReport>& pairs) {
    std::string out = "{\n  \"rule\": \"" + std::string(RuleName(h.rule)) +
                      "\",\n  \"seed\": " + std::to_string(h.seed) +
                      ",\n  \"threads\": " + std::to_string(h.threads) +
                      ",\n  \"stays_requested\": " + std::to_string(h.staysRequested) +
                      ",\n  \"cancelled\": " + (h.cancelled ? "true" : "false") +
                      ",\n  \"pairs\": [";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PairReport& p = pairs[i];
        out += std::string(i ? "," : "") +
               "\n    {\n      \"main\": " + std::to_string(p.mainSetting) +
               ", \"sub\": " + std::to_string(p.subSetting) +
               ", \"stays\": " + std::to_string(p.stays) +
               ", \"spins\": " + std::to_string(p.spins) + ",\n      \"figures\": {";
        for (std::size_t j = 0; j < p.figures.size(); ++j) {
            const Figure& f = p.figures[j];
            out += std::string(j ? "," : "") + "\n        \"" + f.key +
                   "\": {\"simulated\": " + Json(f.simulated);
            if (f.hasInterval)
                out += ", \"ci_low\": " + Json(f.low) + ", \"ci_high\": " + Json(f.high);
            if (f.hasExact) out += ", \"exact\": " + Json(f.exact);
            if (f.hasInterval)
                out += std::string(", \"outside\": ") + (f.outside ? "true" : "false");
            out += "}";
        }
        out += "\n      }";
        for (int which = 0; which < 2; ++which) {
            const auto& bins = which == 0 ? p.spinsHistogram : p.unitsHistogram;
            out += std::string(",\n      \"") +
                   (which == 0 ? "spins_histogram" : "units_histogram") + "\": [";
            for (std::size_t j = 0; j < bins.size(); ++j) {
                const HistogramBin& b = bins[j];
                out += std::string(j ? "," : "") + "\n        {\"low\": " + std::to_string(b.low) +
                       ", \"high\": " + (b.high == kOpenEnd ? "null" : std::to_string(b.high)) +
                       ", \"stays\": " + std::to_string(b.count) +
                       ", \"exact_share\": " + Json(b.exactShare) + "}";
            }
            out += "\n      ]";
        }
        out += "\n    }";
    }
    out += "\n  ]\n}\n";
    return out;
}

}  // namespace zq::batch
