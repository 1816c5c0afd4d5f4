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
inline constexpr int kCueResource = 101;  // the sound cue that ends a run with a win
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

// Why Engine::Advance returned: what the run needs before it can go on.
enum class Halt : std::uint8_t {
    // The slice's spins are used up. The run waits at the yield of its next
    // spin, after that spin's stop test: whoever drives it gives the window
    // system its turn (Stop, End, the menus, repainting) and calls Advance
    // again, which completes that spin whatever happened meanwhile.
    Slice,
    // A pre-lottery pause: show PauseText() in a box titled kPauseTitle. The
    // spin stands before its lottery draw and goes on at the next Advance,
    // once the box has been closed.
    Pause,
    // The run has ended with a Zelv win: the average is written, the inputs
    // are still locked. Play the cue and call Advance when it has finished:
    // that unlocks the inputs and ends the run.
    Cue,
    // The run failed and has been abandoned: report FailureText(). The
    // inputs are unlocked again; there is no average and no cue.
    Failed,
    // No run is going: it has ended (or none was started, or the program is
    // ending).
    Ended,
};

class Engine {
  public:
    // versionText: the program's version as MakeVersionText writes it, for
    // the title. The platform gives the random draws.
    Engine(Platform& platform, std::string versionText);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The model of the main window. The handlers write it; the shell writes
    // into it only what the user changes there (a check box, the focus) and
    // chooses list items through Choose, which runs the handlers.
    Form1& form() { return form_; }
    const Form1& form() const { return form_; }
    const std::string& VersionText() const { return versionText_; }

    // --- Handlers -------------------------------------------------------

    // Selects the default settings (which fill the odds and clear the
    // statistics) and writes the title. Window placement is the shell's.
    void Form_Load();

    // Start: begins a run (counts it, resets the run's counters, locks the
    // inputs) and leaves it at the yield of its first spin; Advance then
    // drives it. Refused (changes nothing) while a run is still going, also
    // after Stop has unlocked the inputs but before the run has seen the
    // request, and once the program is ending.
    void Command1_Click();
    // Drives the run: up to `spins` spins (at least 1), the first of them
    // being the spin that waits at its yield, and returns why it stopped.
    // Between two calls the caller's event loop runs; the engine keeps every
    // state of the run, so nothing waits inside it. Returns Ended at once
    // when no run is going.
    Halt Advance(std::uint32_t spins);
    // Drives the run that Start began to its end with nobody watching: each
    // pause is answered at once and no cue is played. Returns Ended, or
    // Failed when the run failed (FailureText() says why).
    Halt RunToEnd();
    // The text of the pause box, while Advance has returned Pause.
    const std::string& PauseText() const { return pauseText_; }
    // Why the last run failed, after Advance has returned Failed.
    const std::string& FailureText() const { return failureText_; }
    // Between Halt::Cue and the next Advance: the run has ended and its cue
    // plays; Start, Stop and the locked inputs wait for it.
    bool CueDue() const { return phase_ == Phase::Cue; }

    // Stop: raises the stop request and unlocks the inputs at once; the run
    // ends at the top of its next spin. While the cue of a run that has
    // ended plays there is nothing to stop: refused.
    void Command2_Click();
    // A choice in a setting list or the history length, as the user makes
    // it: refused (returns false, changes nothing) while a run is going,
    // also while a stopped run has not yet ended, since a setting chosen then
    // would clear the run count before the average divides by it.
    bool Choose(ComboBox& list, int index);
    // Main and sub board setting chosen.
    void Combo1_Click();
    void Combo2_Click();
    // Sound menu item: flips its check mark.
    void sound_Click();

    // The program is ending (End, the close box, the window going away). The
    // run, if any, is abandoned where it stands, without its end-of-run
    // steps (no average, no sound, no unlock), and no run starts again.
    void SetEnding();
    bool Ending() const { return ending_; }

    // --- Routines -------------------------------------------------------

    // Enables or disables Start, the three combo boxes and the three check
    // boxes, in that order.
    void EnableInputs(bool enabled);
    // Clears the statistics that accumulate over runs.
    void SettingChangeReset();
    // Maps a spin value to its role, counts it and draws its lottery.
    Role RoleDraw(double r);
    // The fall lottery (kind 2) or the Zelv lottery (kind 1). When its check
    // box asks for a pause, the draw waits: PauseText() is written and the
    // lottery is drawn by the next Advance of the run (LotteryPaused() until
    // then).
    void SubBoardLottery(std::int16_t threshold, int kind, std::string_view roleName);
    bool LotteryPaused() const { return paused_.waiting; }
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
    // Where a run stands between two calls of Advance.
    enum class Phase : std::uint8_t {
        Idle,     // no run
        AtYield,  // at the yield of a spin whose stop test has passed
        Paused,   // inside a spin, before its lottery draw
        Cue,      // ended with a win; the cue plays
    };
    // A lottery waiting behind its pause, and the spin it belongs to.
    struct PausedLottery {
        bool waiting = false;
        std::int16_t threshold = 0;
        int kind = 0;
        Role role = Role::FifteenCoin;
    };
    void StartRun();
    Halt Drive(std::uint32_t spins);
    // One spin from its draw on; false when it stopped for a pause.
    bool Spin();
    void DrawLottery(std::int16_t threshold, int kind);
    // The end of a run: the average, then (after the cue) the unlock.
    Halt EndRun();
    void FinishRun();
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
    Phase phase_ = Phase::Idle;
    PausedLottery paused_;
    std::string pauseText_;
    std::string failureText_;
};

}  // namespace zq
