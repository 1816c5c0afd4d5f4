// The zqsim-batch command through RunCommand, as main() calls it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "batch/cli.h"
#include "engine/json_writer.h"
#include "support/json_keys.h"
#include "zq_version.h"

namespace zq::batch {
namespace {

// Holds what one call of RunCommand gave back: its exit status and everything written to standard
// output and standard error.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the command as main() would, but with the output and errors caught in string streams so
// each test can compare them as text.
Outcome RunZqsimBatch(std::vector<std::string> args) {
    args.insert(args.begin(), "zqsim-batch");
    // The pointers point into the strings of args, which is not changed after this point, so they
    // stay valid for the whole call.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), out, err, {});
    return {status, out.str(), err.str()};
}

// One command line that must be refused; name becomes the test's name, and named is a part of the
// message the command must print.
struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    const char* named;  // what the message must name
};
// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const BadArgs& c, std::ostream* os) {
    *os << c.name;
}

class CommandRefuses : public ::testing::TestWithParam<BadArgs> {};

// Every refusal must end with status 2, print nothing on standard output and name the bad value or
// option on standard error.
TEST_P(CommandRefuses, WithStatusTwoAMessageNamingTheValueAndNoOutput) {
    const Outcome o = RunZqsimBatch(GetParam().args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(GetParam().named), std::string::npos) << o.err;
}

// The test names come from the name field, so each row needs a distinct name that is a valid
// identifier. SeedTooLarge uses 2^64, one above the largest 64-bit unsigned value.
// MissingValueBeforeAnOption shows that an argument starting with "--" is taken as the next option
// rather than as the missing value.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandRefuses,
    ::testing::Values(
        BadArgs{"MainSeven", {"--main", "7"}, "--main: '7'"},
        BadArgs{"MainZero", {"--main", "0"}, "'0'"},
        BadArgs{"SubWord", {"--sub", "every"}, "--sub: 'every'"},
        BadArgs{"RuleUnknown", {"--rule", "forever"}, "'forever'"},
        BadArgs{"StaysZero", {"--stays", "0"}, "--stays: '0'"},
        BadArgs{"StaysNegative", {"--stays", "-5"}, "-5"},
        BadArgs{"StaysTooMany", {"--stays", "1000000001"}, "'1000000001'"},
        BadArgs{"StaysNotANumber", {"--stays", "12x"}, "'12x'"},
        BadArgs{"SeedTooLarge", {"--seed", "18446744073709551616"}, "'18446744073709551616'"},
        BadArgs{"SeedEmpty", {"--seed", ""}, "--seed: ''"},
        BadArgs{"ThreadsEmpty", {"--threads", ""}, "--threads: ''"},
        BadArgs{"ThreadsZero", {"--threads", "0"}, "--threads: '0'"},
        BadArgs{"ThreadsTooMany", {"--threads", "257"}, "'257'"},
        BadArgs{"FormatUnknown", {"--format", "xml"}, "'xml'"},
        BadArgs{"UnknownOption", {"--colour", "red"}, "--colour"},
        BadArgs{"MissingValueAtTheEnd", {"--stays"}, "--stays: the value is missing"},
        BadArgs{"MissingValueBeforeAnOption",
                {"--stays", "--seed", "1"},
                "--stays: the value is missing (found the option --seed)"},
        BadArgs{"ExactOnlyWithStays", {"--exact-only", "--stays", "10"}, "--stays"},
        BadArgs{"ExactOnlyWithSeed", {"--exact-only", "--seed", "1"}, "--seed"},
        BadArgs{"StrayArgument", {"extra"}, "extra"}),
    [](const auto& row) { return std::string(row.param.name); });

