// Counting sessions for the page: the export document read and written, the
// taps of the open session checked and tallied, events turned into the
// estimator's counts and several sessions combined, all by the records
// library the desktop uses. The page keeps the sessions in IndexedDB and
// moves text in and out; every rule is here.
#include <emscripten.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert.h"
#include "engine/json_writer.h"
#include "engine/tables.h"
#include "estimate/estimate.h"
#include "posterior_json.h"
#include "records/json_format.h"
#include "records/session.h"

namespace {

using namespace zq::records;
using zq::JsonWriter;
using zq::estimate::Observation;

std::string result;

// The open session and the totals of its events, kept as taps arrive.
Session openSession;
Tally tally;

const char* Answer(const JsonWriter& w) {
    result = w.Text();
    return result.c_str();
}

const char* Error(const std::string& message) {
    JsonWriter w;
    w.BeginObject().Key("error").String(message).EndObject();
    return Answer(w);
}

void WriteCounts(JsonWriter& w, const Observation& obs, std::uint64_t coin15) {
    w.Key("counts").BeginObject();
    w.Key("spins").UInt(obs.spins);
    w.Key("big").UInt(obs.big);
    w.Key("reg").UInt(obs.reg);
    w.Key("replay").UInt(obs.replay);
    w.Key("cherry").UInt(obs.cherry);
    w.Key("miss").UInt(obs.miss);
    w.Key("coin15").UInt(coin15);
    w.Key("wins").UInt(obs.wins);
    w.Key("units_by_row").BeginArray();
    for (const std::uint64_t n : obs.unitsByRow) w.UInt(n);
    w.EndArray();
    w.EndObject();
}

std::uint64_t Coin15(const Tally& t) {
    return t.Count(EventKind::Coin15);
}

ImportResult Read(const char* bytes, std::size_t length) {
    return ReadSessions(std::string_view(bytes, length));
}

// A tap as the page describes it; nullopt for a kind or value the format
// does not have (the page sends only its own buttons' kinds).
std::optional<Event> TapOf(const char* kind, int units, const char* valueText, double at) {
    const std::optional<EventKind> k = KindFromName(kind);
    if (!k) return std::nullopt;
    Event e;
    e.kind = *k;
    e.at = static_cast<std::int64_t>(at);
    if (e.kind == EventKind::Win) e.units = units;
    if (e.kind == EventKind::Spins) {
        const std::string_view v(valueText);
        const auto r = std::from_chars(v.data(), v.data() + v.size(), e.value);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
    }
    return e;
}

}  // namespace

extern "C" {

// The estimate of `obs` written into `w` (counts and posterior), or false
// when the estimator refuses the counts (its message in `error`). Only this
// function catches, so that the rest of the module keeps no cost of it.
bool zq_records_posterior(const Observation& obs, std::uint64_t coin15, JsonWriter& w,
                          std::string& error) {
    try {
        const zq::estimate::Posterior post =
            zq::estimate::ComputePosterior(obs, zq::estimate::Prior{});
        WriteCounts(w, obs, coin15);
        zq::web::WritePosterior(w, post);
        return true;
    } catch (const zq::estimate::InputError& e) {
        error = e.what();
        return false;
    }
}

}  // extern "C"

namespace {

const char* Estimate(const Observation& obs, std::uint64_t coin15, bool sameMachineAndDay) {
    JsonWriter w;
    std::string error;
    w.BeginObject();
    if (!zq_records_posterior(obs, coin15, w, error)) return Error(error);
    w.Key("same_machine_and_day").Bool(sameMachineAndDay);
    w.EndObject();
    return Answer(w);
}

const char* EstimateOpen() {
    return Estimate(ObservationOf(openSession.spinMode, tally), Coin15(tally), true);
}

}  // namespace

