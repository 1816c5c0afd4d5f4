/*
 * Reads typed counts and prior weights into an Observation and a Prior, checks them, and turns
 * each problem into an option name, an English message or a Japanese message. ReadInput parses
 * every field with ReadCount or ReadWeight and records one problem per unreadable field. Only when
 * every field reads does it run FirstProblem, which applies the checks that span fields and stops
 * at the first failure. Each InputProblem carries a reason and the fields it concerns, with the
 * field its messages name listed first. It also carries the typed text, a value and a limit.
 * Concerns and FieldsConcerned let a caller mark the fields involved.
 */
#include "estimate/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/convert.h"

namespace zq::estimate {
namespace {

std::string Text(std::uint64_t v) {
    return std::to_string(v);
}

// Indexes run spins, big, reg, replay, cherry, miss, wins; field must be 0..6, the same order as
// kCountCaptions and OptionName's list.
std::uint64_t& CountOf(Observation& obs, int field) {
    std::uint64_t* fields[] = {&obs.spins,  &obs.big,  &obs.reg, &obs.replay,
                               &obs.cherry, &obs.miss, &obs.wins};
    return *fields[field];
}

std::uint64_t CountOf(const Observation& obs, CountField field) {
    // The const_cast only lets the const overload reuse the same pointer table; nothing is written
    // through it.
    return CountOf(const_cast<Observation&>(obs), static_cast<int>(field));
}

// The six weights of a board as fields.
std::vector<FieldId> BoardFields(FieldId::Kind kind, const Dist& w, bool zeroOnly) {
    // With zeroOnly, only settings whose weight is exactly 0 are listed.
    std::vector<FieldId> out;
    for (int i = 0; i < kSettingCount; ++i)
        if (!zeroOnly || w[static_cast<std::size_t>(i)] == 0) out.push_back({kind, i});
    return out;
}

// A weight's own problem, if it has one.
std::optional<InputProblem> WeightProblem(FieldId field, double w, std::string text) {
    // Non-finite covers NaN, which ReadInput stores for unreadable text, as well as infinity; both
    // are reported as NotNumber.
    if (!std::isfinite(w))
        return InputProblem{InputReason::NotNumber, {field}, std::move(text), 0, 0};
    if (w < 0) return InputProblem{InputReason::NegativeWeight, {field}, std::move(text), 0, 0};
    return std::nullopt;
}

}  // namespace

bool ReadCount(std::string_view typed, std::uint64_t& value, bool& tooLarge) {
    // A field that normalises to empty text reads as 0.
    tooLarge = false;
    const std::string text = NormalizeNumberText(typed);
    if (text.empty()) {
        value = 0;
        return true;
    }
    // Only digits are accepted, so a sign or stray character fails outright instead of being
    // partly read by from_chars.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflowing 64 bits and exceeding kMaxCount both set tooLarge, so the caller reports
    // CountTooLarge rather than NotWholeNumber. Example: 10^18 + 1 fails with tooLarge set.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && value > kMaxCount)) {
        tooLarge = true;
        return false;
    }
    return ec == std::errc() && end == text.data() + text.size();
}

bool ReadWeight(std::string_view typed, double& value) {
    // Only finite values pass here; a negative weight is caught later by WeightProblem.
    return TryToDouble(NormalizeNumberText(typed), value) && std::isfinite(value);
}

// Splits on the ASCII comma and on 、 or ，, each three bytes in UTF-8. Empty items are kept: "5,"
// gives "5" and "". Empty text gives no items.
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        if (text[i] == ',') {
            length = 1;
        } else if (text.substr(i, 3) == "、" || text.substr(i, 3) == "，") {
            length = 3;
        }
        if (length > 0) {
            items.push_back(item);
            item.clear();
            i += length;
        } else {
            item += text[i++];
        }
    }
    if (!text.empty()) items.push_back(item);
    return items;
}

