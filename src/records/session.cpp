/*
 * Counts a session's events into a Tally, checks each tap against the counts gathered so far, and
 * turns tallies into estimate observations that can be summed. FirstBadEvent replays events
 * through CheckTap and then Apply, in that order, so each check sees the counts of every earlier
 * event only. The file also validates ids, dates and UTF-8 text, and builds ids from two 64-bit
 * halves.
 */
#include "records/session.h"

#include <algorithm>

namespace zq::records {
namespace {

// The index order must match EventKind's values: KindName and KindFromName cast between index and
// enum, and ObservationOf reads roles[0] to roles[4] as big, reg, replay, cherry and miss.
constexpr std::array<std::string_view, kEventKindCount> kKindNames = {
    "big", "reg", "replay", "cherry", "miss", "coin15", "win", "spins"};

// Sums are capped at kMaxCount + 1, one past the maximum, so they never wrap. Testing a >= cap
// first keeps cap - a from underflowing. For example, with a cap of 10, a = 7 and b = 5: 5 >= 3,
// so the result is 10.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t cap = estimate::kMaxCount + 1;
    return a >= cap || b >= cap - a ? cap : a + b;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are stripped, so two names that differ only by other whitespace compare
// unequal.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string_view KindName(EventKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<EventKind> KindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<EventKind>(i);
    return std::nullopt;
}

std::uint64_t Tally::Roles() const {
    std::uint64_t sum = 0;
    for (std::uint64_t n : roles) sum += n;
    return sum;
}

// Win and Spins have their own fields; every other kind indexes roles.
std::uint64_t Tally::Count(EventKind kind) const {
    if (kind == EventKind::Win) return wins;
    if (kind == EventKind::Spins) return typedSpins;
    return roles[static_cast<std::size_t>(kind)];
}

// The checks run in order and the first that fails gives the refusal. A units value of 0 means no
// units were given. Wins may never outnumber misses: with 2 misses and 2 wins, a third win is
// refused. In typed mode a role needs room below the typed spins: with typedSpins 10 and 10 roles,
// the next role is refused.
TapRefusal CheckTap(const Tally& tally, SpinMode mode, const Event& event) {
    if (tally.events >= kMaxEvents) return TapRefusal::TooManyEvents;
    if (event.at < 0 || event.at > kMaxAt) return TapRefusal::TimeOutOfRange;
    switch (event.kind) {
        case EventKind::Win:
            if (event.units != 0 && estimate::AddOnRowOf(event.units) < 0)
                return TapRefusal::UnitsNotGranted;
            if (tally.wins >= tally.Count(EventKind::Miss)) return TapRefusal::WinWithoutMiss;
            return TapRefusal::None;
        case EventKind::Spins:
            if (mode != SpinMode::Typed) return TapRefusal::SpinsInTapsMode;
            if (event.value > kMaxTypedSpins) return TapRefusal::SpinsOutOfRange;
            if (event.value < tally.Roles()) return TapRefusal::SpinsBelowRoles;
            return TapRefusal::None;
        default:
            if (mode == SpinMode::Typed && tally.Roles() >= tally.typedSpins)
                return TapRefusal::RolesAboveSpins;
            return TapRefusal::None;
    }
}

// Nothing is checked here. A Spins event replaces the typed count instead of adding to it. A win
// whose units map to no row is still counted as a win, but it adds to no unitsByRow entry.
void Apply(Tally& tally, const Event& event) {
    ++tally.events;
    switch (event.kind) {
        case EventKind::Win:
            ++tally.wins;
            if (event.units != 0) {
                const int row = estimate::AddOnRowOf(event.units);
                if (row >= 0) ++tally.unitsByRow[static_cast<std::size_t>(row)];
            }
            break;
        case EventKind::Spins:
            tally.typedSpins = event.value;
            break;
        default:
            ++tally.roles[static_cast<std::size_t>(event.kind)];
    }
}

Tally TallyOf(const std::vector<Event>& events) {
    Tally t;
    for (const Event& e : events) Apply(t, e);
    return t;
}

std::optional<EventFault> FirstBadEvent(const Session& session) {
    Tally t;
    for (std::size_t i = 0; i < session.events.size(); ++i) {
        const TapRefusal why = CheckTap(t, session.spinMode, session.events[i]);
        if (why != TapRefusal::None) return EventFault{i, why};
        Apply(t, session.events[i]);
    }
    return std::nullopt;
}

// In taps mode, spins is the number of roles tapped; in typed mode it is the last typed value.
// unitsRecorded is set when any row count is above zero.
estimate::Observation ObservationOf(SpinMode mode, const Tally& tally) {
    estimate::Observation o;
    o.big = tally.roles[0];
    o.reg = tally.roles[1];
    o.replay = tally.roles[2];
    o.cherry = tally.roles[3];
    o.miss = tally.roles[4];
    o.spins = mode == SpinMode::Taps ? tally.Roles() : tally.typedSpins;
    o.wins = tally.wins;
    o.unitsByRow = tally.unitsByRow;
    o.unitsRecorded = std::any_of(o.unitsByRow.begin(), o.unitsByRow.end(),
                                  [](std::uint64_t n) { return n > 0; });
    return o;
}

estimate::Observation ObservationOf(const Session& session) {
    return ObservationOf(session.spinMode, TallyOf(session.events));
}

// Parts without recorded units add nothing to unitsByRow, even if their row counts are nonzero.
estimate::Observation Combine(const std::vector<estimate::Observation>& parts) {
    estimate::Observation sum;
    for (const estimate::Observation& p : parts) {
        sum.spins = SaturatingAdd(sum.spins, p.spins);
        sum.big = SaturatingAdd(sum.big, p.big);
        sum.reg = SaturatingAdd(sum.reg, p.reg);
        sum.replay = SaturatingAdd(sum.replay, p.replay);
        sum.cherry = SaturatingAdd(sum.cherry, p.cherry);
        sum.miss = SaturatingAdd(sum.miss, p.miss);
        sum.wins = SaturatingAdd(sum.wins, p.wins);
        if (p.unitsRecorded) {
            sum.unitsRecorded = true;
            for (std::size_t r = 0; r < sum.unitsByRow.size(); ++r)
                sum.unitsByRow[r] = SaturatingAdd(sum.unitsByRow[r], p.unitsByRow[r]);
        }
    }
    return sum;
}

bool SameMachineAndDay(const Session& a, const Session& b) {
    return a.date == b.date && Trimmed(a.name) == Trimmed(b.name);
}

bool IsValidId(std::string_view id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Expects YYYY-MM-DD and applies the Gregorian leap rule. 2000-02-29 passes (divisible by 400);
// 2100-02-29 fails (divisible by 100 but not by 400).
bool IsValidDate(std::string_view date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (date[i] < '0' || date[i] > '9') return false;
            parts[p] = parts[p] * 10 + (date[i] - '0');
        }
    const int year = parts[0], month = parts[1], day = parts[2];
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

// Returns nullopt at the first invalid sequence. Lead bytes C0, C1 and F5 to FF are refused
// outright, and the size check catches a sequence cut short by the end. For example, E2 82 AC
// decodes to 0x20AC and counts as one.
std::optional<std::size_t> CodePoints(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return std::nullopt;
        }
        if (s.size() - i < len) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0u) != 0x80u) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        i += len;
        ++count;
    }
    return count;
}

// Each half becomes 16 lowercase hex digits, most significant first, with high in front. For
// example, high = 1 puts '1' at index 15. The result always passes IsValidId.
std::string MakeId(std::uint64_t high, std::uint64_t low) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(32, '0');
    for (int i = 0; i < 16; ++i) {
        id[static_cast<std::size_t>(15 - i)] = kHex[(high >> (4 * i)) & 0xFu];
        id[static_cast<std::size_t>(31 - i)] = kHex[(low >> (4 * i)) & 0xFu];
    }
    return id;
}

}  // namespace zq::records
