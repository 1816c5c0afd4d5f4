#include "web_platform.h"

#include <emscripten.h>

#include <string>

namespace {

// The page defines these functions on Module (see site/simulator.js). The bodies
// are JavaScript, which clang-format would mangle.
// clang-format off

// Redraws the simulator from the module's state.
EM_JS(void, zq_js_draw, (), {
    if (Module.zqDraw) Module.zqDraw();
});

// Gives the browser its turn and resumes as soon as it has had it: a message
// to ourselves is a new task, queued behind the clicks and timers already
// waiting, with none of the timers' 4 ms clamp.
EM_ASYNC_JS(void, zq_js_turn, (), {
    if (!Module.zqTurnChannel) {
        Module.zqTurnChannel = new MessageChannel();
        Module.zqTurnChannel.port1.onmessage = () => Module.zqTurnResume();
    }
    await new Promise(resolve => {
        Module.zqTurnResume = resolve;
        Module.zqTurnChannel.port2.postMessage(0);
    });
});

EM_ASYNC_JS(void, zq_js_message, (const char* text, const char* title),
            { await Module.zqShowMessage(UTF8ToString(text), UTF8ToString(title)); });

EM_ASYNC_JS(void, zq_js_cue, (int resource), { await Module.zqPlayCue(resource); });

EM_JS(void, zq_js_error, (const char* message), { Module.zqShowError(UTF8ToString(message)); });
// clang-format on

}  // namespace

namespace zq::web {

WebPlatform::WebPlatform(std::function<bool()> soundOn)
    : soundOn_(std::move(soundOn)), rng_(EntropySeed()), lastTurn_(emscripten_get_now()) {}

void WebPlatform::Yield() {
    if ((++calls_ & (kClockCheckEvery - 1)) != 0) return;
    const double now = emscripten_get_now();
    if (now - lastTurn_ < kTurnMs) return;
    zq_js_draw();
    zq_js_turn();
    lastTurn_ = emscripten_get_now();
}

float WebPlatform::Uniform() {
    if (script_.empty()) return rng_.Uniform24();
    const float u = script_[scriptNext_];
    if (scriptNext_ + 1 < script_.size()) ++scriptNext_;
    return u;
}

void WebPlatform::ReplayDraws(const float* draws, int count) {
    script_.assign(draws, draws + (count > 0 ? count : 0));
    scriptNext_ = 0;
}

void WebPlatform::ShowMessage(std::string_view text, std::string_view title) {
    // The page shows the spin that led to the pause.
    zq_js_draw();
    zq_js_message(std::string(text).c_str(), std::string(title).c_str());
    lastTurn_ = emscripten_get_now();
}

void WebPlatform::PlaySoundCue(int resource) {
    if (!soundOn_()) return;
    zq_js_draw();
    zq_js_cue(resource);
}

void WebPlatform::ReportError(std::string_view message) {
    zq_js_error(std::string(message).c_str());
}

}  // namespace zq::web
