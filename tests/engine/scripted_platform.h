#pragma once
// A platform whose every draw is chosen by the test, and which records what
// the engine asked of it.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/engine_support.h"
#include "zq_version.h"

namespace zq::test {

class ScriptedPlatform : public Platform {
  public:
    void Yield() override {
        ++yields;
        if (onYield) onYield(yields);
    }
    float Uniform() override {
        if (draws.empty()) {
            ADD_FAILURE() << "the test scripted too few draws";
            if (engine) engine->Command2_Click();
            return 0.99f;  // a 15-coin spin, a lost lottery
        }
        float u = draws.front();
        draws.pop_front();
        return u;
    }
    void ShowMessage(std::string_view text, std::string_view title) override {
        messages.emplace_back(text);
        titles.emplace_back(title);
        events.push_back("message");
        draws_left_at_message.push_back(draws.size());
        if (engine) counts_at_message.push_back(engine->form().Label25.Caption());
    }
    void PlaySoundCue(int resource) override {
        cues.push_back(resource);
        events.push_back("cue");
        if (engine) {
            inputs_enabled_at_cue = engine->form().Command1.enabled;
            average_at_cue = engine->form().Label32.Caption();
        }
    }
    void ReportError(std::string_view message) override {
        errors.emplace_back(message);
        events.push_back("error");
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
