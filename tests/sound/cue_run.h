#pragma once
// A run of the engine whose every draw the test chooses, ending with the
// real sound cue, and what the cue saw: when it was asked for, when it
// returned, and whether the inputs were still locked then.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "engine/tables.h"
#include "sound/sound_cue.h"
#include "support/engine_support.h"

namespace zq::test {

// Setting 1/1: spin 10300 is a miss, whose Zelv lottery (threshold 55) draw
// 1 wins; add-on 300 grants 3. Spin 230 is a replay, whose fall lottery
// (threshold 10) draw 1 wins.
inline std::deque<float> ZelvWinDraws() {
    return {DrawFor(10300, kSpinRange), DrawFor(1, kLotteryRange), DrawFor(300, kAddOnRange)};
}
inline std::deque<float> FallDraws() {
    return {DrawFor(230, kSpinRange), DrawFor(1, kLotteryRange)};
}

// The machine's sound output, with its beeps counted instead of sounded
// and, when a test says so, a device reported whatever the machine has.
class TestOutput : public zq::sound::Output {
  public:
    TestOutput() : real_(zq::sound::MakeSystemOutput()) {}
    bool HasDevice() override {
        ++deviceQueries;
        return forcedDevice ? *forcedDevice : real_->HasDevice();
    }
    bool Start(const zq::sound::Wave& wave, std::function<void()> finished) override {
        return real_->Start(wave, std::move(finished));
    }
    void Stop() override { real_->Stop(); }
    void Beep() override { ++beeps; }

    int beeps = 0;
    int deviceQueries = 0;
    std::optional<bool> forcedDevice;

  private:
    std::unique_ptr<zq::sound::Output> real_;
};

// Plays the cue and returns once it has finished (the test's own wait).
inline void PlayAndWait(zq::sound::CuePlayer& player, int resource, bool soundOn) {
    QEventLoop loop;
    bool finished = false;
    player.PlaySoundCue(resource, soundOn, [&] {
        finished = true;
        loop.quit();
    });
    if (!finished) loop.exec();
}

class CueRunPlatform : public Platform {
  public:
    float Uniform() override {
        if (draws.empty()) {
            problems << QStringLiteral("the test scripted too few draws");
            if (engine) engine->Command2_Click();
            return 0.99f;  // a 15-coin spin
        }
        const float u = draws.front();
        draws.pop_front();
        return u;
    }
    // The cue, as the window plays it: the run waits until it has finished.
    void PlaySoundCue() {
        ++cues;
        if (onCue) onCue();
        cueAskedMs = clock.elapsed();
        PlayAndWait(*player, kCueResource, engine->form().sound.checked);
        cueReturnedMs = clock.elapsed();
        inputsEnabledWhenCueReturned = engine->form().Command1.enabled;
    }

    qint64 CueMs() const { return cueReturnedMs - cueAskedMs; }

    Engine* engine = nullptr;
    zq::sound::CuePlayer* player = nullptr;
    std::function<void()> onCue;  // called as the cue is asked for
    std::deque<float> draws;
    QStringList problems;
    QElapsedTimer clock;
    int cues = 0;
    qint64 cueAskedMs = -1, cueReturnedMs = -1;
    bool inputsEnabledWhenCueReturned = true;
};

// The engine after start-up, with "転落するまで続行" clear so that a Zelv
// win ends the run.
struct CueRun {
    explicit CueRun(zq::sound::CuePlayer& player) {
        platform.engine = &engine;
        platform.player = &player;
        engine.Form_Load();
        engine.form().Check3.value = 0;
    }
    // Presses Start with these draws; returns when the run has ended.
    void Run(std::deque<float> draws) {
        platform.draws = std::move(draws);
        platform.clock.start();
        engine.Command1_Click();
        for (;;) {
            switch (engine.Advance(4096)) {
                case Halt::Slice:
                    QCoreApplication::processEvents();
                    break;
                case Halt::Pause:
                    platform.problems << QStringLiteral("unexpected message: ") +
                                             QString::fromStdString(engine.PauseText());
                    break;
                case Halt::Cue:
                    platform.PlaySoundCue();
                    break;
                case Halt::Failed:
                    platform.problems
                        << QStringLiteral("error: ") + QString::fromStdString(engine.FailureText());
                    return;
                case Halt::Ended:
                    return;
            }
        }
    }
    CueRunPlatform platform;
    Engine engine{platform, "test"};
};

}  // namespace zq::test
