#pragma once
// A platform whose every draw is chosen by the test, and a driver of the run
// that records what the engine asked for.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/engine_support.h"
#include "zq_version.h"

namespace zq::test {

class ScriptedPlatform : public Platform {
  public:
    float Uniform() override {
        if (draws.empty()) {
            ADD_FAILURE() << "the test scripted too few draws";
            if (engine) engine->Command2_Click();
            return 0.99f;  // a 15-coin spin, a lost lottery
        }
        if (failAtDraw >= 0 && drawsMade++ == failAtDraw) throw std::runtime_error("boom");
        float u = draws.front();
        draws.pop_front();
        return u;
    }

    // Presses Start and drives the run to its end as the window does, one
    // spin per slice, recording what the engine asked for: a yield before
    // every spin (onYield), each pause box answered at once, the cue played
    // at once, a failure reported.
    void Run() {
        engine->Command1_Click();
        if (!engine->Running()) return;  // refused
        Yield();                         // the first spin's yield
        for (;;) {
            switch (engine->Advance(1)) {
                case Halt::Slice:
                    Yield();
                    break;
                case Halt::Pause:
                    ShowMessage(engine->PauseText());
                    break;
                case Halt::Cue:
                    PlaySoundCue();
                    break;
                case Halt::Failed:
                    errors.push_back(engine->FailureText());
                    events.push_back("error");
                    return;
                case Halt::Ended:
                    return;
            }
        }
    }

    void Yield() {
        ++yields;
        if (onYield) onYield(yields);
    }
    void ShowMessage(const std::string& text) {
        messages.push_back(text);
        titles.emplace_back(kPauseTitle);
        events.push_back("message");
        draws_left_at_message.push_back(draws.size());
        counts_at_message.push_back(engine->form().Label25.Caption());
    }
    void PlaySoundCue() {
        cues.push_back(kCueResource);
        events.push_back("cue");
        inputs_enabled_at_cue = engine->form().Command1.enabled;
        average_at_cue = engine->form().Label32.Caption();
    }

    // Appends draws: Spins(kMissSpin) etc.
    void Add(std::initializer_list<float> us) { draws.insert(draws.end(), us); }
    // n spins of 15-coin: no lottery, no count.
    void AddFifteenCoins(int n) {
        for (int i = 0; i < n; ++i) draws.push_back(SpinValue(kFifteenSpin));
    }
    // A replay whose fall lottery is won (threshold 10): ends the run.
    void AddFall() { Add({SpinValue(kReplaySpin), LotteryDraw(1)}); }

    Engine* engine = nullptr;
    std::deque<float> draws;
    int failAtDraw = -1;  // this draw (0: the first) throws instead
    int drawsMade = 0;
    std::function<void(int)> onYield;
    int yields = 0;
    std::vector<std::string> messages, titles, errors, events;
    std::vector<std::size_t> draws_left_at_message;
    std::vector<std::string> counts_at_message;  // the replay count when a pause shows
    std::vector<int> cues;
    bool inputs_enabled_at_cue = true;
    std::string average_at_cue;
};

// The version text of the build, as the window program gives it.
inline std::string BuildVersionText() {
    return MakeVersionText(version::kMajor, version::kMinor);
}

// An engine after start-up, with its scripted platform.
class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture() {
        platform.engine = &engine;
        engine.Form_Load();
    }
    ScriptedPlatform platform;
    Engine engine{platform, BuildVersionText()};
    Form1& form = engine.form();
};

}  // namespace zq::test
