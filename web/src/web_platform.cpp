/*
 * Supplies the engine's uniform draws, either from the seeded generator or from the list that
 * ReplayDraws set.
 */
#include "web_platform.h"

namespace zq::web {

WebPlatform::WebPlatform() : rng_(EntropySeed()) {}

float WebPlatform::Uniform() {
    if (script_.empty()) return rng_.Uniform24();
    const float u = script_[scriptNext_];
    // The index stops at the last entry, so that entry repeats.
    if (scriptNext_ + 1 < script_.size()) ++scriptNext_;
    return u;
}

void WebPlatform::ReplayDraws(const float* draws, int count) {
    script_.assign(draws, draws + (count > 0 ? count : 0));
    scriptNext_ = 0;
}

}  // namespace zq::web
