// One input layer: the typed-input table read by the library and by the
// command, which must refuse exactly the same inputs, naming the same field.
#include "estimate/input.h"

#include <gtest/gtest.h>

#include <sstream>

#include "estimate/cli.h"
#include "input_cases.h"

namespace zq::estimate {
namespace {

using testing::InputCase;

// Field ids become table keys so that mismatches print as readable strings.
std::vector<std::string> Keys(const std::vector<FieldId>& fields) {
    std::vector<std::string> keys;
    for (const FieldId& f : fields) keys.push_back(testing::FieldKey(f));
    return keys;
}

// Cases marked "ok" must read and give a posterior without throwing. For every other case, the
// first problem must carry the table's reason and fields, and the fields concerned across all
// problems must equal the marked list.
TEST(InputTable, TheLibraryGivesEachCasesVerdictAndMarks) {
    for (const InputCase& c : testing::LoadInputCases()) {
        SCOPED_TRACE(c.name);
        const ReadResult r = ReadInput(testing::TextsOf(c));
        if (c.reason == "ok") {
            EXPECT_TRUE(r.ok()) << EnglishMessage(r.problems.front());
            if (r.ok()) {
                EXPECT_NO_THROW(ComputePosterior(r.observation, r.prior));
            }
            continue;
        }
        // An ASSERT returns from the whole test, so later cases go unchecked once one case reads
        // when it should not.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(ReasonCode(r.problems.front().reason), c.reason);
        EXPECT_EQ(Keys(r.problems.front().fields), c.fields);
        EXPECT_EQ(Keys(FieldsConcerned(r.problems)), c.marked);
    }
}

// The case as command-line options: the counts as typed, the units rows as
// the list of each win's units, the weights joined by commas.
std::vector<std::string> CommandArguments(const InputCase& c) {
    // The command gets the same texts the library test reads, so both layers judge identical
    // input.
    const InputTexts t = testing::TextsOf(c);
    static const char* const kOptions[] = {"--spins",  "--big",  "--reg", "--replay",
                                           "--cherry", "--miss", "--wins"};
    std::vector<std::string> args = {"zqsim-estimate"};
    for (std::size_t i = 0; i < t.counts.size(); ++i) {
        args.push_back(kOptions[i]);
        args.push_back(t.counts[i]);
    }
    if (t.unitsRecorded) {
        std::string list;
        for (std::size_t r = 0; r < t.units.size(); ++r) {
            std::uint64_t n = 0;
            bool tooLarge = false;
            // A readable row of at most 100 adds that many copies of its unit amount: "3" in the
            // row worth 5 units gives "5,5,5". Any other row text goes into the list once, as
            // typed, so the command sees the same bad text.
            const bool reads = ReadCount(t.units[r], n, tooLarge) && n <= 100;
            // A row that is no small count goes into the list as typed.
            for (std::uint64_t k = 0; k < (reads ? n : 1); ++k)
                list += (list.empty() ? "" : ",") +
                        (reads ? std::to_string(kAddOnUnits[r]) : t.units[r]);
        }
        args.push_back("--units=" + list);
    }
    for (const auto& [option, weights] :
         {std::pair{"--prior-main", t.priorMain}, std::pair{"--prior-sub", t.priorSub}}) {
        // Every weight is joined, even empty ones: {"1", "", "2"} gives "1,,2".
        std::string joined = weights[0];
        for (std::size_t i = 1; i < weights.size(); ++i) joined += "," + weights[i];
        args.push_back(std::string(option) + "=" + joined);
    }
    return args;
}

// A refused case must exit with status 2. Its error must start with the program name and the
// option of the first field the library names.
TEST(InputTable, TheCommandRefusesTheSameCasesNamingTheFirstField) {
    for (const InputCase& c : testing::LoadInputCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> args = CommandArguments(c);
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), out, err);
        if (c.reason == "ok") {
            EXPECT_EQ(status, 0) << err.str();
            continue;
        }
        EXPECT_EQ(status, 2);
        // The library's verdict is read again to learn which option and message the command should
        // give.
        const ReadResult r = ReadInput(testing::TextsOf(c));
        ASSERT_FALSE(r.ok());
        // The same option named; a units list item has the list's own words.
        const std::string option = "--" + OptionName(r.problems.front().fields.front()) + ": ";
        // rfind from position 0 finds the text only at the start of err, so this checks a prefix.
        EXPECT_EQ(err.str().rfind("zqsim-estimate: " + option, 0), 0u) << err.str();
        // A units list reports in its own words, so only the option prefix is compared for it.
        // Other options must print the library's English message exactly.
        if (option != "--units: ") {
            EXPECT_EQ(err.str(), "zqsim-estimate: " + EnglishMessage(r.problems.front()) + "\n");
        }
    }
}

TEST(ReadCount, TakesWhatAPlayerTypesAndNothingElse) {
    struct Case {
        const char* text;
        bool reads;
        std::uint64_t value;
    } cases[] = {
        {"0", true, 0},           {"", true, 0},         {"　", true, 0},
        {"２０００", true, 2000}, {"1,234", true, 1234}, {"1000000000000000", true, kMaxCount},
        {"-0", false, 0},         {"+1", false, 0},      {"1e3", false, 0},
        {"0x10", false, 0},       {"1.0", false, 0},     {"1000000000000001", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t v = 7;
        bool tooLarge = false;
        // v starts at 7 so that a reading which never assigns it shows up as a mismatch.
        EXPECT_EQ(ReadCount(c.text, v, tooLarge), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SplitList, SplitsAtEveryKindOfComma) {
    EXPECT_EQ(SplitList("1,2、3，4"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(SplitList(""), std::vector<std::string>{});
    // A trailing comma keeps an empty last item rather than dropping it.
    EXPECT_EQ(SplitList("1,"), (std::vector<std::string>{"1", ""}));
}

}  // namespace
}  // namespace zq::estimate
