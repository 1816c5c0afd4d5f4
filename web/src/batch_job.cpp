// The batch of the page, run in a Web Worker one slice at a time: the worker
// has no threads, and between slices it reads the page's messages (cancel)
// and reports progress. It simulates the same blocks as zqsim-batch
// (block.h), so the same seed and stays give the same figures whatever the
// number of threads the command used.
#include <emscripten.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "batch/exact.h"
#include "batch/report.h"
#include "engine/convert.h"
#include "engine/json_writer.h"

namespace {

using namespace zq::batch;

struct Run {
    int mainSetting = 1, subSetting = 1;
    Rule rule = Rule::UntilFall;
    std::uint64_t stays = 0, seed = 0;
    Bands bands;
    BlockStreams streams{0};  // from the next block on
    std::uint64_t taken = 0;  // stays of the blocks handed to the kernel
    std::uint64_t done = 0;   // stays simulated: whole blocks
    Tally tally;
    bool cancelled = false;
};

Run* current = nullptr;
std::string text;

// A whole number as the player typed it (full-width digits and grouping
// included, see NormalizeNumberText).
bool ParseWhole(std::string_view typed, std::uint64_t max, std::uint64_t& out) {
    const std::string s = zq::NormalizeNumberText(typed);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out <= max;
}

}  // namespace

extern "C" {

// Prepares a batch of one pair. settings 1..6, rule 0 until the fall, 1 until
// the first win; stays 1..1000000000 and seed 0..2^64-1 as decimal text.
// Returns "" or a message saying which value is wrong.
EMSCRIPTEN_KEEPALIVE const char* zq_batch_begin(int mainSetting, int subSetting, int rule,
                                                const char* stays, const char* seed) {
    delete current;
    current = nullptr;
    std::uint64_t n = 0, s = 0;
    if (mainSetting < 1 || mainSetting > zq::kSettingCount || subSetting < 1 ||
        subSetting > zq::kSettingCount) {
        text = "設定は1から6で指定してください";
    } else if (rule != 0 && rule != 1) {
        text = "終了条件が不正です";
    } else if (!ParseWhole(stays, kMaxStays, n) || n == 0) {
        text = "滞在数は1から" + std::to_string(kMaxStays) + "の整数で指定してください";
    } else if (!ParseWhole(seed, UINT64_MAX, s)) {
        text = "シードは0から18446744073709551615の整数で指定してください";
    } else {
        current = new Run;
        current->mainSetting = mainSetting;
        current->subSetting = subSetting;
        current->rule = rule == 0 ? Rule::UntilFall : Rule::FirstWin;
        current->stays = n;
        current->seed = s;
        current->bands = MakeBands(mainSetting, subSetting, current->rule);
        current->streams = BlockStreams(s);
        text.clear();
    }
    return text.c_str();
}

// Simulates whole blocks for about `ms` milliseconds; returns the stays done
// so far (all of them when the batch is complete). The kernel takes the
// blocks in order and finishes every block it took, so the stays done are
// always the first blocks'.
EMSCRIPTEN_KEEPALIVE double zq_batch_step(double ms) {
    if (!current) return 0;
    class Slice : public BlockFeeder {
      public:
        Slice(Run& r, double until) : r_(r), until_(until) {}
        bool Take(BlockWork& work) override {
            if (r_.taken >= r_.stays || r_.cancelled) return false;
            if (tookOne_ && emscripten_get_now() >= until_) return false;
            tookOne_ = true;  // at least one block a slice, however short
            work.bands = &r_.bands;
            work.stream = r_.streams.Next();
            work.stays = StaysInBlock(r_.stays, r_.taken / kBlockStays);
            work.tally = &r_.tally;  // one thread: the lanes share the tally
            r_.taken += work.stays;
            return true;
        }
        void Finish(const BlockWork& work) override { r_.done += work.stays; }

      private:
        Run& r_;
        const double until_;
        bool tookOne_ = false;
    } slice(*current, emscripten_get_now() + ms);
    RunBlocks(Kernel::Auto, slice);
    return static_cast<double>(current->done);
}

// The stays the batch was asked for (0 when none was begun).
EMSCRIPTEN_KEEPALIVE double zq_batch_stays() {
    return current ? static_cast<double>(current->stays) : 0;
}

// Ends the batch early: the report holds the blocks done.
EMSCRIPTEN_KEEPALIVE void zq_batch_cancel() {
    if (current) current->cancelled = true;
}

// The report of the batch so far: {"json": the text zqsim-batch --format json
// prints for the same job run with one thread, "stays", "spins", "figures":
// [{key, label, decimals, simulated, low, high, exact, outside}],
// "spins_histogram"/"units_histogram": [{label, count, share, exact}]}.
EMSCRIPTEN_KEEPALIVE const char* zq_batch_report() {
    if (!current) return "null";
    Run& r = *current;
    PairResult pair;
    pair.mainSetting = r.mainSetting;
    pair.subSetting = r.subSetting;
    pair.tally = r.tally;
    const PairReport report = MakePairReport(pair, r.rule);
    const ReportHeader header{r.rule, r.stays, r.seed, 1, r.done < r.stays};

    zq::JsonWriter w;
    w.BeginObject();
    w.Key("json").String(FormatJson(header, {report}));
    w.Key("cancelled").Bool(header.cancelled);
    w.Key("stays").UInt(report.stays);
    w.Key("spins").UInt(report.spins);
    w.Key("figures").BeginArray();
    for (const Figure& f : report.figures) {
        w.BeginObject();
        w.Key("key").String(f.key);
        w.Key("label").String(f.labelJa);
        w.Key("decimals").Int(f.decimals);
        w.Key("simulated").Number(f.simulated);
        if (f.hasInterval) w.Key("low").Number(f.low).Key("high").Number(f.high);
        if (f.hasExact) w.Key("exact").Number(f.exact);
        w.Key("outside").Bool(f.outside);
        w.EndObject();
    }
    w.EndArray();
    for (int which = 0; which < 2; ++which) {
        const auto& bins = which == 0 ? report.spinsHistogram : report.unitsHistogram;
        w.Key(which == 0 ? "spins_histogram" : "units_histogram").BeginArray();
        for (const HistogramBin& b : bins) {
            w.BeginObject();
            w.Key("label").String(b.label);
            w.Key("count").UInt(b.count);
            w.Key("share").Number(b.share);
            w.Key("exact").Number(b.exactShare);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    text = w.Text();
    return text.c_str();
}

}  // extern "C"
