// The zqsim-estimate command: its formats, --version, --help, and every kind
// of bad input refused with exit status 2, the option named, nothing on stdout.
#include "estimate/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "support/json_keys.h"

namespace zq::estimate {
namespace {

// What one invocation gives back: the exit status and both streams' full text, so a test can check
// that refused input leaves stdout empty.
struct Result {
    int status;
    std::string out, err;
};

// Builds an argv with the program name first and pointers into args' strings, which stay valid
// because args lives until RunCommand returns; both streams are captured in string streams.
Result Invoke(std::vector<std::string> args) {
    args.insert(args.begin(), "zqsim-estimate");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

// A complete, valid set of the seven counts (one spin, a BIG). Extra options are appended after
// them, so a test can add a format, a prior, or a bad or repeated option.
std::vector<std::string> Counts(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--spins",  "1", "--big",  "1", "--reg",  "0", "--replay", "0",
                                     "--cherry", "0", "--miss", "0", "--wins", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST(CliTest, JsonHoldsMainSubPairsFitAndSpinsNeeded) {
    const Result r = Invoke(Counts({"--format", "json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // rfind from position 0 can only match at the start, so this checks that the report begins
    // with the format version.
    EXPECT_EQ(r.out.rfind("{\"formatVersion\":2,", 0), 0u) << r.out;
    // One BIG: 149/933 for settings 1-5 and 188/933 for setting 6.
    EXPECT_NE(r.out.find("\"main\":[0.15969989281886388,0.15969989281886388"), std::string::npos)
        << r.out;
    // The last main entry, for setting 6, closes the array.
    EXPECT_NE(r.out.find("0.20150053590568057]"), std::string::npos) << r.out;
    // One spin without a miss leaves the sub board at the uniform prior.
    EXPECT_NE(r.out.find("\"sub\":[0.16666666666666666"), std::string::npos);
    EXPECT_NE(r.out.find("\"pairs\":[["), std::string::npos);
    // No misses: the sub board has no data and names no setting.
    EXPECT_NE(r.out.find("\"top\":{\"main\":{\"settings\":[6],\"probability\":0.2015005359056805"
                         "7},\"sub\":null}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"fit\":{\"pValue\":"), std::string::npos);
    EXPECT_NE(r.out.find("\"spinsFor80PercentChance\":{\"chance\":0.8,\"main\":{\"90\":null,"
                         "\"95\":null}"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.back(), '\n');
}

// The JSON report holds exactly the keys docs/estimate.md describes.
TEST(CliTest, JsonKeysAreTheDocumentedOnes) {
    // ZQ_ESTIMATE_DOC is a path supplied by the build; the document is read whole, whitespace
    // included, so its key list can be pulled out.
    std::ifstream doc(ZQ_ESTIMATE_DOC);
    ASSERT_TRUE(doc) << ZQ_ESTIMATE_DOC;
    const std::string markdown{std::istreambuf_iterator<char>(doc), {}};
    // These counts include misses and wins, so both boards have data when their keys are compared.
    const Result r = Invoke({"--spins", "3000", "--big", "9", "--reg", "5", "--replay", "410",
                             "--cherry", "47", "--miss", "15", "--wins", "6", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares the keys found in the output with those listed under the estimate-json-keys marker;
    // a key present in only one of them fails the test.
    EXPECT_EQ(zq::testing::JsonKeys::Of(r.out),
              zq::testing::DocumentedKeys(markdown, "estimate-json-keys"));
}

TEST(CliTest, CountsThatFitNoSettingAreSaidToInEveryFormat) {
    // ハズレ typed as 840 for 84: every setting expects about 97.
    const std::vector<std::string> slip = {"--spins", "20000",    "--big",  "60",       "--reg",
                                           "28",      "--replay", "2740",   "--cherry", "312",
                                           "--miss",  "840",      "--wins", "30"};
    // With no --format given, the table is printed.
    const Result table = Invoke(slip);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("どの設定とも合いません: ハズレが多すぎます — 入力を確かめてください"),
              std::string::npos)
        << table.out;
    std::vector<std::string> json = slip;
    json.insert(json.end(), {"--format", "json"});
    const Result j = Invoke(json);
    // In JSON the fit verdict also names the role that strays most, here miss.
    EXPECT_NE(j.out.find("\"plausible\":false,\"worst\":\"miss\"}"), std::string::npos) << j.out;
    std::vector<std::string> csv = slip;
    csv.insert(csv.end(), {"--format", "csv"});
    // The leading and trailing newlines make this match a whole CSV row, with 0 in its last
    // column.
    EXPECT_NE(Invoke(csv).out.find("\nfit_plausible,,,0\n"), std::string::npos);
}

TEST(CliTest, TiesAndNoDataNameNoWinner) {
    // Nothing counted.
    const Result none = Invoke({"--spins", "0", "--big", "0", "--reg", "0", "--replay", "0",
                                "--cherry", "0", "--miss", "0", "--wins", "0"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("最有力: メイン基板 データなし  サブ基板 データなし"),
              std::string::npos)
        << none.out;
    // One BIG in one spin: settings 1 to 5 share the top.
    const Result tie =
        Invoke({"--spins", "1", "--big", "1", "--reg", "0", "--replay", "0", "--cherry", "0",
                "--miss", "0", "--wins", "0", "--prior-main", "1,1,1,1,1,0"});
    ASSERT_EQ(tie.status, 0) << tie.err;
    EXPECT_NE(tie.out.find("メイン基板 同率 設定１・２・３・４・５ (各 20.0%)"), std::string::npos)
        << tie.out;
}

TEST(CliTest, CsvHasOneRowPerFigure) {
    // The --format=csv spelling checks the equals form of an option.
    const Result r = Invoke(Counts({"--format=csv", "--prior-main", "0,0,0,0,1,1"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) ++rows;
    // Counts every line of output, so a figure added or dropped changes the total of 55.
    EXPECT_EQ(rows, 1 + 6 + 6 + 36 + 2 + 4);
    EXPECT_NE(r.out.find("main,6,,0.5578635014836795\n"), std::string::npos) << r.out;  // 188/337
    // Main setting 1 has zero prior weight, so every pair with it is 0.
    EXPECT_NE(r.out.find("pair,1,1,0\n"), std::string::npos);
}

TEST(CliTest, TableIsInJapaneseWithPercentages) {
    // One spin that was a miss, which won 2 units.
    const Result ok = Invoke({"--spins", "1", "--big", "0", "--reg", "0", "--replay", "0",
                              "--cherry", "0", "--miss", "1", "--wins", "1", "--units", "2"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("メイン基板設定"), std::string::npos);
    EXPECT_NE(ok.out.find("サブ基板設定"), std::string::npos);
    // Sub setting 6 cannot grant 2 units; setting 5 has 155*48/19240.
    EXPECT_NE(ok.out.find("設定６   0.0%"), std::string::npos) << ok.out;
    // The sub weights are 2640, 1580, 5040, 2540, 7440 and 0, summing to 19240; 7440 of 19240 is
    // 0.3867, printed with one decimal as 38.7%.
    EXPECT_NE(ok.out.find("設定５  38.7%"), std::string::npos) << ok.out;
    // After a single spin the spins-needed line uses its wording for a count beyond ten million.
    EXPECT_NE(ok.out.find("1000万回転を超える"), std::string::npos);
}

TEST(CliTest, VersionAndHelpGoToStandardOutput) {
    const Result v = Invoke({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("zqsim-estimate ", 0), 0u);
    const Result h = Invoke({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("--prior-main"), std::string::npos);
    // Help is not an error: nothing goes to stderr.
    EXPECT_EQ(h.err, "");
}

TEST(CliTest, BadInputExitsTwoNamingTheField) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* field;
    };
    // Each case breaks one rule and names the option the message must start with. A missing count
    // names --big even though --reg and the rest are missing too. Four roles in three spins are
    // blamed on --spins, and a repeated --big on --big.
    const Case cases[] = {
        {"negative count", {"--spins", "10", "--big", "-1"}, "--big"},
        {"non-numeric count", {"--spins", "ten"}, "--spins"},
        {"count with a fraction", Counts({"--cherry=1.5"}), "--cherry"},
        {"roles above the spins",
         {"--spins", "3", "--big", "1", "--reg", "1", "--replay", "1", "--cherry", "1", "--miss",
          "0", "--wins", "0"},
         "--spins"},
        {"wins above the misses",
         {"--spins", "3", "--big", "0", "--reg", "0", "--replay", "0", "--cherry", "0", "--miss",
          "1", "--wins", "2"},
         "--wins"},
        {"units list longer than the wins", Counts({"--units", "1"}), "--units"},
        {"unit count no column grants",
         {"--spins", "3", "--big", "0", "--reg", "0", "--replay", "0", "--cherry", "0", "--miss",
          "2", "--wins", "2", "--units", "1,4"},
         "--units"},
        {"unit count that is not a number", Counts({"--units", "x"}), "--units"},
        {"negative prior weight", Counts({"--prior-main", "1,1,-1,1,1,1"}), "--prior-main"},
        {"all-zero prior", Counts({"--prior-sub", "0,0,0,0,0,0"}), "--prior-sub"},
        {"five prior weights", Counts({"--prior-sub", "1,1,1,1,1"}), "--prior-sub"},
        {"prior weight not a number", Counts({"--prior-main", "1,1,a,1,1,1"}), "--prior-main"},
        {"missing count", {"--spins", "3"}, "--big"},
        {"unknown format", Counts({"--format", "xml"}), "--format"},
        {"unknown option", Counts({"--colour", "red"}), "--colour"},
        {"option without value", Counts({"--units"}), "--units"},
        {"option given twice", Counts({"--big", "2"}), "--big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Invoke(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The message starts with the program name, then the option, then a colon and a space.
        EXPECT_EQ(r.err.rfind(std::string("zqsim-estimate: ") + c.field + ": ", 0), 0u) << r.err;
        // The first newline must be the last character, so the message is exactly one
        // newline-terminated line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

// ZQ_RECORDS_FIXTURES is a directory supplied by the build.
std::string Fixture(const char* name) {
    return std::string(ZQ_RECORDS_FIXTURES) + "/" + name;
}

TEST(CliSessionTest, PrintsTheFiguresOfTheSessionsCounts) {
    // The documented example: 3 spins (BIG, two misses), two wins, one of
    // them with 3 units; the same figures as those counts typed in.
    const Result fromFile = Invoke({"--session", Fixture("example.json"), "--format", "json"});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.err, "");
    const Result typed =
        Invoke({"--spins", "3", "--big", "1", "--reg", "0", "--replay", "0", "--cherry", "0",
                "--miss", "2", "--wins", "2", "--units", "3", "--format", "json"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    // Byte-for-byte equal reports show the session file is reduced to exactly the typed counts.
    EXPECT_EQ(fromFile.out, typed.out);
    // The prior and the format still apply.
    const Result table =
        Invoke({"--session=" + Fixture("example.json"), "--prior-sub", "0,0,0,0,0,1"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("サブ基板 設定６"), std::string::npos) << table.out;
}

TEST(CliSessionTest, BadFilesExitTwoWithOneLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"no such file", {"--session", Fixture("no-such.json")}, "cannot be opened"},
        {"another version", {"--session", Fixture("version2.json")}, "version '2'"},
        {"not a sessions file", {"--session", Fixture("array.json")}, "not a sessions file"},
        {"two machines", {"--session", Fixture("typed.json")}, "different machines or days"},
        {"counts as well",
         {"--session", Fixture("example.json"), "--big", "1"},
         "--session: not together with --big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Invoke(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        // Every message names --session first, even when the conflict is with a count option.
        EXPECT_EQ(r.err.rfind("zqsim-estimate: --session", 0), 0u) << r.err;
        // Unlike the check above, this counts every newline in stderr, so it must hold exactly
        // one.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace zq::estimate
