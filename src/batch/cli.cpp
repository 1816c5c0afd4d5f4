/*
 * Implements the zqsim-batch command: ParseCommandLine turns the arguments into a Job and output
 * options, or into text to print, or into an error line with kExitBadArguments. RunCommand then
 * either formats the exact comparison of the chosen pairs, or runs RunBatch with a tick that turns
 * interrupts into cancellation and draws a progress bar on the error stream, and formats the pair
 * reports. The output text is built in full before anything goes to standard output, so on a
 * failure only the error stream is written. Memory and system errors map to kExitFailed, and a
 * cancelled run maps to kExitInterrupted.
 */
#include "batch/cli.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "batch/compare.h"
#include "batch/report.h"
#include "cli/command_line.h"
#include "engine/random.h"

namespace zq::batch {
namespace {

// Used as the prefix of every error line that RunCommand writes.
constexpr const char* kProgram = "zqsim-batch";

using cli::BadArgument;
using cli::Quote;

// A whole number in decimal digits only (no sign, no spaces), within limits.
std::uint64_t ParseWhole(const std::string& option, const std::string& text, std::uint64_t low,
                         std::uint64_t high, const std::string& what) {
    std::uint64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // The digit check rejects empty text, signs and spaces; from_chars then reports
    // result_out_of_range for digits beyond 2^64 − 1, such as 18446744073709551616.
    const bool digits =
        !text.empty() && std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
    const auto [end, ec] = std::from_chars(first, last, value);
    // Every failure gives the same message, naming the option, the text as given and the allowed
    // range.
    if (!digits || ec != std::errc() || end != last || value < low || value > high)
        throw BadArgument{option + ": " + Quote(text) + " is not " + what};
    return value;
}

std::vector<int> ParseSetting(const std::string& option, const std::string& text) {
    // all expands to the six settings; a single digit 1 to 6 gives one; anything else, such as 0,
    // 7 or 12, is refused.
    if (text == "all") return {1, 2, 3, 4, 5, 6};
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '6') return {text[0] - '0'};
    throw BadArgument{option + ": " + Quote(text) + " is not a setting: give 1 to 6, or all"};
}

std::string Duration(double seconds) {
    // Rounded to the nearest second: 89.6 s becomes 90, shown as 1:30.
    const auto s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    // Hours appear only from 3600 s on: 3725 s is shown as 1:02:05.
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

void DrawProgress(std::ostream& err, std::uint64_t done, std::uint64_t total, double elapsed) {
    constexpr int kWidth = 40;
    // A total of zero counts as complete, so the division never runs on zero.
    const double share = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    // E.g. 250000 of 1000000 stays give a share of 0.25 and 10 of the 40 cells filled.
    const int filled = static_cast<int>(share * kWidth);
    std::string left = "";
    // The estimate assumes a steady rate: 250000 of 1000000 stays done in 30 s leave 30 × 750000 /
    // 250000 = 90 s, shown as 1:30 left.
    if (done > 0 && done < total)
        left = "  " +
               Duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done)) +
               " left";
    char line[200];
    // The leading carriage return redraws the same terminal line; the trailing spaces blank out
    // what a longer previous line left behind.
    std::snprintf(line, sizeof line, "\r[%s%s] %3d%%  %llu / %llu stays%s   ",
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(),
                  static_cast<int>(share * 100), static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total), left.c_str());
    err << line << std::flush;
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
    ParseOutcome outcome;
    cli::CommandLine line(
        kProgram, "[OPTION]...",
        "Simulates many stays in the high-probability state, spin by spin, with\n"
        "the draws and tables of the window, and prints their figures beside the\n"
        "exact long-run values. With --exact-only it prints the exact figures\n"
        "alone.\n");
    // Descriptions are wrapped by hand to 52 columns: with the 28 of the
    // option names the help fits an 80-column terminal.
    line.AddValue("--main", "{1..6,all}", "main board setting: 1 to 6, or all (default 1)");
    line.AddValue("--sub", "{1..6,all}", "sub board setting: 1 to 6, or all (default 1)");
    line.AddValue("--rule", "{fall,first-win}",
                  "fall: a stay goes on until the fall\n"
                  "(\"転落するまで続行\" checked); first-win: it also\n"
                  "ends at the first Zelv win (default fall)");
    line.AddValue(
        "--stays", "N",
        "stays per pair of settings: 1 to " + std::to_string(kMaxStays) + "\n(default 100000)");
    line.AddValue("--seed", "N",
                  "seed of the random streams:\n"
                  "0 to 18446744073709551615 (default: a fresh one,\n"
                  "shown in the output); the same seed gives the\n"
                  "same figures for any number of threads");
    line.AddValue("--threads", "N",
                  "worker threads: 1 to " + std::to_string(kMaxThreads) +
                      "\n(default: the number of processors)");
    line.AddValue("--format", "{table,csv,json}", "output format (default table)");
    line.AddFlag("--histograms",
                 "also print the histograms in the table\n(CSV and JSON always hold them)");
    line.AddFlag("--exact-only",
                 "print the exact figures of the chosen pairs side\n"
                 "by side, without simulating: spins per stay\n"
                 "(mean, median, 90th and 99th percentile), share\n"
                 "of stays with a Zelv win, wins, units and average\n"
                 "streak; takes --main, --sub, --rule, --format");
    line.SetFooter(
        "Intervals: 95%, Wilson's for the share of stays with a win, the t interval\n"
        "corrected for skewness (Hall's transformation) for means per stay, and\n"
        "Fieller's with the same correction for ratios (average streak, role shares);\n"
        "they hold about 95% coverage down to 100 stays. A figure whose exact value\n"
        "lies outside its interval is marked *: expect about 1 in 20. All pairs of\n"
        "one run draw from the same random streams (common random numbers): their\n"
        "errors move together, so marks tend to come on many pairs at once.\n"
        "\n"
        "Interrupt (Ctrl-C): the first stops after the blocks in progress and prints\n"
        "the completed stays' figures, marked cancelled; a second ends at once.\n"
        "\n"
        "Exit status: 0 done, 1 failed (the output could not be written, or the\n"
        "system refused the threads or memory of the job), 2 bad arguments, 130\n"
        "interrupted (the output holds the completed stays). Nothing is written to\n"
        "standard output on a failure.\n");

    try {
        // When Parse yields text, that text is the whole result: run stays false with the default
        // exit code, and RunCommand writes it to standard output.
        if (std::optional<std::string> text = line.Parse(argc, argv)) {
            outcome.text = std::move(*text);
            return outcome;
        }
        CliOptions& o = outcome.options;
        Job& job = o.job;
        // Pairs are the cross product, main outermost: --main all --sub 2 gives (1,2), (2,2) …
        // (6,2).
        for (int m : ParseSetting("--main", line.Value("--main", "1")))
            for (int s : ParseSetting("--sub", line.Value("--sub", "1")))
                job.pairs.push_back({m, s});
        const std::string ruleText = line.Value("--rule", "fall");
        if (ruleText == "fall")
            job.rule = Rule::UntilFall;
        else if (ruleText == "first-win")
            job.rule = Rule::FirstWin;
        else
            throw BadArgument{"--rule: " + Quote(ruleText) +
                              " is not a rule: give fall or first-win"};
        job.staysPerPair =
            ParseWhole("--stays", line.Value("--stays", "100000"), 1, kMaxStays,
                       "a whole number of stays from 1 to " + std::to_string(kMaxStays));
        o.exactOnly = line.Has("--exact-only");
        // Simulation-only options are refused with --exact-only instead of being silently ignored.
        if (o.exactOnly)
            for (const char* simulationOnly : {"--stays", "--seed", "--threads", "--histograms"})
                if (line.Has(simulationOnly))
                    throw BadArgument{std::string(simulationOnly) +
                                      ": has no meaning with --exact-only (nothing is simulated)"};
        // The seed is drawn from entropy only for a simulation and only when --seed is absent.
        if (!o.exactOnly)
            job.seed = !line.Has("--seed")
                           ? EntropySeed()
                           : ParseWhole("--seed", line.Value("--seed"), 0, UINT64_MAX,
                                        "a whole number from 0 to 18446744073709551615");
        // hardware_concurrency may return 0, so the default is clamped to 1..kMaxThreads.
        job.threads =
            !line.Has("--threads")
                ? std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()))
                : static_cast<unsigned>(ParseWhole(
                      "--threads", line.Value("--threads"), 1, kMaxThreads,
                      "a whole number of threads from 1 to " + std::to_string(kMaxThreads)));
        const std::string formatText = line.Value("--format", "table");
        if (formatText == "table")
            o.format = Format::Table;
        else if (formatText == "csv")
            o.format = Format::Csv;
        else if (formatText == "json")
            o.format = Format::Json;
        else
            throw BadArgument{"--format: " + Quote(formatText) +
                              " is not a format: give table, csv or json"};
        o.histograms = line.Has("--histograms");
    } catch (const BadArgument& bad) {
        // Any bad argument ends parsing with run false, kExitBadArguments and the parser's error
        // line as text.
        outcome.exitCode = kExitBadArguments;
        outcome.text = line.ErrorLine(bad);
        return outcome;
    }
    outcome.run = true;
    return outcome;
}

