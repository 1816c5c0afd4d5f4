#pragma once
// The simulation of one stay in the high-probability state, spin by spin, as
// the main window's handlers. All state lives in the window model `form`
// except the few program-wide values below.

#include <array>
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

// What one run showed, as a player would have counted it.
struct RunRecord {
    std::uint64_t spins = 0;
    std::array<std::uint64_t, kOddsRoleCount> roles{};  // BIG, REG, replay, cherry, miss
    std::uint64_t zelvWins = 0;
    std::array<std::uint64_t, kAddOnRows> winsByRow{};  // wins per add-on row (kAddOnUnits)
};

// Told of every run that ends by Stop, a fall or a Zelv win (not of a run
// that failed or was abandoned), after the end-of-run steps.
class RunObserver {
  public:
    virtual void RunEnded(const RunRecord& run) = 0;

  protected:
    ~RunObserver() = default;
};

class Engine {
  public:
    // versionText: the program's version as MakeVersionText writes it, for
    // the title.
    Engine(Platform& platform, std::string versionText);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The model of the main window. The handlers write it; the shell writes
    // into it only what the user changes there (a check box, the focus) and
    // chooses list items through ComboBox::SetIndex, which runs the handlers.
    Form1& form() { return form_; }
    const Form1& form() const { return form_; }
    const std::string& VersionText() const { return versionText_; }

    // --- Handlers -------------------------------------------------------

    // Selects the default settings (which fill the odds and clear the
    // statistics) and writes the title. Window placement is the shell's.
    void Form_Load();

    // Start: performs the whole run and returns when it has ended. Refused
    // (returns at once) while a run is still going, also after Stop has
    // unlocked the inputs but before the loop has seen the request, and once
    // the program is ending. A failure during the run ends it, reaches
    // Platform::ReportError and leaves the inputs unlocked.
    void Command1_Click();
    // Stop: raises the stop request and unlocks the inputs at once; the run
    // ends at the top of its next spin.
    void Command2_Click();
    // Main and sub board setting chosen.
    void Combo1_Click();
    void Combo2_Click();
    // Sound menu item: flips its check mark.
    void sound_Click();

    // The program is ending (End, the close box, the window going away). The
    // run, if any, stops at the top of its next spin without its end-of-run
    // steps (no average, no sound), and from now on the engine asks nothing
    // of the platform but random draws: no yield, no message, no sound.
    void SetEnding() { ending_ = true; }
    bool Ending() const { return ending_; }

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
        if (historyLength_ != 0) form_.Text14.list.Push(static_cast<std::uint64_t>(spin), role);
    }

    // --- Program-wide run state, written only by the handlers ---------------

    // A run is going: from Start until its end steps are done.
    bool Running() const { return running_; }

    // The one observer of finished runs (nullptr: none). It only reads.
    void SetRunObserver(RunObserver* observer) { runObserver_ = observer; }
    bool stopRequest() const { return stopRequest_; }
    bool wonThisRun() const { return wonThisRun_; }
    // Spins of the current (or last) run.
    double spinCount() const { return spinCount_; }
    // Spins of every run since a setting was chosen.
    double spinTotal() const { return spinTotal_; }
    // Sum of the streak after each Zelv win since a setting was chosen.
    double streakSum() const { return streakSum_; }
    // Entries the run's recent-spin list keeps (0: none).
    int historyLength() const { return historyLength_; }

  private:
    void StartRun();
    void Spin();
    void EndRun();
    void WriteAverageStreak();
    Platform& platform_;
    Form1 form_;
    std::string versionText_;
    bool stopRequest_ = false;
    bool wonThisRun_ = false;
    double spinCount_ = 0;
    double spinTotal_ = 0;
    double streakSum_ = 0;
    int historyLength_ = 0;
    RunObserver* runObserver_ = nullptr;
    RunRecord run_;  // wins and their units so far in this run
    bool running_ = false;
    bool ending_ = false;
};

}  // namespace zq
