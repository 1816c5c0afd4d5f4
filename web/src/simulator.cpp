// The simulator's interface to the page: plain C functions that act on the
// window model and hand back its state as JSON. The page draws that state and
// forwards clicks; every rule stays in the engine.
#include "simulator.h"

#include <emscripten.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "engine/controls.h"
#include "engine/json_writer.h"
#include "zq_version.h"

namespace zq::web {

namespace {
std::string RGB(std::uint32_t bgr) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s = "#";
    for (const int shift : {0, 8, 16}) {  // red, green, blue
        const unsigned c = (bgr >> shift) & 0xFF;
        s += kHex[c >> 4];
        s += kHex[c & 0xF];
    }
    return s;
}
}  // namespace

Simulator::Simulator() : engine(platform, MakeVersionText(version::kMajor, version::kMinor)) {
    engine.Form_Load();
}

Simulator& TheSimulator() {
    static Simulator sim;
    return sim;
}

Halt Step(Simulator& sim, double ms) {
    const double start = emscripten_get_now();
    Halt halt;
    do {
        halt = sim.engine.Advance(kSliceSpins);
    } while (halt == Halt::Slice && emscripten_get_now() - start < ms);
    return halt;
}

}  // namespace zq::web

using zq::web::TheSimulator;

extern "C" {

// The whole state the page shows, as JSON:
// {"title", "version", "running", "focus", "lamp": "#rrggbb", "sound",
//  "text": {control: caption or text}, "shown": {control: bool},
//  "enabled": {control: bool}, "value": {Check1..3: 0/1}, "index": {Combo1..3}}
EMSCRIPTEN_KEEPALIVE const char* zq_sim_state() {
    auto& f = TheSimulator().engine.form();
    static zq::JsonWriter w;
    w.Clear();
    w.BeginObject();
    w.Key("title").String(f.caption);
    w.Key("version").String(zq::version::kText);  // the release, as the commands state it
    w.Key("running").Bool(TheSimulator().engine.Running());
    w.Key("focus").String(f.focus ? f.focus->name : "");
    w.Key("lamp").String(zq::web::RGB(f.Shape1.fillColor));
    w.Key("sound").Bool(f.sound.checked);

    // Every control the page shows, from the window's inventory.
    using zq::ControlKind;
    const auto onPage = [&f](std::initializer_list<ControlKind> kinds, auto&& write) {
        for (const zq::ControlRow& row : zq::kControls)
            if (row.onPage && std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end())
                write(row.control(f));
    };
    w.Key("text").BeginObject();
    onPage({ControlKind::Label, ControlKind::Figure, ControlKind::Display},
           [](zq::Control& c) { w.Key(c.name).String(static_cast<zq::TextField&>(c).Text()); });
    w.Key(f.Text14.name).String(f.Text14.Text());
    onPage({ControlKind::Frame},
           [](zq::Control& c) { w.Key(c.name).String(static_cast<zq::Frame&>(c).caption); });
    onPage({ControlKind::Check},
           [](zq::Control& c) { w.Key(c.name).String(static_cast<zq::CheckBox&>(c).caption); });
    onPage({ControlKind::Button},
           [](zq::Control& c) { w.Key(c.name).String(static_cast<zq::Button&>(c).caption); });
    w.EndObject();

    w.Key("items").BeginObject();
    onPage({ControlKind::List}, [](zq::Control& c) {
        w.Key(c.name).BeginArray();
        for (const auto item : static_cast<zq::ComboBox&>(c).items) w.String(item);
        w.EndArray();
    });
    w.EndObject();

    w.Key("shown").BeginObject();
    w.Key("Label22").Bool(f.Label22.visible);
    w.Key("Label11").Bool(f.Label11.visible);
    w.EndObject();

    w.Key("enabled").BeginObject();
    onPage({ControlKind::Button, ControlKind::List, ControlKind::Check},
           [](zq::Control& c) { w.Key(c.name).Bool(c.enabled); });
    w.EndObject();

    w.Key("value").BeginObject();
    onPage({ControlKind::Check},
           [](zq::Control& c) { w.Key(c.name).Int(static_cast<zq::CheckBox&>(c).value); });
    w.EndObject();

    w.Key("index").BeginObject();
    onPage({ControlKind::List},
           [](zq::Control& c) { w.Key(c.name).Int(static_cast<zq::ComboBox&>(c).Index()); });
    w.EndObject();

    w.EndObject();
    return w.Text().c_str();
}

// Start: begins a run, which the page then drives with zq_sim_step. Returns
// 1 when a run began, 0 when Start was refused (a run still going).
EMSCRIPTEN_KEEPALIVE int zq_sim_start() {
    auto& engine = TheSimulator().engine;
    if (engine.Running()) return 0;
    engine.Command1_Click();
    return engine.Running() ? 1 : 0;
}

// Drives the run for about `ms` milliseconds and says why it stopped
// (zq_sim_halts names the numbers): "slice", the time is used (call again
// after the browser's turn); "pause", a pause box (zq_sim_halt_text, titled
// zq_sim_pause_title; call again once it is closed); "cue", the run has
// ended with a win (play the cue, then call again); "failed" (report
// zq_sim_halt_text); "ended", no run is going.
EMSCRIPTEN_KEEPALIVE int zq_sim_step(double ms) {
    return static_cast<int>(zq::web::Step(TheSimulator(), ms));
}

// The window's controls that the page shows, as the inventory lists them:
// [{"name", "kind"}], for the page's tests to hold the page's elements to.
EMSCRIPTEN_KEEPALIVE const char* zq_sim_controls() {
    static zq::JsonWriter w;
    static constexpr const char* kKinds[] = {"shape", "label", "figure", "display", "storage",
                                             "check", "list",  "button", "frame",   "history"};
    auto& f = TheSimulator().engine.form();
    w.Clear();
    w.BeginArray();
    for (const zq::ControlRow& row : zq::kControls) {
        if (!row.onPage) continue;
        w.BeginObject();
        w.Key("name").String(row.control(f).name);
        w.Key("kind").String(kKinds[static_cast<int>(row.kind)]);
        w.EndObject();
    }
    w.EndArray();
    return w.Text().c_str();
}

// Why zq_sim_step stopped, by name: {"slice": 0, "pause": 1, ...}, so that
// the page keeps no copy of the numbers.
EMSCRIPTEN_KEEPALIVE const char* zq_sim_halts() {
    static zq::JsonWriter w;
    w.Clear();
    w.BeginObject();
    w.Key("slice").Int(static_cast<int>(zq::Halt::Slice));
    w.Key("pause").Int(static_cast<int>(zq::Halt::Pause));
    w.Key("cue").Int(static_cast<int>(zq::Halt::Cue));
    w.Key("failed").Int(static_cast<int>(zq::Halt::Failed));
    w.Key("ended").Int(static_cast<int>(zq::Halt::Ended));
    w.EndObject();
    return w.Text().c_str();
}

// The pause box's text after "pause", the failure's after "failed".
EMSCRIPTEN_KEEPALIVE const char* zq_sim_halt_text() {
    const auto& engine = TheSimulator().engine;
    return engine.Running() ? engine.PauseText().c_str() : engine.FailureText().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zq_sim_pause_title() {
    static const std::string title(zq::kPauseTitle);
    return title.c_str();
}

// Stop.
EMSCRIPTEN_KEEPALIVE void zq_sim_stop() {
    TheSimulator().engine.Command2_Click();
}

// A choice in Combo1, Combo2 or Combo3 (combo 1..3, index 0..5). Returns 1
// when the engine took it, 0 when it was refused (a run still going) or out
// of range.
EMSCRIPTEN_KEEPALIVE int zq_sim_choose(int combo, int index) {
    auto& f = TheSimulator().engine.form();
    zq::ComboBox* boxes[] = {&f.Combo1, &f.Combo2, &f.Combo3};
    if (combo < 1 || combo > 3) return 0;
    zq::ComboBox& box = *boxes[combo - 1];
    if (!box.enabled || index < 0 || index >= static_cast<int>(box.items.size())) return 0;
    return TheSimulator().engine.Choose(box, index) ? 1 : 0;
}

// A click on Check1..Check3 (box 1..3) sets its value (0 or 1).
EMSCRIPTEN_KEEPALIVE void zq_sim_check(int box, int value) {
    auto& f = TheSimulator().engine.form();
    zq::CheckBox* boxes[] = {&f.Check1, &f.Check2, &f.Check3};
    if (box < 1 || box > 3 || !boxes[box - 1]->enabled) return;
    boxes[box - 1]->value = value ? 1 : 0;
}

// The Sound menu item.
EMSCRIPTEN_KEEPALIVE void zq_sim_sound_click() {
    TheSimulator().engine.sound_Click();
}

}  // extern "C"