// Help is not an error: both spellings must print on standard output, leave standard error empty
// and return 0.
TEST(Command, HelpGoesToStandardOutputWithStatusZero) {
    for (const char* flag : {"--help", "-h"}) {
        const Outcome o = RunZqsimBatch({flag});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        // Every option with the type of its value.
        for (const char* option :
             {"--main {1..6,all}", "--sub {1..6,all}", "--rule {fall,first-win}", "--stays N",
              "--seed N", "--threads N", "--format {table,csv,json}", "--histograms",
              "--exact-only", "-V, --version", "-h, --help"})
            EXPECT_NE(o.out.find(option), std::string::npos) << option;
        // The help text must not contain the word TEXT.
        EXPECT_EQ(o.out.find("TEXT"), std::string::npos) << o.out;
        // Lines fit an 80-column terminal (and the manual page made from them).
        std::istringstream lines(o.out);
        std::string line;
        while (std::getline(lines, line)) {
            // Counts characters, not bytes: a UTF-8 continuation byte has the form 10xxxxxx, so
            // only the first byte of each character passes. For "é" (0xC3 0xA9), 0xC3 & 0xC0 is
            // 0xC0 and is counted, 0xA9 & 0xC0 is 0x80 and is not, giving 1.
            const auto columns = std::count_if(line.begin(), line.end(), [](unsigned char c) {
                return (c & 0xC0) != 0x80;  // one per UTF-8 character
            });
            EXPECT_LE(columns, 80) << line;
        }
    }
}

TEST(Command, VersionNamesTheProgramAndItsVersion) {
    for (const char* flag : {"--version", "-V"}) {
        const Outcome o = RunZqsimBatch({flag});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out,
                  std::string("zqsim-batch ") + version::kText + "\n" + version::kCopyright + "\n");
    }
}

