#pragma once
// The simulation of one stay in the high-probability state, spin by spin, as
// the main window's handlers. All state lives in the window model `form`
// except the few program-wide values below.

#include <cstdint>
#include <string>
#include <string_view>

#include "form1.h"
#include "platform.h"
#include "tables.h"

namespace zq {

// "major.minor" in plain digits: 1.4 -> "1.4", 2.10 -> "2.10", 2.0 -> "2.0".
std::string MakeVersionText(int major, int minor);

// Lottery kinds passed to SubBoardLottery.
inline constexpr int kZelvLottery = 1;
inline constexpr int kFallLottery = 2;
inline constexpr int kCueResource = 101;
inline constexpr std::string_view kPauseTitle = "DODURUD";

class Engine {
  public:
    explicit Engine(Platform& platform);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Form1 form;
    std::string VersionText = "1.4";

    // --- Handlers -------------------------------------------------------

    // Selects the default settings (which fill the odds and clear the
    // statistics) and writes the title. Window placement is the shell's.
    void Form_Load();

    // Start: performs the whole run and returns when it has ended. Refused
    // (returns at once) while a run is still going, also after Stop has
    // unlocked the inputs but before the loop has seen the request. A failure
    // during the run ends it, reaches Platform::ReportError and leaves the
    // inputs unlocked.
    void Command1_Click();
    // Stop: raises the stop request and unlocks the inputs at once; the run
    // ends at the top of its next spin.
    void Command2_Click();
    // Main and sub board setting chosen.
    void Combo1_Click();
    void Combo2_Click();
    // Sound menu item: flips its check mark.
    void sound_Click();

    // The program is ending: the run, if any, stops at the top of its next
    // spin without its end-of-run steps (no average, no sound).
    void Abandon() { abandoned_ = true; }

    // --- Routines -------------------------------------------------------

    // Enables or disables Start, the three combo boxes and the three check
    // boxes, in that order.
    void EnableInputs(bool enabled);
    // Clears the statistics that accumulate over runs.
    void SettingChangeReset();
    // Maps a spin value to its role, counts it and draws its lottery.
    Role RoleDraw(double r);
    // The fall lottery (kind 2) or the Zelv lottery (kind 1).
    void SubBoardLottery(std::int16_t threshold, int kind, std::string_view roleName);
    // Puts the spin at the head of the recent-spin list.
    void HistoryUpdate(double spin, Role role) {
        if (historyLength != 0) form.Text14.list.Push(static_cast<std::uint64_t>(spin), role);
    }

    bool Running() const { return running_; }

    // --- Program-wide run state -------------------------------------------
    bool stopRequest = false;
    bool wonThisRun = false;
    double spinCount = 0;
    double spinTotal = 0;
    double streakSum = 0;
    int historyLength = 0;

  private:
    void StartRun();
    void Spin();
    void EndRun();
    void WriteAverageStreak();
    Platform& platform_;
    bool running_ = false;
    bool abandoned_ = false;
};

}  // namespace zq
