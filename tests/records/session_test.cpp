// Sessions as events: the taps the counting screens accept or refuse, the
// estimator's counts derived from them, and sessions combined.
#include "records/session.h"

#include <gtest/gtest.h>

namespace zq::records {
namespace {

// Builds an event with one fixed time, so that cases differ only in kind, units and value; the
// value carries a typed spin count, as in Tap(K::Spins, 0, 250).
Event Tap(EventKind kind, int units = 0, std::uint64_t value = 0) {
    Event e;
    e.at = 1'797'182'535'120;
    e.kind = kind;
    e.units = units;
    e.value = value;
    return e;
}

// Wraps the events in a session with a fixed id and date, moving the vector in, so that only the
// spin mode and the events change from test to test.
Session Make(SpinMode mode, std::vector<Event> events) {
    Session s;
    s.id = MakeId(1, 2);
    s.date = "2026-12-13";
    s.spinMode = mode;
    s.events = std::move(events);
    return s;
}

using K = EventKind;

TEST(SessionCountsTest, TapsModeCountsEveryRoleTapAsASpin) {
    // Of the ten taps, eight are role taps (Big, two Miss, Coin15, Reg, Replay, two Cherry) and
    // two are wins, which gives the eight spins expected below.
    const Session s = Make(SpinMode::Taps, {Tap(K::Big), Tap(K::Miss), Tap(K::Win, 3), Tap(K::Miss),
                                            Tap(K::Win, 0), Tap(K::Coin15), Tap(K::Reg),
                                            Tap(K::Replay), Tap(K::Cherry), Tap(K::Cherry)});
    const estimate::Observation o = ObservationOf(s);
    EXPECT_EQ(o.spins, 8u);  // wins are not spins
    EXPECT_EQ(o.big, 1u);
    EXPECT_EQ(o.reg, 1u);
    EXPECT_EQ(o.replay, 1u);
    EXPECT_EQ(o.cherry, 2u);
    EXPECT_EQ(o.miss, 2u);
    EXPECT_EQ(o.wins, 2u);
    // One of the two wins recorded its units (3, the third row).
    EXPECT_TRUE(o.unitsRecorded);
    // The win with 0 units adds to no row, so index 2 is the only row set and every other row must
    // stay zero.
    std::array<std::uint64_t, kAddOnRows> rows{};
    rows[2] = 1;
    EXPECT_EQ(o.unitsByRow, rows);
    // Only checks that the estimator accepts this observation with default options; the numbers it
    // gives are checked in the next test.
    EXPECT_NO_THROW(estimate::ComputePosterior(o, {}));
}

TEST(SessionCountsTest, TypedModeTakesTheLastTypedSpins) {
    // The second Spins tap replaces the first rather than adding to it, so spins ends at 250 even
    // though a miss and a win came between them.
    const Session s = Make(SpinMode::Typed, {Tap(K::Spins, 0, 10), Tap(K::Miss), Tap(K::Win, 0),
                                             Tap(K::Spins, 0, 250), Tap(K::Big)});
    const estimate::Observation o = ObservationOf(s);
    EXPECT_EQ(o.spins, 250u);
    EXPECT_EQ(o.miss, 1u);
    EXPECT_EQ(o.big, 1u);
    EXPECT_EQ(o.wins, 1u);
    EXPECT_FALSE(o.unitsRecorded);  // the win's units were not written down
}

TEST(SessionCountsTest, WinsWithoutUnitsAddOnlyTheirLotteryEvidence) {
    // Two wins, the units of one recorded: the posterior is the lottery's for
    // both wins times the add-on width of the one with units.
    const Session s =
        Make(SpinMode::Taps, {Tap(K::Miss), Tap(K::Win, 2), Tap(K::Miss), Tap(K::Win)});
    const estimate::Posterior p = estimate::ComputePosterior(ObservationOf(s), {});
    // The expected sub posterior is each weight divided by the sum of all six; the sixth weight is
    // zero, so that setting must come out at 0.
    const double w[6] = {55. * 55 * 48,   79. * 79 * 20,   105. * 105 * 48,
                         127. * 127 * 20, 155. * 155 * 48, 0};
    double sum = 0;
    for (double x : w) sum += x;
    // The trace counts settings from 1 while the array counts from 0.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p.sub[i], w[i] / sum, 1e-12) << "setting " << i + 1;
}

// One row of the table: the events already in the session, the tap offered next, and the refusal
// expected for it, TapRefusal::None when it is accepted.
struct TapCase {
    const char* name;
    SpinMode mode;
    std::vector<Event> before;
    Event tap;
    TapRefusal expected;
};

TEST(SessionTapTest, RefusesTheTapsThatMakeCountsImpossible) {
    const TapCase cases[] = {
        {"a win with no miss", SpinMode::Taps, {}, Tap(K::Win, 1), TapRefusal::WinWithoutMiss},
        {"a win on a miss", SpinMode::Taps, {Tap(K::Miss)}, Tap(K::Win, 1), TapRefusal::None},
        {"a second win on one miss",
         SpinMode::Taps,
         {Tap(K::Miss), Tap(K::Win)},
         Tap(K::Win),
         TapRefusal::WinWithoutMiss},
        {"units no column grants",
         SpinMode::Taps,
         {Tap(K::Miss)},
         Tap(K::Win, 4),
         TapRefusal::UnitsNotGranted},
        {"29 units, the largest",
         SpinMode::Taps,
         {Tap(K::Miss)},
         Tap(K::Win, 29),
         TapRefusal::None},
        {"a typed count in taps mode",
         SpinMode::Taps,
         {},
         Tap(K::Spins, 0, 5),
         TapRefusal::SpinsInTapsMode},
        {"a role before any typed count",
         SpinMode::Typed,
         {},
         Tap(K::Big),
         TapRefusal::RolesAboveSpins},
        {"a role beyond the typed count",
         SpinMode::Typed,
         {Tap(K::Spins, 0, 1), Tap(K::Miss)},
         Tap(K::Cherry),
         TapRefusal::RolesAboveSpins},
        {"a role within the typed count",
         SpinMode::Typed,
         {Tap(K::Spins, 0, 2), Tap(K::Miss)},
         Tap(K::Cherry),
         TapRefusal::None},
        {"a typed count below the roles",
         SpinMode::Typed,
         {Tap(K::Spins, 0, 3), Tap(K::Miss), Tap(K::Miss)},
         Tap(K::Spins, 0, 1),
         TapRefusal::SpinsBelowRoles},
        {"a typed count above the largest",
         SpinMode::Typed,
         {},
         Tap(K::Spins, 0, 1'000'000'001),
         TapRefusal::SpinsOutOfRange},
        {"a time before 1970",
         SpinMode::Taps,
         {},
         [] {
             Event e = Tap(K::Big);
             // The time is the only change from an otherwise valid Big tap, so the refusal can
             // only come from the time check.
             e.at = -1;
             return e;
         }(),
         TapRefusal::TimeOutOfRange},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case goes through two paths that must agree: CheckTap on the tally of the earlier
        // events, and FirstBadEvent on the whole session with the tap appended.
        EXPECT_EQ(CheckTap(TallyOf(c.before), c.mode, c.tap), c.expected);
        Session s = Make(c.mode, c.before);
        s.events.push_back(c.tap);
        const std::optional<EventFault> bad = FirstBadEvent(s);
        if (c.expected == TapRefusal::None) {
            EXPECT_FALSE(bad);
        } else {
            ASSERT_TRUE(bad);
            // Every earlier event in each case is valid, so a refused tap is reported at index
            // before.size(), where it was appended.
            EXPECT_EQ(bad->index, c.before.size());
            EXPECT_EQ(bad->reason, c.expected);
        }
    }
}

TEST(SessionCombineTest, CombiningAddsCountsAndMatchesOneLongSession) {
    // Session a has 3 spins and 1 win, and session b has 3 spins and 2 wins; combined they must
    // equal the 6 spins and 3 wins of the joined event list.
    const std::vector<Event> a = {Tap(K::Big), Tap(K::Miss), Tap(K::Win, 3), Tap(K::Cherry)};
    const std::vector<Event> b = {Tap(K::Miss), Tap(K::Win), Tap(K::Miss), Tap(K::Win, 1),
                                  Tap(K::Reg)};
    std::vector<Event> both = a;
    both.insert(both.end(), b.begin(), b.end());
    const estimate::Observation combined =
        Combine({ObservationOf(Make(SpinMode::Taps, a)), ObservationOf(Make(SpinMode::Taps, b))});
    const estimate::Observation whole = ObservationOf(Make(SpinMode::Taps, both));
    EXPECT_EQ(combined.spins, whole.spins);
    EXPECT_EQ(combined.wins, whole.wins);
    EXPECT_EQ(combined.unitsByRow, whole.unitsByRow);
    const estimate::Posterior pc = estimate::ComputePosterior(combined, {});
    const estimate::Posterior pw = estimate::ComputePosterior(whole, {});
    // The posteriors are compared as well as the counts, so any combined field that is not
    // compared above still has to give the same estimate.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(pc.main[i], pw.main[i], 1e-12);
        EXPECT_NEAR(pc.sub[i], pw.sub[i], 1e-12);
    }
    // A session with no units beside one with units: the units stay used.
    const estimate::Observation mixed =
        Combine({ObservationOf(Make(SpinMode::Taps, {Tap(K::Miss), Tap(K::Win)})),
                 ObservationOf(Make(SpinMode::Taps, {Tap(K::Miss), Tap(K::Win, 5)}))});
    // The first session's win has no units, but that must not clear the flag set by the second
    // session's win.
    EXPECT_TRUE(mixed.unitsRecorded);
    EXPECT_EQ(mixed.wins, 2u);
    EXPECT_EQ(mixed.unitsByRow[3], 1u);
    // Typed sessions add their typed spins.
    const estimate::Observation typed =
        Combine({ObservationOf(Make(SpinMode::Typed, {Tap(K::Spins, 0, 100)})),
                 ObservationOf(Make(SpinMode::Typed, {Tap(K::Spins, 0, 250), Tap(K::Big)}))});
    // Across sessions the typed counts add up, 100 + 250 = 350, while inside one session the last
    // typed count replaces the earlier ones.
    EXPECT_EQ(typed.spins, 350u);
}

TEST(SessionCombineTest, SameMachineAndDayByTrimmedNameAndDate) {
    Session a = Make(SpinMode::Taps, {}), b = a;
    a.name = "駅前 123番台";
    b.name = " 駅前 123番台\t";
    // The names differ only by a leading space and a trailing tab, so they must compare equal; a
    // changed date or a one-character change in the name must not.
    EXPECT_TRUE(SameMachineAndDay(a, b));
    b.date = "2026-12-14";
    EXPECT_FALSE(SameMachineAndDay(a, b));
    b.date = a.date;
    b.name = "駅前 124番台";
    EXPECT_FALSE(SameMachineAndDay(a, b));
}

TEST(SessionFieldsTest, DatesIdsAndText) {
    // Leap days are valid in 2024 and in 2000, a century year divisible by 400, while 1900 and
    // 2023 are refused; year 0001 is accepted.
    for (const char* good : {"2026-12-13", "2024-02-29", "2000-02-29", "0001-01-01"})
        EXPECT_TRUE(IsValidDate(good)) << good;
    for (const char* bad : {"2026-13-01", "2026-00-10", "2023-02-29", "1900-02-29", "2026-04-31",
                            "2026-1-01", "2026/12/13", "２０２６-12-13", "2026-12-13T00:00"})
        EXPECT_FALSE(IsValidDate(bad)) << bad;
    // Each 64-bit half is written as 16 lowercase, zero-padded hex digits, the first argument
    // first, 32 characters in all.
    EXPECT_EQ(MakeId(0x0123456789abcdefULL, 0xfedcba9876543210ULL),
              "0123456789abcdeffedcba9876543210");
    EXPECT_TRUE(IsValidId(MakeId(~0ULL, 0)));
    // Uppercase hex and a length of 31 are both refused, even though the characters are hex
    // digits.
    EXPECT_FALSE(IsValidId("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(IsValidId("0123456789abcdef0123456789abcde"));
    // Code points are counted, not bytes: 3 + 3 + 1 + 4 = 11 bytes give 4; ill-formed UTF-8 gives
    // a value that tests false.
    EXPECT_EQ(CodePoints("駅前a😀"), 4u);
    EXPECT_FALSE(CodePoints("\xC0\x80"));          // an overlong NUL
    EXPECT_FALSE(CodePoints("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(CodePoints("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(CodePoints("\xE3\x81"));          // cut short
}

}  // namespace
}  // namespace zq::records
