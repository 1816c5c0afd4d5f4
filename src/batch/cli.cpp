#include "batch/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <new>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "batch/compare.h"
#include "batch/report.h"
#include "engine/random.h"

#ifndef ZQ_VERSION
#error "ZQ_VERSION must be set by the build (the project's version)"
#endif

namespace zq::batch {
namespace {

constexpr const char* kProgram = "zqsim-batch";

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

// The options that take a value. The parser would take the next option as
// that value (`--stays --seed 1` would set the stays to "--seed"); a value
// that is missing is reported as missing instead.
constexpr const char* kValueOptions[] = {"--main", "--sub",     "--rule",  "--stays",
                                         "--seed", "--threads", "--format"};

void RefuseMissingValues(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return;
        const bool takesValue = std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                                            [&](const char* o) { return arg == o; });
        if (!takesValue) continue;
        if (i + 1 >= argc) throw BadValue{arg + ": the value is missing"};
        const std::string next = argv[i + 1];
        if (next.rfind("--", 0) == 0 || next == "-h" || next == "-V")
            throw BadValue{arg + ": the value is missing (found the option " + next + ")"};
        ++i;
    }
}

std::string Duration(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

void DrawProgress(std::ostream& err, std::uint64_t done, std::uint64_t total, double elapsed) {
    constexpr int kWidth = 40;
    const double share = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const int filled = static_cast<int>(share * kWidth);
    std::string left = "";
    if (done > 0 && done < total)
        left = "  " +
               Duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done)) +
               " left";
    char line[200];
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
    CLI::App app{
        "zqsim-batch: simulates many stays in the high-probability state, spin by\n"
        "spin, with the draws and tables of the window, and prints their figures\n"
        "beside the exact long-run values. With --exact-only it prints the exact\n"
        "figures alone.\n",
        kProgram};
    std::string mainText = "1", subText = "1", ruleText = "fall", staysText = "100000", seedText,
                threadsText, formatText = "table";
    bool histograms = false, exactOnly = false;
    const unsigned hardware =
        std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
    // Descriptions are wrapped by hand to 50 columns: with the 30 of the
    // option names the help fits an 80-column terminal.
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("-V,--version", std::string(kProgram) + " " + ZQ_VERSION,
                         "print the version and exit");
    app.add_option("--main", mainText, "main board setting: 1 to 6, or all (default 1)")
        ->type_name("{1..6,all}");
    app.add_option("--sub", subText, "sub board setting: 1 to 6, or all (default 1)")
        ->type_name("{1..6,all}");
    app.add_option("--rule", ruleText,
                   "fall: a stay goes on until the fall\n"
                   "(\"転落するまで続行\" checked); first-win: it also\n"
                   "ends at the first Zelv win (default fall)")
        ->type_name("{fall,first-win}");
    app.add_option(
           "--stays", staysText,
           "stays per pair of settings: 1 to " + std::to_string(kMaxStays) + "\n(default 100000)")
        ->type_name("INT");
    app.add_option("--seed", seedText,
                   "seed of the random streams:\n"
                   "0 to 18446744073709551615 (default: a fresh one,\n"
                   "shown in the output); the same seed gives the\n"
                   "same figures for any number of threads")
        ->type_name("INT");
    app.add_option("--threads", threadsText,
                   "worker threads: 1 to " + std::to_string(kMaxThreads) + " (default " +
                       std::to_string(hardware) + ",\nthe processor count)")
        ->type_name("INT");
    app.add_option("--format", formatText, "output format (default table)")
        ->type_name("{table,csv,json}");
    app.add_flag("--histograms", histograms,
                 "also print the histograms in the table\n(CSV and JSON always hold them)");
    app.add_flag("--exact-only", exactOnly,
                 "print the exact figures of the chosen pairs side\n"
                 "by side, without simulating: spins per stay\n"
                 "(mean, median, 90th and 99th percentile), share\n"
                 "of stays with a Zelv win, wins, units and average\n"
                 "streak; takes --main, --sub, --rule, --format");
    app.footer(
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
        "standard output on a failure.");

    try {
        RefuseMissingValues(argc, argv);
        app.parse(argc, argv);
    } catch (const BadValue& bad) {
        outcome.exitCode = kExitBadArguments;
        outcome.text = std::string(kProgram) + ": " + bad.message + "\nSee zqsim-batch --help.\n";
        return outcome;
    } catch (const CLI::CallForHelp&) {
        outcome.text = app.help();
        return outcome;
    } catch (const CLI::CallForVersion& v) {
        outcome.text = std::string(v.what()) + "\n";
        return outcome;
    } catch (const CLI::ParseError& e) {
        outcome.exitCode = kExitBadArguments;
        outcome.text = std::string(kProgram) + ": " + e.what() + "\nSee zqsim-batch --help.\n";
        return outcome;
    }

    try {
        CliOptions& o = outcome.options;
        Job& job = o.job;
        for (int m : ParseSetting("--main", mainText))
            for (int s : ParseSetting("--sub", subText)) job.pairs.push_back({m, s});
        if (ruleText == "fall")
            job.rule = Rule::UntilFall;
        else if (ruleText == "first-win")
            job.rule = Rule::FirstWin;
        else
            throw BadValue{"--rule: " + Quote(ruleText) + " is not a rule: give fall or first-win"};
        job.staysPerPair =
            ParseWhole("--stays", staysText, 1, kMaxStays,
                       "a whole number of stays from 1 to " + std::to_string(kMaxStays));
        o.exactOnly = exactOnly;
        if (exactOnly)
            for (const char* simulationOnly : {"--stays", "--seed", "--threads", "--histograms"})
                if (app.count(simulationOnly) > 0)
                    throw BadValue{std::string(simulationOnly) +
                                   ": has no meaning with --exact-only (nothing is simulated)"};
        if (!exactOnly)
            job.seed = app.count("--seed") == 0
                           ? EntropySeed()
                           : ParseWhole("--seed", seedText, 0, UINT64_MAX,
                                        "a whole number from 0 to 18446744073709551615");
        job.threads =
            app.count("--threads") == 0
                ? hardware
                : static_cast<unsigned>(ParseWhole(
                      "--threads", threadsText, 1, kMaxThreads,
                      "a whole number of threads from 1 to " + std::to_string(kMaxThreads)));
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
        outcome.exitCode = kExitBadArguments;
        outcome.text = std::string(kProgram) + ": " + bad.message + "\nSee zqsim-batch --help.\n";
        return outcome;
    }
    outcome.run = true;
    return outcome;
}

namespace {

std::string ExactOnlyText(const CliOptions& o) {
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
    const std::uint64_t total = o.job.staysPerPair * o.job.pairs.size();
    bool drawn = false;
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    auto tick = [&] {
        if (context.interrupts && context.interrupts->load() > 0) control.cancel = true;
        if (!context.showProgress || elapsed() < 1.0) return;
        DrawProgress(err, control.staysDone.load(), total, elapsed());
        drawn = true;
    };
    const BatchResult result = RunBatch(o.job, &control, tick);
    if (drawn) {
        DrawProgress(err, control.staysDone.load(), total, elapsed());
        err << "\n" << std::flush;
    }

    std::vector<PairReport> reports;
    reports.reserve(result.pairs.size());
    for (const PairResult& p : result.pairs) reports.push_back(MakePairReport(p, o.job.rule));
    const ReportHeader header = MakeReportHeader(o.job, result);
    Simulated s;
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
    int status = kExitOk;
    std::string text;
    try {
        ParseOutcome parsed = ParseCommandLine(argc, argv);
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
    out << text << std::flush;
    if (!out) {
        err << kProgram << ": the output could not be written\n" << std::flush;
        return kExitFailed;
    }
    return status;
}

}  // namespace zq::batch
