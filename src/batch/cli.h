#pragma once
// The zqsim-batch command: its options, their checks, and the run.

#include <atomic>
#include <iosfwd>
#include <string>

#include "batch/batch.h"
#include "cli/command_line.h"

namespace zq::batch {

enum class Format { Table, Csv, Json };

struct CliOptions {
    Job job;  // pairs, rule, stays per pair, seed, threads
    Format format = Format::Table;
    bool histograms = false;
    bool exactOnly = false;  // exact figures only, no simulation (job.pairs and job.rule)
};

struct ParseOutcome {
    bool run = false;  // false: print `text` and exit with exitCode
    int exitCode = 0;  // 0 after --help or --version, 2 for bad arguments
    std::string text;  // help or version (for stdout) or the error message (for stderr)
    CliOptions options;
};

// Checks every option; a bad one gives exit code 2 and a one-line message
// naming the option and the bad value. argv[0] is the program name.
ParseOutcome ParseCommandLine(int argc, const char* const* argv);

// Exit statuses of the command: those every command has, and one of its own.
inline constexpr int kExitOk = cli::kExitOk;
inline constexpr int kExitFailed = cli::kExitFailed;  // output not written, or no resources
inline constexpr int kExitBadArguments = cli::kExitBadArguments;
inline constexpr int kExitInterrupted = 130;  // the output holds the completed stays

// What the command gets from its surroundings.
struct CommandContext {
    // Draw a progress line on `err` (a terminal) when the job takes more than
    // a second.
    bool showProgress = false;
    // Raised (counted up) by an interrupt, for example from a signal handler:
    // the job stops after the blocks in progress and the command prints the
    // completed stays' figures, marked cancelled. Null: never interrupted.
    const std::atomic<int>* interrupts = nullptr;
};

// The whole command: parses, runs, and writes the output to `out` in one piece
// (nothing at all on bad arguments or on a failure). Every failure ends in
// one line on `err`. Returns one of the exit statuses above.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               const CommandContext& context);

}  // namespace zq::batch
