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

Engine::Engine(Platform& platform) : platform_(platform) {
    form.Combo1.onClick = [this] { Combo1_Click(); };
    form.Combo2.onClick = [this] { Combo2_Click(); };
    // A setting chosen while a run is still ending would clear the run count
    // before the average divides by it: refused until the run has ended.
    form.Combo1.acceptsChoice = [this] { return !running_; };
    form.Combo2.acceptsChoice = [this] { return !running_; };
    form.Combo3.acceptsChoice = [this] { return !running_; };
}

void Engine::Form_Load() {
    form.Combo1.SetIndex(0);
    form.Combo2.SetIndex(0);
    form.Combo3.SetIndex(2);
    form.caption = "Zelvona Quindo Simulator Ver" + VersionText;
}

void Engine::EnableInputs(bool enabled) {
    form.Command1.enabled = enabled;
    form.Combo1.enabled = enabled;
    form.Combo2.enabled = enabled;
    form.Combo3.enabled = enabled;
    form.Check1.enabled = enabled;
    form.Check2.enabled = enabled;
    form.Check3.enabled = enabled;
}

void Engine::Command2_Click() {
    stopRequest = true;
    EnableInputs(true);
}

void Engine::sound_Click() {
    form.sound.checked = !form.sound.checked;
}

void Engine::Command1_Click() {
    if (running_) return;
    running_ = true;
    abandoned_ = false;
    try {
        StartRun();
        while (!stopRequest && !abandoned_) Spin();
        if (!abandoned_) EndRun();
    } catch (const std::exception& e) {
        // The run is abandoned where it failed: no average, no sound. Any
        // failure, not only a conversion, ends the run this way, so that the
        // next Start is never refused for a run that is no longer going.
        running_ = false;
        EnableInputs(true);
        form.focus = &form.Command1;
        platform_.ReportError(std::string("実行中にエラーが発生したため、実行を中止しました。\n") +
                              e.what());
        return;
    }
    running_ = false;
}

void Engine::StartRun() {
    form.Label30.SetNumber(form.Label30.Number() + 1);
    form.Label11.visible = false;
    form.Label22.visible = true;
    form.Shape1.fillColor = kLampBrown;
    stopRequest = false;
    EnableInputs(false);
    form.Label23.SetNumber(0);
    form.Label24.SetNumber(0);
    form.Label25.SetNumber(0);
    form.Label26.SetNumber(0);
    form.Label27.SetNumber(0);
    form.Label17.SetCaption("");
    form.Label39.SetNumber(0);
    form.Text14.list.Clear();
    spinCount = 0;
    int index = form.Combo3.Index();
    historyLength = index >= 0 && index < 6 ? kHistoryLengths[index] : 0;
    wonThisRun = false;
    form.Text14.list.Reset(historyLength);
}

void Engine::Spin() {
    platform_.Yield();
    if (abandoned_) return;
    const double u = platform_.Uniform();
    const double n = form.Label13.Number();
    const double r = FloorDraw(n * u + 1.0);
    spinCount += 1;
    form.Label2.SetNumber(spinCount);
    const Role role = RoleDraw(r);
    HistoryUpdate(spinCount, role);
}

void Engine::EndRun() {
    spinTotal += spinCount;
    form.Label32.SetCaption(FormatNumber(spinTotal / form.Label30.Number(), "0.00"));
    if (wonThisRun) platform_.PlaySoundCue(kCueResource);
    EnableInputs(true);
    form.focus = &form.Command1;
}

Role Engine::RoleDraw(double r) {
    const double s1 = form.Text10.Number();
    const double s2 = s1 + form.Text8.Number();
    const double s3 = s2 + form.Text11.Number();
    const double s4 = s3 + form.Text12.Number();
    const double s5 = s4 + form.Text9.Number();
    if (r <= s1) {
        form.Label23.SetNumber(form.Label23.Number() + 1);
        return Role::Big;
    }
    if (s1 + 1 <= r && r <= s2) {
        form.Label24.SetNumber(form.Label24.Number() + 1);
        SubBoardLottery(form.Text16.Int16(), kFallLottery, kLotteryRoleName[1]);
        return Role::Reg;
    }
    if (s2 + 1 <= r && r <= s3) {
        form.Label25.SetNumber(form.Label25.Number() + 1);
        SubBoardLottery(form.Text17.Int16(), kFallLottery, kLotteryRoleName[2]);
        return Role::Replay;
    }
    if (s3 + 1 <= r && r <= s4) {
        form.Label26.SetNumber(form.Label26.Number() + 1);
        SubBoardLottery(form.Text18.Int16(), kFallLottery, kLotteryRoleName[3]);
        return Role::Cherry;
    }
    if (s4 + 1 <= r && r <= s5) {
        form.Label27.SetNumber(form.Label27.Number() + 1);
        form.Label42.SetNumber(form.Label42.Number() + 1);
        SubBoardLottery(form.Text15.Int16(), kZelvLottery, kLotteryRoleName[4]);
        return Role::Miss;
    }
    return Role::FifteenCoin;
}

