#include "engine.h"

#include <cmath>
#include <exception>

#include "convert.h"

namespace zq {

std::string MakeVersionText(int major, int minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

namespace {
constexpr int kHistoryLengths[] = {0, 25, 50, 100, 200, 500};

// floor() for the draws: they are positive and far below 2^53, where a
// truncating conversion is exact and much cheaper than a library call.
inline double FloorDraw(double x) {
    if (x >= 0 && x < 9007199254740992.0) return static_cast<double>(static_cast<std::int64_t>(x));
    return std::floor(x);
}
}  // namespace

Engine::Engine(Platform& platform, std::string versionText)
    : platform_(platform), versionText_(std::move(versionText)) {
    form_.Combo1.onClick = [this] { Combo1_Click(); };
    form_.Combo2.onClick = [this] { Combo2_Click(); };
}

bool Engine::Choose(ComboBox& list, int index) {
    if (running_) return false;
    list.SetIndex(index);
    return true;
}

void Engine::Form_Load() {
    form_.Combo1.SetIndex(0);
    form_.Combo2.SetIndex(0);
    form_.Combo3.SetIndex(2);
    form_.caption = "Zelvona Quindo Simulator Ver" + versionText_;
}

void Engine::EnableInputs(bool enabled) {
    form_.Command1.enabled = enabled;
    form_.Combo1.enabled = enabled;
    form_.Combo2.enabled = enabled;
    form_.Combo3.enabled = enabled;
    form_.Check1.enabled = enabled;
    form_.Check2.enabled = enabled;
    form_.Check3.enabled = enabled;
}

void Engine::Command2_Click() {
    if (phase_ == Phase::Cue) return;  // the run has ended; its cue plays
    stopRequest_ = true;
    EnableInputs(true);
}

void Engine::sound_Click() {
    form_.sound.checked = !form_.sound.checked;
}

void Engine::SetEnding() {
    ending_ = true;
    running_ = false;
    phase_ = Phase::Idle;
    paused_.waiting = false;
}

void Engine::Command1_Click() {
    if (running_ || ending_) return;
    running_ = true;
    StartRun();
    // Step 14 of Start: the first spin's stop test (the request was just
    // cleared) has passed; the run waits at its yield.
    phase_ = Phase::AtYield;
}

Halt Engine::Advance(std::uint32_t spins) {
    if (!running_) return Halt::Ended;
    try {
        return Drive(spins);
    } catch (const std::exception& e) {
        // The run is abandoned where it failed: no average, no sound. Any
        // failure, not only a conversion, ends the run this way, so that the
        // next Start is never refused for a run that is no longer going.
        running_ = false;
        phase_ = Phase::Idle;
        paused_.waiting = false;
        EnableInputs(true);
        form_.focus = &form_.Command1;
        failureText_ =
            std::string("実行中にエラーが発生したため、実行を中止しました。\n") + e.what();
        return Halt::Failed;
    }
}

Halt Engine::RunToEnd() {
    for (;;) {
        const Halt halt = Advance(1u << 20);
        if (halt == Halt::Ended || halt == Halt::Failed) return halt;
    }
}

Halt Engine::Drive(std::uint32_t spins) {
    switch (phase_) {
        case Phase::Idle:
            return Halt::Ended;
        case Phase::Cue:
            FinishRun();
            return Halt::Ended;
        case Phase::Paused: {
            // The box has been closed: the spin goes on with its draw.
            phase_ = Phase::AtYield;
            paused_.waiting = false;
            DrawLottery(paused_.threshold, paused_.kind);
            HistoryUpdate(spinCount_, paused_.role);
            if (spins > 0) --spins;  // the spin counts against the slice
            break;
        }
        case Phase::AtYield:
            if (spins == 0) return Halt::Slice;
            --spins;
            if (!Spin()) return Halt::Pause;
            break;
    }
    for (;;) {
        // The top of a spin: the only place where a run ends.
        if (stopRequest_) return EndRun();
        if (spins == 0) return Halt::Slice;  // the yield
        --spins;
        if (!Spin()) return Halt::Pause;
    }
}

void Engine::StartRun() {
    form_.Label30.SetNumber(form_.Label30.Number() + 1);
    form_.Label11.visible = false;
    form_.Label22.visible = true;
    form_.Shape1.fillColor = kLampBrown;
    stopRequest_ = false;
    EnableInputs(false);
    form_.Label23.SetNumber(0);
    form_.Label24.SetNumber(0);
    form_.Label25.SetNumber(0);
    form_.Label26.SetNumber(0);
    form_.Label27.SetNumber(0);
    form_.Label17.SetCaption("");
    form_.Label39.SetNumber(0);
    form_.Text14.list.Clear();
    spinCount_ = 0;
    int index = form_.Combo3.Index();
    historyLength_ = index >= 0 && index < 6 ? kHistoryLengths[index] : 0;
    wonThisRun_ = false;
    form_.Text14.list.Reset(historyLength_);
    run_ = RunRecord{};
    paused_.waiting = false;
}

bool Engine::Spin() {
    const double u = platform_.Uniform();
    const double n = form_.Label13.Number();
    const double r = FloorDraw(n * u + 1.0);
    spinCount_ += 1;
    form_.Label2.SetNumber(spinCount_);
    const Role role = RoleDraw(r);
    if (paused_.waiting) {
        paused_.role = role;
        phase_ = Phase::Paused;
        return false;
    }
    HistoryUpdate(spinCount_, role);
    return true;
}

Halt Engine::EndRun() {
    spinTotal_ += spinCount_;
    form_.Label32.SetCaption(FormatNumber(spinTotal_ / form_.Label30.Number(), "0.00"));
    if (wonThisRun_) {
        // The unlock waits for the cue: the inputs stay locked while it plays.
        phase_ = Phase::Cue;
        return Halt::Cue;
    }
    FinishRun();
    return Halt::Ended;
}

void Engine::FinishRun() {
    phase_ = Phase::Idle;
    running_ = false;
    EnableInputs(true);
    form_.focus = &form_.Command1;
    if (runObserver_) {
        run_.spins = static_cast<std::uint64_t>(spinCount_);
        const Label* counts[] = {&form_.Label23, &form_.Label24, &form_.Label25, &form_.Label26,
                                 &form_.Label27};
        for (std::size_t i = 0; i < run_.roles.size(); ++i)
            run_.roles[i] = static_cast<std::uint64_t>(counts[i]->Number());
        runObserver_->RunEnded(run_);
    }
}

Role Engine::RoleDraw(double r) {
    const double s1 = form_.Text10.Number();
    const double s2 = s1 + form_.Text8.Number();
    const double s3 = s2 + form_.Text11.Number();
    const double s4 = s3 + form_.Text12.Number();
    const double s5 = s4 + form_.Text9.Number();
    // Each band after the first also needs r >= the previous sum + 1. With
    // the whole-number odds of the presets that bound always holds once the
    // band before has failed; with odds that are not whole numbers it does
    // not, and a value between S and S + 1 belongs to no band: 15-coin.
    if (r <= s1) {
        form_.Label23.SetNumber(form_.Label23.Number() + 1);
        return Role::Big;
    }
    if (s1 + 1 <= r && r <= s2) {
        form_.Label24.SetNumber(form_.Label24.Number() + 1);
        SubBoardLottery(form_.Text16.Int16(), kFallLottery, kLotteryRoleName[1]);
        return Role::Reg;
    }
    if (s2 + 1 <= r && r <= s3) {
        form_.Label25.SetNumber(form_.Label25.Number() + 1);
        SubBoardLottery(form_.Text17.Int16(), kFallLottery, kLotteryRoleName[2]);
        return Role::Replay;
    }
    if (s3 + 1 <= r && r <= s4) {
        form_.Label26.SetNumber(form_.Label26.Number() + 1);
        SubBoardLottery(form_.Text18.Int16(), kFallLottery, kLotteryRoleName[3]);
        return Role::Cherry;
    }
    if (s4 + 1 <= r && r <= s5) {
        form_.Label27.SetNumber(form_.Label27.Number() + 1);
        form_.Label42.SetNumber(form_.Label42.Number() + 1);
        SubBoardLottery(form_.Text15.Int16(), kZelvLottery, kLotteryRoleName[4]);
        return Role::Miss;
    }
    return Role::FifteenCoin;
}

void Engine::SubBoardLottery(std::int16_t threshold, int kind, std::string_view roleName) {
    bool pause = false;
    if (kind == kZelvLottery && form_.Check2.Checked()) {
        pauseText_ = "ゼル抽選です";
        pause = true;
    } else if (kind == kFallLottery && form_.Check1.Checked()) {
        pauseText_ = std::string(roleName) + "の転落抽選です";
        pause = true;
    }
    if (pause) {
        // The draw comes after the box has been closed (Advance).
        paused_ = {true, threshold, kind, Role::FifteenCoin};
        return;
    }
    DrawLottery(threshold, kind);
}

void Engine::DrawLottery(std::int16_t threshold, int kind) {
    const double draw = FloorDraw(static_cast<double>(platform_.Uniform()) * kLotteryRange + 1.0);
    if (!(draw <= threshold)) return;

    if (kind == kFallLottery) {
        form_.Label11.visible = true;
        form_.Label22.visible = false;
        stopRequest_ = true;
        return;
    }
    if (kind != kZelvLottery) return;

    wonThisRun_ = true;
    form_.Label22.visible = false;
    form_.Label31.SetNumber(form_.Label31.Number() + 1);
    form_.Shape1.fillColor = kLampYellow;
    const double addOn = FloorDraw(static_cast<double>(platform_.Uniform()) * kAddOnRange + 1.0);
    form_.Label17.SetCaption(form_.Label39.Number() != 0 ? "上乗せあり" : "上乗せなし");
    const int column = AddOnColumnFor(form_.Combo2.Index());
    const int units = AddOnUnitsFor(column, static_cast<int>(addOn));
    form_.Label39.SetNumber(form_.Label39.Number() + units);
    ++run_.zelvWins;
    for (std::size_t row = 0; row < kAddOnUnits.size(); ++row)
        if (kAddOnUnits[row] == units) ++run_.winsByRow[row];
    streakSum_ += form_.Label39.Number();
    WriteAverageStreak();
    if (!form_.Check3.Checked()) stopRequest_ = true;
}

void Engine::WriteAverageStreak() {
    form_.Label41.SetCaption(FormatNumber(streakSum_ / form_.Label31.Number(), "0.00") + "連");
}

void Engine::Combo1_Click() {
    const int index = form_.Combo1.Index();
    if (index < 0 || index >= kSettingCount) return;  // nothing selected
    const auto& row = kMainOdds[static_cast<std::size_t>(index)];
    TextBox* odds[] = {&form_.Text10, &form_.Text8, &form_.Text11, &form_.Text12, &form_.Text9};
    TextBox* displays[] = {&form_.Text7, &form_.Text4, &form_.Text2, &form_.Text5, &form_.Text13};
    for (int i = 0; i < kOddsRoleCount; ++i)
        odds[i]->SetText(FormatPlain(row[static_cast<std::size_t>(i)]));
    for (int i = 0; i < kOddsRoleCount; ++i)
        displays[i]->SetText(FormatNumber(kSpinRange / ToDouble(odds[i]->Text()), "##0.000"));
    SettingChangeReset();
}

void Engine::Combo2_Click() {
    const int index = form_.Combo2.Index();
    if (index < 0 || index >= kSettingCount) return;  // nothing selected
    form_.Text15.SetText(FormatPlain(kZelvThreshold[static_cast<std::size_t>(index)]));
    form_.Text19.SetText(FormatNumber(kLotteryRange / ToDouble(form_.Text15.Text()), "##0.000"));
    form_.Text1.SetText(FormatNumber(kLotteryRange / ToDouble(form_.Text16.Text()), "##0.0##"));
    form_.Text3.SetText(FormatNumber(kLotteryRange / ToDouble(form_.Text17.Text()), "##0.0##"));
    form_.Text6.SetText(FormatNumber(kLotteryRange / ToDouble(form_.Text18.Text()), "##0.0##"));
    SettingChangeReset();
}

void Engine::SettingChangeReset() {
    form_.Label2.SetNumber(0);
    form_.Label30.SetNumber(0);
    form_.Label31.SetNumber(0);
    form_.Label32.SetCaption("0.00");
    form_.Label39.SetNumber(0);
    form_.Label41.SetCaption("0.00連");
    form_.Label42.SetNumber(0);
    spinTotal_ = 0;
    streakSum_ = 0;
}

}  // namespace zq
