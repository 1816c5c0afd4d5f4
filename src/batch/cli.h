#pragma once
// The zqsim-batch command: its options, their checks, and the run.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "batch/batch.h"

namespace zq::batch {

enum class Format { Table, Csv, Json };

struct CliOptions {
    std::vector<std::array<int, 2>> pairs;
    Rule rule = Rule::UntilFall;
    std::uint64_t stays = 100000;
    std::uint64_t seed = 0;
    unsigned threads = 1;
    Format format = Format::Table;
    bool histograms = false;
};

struct ParseOutcome {
    bool run = false;  // false: print `text` and exit with exitCode
    int exitCode = 0;  // 0 after --help, 2 for bad arguments
    std::string text;  // help (for stdout) or the error message (for stderr)
    CliOptions options;
};

// Checks every option; a bad one gives exit code 2 and a message naming the
// option and the bad value. argv[0] is the program name.
ParseOutcome ParseCommandLine(int argc, const char* const* argv);

// The whole command: parses, runs, and writes the output to `out` in one piece
// only when everything succeeded (nothing at all on bad arguments). A
// progress bar goes to `err` when showProgress is set and the job takes more
// than a second. Returns the exit status: 0, 1 (output could not be written)
// or 2 (bad arguments).
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               bool showProgress);

}  // namespace zq::batch
