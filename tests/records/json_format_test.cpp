// The export document: what is written reads back the same, the phone's
// export reads as documented, and every kind of bad file is refused whole
// with the fault named (code, key, session and event).
#include "records/json_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zq::records {
namespace {

// Every bad case below is made by editing this one session, so its event indices are fixed: event
// 2 is a win of 3 units and event 4 a win whose units are null. In taps mode each win here follows
// a miss, so wins never outnumber misses and the text reads without error.
const std::string kSession =
    R"({"id": "3f2a9c0e5b7d41a8a1c2e4f6b8d0a2c4", "name": "駅前ホール 123番台",
  "date": "2026-12-13", "spinMode": "taps", "notes": "",
  "events": [{"at": 1797182535120, "kind": "big"}, {"at": 1797182536002, "kind": "miss"},
             {"at": 1797182536480, "kind": "win", "units": 3}, {"at": 1797182539000, "kind": "miss"},
             {"at": 1797182539400, "kind": "win", "units": null}]})";

// The sessions text is pasted between the brackets as given, so Doc("") yields an empty sessions
// array and Doc(a + "," + b) yields two sessions.
std::string Doc(const std::string& sessions) {
    return R"({"format": "zqsim-sessions", "version": 1, "exported": "2026-12-13T21:40:05Z",
               "sessions": [)" +
           sessions + "]}";
}

// `base` with `from` replaced by `to` (which must occur).
std::string Edited(const std::string& from, const std::string& to,
                   const std::string& base = kSession) {
    std::string s = base;
    // Only the first occurrence is replaced, so each `from` is chosen to occur once in `base`,
    // such as the id prefix or the name.
    const std::size_t at = s.find(from);
    // A missing `from` records a non-fatal failure and returns `base` unchanged, so the calling
    // case still runs but is flagged.
    if (at == std::string::npos)
        ADD_FAILURE() << "no " << from;
    else
        s.replace(at, from.size(), to);
    return s;
}

