/*
 * Implements the zqsim-estimate command. ParseCommandLine turns argv into an observation, a prior
 * and an output format, taking the counts either from seven count options or from one sessions
 * file. It reports the first bad argument as a single error line with exit code 2. Option values
 * are passed as text through ReadInput and Validate, the same checks the observation goes through
 * elsewhere. RunCommand then computes the posterior, the fit check and the spins still needed, in
 * that order, and writes them through FormatReport as a Japanese table, CSV or JSON.
 */
#include "estimate/cli.h"

#include "engine/convert.h"
#include "engine/json_writer.h"
#include "estimate/input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "cli/command_line.h"
#include "records/json_format.h"
#include "records/session.h"

namespace zq::estimate {
namespace {

constexpr const char* kProgram = "zqsim-estimate";

using cli::BadArgument;
using cli::Quote;

// The --units list: the streak units of each win, counted into the add-on
// rows' texts as the form has them.
std::array<std::string, kAddOnRows> UnitsTexts(const std::string& text) {
    // One tally per add-on row, indexed 0..13 in the order of kAddOnUnits.
    std::array<std::uint64_t, kAddOnRows> rows{};
    for (const std::string& item : SplitList(text)) {
        std::uint64_t units = 0;
        bool tooLarge = false;
        // ReadCount parses the item into units. An item whose normalised text is empty is refused
        // as well, with the same message.
        if (!ReadCount(item, units, tooLarge) || NormalizeNumberText(item).empty())
            throw BadArgument{"--units: " + Quote(item) + " is not a whole number"};
        // Values above 1000 are refused before the cast so the int stays in range. AddOnRowOf
        // gives -1 for a count no row holds: 4 gives -1, while 29 gives row 13.
        const int row = units <= 1000 ? AddOnRowOf(static_cast<int>(units)) : -1;
        if (row < 0)
            throw BadArgument{"--units: " + Quote(item) +
                              " units is not granted by any add-on table "
                              "(1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 29)"};
        // Repeated values add up; for example, "3,3,29" gives row 2 a count of 2 and row 13 a
        // count of 1.
        ++rows[static_cast<std::size_t>(row)];
    }
    std::array<std::string, kAddOnRows> texts;
    // The tallies are turned back into decimal text, with "0" for empty rows, so that ReadInput
    // reads them like typed counts.
    for (std::size_t r = 0; r < rows.size(); ++r) texts[r] = std::to_string(rows[r]);
    return texts;
}

std::array<std::string, kSettingCount> PriorTexts(const std::string& option,
                                                  const std::string& text) {
    const auto items = SplitList(text);
    // Anything other than exactly six items is refused here. The weights themselves are checked
    // later by ReadInput.
    if (items.size() != kSettingCount)
        throw BadArgument{option + ": " + Quote(text) +
                          " must be six weights, for settings 1 to 6, separated by commas"};
    std::array<std::string, kSettingCount> texts;
    std::copy(items.begin(), items.end(), texts.begin());
    return texts;
}

// Exact, case-sensitive match; for example, "JSON" is refused.
Format ParseFormat(const std::string& text) {
    if (text == "table") return Format::Table;
    if (text == "csv") return Format::Csv;
    if (text == "json") return Format::Json;
    throw BadArgument{"--format: " + Quote(text) + " is not one of table, csv, json"};
}

// Shortest round-trip text for the CSV values, falling back to "0" if to_chars fails.
std::string Number(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string Percent(double p) {
    char buf[32];
    // The value is padded to five characters before the percent sign: 0.0312 gives "  3.1%" and 1
    // gives "100.0%".
    std::snprintf(buf, sizeof buf, "%5.1f%%", p * 100);
    return buf;
}

// Full-width digits indexed by setting 0..5, shown as settings 1..6.
const char* const kWide[] = {"１", "２", "３", "４", "５", "６"};

// A figure that is absent becomes an empty CSV field.
std::string NeededCsv(const std::optional<std::uint64_t>& n) {
    return n ? std::to_string(*n) : std::string();
}

std::string Table(const Report& r) {
    const Posterior& p = r.posterior;
    std::ostringstream o;
    auto bars = [&](const char* title, const Dist& d) {
        o << title << "\n";
        for (std::size_t i = 0; i < d.size(); ++i)
            o << "  設定" << kWide[i] << " " << Percent(d[i]) << "  "
              << std::string(static_cast<std::size_t>(std::lround(d[i] * 40)), '#') << "\n";
    };
    bars("メイン基板設定", p.main);
    o << "\n";
    bars("サブ基板設定", p.sub);
    o << "\n組み合わせ (行: メイン基板設定, 列: サブ基板設定)\n        ";
    for (const char* w : kWide) o << "  サブ" << w;
    o << "\n";
    // Row m is main setting m+1 and column s is sub setting s+1; each cell is that pair's
    // posterior.
    for (std::size_t m = 0; m < p.pairs.size(); ++m) {
        o << "  メイン" << kWide[m];
        for (double v : p.pairs[m]) o << " " << Percent(v);
        o << "\n";
    }
    // JapaneseTopText writes "データなし" for a board whose data flag is false, instead of a setting.
    o << "\n最有力: メイン基板 " << JapaneseTopText(p.main, p.mainData) << "  サブ基板 "
      << JapaneseTopText(p.sub, p.subData) << "\n";
    o << JapaneseFitText(r.fit) << "\n";
    o << "\n" << kSpinsNeededTitle << "\n";
    o << "  メイン基板  90%: " << SpinsNeededText(r.needed.main90)
      << "  95%: " << SpinsNeededText(r.needed.main95) << "\n";
    o << "  サブ基板    90%: " << SpinsNeededText(r.needed.sub90)
      << "  95%: " << SpinsNeededText(r.needed.sub95) << "\n";
    return o.str();
}

std::string Csv(const Report& r) {
    const Posterior& p = r.posterior;
    const SpinsNeeded& needed = r.needed;
    std::ostringstream o;
    // Long format: one row per quantity, with settings numbered from 1 and unused columns left
    // empty.
    o << "quantity,main,sub,value\n";
    for (std::size_t i = 0; i < p.main.size(); ++i)
        o << "main," << i + 1 << ",," << Number(p.main[i]) << "\n";
    for (std::size_t i = 0; i < p.sub.size(); ++i)
        o << "sub,," << i + 1 << "," << Number(p.sub[i]) << "\n";
    for (std::size_t m = 0; m < p.pairs.size(); ++m)
        for (std::size_t s = 0; s < p.pairs[m].size(); ++s)
            o << "pair," << m + 1 << "," << s + 1 << "," << Number(p.pairs[m][s]) << "\n";
    o << "fit_p_value,,," << Number(r.fit.pValue) << "\n";
    o << "fit_plausible,,," << (r.fit.plausible ? 1 : 0) << "\n";
    // These four rows have an empty value where no spin count was reached.
    o << "spins_for_80pct_chance_main_90,,," << NeededCsv(needed.main90) << "\n";
    o << "spins_for_80pct_chance_main_95,,," << NeededCsv(needed.main95) << "\n";
    o << "spins_for_80pct_chance_sub_90,,," << NeededCsv(needed.sub90) << "\n";
    o << "spins_for_80pct_chance_sub_95,,," << NeededCsv(needed.sub95) << "\n";
    return o.str();
}

std::string Json(const Report& r) {
    const Posterior& p = r.posterior;
    JsonWriter w;
    auto list = [&](const Dist& d) {
        w.BeginArray();
        for (double v : d) w.Number(v);
        w.EndArray();
    };
    // Writes null when the board has no data. Otherwise it writes the tied top settings, numbered
    // from 1, and the probability of the first of them.
    auto top = [&](const char* key, const Dist& d, bool data) {
        w.Key(key);
        if (!data) {
            w.Null();
            return;
        }
        const std::vector<int> settings = TopSettings(d);
        w.BeginObject().Key("settings").BeginArray();
        for (int s : settings) w.Int(s + 1);
        w.EndArray();
        w.Key("probability").Number(d[static_cast<std::size_t>(settings.front())]).EndObject();
    };
    auto figures = [&](const char* key, const std::optional<std::uint64_t>& at90,
                       const std::optional<std::uint64_t>& at95) {
        w.Key(key).BeginObject();
        // The keys "90" and "95" each carry a spin count, or null where none was found.
        for (const auto& [level, n] : {std::pair{"90", at90}, std::pair{"95", at95}}) {
            w.Key(level);
            if (n) {
                w.UInt(*n);
            } else {
                w.Null();
            }
        }
        w.EndObject();
    };
    w.BeginObject();
    w.Key("formatVersion").Int(kEstimateFormatVersion);
    w.Key("main");
    list(p.main);
    w.Key("sub");
    list(p.sub);
    w.Key("pairs").BeginArray();
    for (const Dist& row : p.pairs) list(row);
    w.EndArray();
    w.Key("top").BeginObject();
    top("main", p.main, p.mainData);
    top("sub", p.sub, p.subData);
    w.EndObject();
    w.Key("fit").BeginObject();
    w.Key("pValue").Number(r.fit.pValue);
    w.Key("plausible").Bool(r.fit.plausible);
    w.Key("worst").String(FitFieldKey(r.fit.worst));
    w.EndObject();
    w.Key("spinsFor80PercentChance").BeginObject();
    w.Key("chance").Number(kSureChance);
    figures("main", r.needed.main90, r.needed.main95);
    figures("sub", r.needed.sub90, r.needed.sub95);
    w.Key("limit").UInt(kSpinsNeededLimit);
    w.EndObject();
    w.EndObject();
    // The JSON text ends with a newline like the other two formats.
    return w.Text() + "\n";
}

// The combined counts of a sessions file; BadArgument naming the file and
// what is wrong with it.
Observation ReadSessionFile(const std::string& path) {
    // Every failure message starts with the option and the quoted path, so the error line names
    // both.
    const auto bad = [&](const std::string& why) {
        std::string message = "--session: ";
        message += cli::Quote(path);
        message += ": ";
        message += why;
        return BadArgument{message};
    };
    // Binary mode keeps the byte count from tellg equal to what read returns. On platforms that
    // translate CR LF in text mode, the read would come up short and fail.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw bad("cannot be opened");
    // Larger than the format allows: refused unread.
    in.seekg(0, std::ios::end);
    // tellg returns -1 on failure, which is caught below.
    const std::streamoff size = in.tellg();
    if (size < 0) throw bad("cannot be read");
    // The size is checked before any buffer is allocated, so an oversized file is never read into
    // memory.
    if (static_cast<std::uint64_t>(size) > records::kMaxDocumentBytes)
        throw bad("larger than 8 MiB, not read");
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A read shorter than the measured size fails the stream and is reported.
    if (!in.read(text.data(), size)) throw bad("cannot be read");
    const records::ImportResult read = records::ReadSessions(text);
    if (read.error) throw bad(records::Describe(*read.error));
    std::vector<Observation> parts;
    for (const records::Session& s : read.sessions) {
        // Each session is compared with the first one.
        if (!records::SameMachineAndDay(s, read.sessions.front())) {
            std::string why = "sessions of different machines or days (";
            // The message names the first session, then the offending one: (“A” on d1, “B” on d2).
            for (const records::Session* one : {&read.sessions.front(), &s}) {
                why += one == &s ? ", \"" : "\"";
                why += one->name;
                why += "\" on ";
                why += one->date;
            }
            why += ") are not combined";
            throw bad(why);
        }
        parts.push_back(records::ObservationOf(s));
    }
    // records::Combine merges the per-session observations into the single observation that is
    // returned.
    return records::Combine(parts);
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv) {
    ParseOutcome outcome;
    // The order of this list is the index order of InputTexts::counts, which the loop below relies
    // on.
    static const char* const kCounts[] = {"--spins",  "--big",  "--reg", "--replay",
                                          "--cherry", "--miss", "--wins"};
    cli::CommandLine line(
        kProgram, "{COUNT...|--session FILE} [OPTION]...",
        "Estimates the main and sub board settings (設定判別) from what was counted\n"
        "during high-probability stays: the posterior probability of each of the six\n"
        "main settings, the six sub settings and their 36 pairs, and how many more\n"
        "spins would make the top setting 90 % and 95 % sure on average (if the\n"
        "estimate is right).\n");
    line.AddHeading("Counts (whole numbers, all required; full-width digits and grouping read):");
    line.AddValue("--spins", "N", "spins played in the high-probability state");
    line.AddValue("--big", "N", "BIG");
    line.AddValue("--reg", "N", "REG");
    line.AddValue("--replay", "N", "replay (リプ)");
    line.AddValue("--cherry", "N", "cherry (チェリー)");
    line.AddValue("--miss", "N", "miss (ハズレ); 15枚 is the rest of the spins");
    line.AddValue("--wins", "N", "Zelv lottery wins");
    line.AddHeading("Or, instead of the counts:");
    line.AddValue("--session", "FILE",
                  "a sessions file as the counting screens export it\n"
                  "(docs/sessions.md): its sessions, of one machine and\n"
                  "one day, combined");
    line.AddHeading("Options:");
    line.AddValue("--units", "LIST",
                  "the streak units the wins granted, comma-separated,\n"
                  "at most one per win (wins left out count for the\n"
                  "lottery alone); each is 1, 2, 3, 5, 7, 9, 11, 13,\n"
                  "15, 17, 19, 21, 25 or 29; omitted: not recorded");
    line.AddValue("--prior-main", "W,W,W,W,W,W",
                  "prior weights of main settings 1..6 (default all 1)");
    line.AddValue("--prior-sub", "W,W,W,W,W,W",
                  "prior weights of sub settings 1..6 (default all 1)");
    line.AddValue("--format", "{table,csv,json}", "table (default, Japanese), csv or json");
    line.SetFooter(
        "Exit status: 0 done, 1 the report could not be written, 2 bad input (one\n"
        "line on standard error names the option).\n");
    try {
        // Parse returns text only for help or version. exitCode stays 0, so RunCommand writes that
        // text to out.
        if (std::optional<std::string> text = line.Parse(argc, argv)) {
            outcome.text = std::move(*text);
            return outcome;
        }
        // The counts come from the file, so any count option or --units given with --session is
        // refused before the file is opened.
        if (line.Has("--session")) {
            for (const char* option : kCounts)
                if (line.Has(option))
                    throw BadArgument{std::string("--session: not together with ").append(option)};
            if (line.Has("--units")) throw BadArgument{"--session: not together with --units"};
            outcome.options.observation = ReadSessionFile(line.Value("--session"));
        }
        InputTexts texts;
        std::string missing;  // the first count not given
        // missing holds the first absent count in list order; for example, if neither --spins nor
        // --big is given, it is "--spins".
        for (std::size_t k = 0; k < std::size(kCounts); ++k) {
            if (line.Has(kCounts[k])) {
                texts.counts[k] = line.Value(kCounts[k]);
            } else if (missing.empty()) {
                missing = kCounts[k];
            }
        }
        if (line.Has("--units")) {
            // Only this flag makes SubLogLikelihood use the add-on rows; without --units it
            // ignores them.
            texts.unitsRecorded = true;
            texts.units = UnitsTexts(line.Value("--units"));
        }
        if (line.Has("--prior-main"))
            texts.priorMain = PriorTexts("--prior-main", line.Value("--prior-main"));
        if (line.Has("--prior-sub"))
            texts.priorSub = PriorTexts("--prior-sub", line.Value("--prior-sub"));
        if (line.Has("--format")) outcome.options.format = ParseFormat(line.Value("--format"));
        // A value that is no number is named before a count that is missing,
        // and both before the problems between counts.
        if (line.Has("--session")) {
            // Only the prior's fields are read here; the counts are the file's.
            for (std::string& count : texts.counts) count.assign(1, '0');
            // With every count set to "0" and nothing missing, ReadInput's verdict depends only on
            // the prior fields.
            missing.clear();
        }
        const ReadResult read = ReadInput(texts);
        // A problem is reported first when no count is missing or the problem belongs to the field
        // itself. Otherwise the missing count is named first.
        if (!read.ok() && (missing.empty() || IsOwnProblem(read.problems.front().reason)))
            throw BadArgument{EnglishMessage(read.problems.front())};
        if (!missing.empty()) throw BadArgument{missing + ": missing (every count is required)"};
        // With --session, the observation read from the file (set above) is kept.
        if (!line.Has("--session")) outcome.options.observation = read.observation;
        outcome.options.prior = read.prior;
        // Checks the final observation against the prior and throws InputError, which is caught
        // below.
        Validate(outcome.options.observation, outcome.options.prior);
    } catch (const BadArgument& bad) {
        outcome.exitCode = cli::kExitBadArguments;
        outcome.text = line.ErrorLine(bad);
        return outcome;
    } catch (const InputError& bad) {  // the combined sessions against the prior
        outcome.exitCode = cli::kExitBadArguments;
        outcome.text = line.ErrorLine(BadArgument{bad.what()});
        return outcome;
    }
    outcome.run = true;
    return outcome;
}

std::string FormatReport(Format format, const Report& report) {
    // Table is also what any value outside the three cases falls back to.
    switch (format) {
        case Format::Csv:
            return Csv(report);
        case Format::Json:
            return Json(report);
        case Format::Table:
            break;
    }
    return Table(report);
}

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const ParseOutcome parsed = ParseCommandLine(argc, argv);
    if (!parsed.run) {
        (parsed.exitCode == cli::kExitOk ? out : err) << parsed.text << std::flush;
        return parsed.exitCode;
    }
    const CliOptions& o = parsed.options;
    Report report;
    // The posterior comes before the spins-needed figures because ComputeSpinsNeeded takes it as
    // input.
    report.posterior = ComputePosterior(o.observation, o.prior);
    report.fit = CheckFit(o.observation, o.prior);
    report.needed = ComputeSpinsNeeded(o.observation, report.posterior);
    out << FormatReport(o.format, report) << std::flush;
    // The stream has been flushed, so a failed write shows up in its state here.
    if (!out) {
        err << kProgram << ": the report could not be written\n";
        return cli::kExitFailed;
    }
    return cli::kExitOk;
}

}  // namespace zq::estimate
