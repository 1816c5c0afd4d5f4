#pragma once
// One session being counted: the taps the screen accepts, each stored before
// it counts, undo back to the start, and counting that goes on in memory when
// the store fails (the screen then says so and offers an export).

#include <optional>
#include <string>

#include "records/session.h"
#include "records/store.h"

namespace zq::records {

class Counter {
  public:
    // `store` may be null (nothing to save to); it must outlive the counter.
    Counter(Session session, Store* store);

    struct Outcome {
        TapRefusal refusal = TapRefusal::None;  // None: counted
        bool saved = false;                     // counted and committed to the store
    };
    // Checks the tap against the counts so far; an accepted tap is stored
    // (committed) first and counted after, in memory even if storing failed.
    Outcome Tap(const Event& event, std::int64_t nowMs);
    // Takes back the last tap; false when there is none.
    bool Undo(std::int64_t nowMs);

    const Session& session() const { return session_; }
    const Tally& tally() const { return tally_; }
    estimate::Observation Observation() const { return ObservationOf(session_.spinMode, tally_); }

    // Whether every tap so far is in the store; once a write failed, the
    // counter stops writing (the file and memory would disagree) and this
    // stays false until the session is saved again whole.
    bool Saving() const { return saving_; }
    StoreProblem Problem() const { return problem_; }
    // Saves the whole session again (after the player fixed the cause):
    // replaces the stored copy; true when it is saved.
    bool SaveWhole(std::int64_t nowMs);

  private:
    void Lost();

    Session session_;
    Tally tally_;
    Store* store_;
    bool saving_;
    StoreProblem problem_ = StoreProblem::None;
};

}  // namespace zq::records
