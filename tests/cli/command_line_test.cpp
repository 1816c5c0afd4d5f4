// The shared command line: how it reads options, what it refuses, and the
// help it writes.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "zq_version.h"

namespace zq::cli {
namespace {

// Builds a command line with two value options, one of them with a long name and a two-line
// description, plus one flag and a footer; the help layout test below checks its full text.
CommandLine Example() {
    CommandLine line("zqsim-example", "[OPTION]...", "Does an example.\n");
    line.AddValue("--count", "N", "how many");
    line.AddValue("--a-very-long-option-name", "{first,second}", "first line\nsecond line");
    line.AddFlag("--quiet", "say less");
    line.SetFooter("Exit status: 0 done.\n");
    return line;
}

// Puts the program name in front as argv[0] and passes pointers into args, which stay alive until
// the call returns; an empty result means the options were read, and a string is help or version
// text to print.
std::optional<std::string> Parse(CommandLine& line, std::vector<std::string> args) {
    args.insert(args.begin(), "zqsim-example");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return line.Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ReadsValuesInBothSpellingsAndFlags) {
    CommandLine line = Example();
    // A value given as "--name=" with nothing after the equals sign still counts as given, so Has
    // is true and Value returns the empty string rather than the fallback "x".
    EXPECT_FALSE(Parse(line, {"--count", "3", "--a-very-long-option-name=", "--quiet"}));
    EXPECT_EQ(line.Value("--count"), "3");
    EXPECT_TRUE(line.Has("--a-very-long-option-name"));
    EXPECT_EQ(line.Value("--a-very-long-option-name", "x"), "");  // given empty
    EXPECT_TRUE(line.Has("--quiet"));
    // A value may look like a number below zero; the command checks it.
    EXPECT_FALSE(Parse(line, {"--count=-1"}));
    EXPECT_EQ(line.Value("--count"), "-1");
    EXPECT_FALSE(Parse(line, {"--count", "-1"}));
    EXPECT_EQ(line.Value("--count"), "-1");
    // Each parse starts afresh.
    EXPECT_FALSE(Parse(line, {}));
    EXPECT_FALSE(line.Has("--count"));
    EXPECT_EQ(line.Value("--count", "7"), "7");
}

TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
    for (const char* flag : {"-h", "--help"}) {
        CommandLine line = Example();
        // Help placed after --count 3 and before an unknown option still returns the help text, so
        // the unknown option is never refused.
        const auto text = Parse(line, {"--count", "3", flag, "--unknown"});
        ASSERT_TRUE(text) << flag;
        EXPECT_EQ(text->rfind("Usage: zqsim-example [OPTION]...\nDoes an example.\n", 0), 0u);
    }
    for (const char* flag : {"-V", "--version"}) {
        CommandLine line = Example();
        const auto text = Parse(line, {flag});
        ASSERT_TRUE(text) << flag;
        EXPECT_EQ(*text, std::string("zqsim-example ") + version::kText + "\n" +
                             version::kCopyright + "\n");
    }
}

TEST(CommandLine, RefusesWhatItCannotRead) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is compared exactly, and ErrorLine must put the program name and a colon in
    // front and end with a newline; -q is refused as an unexpected argument, not as an unknown
    // option like --colour.
    const Case cases[] = {
        {{"--colour", "red"}, "--colour: unknown option (see zqsim-example --help)"},
        {{"--count"}, "--count: the value is missing"},
        {{"--count", "--quiet"}, "--count: the value is missing (found the option --quiet)"},
        {{"--count", "-h"}, "--count: the value is missing (found the option -h)"},
        {{"--quiet=yes"}, "--quiet: takes no value"},
        {{"--help=yes"}, "--help: takes no value"},
        {{"--count", "1", "--count=2"}, "--count: given twice"},
        {{"--quiet", "--quiet"}, "--quiet: given twice"},
        {{"extra"}, "'extra': unexpected argument (every argument is an option)"},
        {{"-q"}, "'-q': unexpected argument (every argument is an option)"},
    };
    for (const Case& c : cases) {
        CommandLine line = Example();
        // Parse has to throw BadArgument, so returning at all counts as a failure.
        try {
            Parse(line, c.args);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const BadArgument& bad) {
            EXPECT_EQ(bad.message, c.message);
            EXPECT_EQ(line.ErrorLine(bad), std::string("zqsim-example: ") + c.message + "\n");
        }
    }
}

TEST(CommandLine, HelpListsOneOptionPerLineWithItsValue) {
    const std::string help = Example().Help();
    // Descriptions start after 28 characters; a name and value too long for that push the
    // description to the next line, and every line of a multi-line description gets the same
    // indent. -h and -V follow the added options, and the footer comes after a blank line.
    const char* const expected =
        "Usage: zqsim-example [OPTION]...\n"
        "Does an example.\n"
        "\n"
        "Options:\n"
        "  --count N                 how many\n"
        "  --a-very-long-option-name {first,second}\n"
        "                            first line\n"
        "                            second line\n"
        "  --quiet                   say less\n"
        "  -h, --help                print this help and exit\n"
        "  -V, --version             print the version and exit\n"
        "\n"
        "Exit status: 0 done.\n";
    EXPECT_EQ(help, expected);
}

TEST(CommandLine, HeadingsGroupTheOptions) {
    CommandLine line("zqsim-example", "COUNT...", "Counts.\n");
    line.AddHeading("Counts:");
    line.AddValue("--spins", "N", "spins");
    line.AddHeading("Options:");
    line.AddValue("--format", "F", "format");
    // The first heading takes the place of the "Options:" title that Example gets without one, a
    // blank line separates groups, help and version land under the last heading, and with no
    // footer the text ends after the version line.
    EXPECT_EQ(line.Help(),
              "Usage: zqsim-example COUNT...\nCounts.\n\n"
              "Counts:\n"
              "  --spins N                 spins\n"
              "\n"
              "Options:\n"
              "  --format F                format\n"
              "  -h, --help                print this help and exit\n"
              "  -V, --version             print the version and exit\n");
}

}  // namespace
}  // namespace zq::cli