std::optional<InputProblem> FirstProblem(const Observation& obs, const Prior& prior) {
    using K = FieldId::Kind;
    // The checks run in this order: counts too large, bad weights, sums, units, then all-zero
    // priors. The first one that fails is the only problem reported.
    for (int f = 0; f < kCountFieldCount; ++f) {
        const std::uint64_t v = CountOf(obs, static_cast<CountField>(f));
        if (v > kMaxCount)
            return InputProblem{InputReason::CountTooLarge, {{K::Count, f}}, Text(v), v, kMaxCount};
    }
    if (obs.unitsRecorded)
        for (int row = 0; row < kAddOnRows; ++row) {
            const std::uint64_t v = obs.unitsByRow[static_cast<std::size_t>(row)];
            if (v > kMaxCount)
                return InputProblem{
                    InputReason::CountTooLarge, {{K::Units, row}}, Text(v), v, kMaxCount};
        }
    for (int i = 0; i < kSettingCount; ++i) {
        const auto s = static_cast<std::size_t>(i);
        if (auto p = WeightProblem({K::PriorMain, i}, prior.main[s], FormatPlain(prior.main[s])))
            return p;
        if (auto p = WeightProblem({K::PriorSub, i}, prior.sub[s], FormatPlain(prior.sub[s])))
            return p;
    }

    // Each role count is at most 10^18 at this point, so the five together stay below 5 * 10^18
    // and fit in 64 bits.
    const std::uint64_t roles = obs.big + obs.reg + obs.replay + obs.cherry + obs.miss;
    if (roles > obs.spins) {
        InputProblem p{
            InputReason::RolesAboveSpins, {CountId(CountField::Spins)}, {}, roles, obs.spins};
        // Spins is listed first for the message, then every role with a nonzero count, since
        // changing any of them may clear the problem.
        for (CountField f : {CountField::Big, CountField::Reg, CountField::Replay,
                             CountField::Cherry, CountField::Miss})
            if (CountOf(obs, f) > 0) p.fields.push_back(CountId(f));
        return p;
    }
    if (obs.wins > obs.miss)
        return InputProblem{InputReason::WinsAboveMisses,
                            {CountId(CountField::Wins), CountId(CountField::Miss)},
                            {},
                            obs.wins,
                            obs.miss};
    if (obs.unitsRecorded) {
        std::uint64_t listed = 0;
        for (std::uint64_t n : obs.unitsByRow) listed += n;
        // Units may be recorded for only some of the wins (a player who did
        // not write one down): those wins count for the lottery alone.
        if (listed > obs.wins) {
            // The fields are every recorded row and then wins; value is the units total and limit
            // is the number of wins.
            InputProblem p{InputReason::UnitsAboveWins, {}, {}, listed, obs.wins};
            for (int row = 0; row < kAddOnRows; ++row)
                if (obs.unitsByRow[static_cast<std::size_t>(row)] > 0)
                    p.fields.push_back({K::Units, row});
            p.fields.push_back(CountId(CountField::Wins));
            return p;
        }
        // One sub setting the prior allows must grant every recorded row.
        auto grantsAll = [&](int s) {
            for (int row = 0; row < kAddOnRows; ++row)
                if (obs.unitsByRow[static_cast<std::size_t>(row)] > 0 && !CanGrant(s, row))
                    return false;
            return true;
        };
        // possible means some sub setting with a positive weight grants every recorded row.
        // possibleWithZeroWeight means a setting with weight 0 does.
        bool possible = false, possibleWithZeroWeight = false;
        for (int s = 0; s < kSettingCount; ++s) {
            const bool allowed = prior.sub[static_cast<std::size_t>(s)] > 0;
            (allowed ? possible : possibleWithZeroWeight) |= grantsAll(s);
        }
        if (!possible) {
            // The rows that no allowed setting grants, or every recorded row
            // when each alone is possible but not all together.
            InputProblem p{InputReason::UnitsNotGranted, {}, {}, 0, 0};
            std::vector<FieldId> recorded;
            for (int row = 0; row < kAddOnRows; ++row) {
                const auto r = static_cast<std::size_t>(row);
                if (obs.unitsByRow[r] == 0) continue;
                recorded.push_back({K::Units, row});
                bool granted = false;
                for (int s = 0; s < kSettingCount; ++s)
                    granted =
                        granted || (prior.sub[static_cast<std::size_t>(s)] > 0 && CanGrant(s, row));
                if (!granted) {
                    p.fields.push_back({K::Units, row});
                    // value holds the unit count of the first row no allowed setting grants. It
                    // stays 0 when each row alone can be granted, which selects the messages'
                    // wording for the combination.
                    if (p.value == 0) p.value = static_cast<std::uint64_t>(kAddOnUnits[r]);
                }
            }
            if (p.fields.empty()) p.fields = recorded;
            // The zero weights are listed as fields too, because raising one of them would let a
            // setting grant the units.
            if (possibleWithZeroWeight)
                for (const FieldId& f : BoardFields(K::PriorSub, prior.sub, true))
                    p.fields.push_back(f);
            return p;
        }
    }
    // This comes after the units checks. With an all-zero sub prior and units recorded,
    // UnitsNotGranted is reported first.
    for (K kind : {K::PriorMain, K::PriorSub}) {
        const Dist& w = kind == K::PriorMain ? prior.main : prior.sub;
        if (std::all_of(w.begin(), w.end(), [](double x) { return x == 0; }))
            return InputProblem{InputReason::PriorAllZero, BoardFields(kind, w, false), {}, 0, 0};
    }
    return std::nullopt;
}

