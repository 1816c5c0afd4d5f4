#include "batch/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "batch/report.h"
#include "engine/random.h"

namespace zq::batch {
namespace {

struct BadValue {
    std::string message;
};

std::string Quote(const std::string& v) {
    return "'" + v + "'";
}

// A whole number in decimal digits only (no sign, no spaces), within limits.
std::uint64_t ParseWhole(const std::string& option, const std::string& text, std::uint64_t low,
                         std::uint64_t high, const std::string& what) {
    std::uint64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const bool digits =
        !text.empty() && std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
    const auto [end, ec] = std::from_chars(first, last, value);
    if (!digits || ec != std::errc() || end != last || value < low || value > high)
        throw BadValue{option + ": " + Quote(text) + " is not " + what};
    return value;
}

std::vector<int> ParseSetting(const std::string& option, const std::string& text) {
    if (text == "all") return {1, 2, 3, 4, 5, 6};
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '6') return {text[0] - '0'};
    throw BadValue{option + ": " + Quote(text) + " is not a setting: give 1 to 6, or all"};
}

void DrawProgress(std::ostream& err, std::uint64_t done, std::uint64_t total) {
    constexpr int kWidth = 40;
    const double share = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const int filled = static_cast<int>(share * kWidth);
    char line[160];
    std::snprintf(line, sizeof line, "\r[%s%s] %3d%%  %llu / %llu stays",
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(),
                  static_cast<int>(share * 100), static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total));
    err << line << std::flush;
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
    ParseOutcome outcome;
    CLI::App app{
        "zqsim-batch: simulates many stays in the high-probability state, spin by spin, with "
        "the draws and tables of the window, and prints their figures beside the exact "
        "long-run values.",
        "zqsim-batch"};
    std::string mainText = "1", subText = "1", ruleText = "fall", staysText = "100000", seedText,
                threadsText, formatText = "table";
    bool histograms = false;
    const unsigned hardware =
        std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
    app.add_option("--main", mainText, "main board setting: 1 to 6, or all (default 1)");
    app.add_option("--sub", subText, "sub board setting: 1 to 6, or all (default 1)");
    app.add_option("--rule", ruleText,
                   "fall: a stay goes on until the fall (\"転落するまで続行\" checked);\n"
                   "first-win: it also ends at the first Zelv win (default fall)");
    app.add_option(
        "--stays", staysText,
        "stays per pair of settings: 1 to " + std::to_string(kMaxStays) + " (default 100000)");
    app.add_option("--seed", seedText,
                   "seed of the random streams: 0 to 18446744073709551615 (default: a fresh "
                   "one, shown in the output); the same seed gives the same figures for any "
                   "number of threads");
    app.add_option("--threads", threadsText,
                   "worker threads: 1 to " + std::to_string(kMaxThreads) + " (default " +
                       std::to_string(hardware) + ", the processor count)");
    app.add_option("--format", formatText, "table, csv or json (default table)");
    app.add_flag("--histograms", histograms,
                 "also print the histograms in the table (CSV and JSON always hold them)");
    app.footer(
        "Exit status: 0 done, 1 the output could not be written, 2 bad arguments (nothing is "
        "written to standard output then).\nFigures marked * lie outside exact +- 1.96 "
        "standard errors.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        outcome.text = app.help();
        return outcome;
    } catch (const CLI::ParseError& e) {
        outcome.exitCode = 2;
        outcome.text = std::string("zqsim-batch: ") + e.what() + "\nSee zqsim-batch --help.\n";
        return outcome;
    }

    try {
        CliOptions& o = outcome.options;
        for (int m : ParseSetting("--main", mainText))
            for (int s : ParseSetting("--sub", subText)) o.pairs.push_back({m, s});
        if (ruleText == "fall")
            o.rule = Rule::UntilFall;
        else if (ruleText == "first-win")
            o.rule = Rule::FirstWin;
        else
            throw BadValue{"--rule: " + Quote(ruleText) + " is not a rule: give fall or first-win"};
        o.stays = ParseWhole("--stays", staysText, 1, kMaxStays,
                             "a whole number of stays from 1 to " + std::to_string(kMaxStays));
        o.seed = app.count("--seed") == 0
                     ? EntropySeed()
                     : ParseWhole("--seed", seedText, 0, UINT64_MAX,
                                  "a whole number from 0 to 18446744073709551615");
        o.threads = app.count("--threads") == 0
                        ? hardware
                        : static_cast<unsigned>(ParseWhole("--threads", threadsText, 1, kMaxThreads,
                                                           "a whole number of threads from 1 to " +
                                                               std::to_string(kMaxThreads)));
        if (formatText == "table")
            o.format = Format::Table;
        else if (formatText == "csv")
            o.format = Format::Csv;
        else if (formatText == "json")
            o.format = Format::Json;
        else
            throw BadValue{"--format: " + Quote(formatText) +
                           " is not a format: give table, csv or json"};
        o.histograms = histograms;
    } catch (const BadValue& bad) {
        outcome.exitCode = 2;
        outcome.text = "zqsim-batch: " + bad.message + "\nSee zqsim-batch --help.\n";
        return outcome;
    }
    outcome.run = true;
    return outcome;
}

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               bool showProgress) {
    ParseOutcome parsed = ParseCommandLine(argc, argv);
    if (!parsed.run) {
        (parsed.exitCode == 0 ? out : err) << parsed.text << std::flush;
        return parsed.exitCode;
    }
    const CliOptions& o = parsed.options;
    Job job;
    job.pairs = o.pairs;
    job.rule = o.rule;
    job.staysPerPair = o.stays;
    job.seed = o.seed;
    job.threads = o.threads;

    Control control;
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t total = o.stays * o.pairs.size();
    bool drawn = false;
    auto tick = [&] {
        if (!showProgress) return;
        if (std::chrono::steady_clock::now() - started < std::chrono::seconds(1)) return;
        DrawProgress(err, control.staysDone.load(), total);
        drawn = true;
    };
    const BatchResult result = RunBatch(job, &control, tick);
    if (drawn) {
        DrawProgress(err, control.staysDone.load(), total);
        err << "\n" << std::flush;
    }

    std::vector<PairReport> reports;
    for (const PairResult& p : result.pairs) reports.push_back(MakePairReport(p, o.rule));
    ReportHeader header{o.rule, o.stays, o.seed, o.threads, result.cancelled};
    std::string text;
    switch (o.format) {
        case Format::Table:
            text = FormatTable(header, reports, o.histograms);
            break;
        case Format::Csv:
            text = FormatCsv(header, reports);
            break;
        case Format::Json:
            text = FormatJson(header, reports);
            break;
    }
    out << text << std::flush;
    if (!out) {
        err << "zqsim-batch: the output could not be written\n";
        return 1;
    }
    return 0;
}

}  // namespace zq::batch