namespace {

std::string ExactOnlyText(const CliOptions& o) {
    // The exact figures need no simulation: only the pairs and the rule are read.
    const std::vector<ComparisonRow> rows = ComparePairs(o.job.pairs, {o.job.rule});
    switch (o.format) {
        case Format::Csv:
            return FormatComparisonCsv(rows);
        case Format::Json:
            return FormatComparisonJson(rows);
        case Format::Table:
            break;
    }
    return FormatComparisonTable(rows);
}

// Runs the job; the result and whether an interrupt cut it short.
struct Simulated {
    std::string text;
    bool interrupted = false;
};

Simulated Simulate(const CliOptions& o, std::ostream& err, const CommandContext& context) {
    Control control;
    const auto started = std::chrono::steady_clock::now();
    // The total over all pairs, matching Control::staysDone, which also counts over all pairs.
    const std::uint64_t total = o.job.staysPerPair * o.job.pairs.size();
    bool drawn = false;
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // Called on this thread while RunBatch waits: any interrupt sets cancel, so the workers stop
    // after their blocks in progress. The bar stays hidden during the first second, so quick runs
    // draw none.
    auto tick = [&] {
        if (context.interrupts && context.interrupts->load() > 0) control.cancel = true;
        if (!context.showProgress || elapsed() < 1.0) return;
        DrawProgress(err, control.staysDone.load(), total, elapsed());
        drawn = true;
    };
    const BatchResult result = RunBatch(o.job, &control, tick);
    // A drawn bar is redrawn once with the final count and ended with a newline, so later error
    // lines start on a fresh line.
    if (drawn) {
        DrawProgress(err, control.staysDone.load(), total, elapsed());
        err << "\n" << std::flush;
    }

    std::vector<PairReport> reports;
    reports.reserve(result.pairs.size());
    for (const PairResult& p : result.pairs) reports.push_back(MakePairReport(p, o.job.rule));
    const ReportHeader header = MakeReportHeader(o.job, result);
    Simulated s;
    // Set when any pair holds fewer stays than requested, which here comes only from an interrupt.
    s.interrupted = result.cancelled;
    switch (o.format) {
        case Format::Table:
            s.text = FormatTable(header, reports, o.histograms);
            break;
        case Format::Csv:
            s.text = FormatCsv(header, reports);
            break;
        case Format::Json:
            s.text = FormatJson(header, reports);
            break;
    }
    return s;
}

}  // namespace

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               const CommandContext& context) {
    // Only an interrupted simulation changes this status; failures return at once.
    int status = kExitOk;
    std::string text;
    try {
        ParseOutcome parsed = ParseCommandLine(argc, argv);
        // Argument errors go to the error stream with their own exit code, and standard output
        // stays untouched.
        if (!parsed.run && parsed.exitCode != kExitOk) {
            err << parsed.text << std::flush;
            return parsed.exitCode;
        }
        if (!parsed.run) {
            text = std::move(parsed.text);
        } else if (parsed.options.exactOnly) {
            text = ExactOnlyText(parsed.options);
        } else {
            Simulated s = Simulate(parsed.options, err, context);
            text = std::move(s.text);
            if (s.interrupted) status = kExitInterrupted;
        }
    } catch (const std::bad_alloc&) {
        err << kProgram << ": not enough memory for this job; try fewer threads or pairs\n"
            << std::flush;
        return kExitFailed;
    } catch (const std::system_error& e) {
        err << kProgram << ": the system refused a resource the job needs (" << e.what()
            << "); try fewer threads\n"
            << std::flush;
        return kExitFailed;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << "\n" << std::flush;
        return kExitFailed;
    }
    // Written only once everything above has succeeded, so a failure leaves standard output empty.
    out << text << std::flush;
    // A write failure is checked after the flush and turns even a completed run into kExitFailed.
    if (!out) {
        err << kProgram << ": the output could not be written\n" << std::flush;
        return kExitFailed;
    }
    return status;
}

}  // namespace zq::batch
