// Both commands keep the same conventions: -h/--help and -V/--version on
// standard output with status 0, and every bad argument refused with status
// 2, one line on standard error that starts with the program's name, and
// nothing on standard output.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "batch/cli.h"
#include "estimate/cli.h"
#include "zq_version.h"

namespace zq::cli {
namespace {

// The exit status and everything each stream received during one run.
struct Outcome {
    int status;
    std::string out, err;
};

using Command = std::function<int(int, const char* const*, std::ostream&, std::ostream&)>;

struct Program {
    const char* name;
    Command run;
};

// The batch command takes a fifth argument, given here as empty braces, so a lambda fits it to the
// four-argument Command; the estimate command fits as it is.
const Program kPrograms[] = {
    {"zqsim-batch", [](int argc, const char* const* argv, std::ostream& out,
                       std::ostream& err) { return batch::RunCommand(argc, argv, out, err, {}); }},
    {"zqsim-estimate", estimate::RunCommand},
};

Outcome Invoke(const Program& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.name);
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    // Both streams are string streams, so the test sees exactly what the command wrote to each.
    const int status = program.run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(Conventions, HelpAndVersionGoToStandardOutput) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        for (const char* flag : {"-V", "--version"}) {
            const Outcome o = Invoke(p, {flag});
            EXPECT_EQ(o.status, 0);
            EXPECT_EQ(o.err, "");
            EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
                      std::string(p.name) + " " + version::kText);
        }
        for (const char* flag : {"-h", "--help"}) {
            const Outcome o = Invoke(p, {flag});
            EXPECT_EQ(o.status, 0);
            EXPECT_EQ(o.err, "");
            EXPECT_EQ(o.out.rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << o.out;
            EXPECT_NE(o.out.find("  -V, --version "), std::string::npos);
        }
    }
}

TEST(Conventions, BadArgumentsEndInOneLineAndStatusTwo) {
    // Each case must be refused by both commands: an unknown option, a stray word, --format with
    // no value or an option in its place, a format value not accepted, a value on --version, a
    // single-dash word and a repeated option.
    const std::vector<std::string> cases[] = {
        {"--colour", "red"}, {"stray"},         {"--format"}, {"--format", "--help"},
        {"--format", "xml"}, {"--version=1.0"}, {"-x"},       {"--format=csv", "--format=csv"},
    };
    for (const Program& p : kPrograms)
        for (const auto& args : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + args.front());
            const Outcome o = Invoke(p, args);
            EXPECT_EQ(o.status, 2);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err.rfind(std::string(p.name) + ": ", 0), 0u) << o.err;
            // The only newline has to be the last character, so the message is exactly one line.
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        }
}

}  // namespace
}  // namespace zq::cli
