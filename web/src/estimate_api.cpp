// 設定判別 for the page: the estimator's inputs as the user types them, and
// the posterior over the settings. The page sets each field's text, then asks
// for the result; every check and every figure is the estimator's.
#include <emscripten.h>

#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json_writer.h"
#include "engine/tables.h"
#include "estimate/estimate.h"
#include "estimate/fit.h"
#include "estimate/input.h"
#include "estimate/spins_needed.h"
#include "posterior_json.h"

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

// The field's number on the page.
int FieldNumber(FieldId f) {
    switch (f.kind) {
        case FieldId::Kind::Count:
            return kSpins + f.index;
        case FieldId::Kind::Units:
            return kUnitsFirst + f.index;
        case FieldId::Kind::PriorMain:
            return kPriorMainFirst + f.index;
        case FieldId::Kind::PriorSub:
            break;
    }
    return kPriorSubFirst + f.index;
}

// The fields' texts as the estimator's input layer reads them.
InputTexts Texts() {
    InputTexts t;
    for (int i = 0; i < kCountFieldCount; ++i)
        t.counts[static_cast<std::size_t>(i)] = texts[kSpins + i];
    t.unitsRecorded = texts[kUnitsRecorded] == "1";
    for (int row = 0; row < zq::kAddOnRows; ++row)
        t.units[static_cast<std::size_t>(row)] = texts[kUnitsFirst + row];
    for (int i = 0; i < zq::kSettingCount; ++i) {
        t.priorMain[static_cast<std::size_t>(i)] = texts[kPriorMainFirst + i];
        t.priorSub[static_cast<std::size_t>(i)] = texts[kPriorSubFirst + i];
    }
    return t;
}

void WriteFields(zq::JsonWriter& w, const char* key, const std::vector<FieldId>& fields) {
    w.Key(key).BeginArray();
    for (const FieldId& f : fields) w.Int(FieldNumber(f));
    w.EndArray();
}

// Units typed while 上乗せを記録した is not ticked: the estimate leaves them
// out, and the page says so.
bool UnitsTypedButLeftOut(const InputTexts& t) {
    if (t.unitsRecorded) return false;
    for (const std::string& text : t.units) {
        std::uint64_t n = 0;
        bool tooLarge = false;
        if (!ReadCount(text, n, tooLarge) || n != 0) return true;
    }
    return false;
}

void WriteNeeded(zq::JsonWriter& w, const char* key, const std::optional<std::uint64_t>& n) {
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
    zq::JsonWriter w;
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

// The estimate from the fields. JSON: {"error": {"reason", "fields",
// "marked", "message"}} for bad input (the first problem's reason code, its
// field numbers, the numbers of every field to mark, the message in
// Japanese), else {"main": [6], "sub": [6], "pairs": [[6] x 6], "top_main",
// "top_sub" (indices 0..5), "no_data" (no spin counted yet: the posterior
// is the prior), "units_left_out" (units typed but not recorded, so not
// used), "top_settings": {"main", "sub"} (every setting sharing the top, none
// without data), "top_text": {"main", "sub"} (the answer in words), "fit":
// {"p_value", "plausible", "worst", "text"}}, with "needed": {"main90",
// "main95", "sub90", "sub95"} (the further spins as the player reads them)
// when withNeeded is set.
EMSCRIPTEN_KEEPALIVE const char* zq_estimate_compute(int withNeeded) {
    zq::JsonWriter w;
    const InputTexts typed = Texts();
    const ReadResult read = ReadInput(typed);
    if (!read.ok()) {
        const InputProblem& first = read.problems.front();
        w.BeginObject().Key("error").BeginObject();
        w.Key("reason").String(ReasonCode(first.reason));
        WriteFields(w, "fields", first.fields);
        WriteFields(w, "marked", FieldsConcerned(read.problems));
        w.Key("message").String(JapaneseMessage(first));
        w.EndObject().EndObject();
        result = w.Text();
        return result.c_str();
    }
    const Posterior post = ComputePosterior(read.observation, read.prior);
    w.BeginObject();
    zq::web::WritePosterior(w, post);
    w.Key("no_data").Bool(read.observation.spins == 0);
    w.Key("units_left_out").Bool(UnitsTypedButLeftOut(typed));
    // The settings that share the top (none without data), 0..5.
    w.Key("top_settings").BeginObject();
    for (const auto& [key, d, data] : {std::tuple{"main", post.main, post.mainData},
                                       std::tuple{"sub", post.sub, post.subData}}) {
        w.Key(key).BeginArray();
        if (data)
            for (const int i : TopSettings(d)) w.Int(i);
        w.EndArray();
    }
    w.EndObject();
    w.Key("top_text").BeginObject();
    w.Key("main").String(JapaneseTopText(post.main, post.mainData));
    w.Key("sub").String(JapaneseTopText(post.sub, post.subData));
    w.EndObject();
    const Fit fit = CheckFit(read.observation, read.prior);
    w.Key("fit").BeginObject();
    w.Key("p_value").Number(fit.pValue);
    w.Key("plausible").Bool(fit.plausible);
    w.Key("worst").String(FitFieldKey(fit.worst));
    w.Key("text").String(JapaneseFitText(fit));
    w.EndObject();
    if (withNeeded) {
        const SpinsNeeded n = ComputeSpinsNeeded(read.observation, post);
        w.Key("needed").BeginObject();
        WriteNeeded(w, "main90", n.main90);
        WriteNeeded(w, "main95", n.main95);
        WriteNeeded(w, "sub90", n.sub90);
        WriteNeeded(w, "sub95", n.sub95);
        w.EndObject();
    }
    w.EndObject();
    result = w.Text();
    return result.c_str();
}

}  // extern "C"
