/*
 * Declares options in order with AddValue, AddFlag and AddHeading, parses argv against them into a
 * name-to-value map, and builds help, version and error texts. Parse returns help or version text
 * as soon as it meets them and throws BadArgument on any unusable argument. Otherwise it leaves
 * given_ for Has and Value to read. The entry list also fixes the order and headings of the help.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <utility>

#include "zq_version.h"

namespace zq::cli {
namespace {

constexpr const char* kHelpName = "--help";
constexpr const char* kVersionName = "--version";

// Width of the option column in the help: option names and values up to
// this width have their description beside them, longer ones above it.
constexpr std::size_t kOptionColumn = 28;

bool IsOptionLike(const std::string& arg) {
    // Used only to tell a forgotten value from a real one; -h and -V count as options, so they are
    // refused as values too.
    return arg.rfind("--", 0) == 0 || arg == "-h" || arg == "-V";
}

}  // namespace

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

CommandLine::CommandLine(std::string program, std::string usage, std::string description)
    : program_(std::move(program)),
      usage_(std::move(usage)),
      description_(std::move(description)) {}

void CommandLine::AddValue(std::string name, std::string valueName, std::string help) {
    entries_.push_back({"", std::move(name), std::move(valueName), std::move(help)});
}

void CommandLine::AddFlag(std::string name, std::string help) {
    entries_.push_back({"", std::move(name), "", std::move(help)});
}

void CommandLine::AddHeading(std::string heading) {
    entries_.push_back({std::move(heading), "", "", ""});
}

void CommandLine::SetFooter(std::string footer) {
    footer_ = std::move(footer);
}

const CommandLine::Entry* CommandLine::Find(const std::string& name) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        // Heading entries have an empty name, and the heading check keeps them from ever matching.
        return e.heading.empty() && e.name == name;
    });
    return it == entries_.end() ? nullptr : &*it;
}

std::optional<std::string> CommandLine::Parse(int argc, const char* const* argv) {
    // Clearing first keeps options from an earlier Parse call out of this one.
    given_.clear();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Arguments are read left to right, so `--help --bogus` prints the help while `--bogus
        // --help` fails on --bogus.
        if (arg == "-h" || arg == kHelpName) return Help();
        if (arg == "-V" || arg == kVersionName) return VersionText();
        // Only options are accepted: a bare word such as a file name, or a single-dash argument
        // other than -h and -V, ends the parse with an error.
        if (arg.rfind("--", 0) != 0)
            throw BadArgument{Quote(arg) + ": unexpected argument (every argument is an option)"};
        std::optional<std::string> value;
        // The text after the first = is the value: --seed=1 gives name --seed and value 1, and
        // --seed= gives an empty value.
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
        }
        const Entry* entry = Find(arg);
        // Only --help=x and --version=x get here, since the exact names returned above.
        if (arg == kHelpName || arg == kVersionName) throw BadArgument{arg + ": takes no value"};
        if (!entry) throw BadArgument{arg + ": unknown option (see " + program_ + " --help)"};
        if (entry->valueName.empty()) {
            if (value) throw BadArgument{arg + ": takes no value"};
            // Flags are stored with an empty value so that Has finds them.
            value = "";
        } else if (!value) {
            // The next argument is the value, unless it is an option: then
            // the value was forgotten (`--stays --seed 1` does not set the
            // stays to "--seed").
            if (i + 1 >= argc) throw BadArgument{arg + ": the value is missing"};
            const std::string next = argv[i + 1];
            if (IsOptionLike(next))
                throw BadArgument{arg + ": the value is missing (found the option " + next + ")"};
            value = next;
            ++i;
        }
        // emplace refuses a second entry for the same name, including one given once with = and
        // once without.
        if (!given_.emplace(arg, *value).second) throw BadArgument{arg + ": given twice"};
    }
    return std::nullopt;
}

bool CommandLine::Has(const std::string& name) const {
    return given_.count(name) > 0;
}

std::string CommandLine::Value(const std::string& name, const std::string& fallback) const {
    const auto it = given_.find(name);
    return it == given_.end() ? fallback : it->second;
}

std::string CommandLine::Help() const {
    std::string text = "Usage: " + program_ + " " + usage_ + "\n" + description_ + "\n";
    auto option = [&text](const std::string& label, const std::string& help) {
        std::string line = "  " + label;
        // A label that would leave fewer than two blanks before the column goes on a line of its
        // own; with a column of 28, that means labels of 26 or more characters including the two
        // leading blanks.
        if (line.size() + 2 > kOptionColumn) {
            text += line + "\n";
            line.clear();
        }
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = help.find('\n', start);
            // Pads the line to the column so every help line starts there. A help text with
            // several lines gives one output line per newline, and a trailing newline adds no
            // empty line.
            line.resize(kOptionColumn, ' ');
            text += line + help.substr(start, end - start) + "\n";
            if (end == std::string::npos || end + 1 == help.size()) break;
            line.clear();
            start = end + 1;
        }
    };
    bool headed = false;
    for (const Entry& e : entries_) {
        if (!e.heading.empty()) {
            // The first heading gets no blank line before it; the default Options: heading appears
            // only when entries come before any heading.
            text += (headed ? "\n" : "") + e.heading + "\n";
            headed = true;
            continue;
        }
        if (!headed) {
            text += "Options:\n";
            headed = true;
        }
        option(e.valueName.empty() ? e.name : e.name + " " + e.valueName, e.help);
    }
    // Help and version are always listed last, after the declared entries.
    option("-h, --help", "print this help and exit");
    option("-V, --version", "print the version and exit");
    if (!footer_.empty()) text += "\n" + footer_;
    return text;
}

std::string CommandLine::VersionText() const {
    return program_ + " " + version::kText + "\n" + version::kCopyright + "\n";
}

std::string CommandLine::ErrorLine(const BadArgument& bad) const {
    return program_ + ": " + bad.message + "\n";
}

}  // namespace zq::cli