void Engine::SubBoardLottery(std::int16_t threshold, int kind, std::string_view roleName) {
    if (kind == kZelvLottery && form.Check2.Checked()) {
        platform_.ShowMessage("ゼル抽選です", kPauseTitle);
    } else if (kind == kFallLottery && form.Check1.Checked()) {
        platform_.ShowMessage(std::string(roleName) + "の転落抽選です", kPauseTitle);
    }
    const double draw = FloorDraw(static_cast<double>(platform_.Uniform()) * kLotteryRange + 1.0);
    if (!(draw <= threshold)) return;

    if (kind == kFallLottery) {
        form.Label11.visible = true;
        form.Label22.visible = false;
        stopRequest = true;
        return;
    }
    if (kind != kZelvLottery) return;

    wonThisRun = true;
    form.Label22.visible = false;
    form.Label31.SetNumber(form.Label31.Number() + 1);
    form.Shape1.fillColor = kLampYellow;
    const double addOn = FloorDraw(static_cast<double>(platform_.Uniform()) * kAddOnRange + 1.0);
    form.Label17.SetCaption(form.Label39.Number() != 0 ? "上乗せあり" : "上乗せなし");
    const int column = AddOnColumnFor(form.Combo2.Index());
    const int units = AddOnUnitsFor(column, static_cast<int>(addOn));
    form.Label39.SetNumber(form.Label39.Number() + units);
    streakSum += form.Label39.Number();
    WriteAverageStreak();
    if (!form.Check3.Checked()) stopRequest = true;
}

void Engine::WriteAverageStreak() {
    form.Label41.SetCaption(FormatNumber(streakSum / form.Label31.Number(), "0.00") + "連");
}

void Engine::Combo1_Click() {
    const int index = form.Combo1.Index();
    if (index < 0 || index >= kSettingCount) return;  // nothing selected
    const auto& row = kMainOdds[static_cast<std::size_t>(index)];
    TextBox* odds[] = {&form.Text10, &form.Text8, &form.Text11, &form.Text12, &form.Text9};
    TextBox* displays[] = {&form.Text7, &form.Text4, &form.Text2, &form.Text5, &form.Text13};
    for (int i = 0; i < kOddsRoleCount; ++i)
        odds[i]->SetText(FormatPlain(row[static_cast<std::size_t>(i)]));
    for (int i = 0; i < kOddsRoleCount; ++i)
        displays[i]->SetText(FormatNumber(kSpinRange / ToDouble(odds[i]->Text()), "##0.000"));
    SettingChangeReset();
}

void Engine::Combo2_Click() {
    const int index = form.Combo2.Index();
    if (index < 0 || index >= kSettingCount) return;  // nothing selected
    form.Text15.SetText(FormatPlain(kZelvThreshold[static_cast<std::size_t>(index)]));
    form.Text19.SetText(FormatNumber(kLotteryRange / ToDouble(form.Text15.Text()), "##0.000"));
    form.Text1.SetText(FormatNumber(kLotteryRange / ToDouble(form.Text16.Text()), "##0.0##"));
    form.Text3.SetText(FormatNumber(kLotteryRange / ToDouble(form.Text17.Text()), "##0.0##"));
    form.Text6.SetText(FormatNumber(kLotteryRange / ToDouble(form.Text18.Text()), "##0.0##"));
    SettingChangeReset();
}

void Engine::SettingChangeReset() {
    form.Label2.SetNumber(0);
    form.Label30.SetNumber(0);
    form.Label31.SetNumber(0);
    form.Label32.SetCaption("0.00");
    form.Label39.SetNumber(0);
    form.Label41.SetCaption("0.00連");
    form.Label42.SetNumber(0);
    spinTotal = 0;
    streakSum = 0;
}

}  // namespace zq