ReadResult ReadInput(const InputTexts& texts) {
    using K = FieldId::Kind;
    ReadResult r;
    // A failed field records its typed text and reading continues, so every unreadable field is
    // reported together.
    auto count = [&](FieldId field, const std::string& text, std::uint64_t& value) {
        bool tooLarge = false;
        if (ReadCount(text, value, tooLarge)) return;
        r.problems.push_back({tooLarge ? InputReason::CountTooLarge : InputReason::NotWholeNumber,
                              {field},
                              text,
                              0,
                              kMaxCount});
    };
    for (int f = 0; f < kCountFieldCount; ++f)
        count({K::Count, f}, texts.counts[static_cast<std::size_t>(f)], CountOf(r.observation, f));
    r.observation.unitsRecorded = texts.unitsRecorded;
    // Unit rows are read only when recorded; otherwise they stay 0.
    if (texts.unitsRecorded)
        for (int row = 0; row < kAddOnRows; ++row) {
            const auto i = static_cast<std::size_t>(row);
            count({K::Units, row}, texts.units[i], r.observation.unitsByRow[i]);
        }
    for (K kind : {K::PriorMain, K::PriorSub}) {
        const auto& board = kind == K::PriorMain ? texts.priorMain : texts.priorSub;
        Dist& w = kind == K::PriorMain ? r.prior.main : r.prior.sub;
        for (int i = 0; i < kSettingCount; ++i) {
            const auto s = static_cast<std::size_t>(i);
            double v = 0;
            // Unreadable weight text becomes NaN, which WeightProblem reports as NotNumber with
            // the typed text.
            if (!ReadWeight(board[s], v)) v = std::nan("");
            w[s] = v;
            if (auto p = WeightProblem({kind, i}, v, board[s])) r.problems.push_back(*p);
        }
    }
    // Cross-field checks need every field's value, so they run only when nothing failed to read,
    // and they add at most one problem.
    if (r.problems.empty())
        if (auto p = FirstProblem(r.observation, r.prior)) r.problems.push_back(*p);
    return r;
}

bool Concerns(const InputProblem& problem, FieldId field) {
    return std::find(problem.fields.begin(), problem.fields.end(), field) != problem.fields.end();
}

