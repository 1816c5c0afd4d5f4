// libFuzzer target for the estimator's input layer: any texts typed into the
// fields give either valid counts and weights (which the posterior and the fit
// check take without a NaN) or problems that name their fields, never a
// crash or undefined behaviour. The bytes are the fields' texts separated by
// newlines, in the form's order; a first byte of '1' records the units.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/convert.h"
#include "estimate/fit.h"
#include "estimate/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zq::estimate;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    InputTexts t;
    t.unitsRecorded = !text.empty() && text.front() == '1';
    std::string* fields[kCountFieldCount + zq::kAddOnRows + 2 * zq::kSettingCount];
    std::size_t n = 0;
    for (auto& c : t.counts) fields[n++] = &c;
    for (auto& u : t.units) fields[n++] = &u;
    for (auto& w : t.priorMain) fields[n++] = &w;
    for (auto& w : t.priorSub) fields[n++] = &w;
    for (std::size_t i = 0; i < n && !text.empty(); ++i) {
        const std::size_t end = text.find('\n');
        *fields[i] = std::string(text.substr(0, end));
        (void)zq::NormalizeNumberText(*fields[i]);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    const ReadResult r = ReadInput(t);
    if (!r.ok()) {
        for (const InputProblem& p : r.problems) {
            if (p.fields.empty()) std::abort();
            if (JapaneseMessage(p).empty() || EnglishMessage(p).empty()) std::abort();
        }
        return 0;
    }
    const Posterior post = ComputePosterior(r.observation, r.prior);
    for (double p : post.main)
        if (!std::isfinite(p)) std::abort();
    for (double p : post.sub)
        if (!std::isfinite(p)) std::abort();
    const Fit fit = CheckFit(r.observation, r.prior);
    if (!(fit.pValue >= 0 && fit.pValue <= 1)) std::abort();
    return 0;
}