std::string ReadFixture(const char* name) {
    // Binary mode keeps the fixture's bytes exactly. A missing file gives an empty string, which
    // the callers' checks on `r.error` then report.
    std::ifstream in(std::string(ZQ_RECORDS_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SessionsReadTest, ReadsTheDocumentedExample) {
    // The expected values mirror kSession, so this fixture and the bad cases describe the same
    // session.
    const ImportResult r = ReadSessions(ReadFixture("example.json"));
    ASSERT_FALSE(r.error) << DescribeJa(*r.error);
    ASSERT_EQ(r.sessions.size(), 1u);
    const Session& s = r.sessions[0];
    EXPECT_EQ(s.id, "3f2a9c0e5b7d41a8a1c2e4f6b8d0a2c4");
    EXPECT_EQ(s.name, "駅前ホール 123番台");
    EXPECT_EQ(s.date, "2026-12-13");
    EXPECT_EQ(s.spinMode, SpinMode::Taps);
    ASSERT_EQ(s.events.size(), 5u);
    EXPECT_EQ(s.events[0].at, 1797182535120);
    EXPECT_EQ(s.events[2].kind, EventKind::Win);
    EXPECT_EQ(s.events[2].units, 3);
    EXPECT_EQ(s.events[4].units, 0);  // null: not recorded
}

TEST(SessionsReadTest, WhatIsWrittenReadsBackTheSame) {
    // Every kind, text that needs escapes, both modes, an empty session.
    const ImportResult r = ReadSessions(ReadFixture("typed.json"));
    ASSERT_FALSE(r.error) << DescribeJa(*r.error);
    ASSERT_EQ(r.sessions.size(), 2u);
    EXPECT_EQ(r.sessions[0].name, "aé😀\"");
    EXPECT_EQ(r.sessions[0].notes, "line\nline\t\"q\"");
    const std::string written = WriteSessions(r.sessions, 1797182535120);
    // Only the date part of the stamp is checked; the exact time of day is pinned in
    // TimesInIsoUtc.
    EXPECT_NE(written.find("\"exported\": \"2026-12-13T"), std::string::npos) << written;
    const ImportResult again = ReadSessions(written);
    ASSERT_FALSE(again.error) << DescribeJa(*again.error);
    EXPECT_EQ(again.sessions, r.sessions);
    EXPECT_EQ(WriteSessions(again.sessions, 1797182535120), written);
}

TEST(SessionsReadTest, TextEscapesDecodeToUtf8) {
    // The surrogate pair must combine into one four-byte UTF-8 character, and the escapes `\/` and
    // `\\` must decode to a slash and a backslash.
    const ImportResult r = ReadSessions(Doc(
        Edited(R"("name": "駅前ホール 123番台")", R"("name": "\u99c5\u524d \ud83d\ude00 \/\\")")));
    ASSERT_FALSE(r.error) << DescribeJa(*r.error);
    EXPECT_EQ(r.sessions[0].name, "駅前 😀 /\\");
}

TEST(SessionsReadTest, ByteOrderMarkAndUnknownKeysAreAccepted) {
    // The three bytes are the UTF-8 byte order mark. The unknown key "colour" holds an object and
    // an array with null, which must be skipped without error.
    const std::string doc =
        "\xEF\xBB\xBF" +
        Doc(Edited(R"("notes": "")", R"("notes": "", "colour": {"x": [1, null]})"));
    const ImportResult r = ReadSessions(doc);
    EXPECT_FALSE(r.error);
}

// `field` is empty when the fault is not tied to a key. `session` and `event` are zero-based
// indices, left empty when the fault lies outside any session or event.
struct BadCase {
    const char* name;
    std::string text;
    ImportErrorCode code;
    const char* field;
    std::optional<std::size_t> session, event;
};

TEST(SessionsReadTest, RefusesBadFilesWhole) {
    using C = ImportErrorCode;
    // Notable limits: the long name is 196 'x' plus five characters, 201 in all, so the limit
    // counts characters, not bytes. Thirty nines overflow a 64-bit integer and must be BadValue,
    // not a parse failure. Removing `, "units": null` is MissingKey, so a key present with null
    // counts as present. The same id twice is blamed on index 1, the later session.
    const BadCase cases[] = {
        {"empty", "", C::NotJson, "", {}, {}},
        {"not JSON at all", "hello", C::NotJson, "", {}, {}},
        {"a trailing comma", Doc(kSession + ","), C::NotJson, "", {}, {}},
        {"text after the document", Doc(kSession) + "x", C::NotJson, "", {}, {}},
        {"latin-1 bytes", Doc(Edited("駅前", "\xE9")), C::NotUtf8, "", {}, {}},
        {"a lone surrogate escape", Doc(Edited("駅前", "\\ud800")), C::NotJson, "", {}, {}},
        {"a raw control character in a string",
         Doc(Edited("駅前", "\x01")),
         C::NotJson,
         "",
         {},
         {}},
        {"an array", "[1, 2]", C::NotThisFormat, "", {}, {}},
        {"another format", R"({"format": "other", "version": 1})", C::NotThisFormat, "", {}, {}},
        {"no format, broken sessions",
         R"({"version": 1, "sessions": 5})",
         C::NotThisFormat,
         "",
         {},
         {}},
        {"version 2",
         R"({"format": "zqsim-sessions", "version": 2, "exported": "", "sessions": []})",
         C::UnknownVersion,
         "version",
         {},
         {}},
        {"version 1.5",
         R"({"format": "zqsim-sessions", "version": 1.5, "exported": "", "sessions": []})",
         C::UnknownVersion,
         "version",
         {},
         {}},
        {"version as text",
         R"({"format": "zqsim-sessions", "version": "1", "exported": "", "sessions": []})",
         C::WrongType,
         "version",
         {},
         {}},
        {"no sessions key",
         R"({"format": "zqsim-sessions", "version": 1, "exported": ""})",
         C::MissingKey,
         "sessions",
         {},
         {}},
        {"no sessions", Doc(""), C::BadValue, "sessions", {}, {}},
        {"a key twice",
         Doc(Edited(R"("notes": "")", R"("notes": "", "notes": "x")")),
         C::DuplicateKey,
         "notes",
         0,
         {}},
        {"no id",
         Doc(Edited(R"("id": "3f2a9c0e5b7d41a8a1c2e4f6b8d0a2c4", )", "")),
         C::MissingKey,
         "id",
         0,
         {}},
        {"an id in capitals", Doc(Edited("3f2a9c0e", "3F2A9C0E")), C::BadValue, "id", 0, {}},
        {"the same id twice", Doc(kSession + "," + kSession), C::DuplicateId, "id", 1, {}},
        {"a name of 201 characters",
         Doc(Edited("駅前ホール 123番台", std::string(196, 'x') + "ホール 1")),
         C::BadValue,
         "name",
         0,
         {}},
        {"a name with a control character",
         Doc(Edited("駅前", "\\u0007")),
         C::BadValue,
         "name",
         0,
         {}},
        {"the 30th of February",
         Doc(Edited("2026-12-13", "2026-02-30")),
         C::BadValue,
         "date",
         0,
         {}},
        {"an unknown spin mode",
         Doc(Edited(R"("taps")", R"("auto")")),
         C::BadValue,
         "spinMode",
         0,
         {}},
        {"events not an array",
         Doc(Edited(R"("events": [)", R"("events": 3, "x": [)")),
         C::WrongType,
         "events",
         0,
         {}},
        {"an event without a time",
         Doc(Edited(R"({"at": 1797182536002, "kind": "miss"})", R"({"kind": "miss"})")),
         C::MissingKey, "at", 0, 1},
        {"a negative time", Doc(Edited("1797182536002", "-1")), C::BadValue, "at", 0, 1},
        {"a fractional time", Doc(Edited("1797182536002", "1797182536002.5")), C::BadValue, "at", 0,
         1},
        {"a time past 2^53 - 1", Doc(Edited("1797182536002", "9007199254740992")), C::BadValue,
         "at", 0, 1},
        {"a time of 30 digits", Doc(Edited("1797182536002", std::string(30, '9'))), C::BadValue,
         "at", 0, 1},
        {"a time as text", Doc(Edited("1797182536002", "\"1797182536002\"")), C::WrongType, "at", 0,
         1},
        {"an unknown kind", Doc(Edited(R"("kind": "big")", R"("kind": "jackpot")")), C::UnknownKind,
         "kind", 0, 0},
        {"a win without units", Doc(Edited(R"(, "units": null)", "")), C::MissingKey, "units", 0,
         4},
        {"4 units", Doc(Edited(R"("units": 3)", R"("units": 4)")), C::UnitsNotGranted, "units", 0,
         2},
        {"0 units", Doc(Edited(R"("units": 3)", R"("units": 0)")), C::UnitsNotGranted, "units", 0,
         2},
        {"negative units", Doc(Edited(R"("units": 3)", R"("units": -3)")), C::BadValue, "units", 0,
         2},
        {"units as text", Doc(Edited(R"("units": 3)", R"("units": "3")")), C::WrongType, "units", 0,
         2},
        {"a win before any miss",
         Doc(Edited(R"({"at": 1797182535120, "kind": "big"})",
                    R"({"at": 1797182535120, "kind": "win", "units": 1})")),
         C::ImpossibleCounts, "events", 0, 0},
        {"typed spins in taps mode",
         Doc(Edited(R"("kind": "big"})", R"("kind": "spins", "value": 10})")), C::ImpossibleCounts,
         "events", 0, 0},
        {"typed mode, roles before the spins", Doc(Edited(R"("taps")", R"("typed")")),
         C::ImpossibleCounts, "events", 0, 0},
        {"a typed value missing", Doc(Edited(R"("kind": "big"})", R"("kind": "spins"})")),
         C::MissingKey, "value", 0, 0},
        {"a fault in the second session",
         Doc(kSession + "," + Edited("2026-12-13", "2026-12-32", Edited("3f2a9c0e", "00000000"))),
         C::BadValue,
         "date",
         1,
         {}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult r = ReadSessions(c.text);
        // ASSERT returns from the whole test, so the first accepted case stops the rest of the
        // list.
        ASSERT_TRUE(r.error) << "accepted";
        // Refusal is whole: no session is returned even when earlier sessions were valid.
        EXPECT_TRUE(r.sessions.empty());
        EXPECT_EQ(r.error->code, c.code) << DescribeJa(*r.error);
        EXPECT_EQ(r.error->field, c.field);
        EXPECT_EQ(r.error->session, c.session);
        EXPECT_EQ(r.error->event, c.event);
        // Every error code reached here must have a non-empty Japanese message.
        EXPECT_FALSE(DescribeJa(*r.error).empty());
    }
}

TEST(SessionsReadTest, HostileSizesAndDepths) {
    // Larger than 8 MiB: refused before reading.
    EXPECT_EQ(ReadSessions(std::string(kMaxDocumentBytes + 1, ' ')).error->code,
              ImportErrorCode::TooLarge);
    // Nesting far beyond the format's: a syntax fault, not a stack overflow.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // One hundred thousand nested arrays must come back as an ordinary error rather than
    // exhausting the stack.
    EXPECT_EQ(ReadSessions(deep).error->code, ImportErrorCode::NotJson);
    const std::string deepKey =
        Doc(Edited(R"("notes": "")",
                   R"("notes": "", "x": )" + std::string(5000, '[') + std::string(5000, ']')));
    // Deep nesting under an unknown key is refused too, even though unknown keys are otherwise
    // skipped.
    EXPECT_EQ(ReadSessions(deepKey).error->code, ImportErrorCode::NotJson);
    // 1,001 sessions: too many, named so.
    std::string many;
    // i runs from 0 to 1000 inclusive, 1001 sessions in all.
    for (int i = 0; i <= 1000; ++i) {
        if (i) many += ",";
        // Each copy gets its own id from MakeId, so DuplicateId cannot fire before the count limit
        // is reached.
        many += Edited("3f2a9c0e5b7d41a8a1c2e4f6b8d0a2c4", MakeId(0, static_cast<unsigned>(i)));
    }
    const ImportResult r = ReadSessions(Doc(many));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, ImportErrorCode::TooMany);
    // Index 1000, the 1001st session, is the first one past the limit.
    EXPECT_EQ(r.error->session, 1000u);
}

TEST(SessionsReadTest, JapaneseMessagesNameWhereTheFaultIs) {
    const ImportResult units = ReadSessions(Doc(Edited(R"("units": 3)", R"("units": 4)")));
    // Messages count from one: session index 0 is shown as 1, and event index 2, the win of 4
    // units, is shown as tap 3.
    EXPECT_EQ(DescribeJa(*units.error),
              "セッション 1 のタップ 3: ゼル当選の連数 (「4」) はどの上乗せ表にもありません。");
    const ImportResult version = ReadSessions(
        R"({"format": "zqsim-sessions", "version": 7, "exported": "", "sessions": []})");
    EXPECT_EQ(DescribeJa(*version.error), "このファイルの版 (「7」) には対応していません。");
    const ImportResult win =
        ReadSessions(Doc(Edited(R"({"at": 1797182535120, "kind": "big"})",
                                R"({"at": 1797182535120, "kind": "win", "units": 1})")));
    // Event 0 is now a win with no miss before it, so the count check fails at tap 1.
    EXPECT_EQ(DescribeJa(*win.error),
              "セッション 1 のタップ 1: ゼル当選がハズレの回数を超えます。");
}

TEST(SessionsWriteTest, TimesInIsoUtc) {
    // The cases cover the epoch, a leap day and kMaxAt, whose year has six digits, so years are
    // not limited to four.
    EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(IsoUtc(1797182405000), "2026-12-13T17:20:05Z");
    EXPECT_EQ(IsoUtc(951782400000), "2000-02-29T00:00:00Z");
    EXPECT_EQ(IsoUtc(kMaxAt), "287396-10-12T08:59:00Z");
}

}  // namespace
}  // namespace zq::records
