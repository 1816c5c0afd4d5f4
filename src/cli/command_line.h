#pragma once
// The command line of the project's commands, with the conventions they
// share:
// - options are long (--name VALUE or --name=VALUE) and each is given at
//   most once; there are no other arguments;
// - -h/--help prints the help and -V/--version the program's name and
//   version on standard output, with exit status 0;
// - anything wrong ends in one line on standard error,
//   "PROGRAM: --option: what is wrong", and exit status 2.
// The help lists one option per line, so that it reads well in a terminal
// and in the manual page made from it.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zq::cli {

// Exit statuses shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command could not do its job
inline constexpr int kExitBadArguments = 2;

// A bad argument. The message starts with the option's name
// ("--stays: '0' is not ...").
struct BadArgument {
    std::string message;
};

// "'text'": a value as a message quotes it.
std::string Quote(const std::string& text);

class CommandLine {
  public:
    // usage: what follows "Usage: PROGRAM " on the help's first line;
    // description: the paragraph under it (lines end in '\n').
    CommandLine(std::string program, std::string usage, std::string description);

    // An option with a value, listed as "--name VALUE". help may hold '\n'
    // for more lines; every line is indented under the first.
    void AddValue(std::string name, std::string valueName, std::string help);
    // An option without a value.
    void AddFlag(std::string name, std::string help);
    // A heading over the options added after it ("Counts:").
    void AddHeading(std::string heading);
    // Text after the options (lines end in '\n').
    void SetFooter(std::string footer);

    // Reads the arguments (argv[0] is the program). Returns the text to print
    // on standard output for -h/--help or -V/--version (the command then ends
    // with status 0), or nothing when the command is to run with the options
    // read. Throws BadArgument for an unknown option, a missing value, a
    // value given to a flag, an option given twice or a stray argument.
    std::optional<std::string> Parse(int argc, const char* const* argv);

    bool Has(const std::string& name) const;
    // The option's value, or fallback when it was not given.
    std::string Value(const std::string& name, const std::string& fallback = "") const;

    std::string Help() const;
    std::string VersionText() const;
    // The line for standard error that reports a bad argument.
    std::string ErrorLine(const BadArgument& bad) const;
    const std::string& Program() const { return program_; }

  private:
    struct Entry {
        std::string heading;    // a heading, or empty for an option
        std::string name;       // "--stays"
        std::string valueName;  // "N"; empty for a flag
        std::string help;
    };
    const Entry* Find(const std::string& name) const;

    std::string program_, usage_, description_, footer_;
    std::vector<Entry> entries_;
    std::map<std::string, std::string> given_;
};

}  // namespace zq::cli