TEST(Command, ExactOnlyPrintsEveryChosenPairWithoutSimulating) {
    const Outcome csv = RunZqsimBatch({"--exact-only", "--main", "all", "--sub", "all", "--rule",
                                       "first-win", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // 37 newlines: a header row plus one row for each of the 6 × 6 pairs that were chosen.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 37);
    EXPECT_NE(csv.out.find("\n6,6,first-win,"), std::string::npos);
    // With no --main and no --rule, the table shows the defaults: pair 1/1 under the fall rule.
    // Nothing is simulated, so no seed is printed.
    const Outcome table = RunZqsimBatch({"--exact-only", "--sub", "all"});
    ASSERT_EQ(table.status, 0);
    EXPECT_NE(table.out.find("rule: fall"), std::string::npos);
    EXPECT_NE(table.out.find("101.33"), std::string::npos) << table.out;  // 1/1 mean spins
    EXPECT_EQ(table.out.find("seed"), std::string::npos);
    const Outcome json = RunZqsimBatch({"--exact-only", "--format", "json"});
    EXPECT_NE(json.out.find("\"exact_only\":true"), std::string::npos);
}

TEST(Command, OutputIsTheSameForOneAndTwoThreads) {
    for (const char* format : {"table", "csv", "json"}) {
        const Outcome one = RunZqsimBatch({"--main", "all", "--sub", "2", "--stays", "3000",
                                           "--seed", "9", "--threads", "1", "--format", format});
        const Outcome two = RunZqsimBatch({"--main", "all", "--sub", "2", "--stays", "3000",
                                           "--seed", "9", "--threads", "2", "--format", format});
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(two.status, 0);
        // Only the thread count differs: in the header of the table and of
        // the JSON, and in the fifth column of every CSV row.
        auto body = [](const std::string& s) {
            // Table and JSON output carry the thread count only in their header, so the comparison
            // starts at the first pair's section. CSV contains neither marker and goes on to the
            // loop below.
            for (const char* start : {"\nmain 1", "\"pairs\""}) {
                const auto at = s.find(start);
                if (at != std::string::npos) return s.substr(at);
            }
            std::istringstream lines(s);
            std::string line, rest;
            while (std::getline(lines, line)) {
                std::size_t at = 0;
                // Stops at the fourth comma. For "1,2,fall,9,1,3000,…" the threads field lies
                // between the fourth and the fifth comma, so the rebuilt line is
                // "1,2,fall,9,3000,…". The header loses ",threads" in the same way.
                for (int comma = 0; comma < 4 && at != std::string::npos; ++comma)
                    at = line.find(',', at + 1);
                const std::size_t end = line.find(',', at + 1);
                rest += line.substr(0, at) + line.substr(end) + "\n";
            }
            return rest;
        };
        EXPECT_EQ(body(one.out), body(two.out)) << format;
    }
}

TEST(Command, CsvHasOneRowPerFigureAndBinForEveryPairWithTheRunInEachRow) {
    const Outcome o = RunZqsimBatch({"--main", "1", "--sub", "all", "--stays", "500", "--seed", "1",
                                     "--rule", "first-win", "--format", "csv", "--threads", "2"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    std::string line;
    std::getline(lines, line);
    ASSERT_EQ(line,
              "main,sub,rule,seed,threads,stays_requested,stays,cancelled,section,name,unit,"
              "bin_low,bin_high,bin_stays,simulated,ci_low,ci_high,exact,outside,exact_kind");
    int rows = 0, figures = 0;
    while (std::getline(lines, line)) {
        ++rows;
        // 19 commas means 20 columns, one for each name in the header.
        ASSERT_EQ(std::count(line.begin(), line.end(), ','), 19) << line;
        // main, sub, then the run: rule, seed, threads, stays asked, done, not cancelled.
        ASSERT_EQ(line.find(",first-win,1,2,500,500,0,"), 3u) << line;
        figures += line.find(",figure,") != std::string::npos ? 1 : 0;
    }
    // Each of the 6 sub settings gives 18 figure rows. The other 51 + 61 rows per pair are
    // histogram bins.
    EXPECT_EQ(figures, 6 * 18);
    EXPECT_EQ(rows, 6 * (18 + 51 + 61));
    // A figure row leaves the four bin columns empty.
    EXPECT_NE(o.out.find("1,1,first-win,1,2,500,500,0,figure,spins_mean,spins,,,,"),
              std::string::npos);
}

// The longest stay's exact value is the expected longest stay of a batch of
// that size: CSV and JSON say so; every other exact value is a long-run one.
TEST(Command, CsvAndJsonSayWhichExactValueIsAnExpectedOne) {
    const std::vector<std::string> run = {"--main",  "6",   "--sub",  "6",
                                          "--stays", "300", "--seed", "4"};
    // Appends the format to a copy of the shared run arguments, so both formats describe the same
    // run.
    auto with = [&](const char* format) {
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--format", format});
        const Outcome o = RunZqsimBatch(args);
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out;
    };
    std::istringstream lines(with("csv"));
    std::string line;
    int expected = 0, exact = 0;
    while (std::getline(lines, line)) {
        if (line.find(",figure,") == std::string::npos) continue;
        // exact_kind is the last column, so it is the text after the last comma.
        const std::string kind = line.substr(line.rfind(',') + 1);
        if (line.find(",figure,spins_longest,") != std::string::npos) {
            EXPECT_EQ(kind, "expected") << line;
            ++expected;
        } else if (!kind.empty()) {
            EXPECT_EQ(kind, "exact") << line;
            ++exact;
        }
    }
    EXPECT_EQ(expected, 1);
    EXPECT_EQ(exact, 16);  // every figure but the stays and the longest stay
    std::string json = with("json");
    std::erase(json, ' ');  // the layout of the text is not what is checked
    const std::size_t longest = json.find("\"spins_longest\"");
    ASSERT_NE(longest, std::string::npos);
    // The text up to the next '}' is taken as the spins_longest object. This holds while that
    // object contains no nested object before exact_kind.
    const std::size_t next = json.find('}', longest);
    EXPECT_NE(json.substr(longest, next - longest).find("\"exact_kind\":\"expected\""),
              std::string::npos)
        << json.substr(longest, next - longest);
    const std::size_t mean = json.find("\"spins_mean\"");
    EXPECT_NE(json.substr(mean, json.find('}', mean) - mean).find("\"exact_kind\":\"exact\""),
              std::string::npos);
}

// The JSON documents hold exactly the keys docs/batch.md describes. A
// figure's members are listed once for all figures (figures.*), and the
// figures' names are the ones of the document's table of figures.
TEST(Command, JsonKeysAreTheDocumentedOnes) {
    std::ifstream doc(ZQ_BATCH_DOC);
    ASSERT_TRUE(doc) << ZQ_BATCH_DOC;
    const std::string markdown{std::istreambuf_iterator<char>(doc), {}};
    const Outcome json = RunZqsimBatch(
        {"--main", "all", "--sub", "6", "--stays", "300", "--seed", "8", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string figuresAt = "pairs[].figures.";
    std::set<std::string> keys, figures;
    // Figure keys are folded into one pattern. "pairs[].figures.spins_mean.exact" adds spins_mean
    // to the figure names and "pairs[].figures.*.exact" to the keys. A key that ends at the
    // figure's name becomes "pairs[].figures.*".
    for (const std::string& key : zq::testing::JsonKeys::Of(json.out)) {
        // rfind at position 0 only matches at the start, so this tests whether the key begins with
        // figuresAt.
        if (key.rfind(figuresAt, 0) != 0) {
            keys.insert(key);
            continue;
        }
        const std::size_t dot = key.find('.', figuresAt.size());
        const std::string name = key.substr(figuresAt.size(), dot - figuresAt.size());
        figures.insert(name);
        keys.insert(figuresAt + "*" + (dot == std::string::npos ? "" : key.substr(dot)));
    }
    EXPECT_EQ(keys, zq::testing::DocumentedKeys(markdown, "batch-json-keys"));
    EXPECT_EQ(figures, zq::testing::DocumentedKeys(markdown, "batch-figures"));

    // The exact-only document is compared key for key, without folding the figures.
    const Outcome exact = RunZqsimBatch({"--exact-only", "--format", "json"});
    ASSERT_EQ(exact.status, 0) << exact.err;
    EXPECT_EQ(zq::testing::JsonKeys::Of(exact.out),
              zq::testing::DocumentedKeys(markdown, "batch-exact-json-keys"));
}

// The report's numbers are rounded to 10 significant digits, so a double
// whose last bits differ between the native and the web library prints the
// same; no number is NaN or infinite in JSON.
TEST(Command, JsonNumbersHaveTenSignificantDigits) {
    struct Case {
        double v;
        const char* text;
    };
    // The first two values differ only in their last bits, yet both print the same text at 10
    // significant digits. Non-finite values become JSON null.
    const Case cases[] = {
        {77.697666666666663, "77.69766667"},
        {77.69766666666666, "77.69766667"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {30000, "30000"},
        {std::nan(""), "null"},
        {-INFINITY, "null"},
    };
    for (const Case& c : cases) {
        JsonWriter w;
        w.Number(c.v, 10);
        EXPECT_EQ(w.Text(), c.text) << c.v;
    }
}

TEST(Command, JsonAndTableNameTheSettingsAndTheSeed) {
    const Outcome json = RunZqsimBatch(
        {"--main", "6", "--sub", "6", "--stays", "200", "--seed", "123", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.front(), '{');
    // The seed is written as a JSON string, in quotes, not as a number.
    EXPECT_NE(json.out.find("\"seed\":\"123\""), std::string::npos);
    EXPECT_NE(json.out.find("\"main\":6,\"sub\":6,\"stays\":200"), std::string::npos);
    EXPECT_NE(json.out.find("\"spins_histogram\""), std::string::npos);
    // With no --main or --sub the run uses pair 1/1. --histograms adds the histogram lines to the
    // table.
    const Outcome table = RunZqsimBatch({"--stays", "200", "--seed", "123", "--histograms"});
    ASSERT_EQ(table.status, 0);
    EXPECT_NE(table.out.find("seed 123"), std::string::npos);
    EXPECT_NE(table.out.find("main 1 / sub 1: 200 stays"), std::string::npos);
    EXPECT_NE(table.out.find("streak units per stay: bin"), std::string::npos);
}

}  // namespace
}  // namespace zq::batch
