// The exact figures of all 36 pairs of settings for the page's comparison.
#include <emscripten.h>

#include <string>

#include "batch/exact.h"
#include "json_writer.h"

extern "C" {

// rule 0: until the fall; 1: until the first win. JSON array of 36 objects
// {main, sub, spins_mean, spins_sd, spins_median, wins_mean, win_share,
//  units_mean, units_sd, average_streak}, main board setting first.
EMSCRIPTEN_KEEPALIVE const char* zq_exact_table(int rule) {
    using namespace zq::batch;
    static std::string text;
    const Rule r = rule == 1 ? Rule::FirstWin : Rule::UntilFall;
    zq::web::JsonWriter w;
    w.BeginArray();
    for (int m = 1; m <= zq::kSettingCount; ++m) {
        for (int s = 1; s <= zq::kSettingCount; ++s) {
            const ExactFigures x = ComputeExact(m, s, r);
            w.BeginObject();
            w.Key("main").Int(m).Key("sub").Int(s);
            w.Key("spins_mean").Number(x.spinsMean);
            w.Key("spins_sd").Number(x.spinsSd);
            w.Key("spins_median").UInt(x.SpinsQuantile(0.5));
            w.Key("wins_mean").Number(x.winsMean);
            w.Key("win_share").Number(x.winShare);
            w.Key("units_mean").Number(x.unitsMean);
            w.Key("units_sd").Number(x.unitsSd);
            w.Key("average_streak").Number(x.averageStreak);
            w.EndObject();
        }
    }
    w.EndArray();
    text = w.Text();
    return text.c_str();
}

}  // extern "C"