extern "C" {

// The units a ゼル当選 can grant, as a JSON array: the add-on table's rows.
EMSCRIPTEN_KEEPALIVE const char* zq_records_units() {
    JsonWriter w;
    w.BeginArray();
    for (const int u : zq::kAddOnUnits) w.Int(u);
    w.EndArray();
    return Answer(w);
}

// An export document read and checked whole: the document as written back
// by the library, or {"error": a Japanese sentence} and nothing of it.
EMSCRIPTEN_KEEPALIVE const char* zq_records_read(const char* bytes, std::size_t length) {
    const ImportResult r = Read(bytes, length);
    if (r.error) return Error(DescribeJa(*r.error));
    result = WriteSessions(r.sessions, 0);
    return result.c_str();
}

// The export text of the page's document, checked as an import would check
// it: {"text": the document} or {"error"}.
EMSCRIPTEN_KEEPALIVE const char* zq_records_write(const char* bytes, std::size_t length,
                                                  double exportedMs) {
    const ImportResult r = Read(bytes, length);
    if (r.error) return Error(DescribeJa(*r.error));
    JsonWriter w;
    w.BeginObject().Key("text").String(
        WriteSessions(r.sessions, static_cast<std::int64_t>(exportedMs)));
    w.EndObject();
    return Answer(w);
}

// The sessions of a document combined into one estimate: counts, posterior
// and whether they are all of one machine and day; or {"error"}.
EMSCRIPTEN_KEEPALIVE const char* zq_records_estimate(const char* bytes, std::size_t length) {
    const ImportResult r = Read(bytes, length);
    if (r.error) return Error(DescribeJa(*r.error));
    std::vector<Observation> parts;
    std::uint64_t coin15 = 0;
    bool same = true;
    for (const Session& s : r.sessions) {
        parts.push_back(ObservationOf(s));
        coin15 += Coin15(TallyOf(s.events));
        same = same && SameMachineAndDay(r.sessions.front(), s);
    }
    return Estimate(Combine(parts), coin15, same);
}

// Opens the one session of a document for counting; answers its estimate.
EMSCRIPTEN_KEEPALIVE const char* zq_count_open(const char* bytes, std::size_t length) {
    ImportResult r = Read(bytes, length);
    if (r.error) return Error(DescribeJa(*r.error));
    if (r.sessions.size() != 1) return Error("セッションが1つではありません");
    openSession = std::move(r.sessions.front());
    tally = TallyOf(openSession.events);
    return EstimateOpen();
}

// Whether a tap may be counted now: "" or a short Japanese reason.
// kind: the format's name ("big" ... "spins"); units: a win's units, 0 when
// not recorded; value: a typed spin count in plain digits; at: ms since 1970.
EMSCRIPTEN_KEEPALIVE const char* zq_count_check(const char* kind, int units, const char* value,
                                                double at) {
    const std::optional<Event> e = TapOf(kind, units, value, at);
    if (!e) {
        result = "このタップは数えられません";
        return result.c_str();
    }
    const TapRefusal refusal = CheckTap(tally, openSession.spinMode, *e);
    result = refusal == TapRefusal::None ? std::string() : RefusalJa(refusal);
    return result.c_str();
}

// Counts a tap that zq_count_check accepted (one it refuses is not counted
// and answers the reason as an error); answers the new estimate.
EMSCRIPTEN_KEEPALIVE const char* zq_count_push(const char* kind, int units, const char* value,
                                               double at) {
    const std::optional<Event> e = TapOf(kind, units, value, at);
    if (!e) return Error("このタップは数えられません");
    const TapRefusal refusal = CheckTap(tally, openSession.spinMode, *e);
    if (refusal != TapRefusal::None) return Error(RefusalJa(refusal));
    Apply(tally, *e);
    openSession.events.push_back(*e);
    return EstimateOpen();
}

// Takes back the last tap of the open session (none left: nothing changes);
// answers the new estimate.
EMSCRIPTEN_KEEPALIVE const char* zq_count_pop() {
    if (!openSession.events.empty()) {
        openSession.events.pop_back();
        tally = TallyOf(openSession.events);
    }
    return EstimateOpen();
}

// A spin count typed from the machine's display (full-width digits and digit
// grouping as a phone keyboard gives them): {"value"} or {"error"}.
EMSCRIPTEN_KEEPALIVE const char* zq_count_spins_text(const char* text) {
    const std::string s = zq::NormalizeNumberText(text);
    std::uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v > kMaxTypedSpins)
        return Error("回転数は 0 から 1000000000 までの整数で入力してください");
    JsonWriter w;
    w.BeginObject().Key("value").UInt(v).EndObject();
    return Answer(w);
}

}  // extern "C"
