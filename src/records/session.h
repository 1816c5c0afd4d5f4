#pragma once
// A counting session: one machine on one day, kept as the list of taps the
// player made (not only their totals), so that undo, a crash in the middle of
// a tap and an import all rest on the same record. The estimator's counts are
// derived from the events; several sessions of the same machine and day are
// combined by adding their counts.
//
// Plain C++ without threads or I/O: the web edition builds it too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estimate/estimate.h"

namespace zq::records {

enum class EventKind { Big, Reg, Replay, Cherry, Miss, Coin15, Win, Spins };
inline constexpr int kEventKindCount = 8;

// The kind's name in the export format ("big", "reg", ... "spins").
std::string_view KindName(EventKind kind);
std::optional<EventKind> KindFromName(std::string_view name);

// Role taps: each is one spin in "taps" mode.
constexpr bool IsRole(EventKind kind) {
    return kind != EventKind::Win && kind != EventKind::Spins;
}

// Bounds of the format.
inline constexpr std::int64_t kMaxAt = 9'007'199'254'740'991;  // 2^53 - 1 ms since 1970
inline constexpr std::uint64_t kMaxTypedSpins = 1'000'000'000;
inline constexpr std::size_t kMaxEvents = 1'000'000;
inline constexpr std::size_t kMaxNameChars = 200;
inline constexpr std::size_t kMaxNotesChars = 10'000;
inline constexpr std::size_t kMaxSessions = 1'000;

struct Event {
    std::int64_t at = 0;  // ms since 1970-01-01 UTC, 0..kMaxAt
    EventKind kind = EventKind::Miss;
    int units = 0;            // Win: the units granted (a kAddOnUnits value), 0 = not recorded
    std::uint64_t value = 0;  // Spins: the typed spin count, 0..kMaxTypedSpins
    bool operator==(const Event&) const = default;
};

enum class SpinMode {
    Taps,   // every role tap is one spin (15枚 taps the rest)
    Typed,  // the spins are the last typed value from the machine's data display
};

struct Session {
    std::string id;    // 32 lowercase hexadecimal digits
    std::string name;  // free text, at most kMaxNameChars code points
    std::string date;  // YYYY-MM-DD
    SpinMode spinMode = SpinMode::Taps;
    std::string notes;  // at most kMaxNotesChars code points
    std::vector<Event> events;
    bool operator==(const Session&) const = default;
};

// Why a tap is refused: it would make the counts impossible.
enum class TapRefusal {
    None,
    WinWithoutMiss,   // a ゼル当選 beyond the misses counted
    UnitsNotGranted,  // units that no add-on column grants
    RolesAboveSpins,  // typed mode: more role taps than the typed spins
    SpinsBelowRoles,  // typed mode: a typed count below the role taps made
    SpinsOutOfRange,  // typed value above kMaxTypedSpins
    SpinsInTapsMode,  // a typed count in taps mode
    TooManyEvents,    // kMaxEvents reached
    TimeOutOfRange,   // `at` outside 0..kMaxAt
};

// Running totals of a session's events, kept as taps arrive.
struct Tally {
    std::array<std::uint64_t, 6> roles{};  // big, reg, replay, cherry, miss, coin15
    std::uint64_t wins = 0;
    std::array<std::uint64_t, kAddOnRows> unitsByRow{};
    std::uint64_t typedSpins = 0;  // the last Spins event's value
    std::size_t events = 0;

    std::uint64_t Roles() const;
    std::uint64_t Count(EventKind kind) const;  // a role's or the wins' count
};

// Whether `event` may follow events whose totals are `tally` in `mode`.
TapRefusal CheckTap(const Tally& tally, SpinMode mode, const Event& event);
// Adds an event that CheckTap accepted.
void Apply(Tally& tally, const Event& event);
// Totals of a whole list of events, without checks.
Tally TallyOf(const std::vector<Event>& events);

// The first event that the counting screen would have refused after the ones
// before it, with the reason; nullopt when every event is acceptable. Every
// prefix of an accepted list is itself acceptable, so undo never reaches
// impossible counts.
struct EventFault {
    std::size_t index;
    TapRefusal reason;
};
std::optional<EventFault> FirstBadEvent(const Session& session);

// The estimator's counts: roles by kind; spins = role taps (taps mode) or the
// last typed value (typed mode); wins = win taps, their units counted by row
// for the wins that recorded them (wins without units add nothing to the
// add-on evidence).
estimate::Observation ObservationOf(SpinMode mode, const Tally& tally);
estimate::Observation ObservationOf(const Session& session);

// The sum of several observations (several sessions of one machine and day).
// Saturates at estimate::kMaxCount, which Validate then refuses.
estimate::Observation Combine(const std::vector<estimate::Observation>& parts);

// Sessions may be combined when they are of the same day and the same machine
// (their names equal after trimming spaces).
bool SameMachineAndDay(const Session& a, const Session& b);

// Checks of single fields, shared by the import and the screens.
bool IsValidId(std::string_view id);
bool IsValidDate(std::string_view date);  // a real calendar day, YYYY-MM-DD
// Code points of valid UTF-8 text, or nullopt for text that is not UTF-8.
std::optional<std::size_t> CodePoints(std::string_view utf8);

// A new session id from 128 random bits (the caller's random source: the
// library draws nothing itself).
std::string MakeId(std::uint64_t high, std::uint64_t low);

}  // namespace zq::records
