#pragma once
// The zqsim-estimate command: its options, their checks, the three output
// formats and the run.

#include <iosfwd>
#include <string>

#include "estimate/estimate.h"
#include "estimate/fit.h"
#include "estimate/spins_needed.h"

namespace zq::estimate {

enum class Format { Table, Csv, Json };

struct CliOptions {
    Observation observation;
    Prior prior;
    Format format = Format::Table;
};

struct ParseOutcome {
    bool run = false;  // false: print `text` and exit with exitCode
    int exitCode = 0;  // 0 after --help or --version, 2 for bad arguments
    std::string text;  // help or version (for stdout) or the error message (for stderr)
    CliOptions options;
};

// Checks every option; a bad one gives exit code 2 and a one-line message
// that starts with the option's name. argv[0] is the program name.
ParseOutcome ParseCommandLine(int argc, const char* const* argv);

// Everything the command reports.
struct Report {
    Posterior posterior;
    Fit fit;
    SpinsNeeded needed;
};

// The JSON report's format version (docs/estimate.md, "Output formats").
inline constexpr int kEstimateFormatVersion = 2;

// The report in one of the formats.
std::string FormatReport(Format format, const Report& report);

// The whole command. Writes the report to `out` only when everything
// succeeded; on bad input writes one line to `err` and nothing to `out`.
// Returns 0, 1 (the report could not be written) or 2 (bad input).
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace zq::estimate
