// 設定判別 for the page: the estimator's inputs as the user types them, and
// the posterior over the settings. The page sets each field's text, then asks
// for the result; every check and every figure is the estimator's.
#include <emscripten.h>

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/convert.h"
#include "engine/tables.h"
#include "estimate/estimate.h"
#include "estimate/spins_needed.h"
#include "json_writer.h"

namespace {

using namespace zq::estimate;

// The fields, by number: the counts, whether units were recorded, the wins
// per add-on row, the prior weights.
enum Field : int {
    kSpins = 0,
    kBig,
    kReg,
    kReplay,
    kCherry,
    kMiss,
    kWins,
    kUnitsRecorded,
    kUnitsFirst,                                     // one per row of the add-on table
    kPriorMainFirst = kUnitsFirst + zq::kAddOnRows,  // 6 weights
    kPriorSubFirst = kPriorMainFirst + zq::kSettingCount,
    kFieldCount = kPriorSubFirst + zq::kSettingCount,
};

// The counts' names, in the order of their fields (kSpins ... kWins); an
// error names its field by these, and the page reads them from
// zq_estimate_fields.
constexpr std::array<const char*, kUnitsRecorded> kCountNames = {"spins",  "big",  "reg", "replay",
                                                                 "cherry", "miss", "wins"};

std::array<std::string, kFieldCount> texts = [] {
    std::array<std::string, kFieldCount> t;
    t.fill("0");
    for (int i = 0; i < zq::kSettingCount; ++i)
        t[kPriorMainFirst + i] = t[kPriorSubFirst + i] = "1";
    return t;
}();

std::string result;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A count as the user typed it: whole decimal digits; empty counts as 0.
std::uint64_t Count(int field, const char* name) {
    const std::string_view s = Trim(texts[field]);
    if (s.empty()) return 0;
    std::uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        throw InputError(name, std::string(s) + " is above the largest count");
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw InputError(name, "「" + std::string(s) + "」 is not a whole number");
    return v;
}

double Weight(int field, const char* name) {
    double v = 0;
    if (!zq::TryToDouble(Trim(texts[field]), v))
        throw InputError(name, "「" + texts[field] + "」 is not a number");
    return v;
}

void WriteDist(zq::web::JsonWriter& w, const char* key, const Dist& d) {
    w.Key(key).BeginArray();
    for (const double p : d) w.Number(p);
    w.EndArray();
}

void WriteNeeded(zq::web::JsonWriter& w, const char* key, const std::optional<std::uint64_t>& n) {
    w.Key(key).String(SpinsNeededText(n));
}

}  // namespace

extern "C" {

// The fields as the page lays them out, JSON: {"counts": [{"name", "field"}]
// in the order of their fields, "units_recorded", "units_first",
// "prior_main_first", "prior_sub_first", "field_count": field numbers;
// "units": the add-on rows' units (1, 2, 3, 5, ...), one field each;
// "settings": the settings' names}.
EMSCRIPTEN_KEEPALIVE const char* zq_estimate_fields() {
    static std::string text;
    zq::web::JsonWriter w;
    w.BeginObject();
    w.Key("counts").BeginArray();
    for (int field = kSpins; field < kUnitsRecorded; ++field) {
        w.BeginObject();
        w.Key("name").String(kCountNames[static_cast<std::size_t>(field)]);
        w.Key("field").Int(field);
        w.EndObject();
    }
    w.EndArray();
    w.Key("units_recorded").Int(kUnitsRecorded);
    w.Key("units_first").Int(kUnitsFirst);
    w.Key("prior_main_first").Int(kPriorMainFirst);
    w.Key("prior_sub_first").Int(kPriorSubFirst);
    w.Key("field_count").Int(kFieldCount);
    w.Key("units").BeginArray();
    for (const int units : zq::kAddOnUnits) w.Int(units);
    w.EndArray();
    w.Key("settings").BeginArray();
    for (const std::string_view name : zq::kSettingNames) w.String(name);
    w.EndArray();
    w.EndObject();
    text = w.Text();
    return text.c_str();
}

// Sets the text of one field (numbered as in Field above).
EMSCRIPTEN_KEEPALIVE void zq_estimate_set(int field, const char* text) {
    if (field >= 0 && field < kFieldCount) texts[field] = text;
}

// The estimate from the fields. JSON: {"error": {"field", "message"}} for bad
// input, else {"main": [6], "sub": [6], "pairs": [[6] x 6], "top_main",
// "top_sub"} (indices 0..5), with "needed": {"main90", "main95", "sub90",
// "sub95"} (the further spins as the player reads them) when withNeeded is
// set.
EMSCRIPTEN_KEEPALIVE const char* zq_estimate_compute(int withNeeded) {
    zq::web::JsonWriter w;
    try {
        Observation obs;
        obs.spins = Count(kSpins, kCountNames[kSpins]);
        obs.big = Count(kBig, kCountNames[kBig]);
        obs.reg = Count(kReg, kCountNames[kReg]);
        obs.replay = Count(kReplay, kCountNames[kReplay]);
        obs.cherry = Count(kCherry, kCountNames[kCherry]);
        obs.miss = Count(kMiss, kCountNames[kMiss]);
        obs.wins = Count(kWins, kCountNames[kWins]);
        obs.unitsRecorded = Trim(texts[kUnitsRecorded]) == "1";
        if (obs.unitsRecorded)
            for (int row = 0; row < zq::kAddOnRows; ++row)
                obs.unitsByRow[static_cast<std::size_t>(row)] = Count(kUnitsFirst + row, "units");
        Prior prior;
        for (int i = 0; i < zq::kSettingCount; ++i) {
            prior.main[static_cast<std::size_t>(i)] = Weight(kPriorMainFirst + i, "prior-main");
            prior.sub[static_cast<std::size_t>(i)] = Weight(kPriorSubFirst + i, "prior-sub");
        }
        const Posterior post = ComputePosterior(obs, prior);
        w.BeginObject();
        WriteDist(w, "main", post.main);
        WriteDist(w, "sub", post.sub);
        w.Key("pairs").BeginArray();
        for (const Dist& row : post.pairs) {
            w.BeginArray();
            for (const double p : row) w.Number(p);
            w.EndArray();
        }
        w.EndArray();
        w.Key("top_main").Int(post.topMain);
        w.Key("top_sub").Int(post.topSub);
        if (withNeeded) {
            const SpinsNeeded n = ComputeSpinsNeeded(obs, post);
            w.Key("needed").BeginObject();
            WriteNeeded(w, "main90", n.main90);
            WriteNeeded(w, "main95", n.main95);
            WriteNeeded(w, "sub90", n.sub90);
            WriteNeeded(w, "sub95", n.sub95);
            w.EndObject();
        }
        w.EndObject();
    } catch (const InputError& e) {
        w.Clear();
        w.BeginObject().Key("error").BeginObject();
        w.Key("field").String(e.Field()).Key("message").String(e.what());
        w.EndObject().EndObject();
    }
    result = w.Text();
    return result.c_str();
}

}  // extern "C"