std::vector<FieldId> FieldsConcerned(const std::vector<InputProblem>& problems) {
    // Each field appears once, in the order it is first seen across the problems.
    std::vector<FieldId> out;
    for (const InputProblem& p : problems)
        for (const FieldId& f : p.fields)
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

// PriorAllZero reaches the final return, as does any value the switch does not list.
const char* ReasonCode(InputReason reason) {
    switch (reason) {
        case InputReason::NotWholeNumber:
            return "not-whole-number";
        case InputReason::CountTooLarge:
            return "count-too-large";
        case InputReason::NotNumber:
            return "not-number";
        case InputReason::NegativeWeight:
            return "negative-weight";
        case InputReason::RolesAboveSpins:
            return "roles-above-spins";
        case InputReason::WinsAboveMisses:
            return "wins-above-misses";
        case InputReason::UnitsAboveWins:
            return "units-above-wins";
        case InputReason::UnitsNotGranted:
            return "units-not-granted";
        case InputReason::PriorAllZero:
            break;
    }
    return "prior-all-zero";
}

// Every units row shares the option name "units"; FitFieldKey is what tells rows apart.
std::string OptionName(FieldId field) {
    static const char* const kCounts[] = {"spins",  "big",  "reg", "replay",
                                          "cherry", "miss", "wins"};
    switch (field.kind) {
        case FieldId::Kind::Count:
            return kCounts[field.index];
        case FieldId::Kind::Units:
            return "units";
        case FieldId::Kind::PriorMain:
            return "prior-main";
        case FieldId::Kind::PriorSub:
            break;
    }
    return "prior-sub";
}

std::string EnglishReason(const InputProblem& p) {
    // Messages are about the first field, so a problem needs at least one field. For weight
    // problems, index + 1 gives setting 1..6.
    const FieldId first = p.fields.front();
    const std::string setting = "setting " + std::to_string(first.index + 1);
    std::string m;
    switch (p.reason) {
        case InputReason::NotWholeNumber:
            m = "'" + p.text + "' is not a whole number from 0 to " + Text(kMaxCount);
            break;
        case InputReason::CountTooLarge:
            m = "'" + p.text + "' is above the largest count, " + Text(kMaxCount);
            break;
        case InputReason::NotNumber:
            m = "the weight of " + setting + " ('" + p.text + "') is not a number";
            break;
        case InputReason::NegativeWeight:
            m = "the weight of " + setting + " ('" + p.text + "') is negative";
            break;
        case InputReason::RolesAboveSpins:
            m = Text(p.limit) + " spins cannot hold " + Text(p.value) +
                " roles (BIG + REG + replay + cherry + miss)";
            break;
        case InputReason::WinsAboveMisses:
            m = Text(p.value) + " wins are more than the " + Text(p.limit) +
                " misses that draw the Zelv lottery";
            break;
        case InputReason::UnitsAboveWins:
            m = "units are given for " + Text(p.value) + " wins but there are only " +
                Text(p.limit) + " wins";
            break;
        case InputReason::UnitsNotGranted:
            // A nonzero value names one unit count that cannot be granted; zero means only the
            // combination cannot be.
            m = p.value > 0 ? Text(p.value) +
                                  " units cannot be granted by any sub setting with a "
                                  "prior weight above 0"
                            : "no sub setting with a prior weight above 0 can grant these units";
            break;
        case InputReason::PriorAllZero:
            m = "at least one weight must be above 0";
            break;
    }
    return m;
}

std::string EnglishMessage(const InputProblem& p) {
    return "--" + OptionName(p.fields.front()) + ": " + EnglishReason(p);
}

// Puts a comma before digit i when the digits from i to the end number a multiple of three:
// 1234567 becomes 1,234,567.
std::string GroupedDigits(std::uint64_t v) {
    const std::string digits = std::to_string(v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

namespace {

// Captions follow the count field order used by CountOf.
const char* const kCountCaptions[] = {"回転数",   "BIG",    "REG",     "リプ",
                                      "チェリー", "ハズレ", "ゼル当選"};
// Full-width digits for settings 1..6, by index.
const char* const kWide[] = {"１", "２", "３", "４", "５", "６"};

}  // namespace

std::string JapaneseCaption(FieldId field) {
    switch (field.kind) {
        case FieldId::Kind::Count:
            return kCountCaptions[field.index];
        case FieldId::Kind::Units:
            return std::to_string(kAddOnUnits[static_cast<std::size_t>(field.index)]) + "連";
        case FieldId::Kind::PriorMain:
            return std::string("メイン設定") + kWide[field.index] + "の重み";
        case FieldId::Kind::PriorSub:
            break;
    }
    return std::string("サブ設定") + kWide[field.index] + "の重み";
}

std::string JapaneseMessage(const InputProblem& p) {
    const std::string field = "「" + JapaneseCaption(p.fields.front()) + "」";
    switch (p.reason) {
        case InputReason::NotWholeNumber:
            return field + "は 0 以上の整数で入力してください (「" + p.text + "」)";
        case InputReason::CountTooLarge:
            return field + "が大きすぎます (" + GroupedDigits(p.limit) + " まで)";
        case InputReason::NotNumber:
            return field + "は 0 以上の数で入力してください (「" + p.text + "」)";
        case InputReason::NegativeWeight:
            return field + "は 0 以上にしてください (「" + p.text + "」)";
        case InputReason::RolesAboveSpins:
            return "役 (BIG・REG・リプ・チェリー・ハズレ) の合計 (" + GroupedDigits(p.value) +
                   ") が回転数 (" + GroupedDigits(p.limit) + ") を超えています";
        case InputReason::WinsAboveMisses:
            return "ゼル当選 (" + GroupedDigits(p.value) + ") がハズレ (" + GroupedDigits(p.limit) +
                   ") を超えています (ゼル抽選はハズレで行われます)";
        case InputReason::UnitsAboveWins:
            return "上乗せごとの当選数の合計 (" + GroupedDigits(p.value) + ") がゼル当選 (" +
                   GroupedDigits(p.limit) + ") を超えています";
        case InputReason::UnitsNotGranted:
            return "事前の重みが 0 でないサブ基板設定では、" +
                   (p.value > 0 ? Text(p.value) + "連の上乗せ"
                                : std::string("この上乗せの組み合わせ")) +
                   "は出ません";
        case InputReason::PriorAllZero:
            break;
    }
    // The board is taken from the first field's kind; BoardFields fills the problem with that
    // board's six weights.
    return std::string(p.fields.front().kind == FieldId::Kind::PriorMain ? "メイン" : "サブ") +
           "基板の事前の重みは、どれか 1 つを 0 より大きくしてください";
}

}  // namespace zq::estimate
