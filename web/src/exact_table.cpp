// 設定比較 for the page: the exact figures of all 36 pairs of settings, as
// the batch library compares them.
#include <emscripten.h>

#include <string>

#include "batch/compare.h"
#include "engine/json_writer.h"

extern "C" {

// rule 0: until the fall; 1: until the first win. JSON:
// {"columns": [{key, label, decimals}], "rows": [{main, sub, values: [...]}]}
// with the values in the order of the columns, pairs main board first.
EMSCRIPTEN_KEEPALIVE const char* zq_exact_table(int rule) {
    using namespace zq::batch;
    static std::string text;
    const Rule r = rule == 1 ? Rule::FirstWin : Rule::UntilFall;
    zq::JsonWriter w;
    w.BeginObject();
    w.Key("columns").BeginArray();
    for (const ComparedFigureInfo& c : kComparedFigures) {
        w.BeginObject();
        w.Key("key").String(c.key);
        w.Key("label").String(c.labelJa);
        w.Key("decimals").Int(c.decimals);
        w.EndObject();
    }
    w.EndArray();
    w.Key("rows").BeginArray();
    for (const ComparisonRow& row : ComparePairs(AllPairs(), {r})) {
        w.BeginObject();
        w.Key("main").Int(row.mainSetting).Key("sub").Int(row.subSetting);
        w.Key("values").BeginArray();
        for (const double v : row.values) w.Number(v);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    text = w.Text();
    return text.c_str();
}

}  // extern "C"
