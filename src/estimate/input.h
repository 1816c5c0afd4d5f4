#pragma once
// The estimator's inputs as a player types them: the texts of the count
// fields, the units per add-on row and the prior weights, read into an
// Observation and a Prior, or into the problems that stop it. The command,
// the 設定判別 window and the page all read their fields here, so they take
// and refuse the same texts; each words the problems in its own language.
//
// Reading rules:
// - every text goes through NormalizeNumberText first, so full-width digits,
//   the ideographic space and digit grouping ("２、０００") are read;
// - a count is a whole number from 0 to kMaxCount; an empty count is 0;
// - a weight is a finite number of at least 0 (empty is no number).
// Problems come in the order a player reads the form: first every field that
// is no valid value, in field order; only when every field reads, the first
// problem between fields (roles above the spins, wins above the misses, units
// for more wins than won, units no setting grants, weights that are all 0).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estimate/estimate.h"

namespace zq::estimate {

// The counts in the order of the form.
enum class CountField { Spins, Big, Reg, Replay, Cherry, Miss, Wins };
inline constexpr int kCountFieldCount = 7;

// One field of the form: a count, the wins of one add-on row, or one prior
// weight. `index` is the add-on row (0..kAddOnRows-1) or the setting (0..5).
struct FieldId {
    enum class Kind { Count, Units, PriorMain, PriorSub } kind = Kind::Count;
    int index = 0;
    friend bool operator==(const FieldId&, const FieldId&) = default;
};

inline FieldId CountId(CountField f) {
    return {FieldId::Kind::Count, static_cast<int>(f)};
}

// Why the input is refused.
enum class InputReason {
    NotWholeNumber,   // a count that is not a whole number of at least 0
    CountTooLarge,    // a count above kMaxCount
    NotNumber,        // a weight that is no finite number
    NegativeWeight,   // a weight below 0
    RolesAboveSpins,  // BIG + REG + replay + cherry + miss > spins
    WinsAboveMisses,  // wins > misses (the Zelv lottery draws on misses)
    UnitsAboveWins,   // units recorded for more wins than were won (fewer is fine:
                      // a win whose units were not written down)
    UnitsNotGranted,  // a recorded unit count that no sub setting with weight > 0 grants
    PriorAllZero,     // every weight of one board is 0
};

// Whether the reason is about one field's own text, not between fields.
constexpr bool IsOwnProblem(InputReason r) {
    return r == InputReason::NotWholeNumber || r == InputReason::CountTooLarge ||
           r == InputReason::NotNumber || r == InputReason::NegativeWeight;
}

struct InputProblem {
    InputReason reason;
    // The fields concerned: one for a field's own problem, all involved for a
    // problem between fields (the first is the one to put the cursor in).
    std::vector<FieldId> fields;
    std::string text;         // the field's text as typed (a field's own problem)
    std::uint64_t value = 0;  // the sum or count the message may quote
    std::uint64_t limit = 0;  // what it was compared with
};

struct InputTexts {
    std::array<std::string, kCountFieldCount> counts{"0", "0", "0", "0", "0", "0", "0"};
    bool unitsRecorded = false;
    std::array<std::string, kAddOnRows> units{};  // wins per add-on row; empty is 0
    std::array<std::string, kSettingCount> priorMain{"1", "1", "1", "1", "1", "1"};
    std::array<std::string, kSettingCount> priorSub{"1", "1", "1", "1", "1", "1"};
};

struct ReadResult {
    Observation observation;
    Prior prior;
    std::vector<InputProblem> problems;  // empty: observation and prior are valid
    bool ok() const { return problems.empty(); }
};

ReadResult ReadInput(const InputTexts& texts);

// A count's text read alone (the rules above): false when it is no count.
// `tooLarge` tells a number above kMaxCount from text that is no number.
bool ReadCount(std::string_view text, std::uint64_t& value, bool& tooLarge);
// A weight's text read alone: false when it is no finite number (negative
// weights read; ReadInput refuses them).
bool ReadWeight(std::string_view text, double& value);

// Splits a list typed with commas (",", "、" or "，") into its items.
std::vector<std::string> SplitList(std::string_view text);

// The first problem of counts and weights already read (a count above
// kMaxCount, a weight that is negative or no number, then the problems
// between fields, in the order above), if any.
std::optional<InputProblem> FirstProblem(const Observation& obs, const Prior& prior);

// The reason as a stable code for documents and the page:
// "not-whole-number", "count-too-large", "not-number", "negative-weight",
// "roles-above-spins", "wins-above-misses", "units-above-wins",
// "units-not-granted", "prior-all-zero".
const char* ReasonCode(InputReason reason);

// The command's words: the option a field belongs to ("spins", "units",
// "prior-main"), the problem in English, and both as one line
// ("--wins: 9 wins are more than the 8 misses that draw the Zelv lottery").
std::string OptionName(FieldId field);
std::string EnglishReason(const InputProblem& problem);
std::string EnglishMessage(const InputProblem& problem);

// 1234567 -> "1,234,567", as the messages and the figures write counts.
std::string GroupedDigits(std::uint64_t v);

// The windows' and the page's words: the field as the form labels it
// (「回転数」, 「5連」, 「メイン設定３の重み」) and one sentence about the
// problem naming the fields it concerns, in UTF-8.
std::string JapaneseCaption(FieldId field);
std::string JapaneseMessage(const InputProblem& problem);

// Whether the field is one of those a problem concerns.
bool Concerns(const InputProblem& problem, FieldId field);

// The problems' fields, each once (for marking them).
std::vector<FieldId> FieldsConcerned(const std::vector<InputProblem>& problems);

}  // namespace zq::estimate
