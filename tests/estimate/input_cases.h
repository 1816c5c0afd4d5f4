/*
 * Loads the table of typed-input cases from the file named by ZQ_INPUT_CASES and turns each case
 * into the texts of the form's fields. Each line that is not blank or a '#' comment is split at
 * '|' into a name, the field assignments, a verdict and an optional list of marks, and
 * LoadInputCases builds one InputCase per line. TextsOf then walks AllFields and uses FieldKey to
 * look up each field's key in the case. A key in the table that FieldKey never produces is
 * therefore never read.
 */
#pragma once
// The table of typed inputs every front end of the estimator runs
// (input_cases.txt beside this file).

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "estimate/input.h"

namespace zq::estimate::testing {

struct InputCase {
    std::string name;
    std::map<std::string, std::string> texts;  // by field key: "spins", "u5", "pm3"
    bool recorded = false;
    std::string reason;               // "ok" or a reason code
    std::vector<std::string> fields;  // the verdict's fields
    std::vector<std::string> marked;  // the fields to be marked
};

// The key of a field in the table.
inline std::string FieldKey(FieldId f) {
    // Indexed directly by the Count field's index, so this order must match the form's count
    // fields.
    static const char* const kCounts[] = {"spins",  "big",  "reg", "replay",
                                          "cherry", "miss", "wins"};
    switch (f.kind) {
        case FieldId::Kind::Count:
            return kCounts[f.index];
        case FieldId::Kind::Units:
            // The key carries the row's unit amount, not the row number: a row whose kAddOnUnits
            // entry is 5 gets "u5".
            return std::string("u").append(
                std::to_string(kAddOnUnits[static_cast<std::size_t>(f.index)]));
        // Weight keys are one-based: index 0 gives "pm1".
        case FieldId::Kind::PriorMain:
            return std::string("pm").append(std::to_string(f.index + 1));
        case FieldId::Kind::PriorSub:
            // Breaks out so that the return after the switch covers PriorSub (index 0 gives "ps1")
            // and every path returns a value.
            break;
    }
    return std::string("ps").append(std::to_string(f.index + 1));
}

// Every field of the form, in order.
inline std::vector<FieldId> AllFields() {
    // The order is counts, units rows, main weights, then sub weights.
    std::vector<FieldId> all;
    for (int i = 0; i < kCountFieldCount; ++i) all.push_back({FieldId::Kind::Count, i});
    for (int r = 0; r < kAddOnRows; ++r) all.push_back({FieldId::Kind::Units, r});
    for (int i = 0; i < kSettingCount; ++i) all.push_back({FieldId::Kind::PriorMain, i});
    for (int i = 0; i < kSettingCount; ++i) all.push_back({FieldId::Kind::PriorSub, i});
    return all;
}

// The texts a case types into each field (the form's defaults elsewhere).
inline InputTexts TextsOf(const InputCase& c) {
    InputTexts t;
    t.unitsRecorded = c.recorded;
    // Rows a case does not name read as zero. The other fields keep the defaults of InputTexts.
    t.units.fill("0");
    for (const FieldId& f : AllFields()) {
        const auto it = c.texts.find(FieldKey(f));
        // A field the case does not name is left untouched.
        if (it == c.texts.end()) continue;
        const auto i = static_cast<std::size_t>(f.index);
        switch (f.kind) {
            case FieldId::Kind::Count:
                t.counts[i] = it->second;
                break;
            case FieldId::Kind::Units:
                t.units[i] = it->second;
                break;
            case FieldId::Kind::PriorMain:
                t.priorMain[i] = it->second;
                break;
            case FieldId::Kind::PriorSub:
                t.priorSub[i] = it->second;
                break;
        }
    }
    return t;
}

inline std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    // An empty or all-blank column gives "". Only ASCII spaces are trimmed.
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Keeps empty pieces: "a||b" split at '|' gives {"a", "", "b"}, and "" gives {""}. At npos, substr
// takes the rest of the string.
inline std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find(by, start);
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Runs of spaces give empty pieces, which are dropped: "  ok  x " gives {"ok", "x"}.
inline std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    for (const std::string& w : Split(Trimmed(s), ' '))
        if (!w.empty()) words.push_back(w);
    return words;
}

inline std::vector<InputCase> LoadInputCases() {
    std::ifstream in(ZQ_INPUT_CASES);
    if (!in) throw std::runtime_error("cannot read " + std::string(ZQ_INPUT_CASES));
    std::vector<InputCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto columns = Split(line, '|');
        // Name, assignments and verdict are required. The marks column is optional.
        if (columns.size() < 3) throw std::runtime_error("bad case line: " + line);
        InputCase c;
        c.name = Trimmed(columns[0]);
        for (const std::string& assignment : Split(columns[1], ';')) {
            // Leading spaces before the key go. The text starts after the first '=', so it may
            // itself contain '='.
            const std::string a = assignment.substr(assignment.find_first_not_of(' '));
            const auto eq = a.find('=');
            std::string text = a.substr(eq + 1);
            // Ends of the column, not of the text: only ASCII blanks go.
            while (!text.empty() && text.back() == ' ') text.pop_back();
            const std::string key = a.substr(0, eq);
            if (key == "recorded") {
                // Any value other than exactly "1" leaves the units unrecorded.
                c.recorded = text == "1";
            } else {
                c.texts[key] = text;
            }
        }
        auto verdict = Words(columns[2]);
        // The verdict's first word is the reason code and the rest are field keys. at throws if
        // the column holds no words.
        c.reason = verdict.at(0);
        c.fields.assign(verdict.begin() + 1, verdict.end());
        // Without a marks column, the marked fields are the verdict's own fields.
        c.marked = columns.size() > 3 ? Words(columns[3]) : c.fields;
        cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace zq::estimate::testing
