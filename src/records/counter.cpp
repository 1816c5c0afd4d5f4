/*
 * Keeps one session's events and its tally in step while the player taps. Tap checks an event
 * against the tally, writes it to the store while saving is on, and then counts it in memory. Any
 * failed write goes through Lost, which turns saving off and keeps the reason. Only SaveWhole
 * turns saving back on, by replacing the stored copy with the whole session.
 */
#include "records/counter.h"

namespace zq::records {

Counter::Counter(Session session, Store* store)
    : session_(std::move(session)),
      tally_(TallyOf(session_.events)),
      store_(store),
      saving_(store != nullptr) {}

void Counter::Lost() {
    saving_ = false;
    // Falls back to Failed when there is no store or the store reports None, so a counter that has
    // lost saving always carries a problem.
    problem_ = store_ ? store_->Problem() : StoreProblem::Failed;
    if (problem_ == StoreProblem::None) problem_ = StoreProblem::Failed;
}

Counter::Outcome Counter::Tap(const Event& event, std::int64_t nowMs) {
    Outcome out;
    out.refusal = CheckTap(tally_, session_.spinMode, event);
    if (out.refusal != TapRefusal::None) return out;
    if (saving_) {
        out.saved = store_->Append(session_.id, event, nowMs);
        if (!out.saved) Lost();
    }
    session_.events.push_back(event);
    Apply(tally_, event);
    return out;
}

bool Counter::Undo(std::int64_t nowMs) {
    if (session_.events.empty()) return false;
    // The event is removed from memory even when RemoveLast fails; the file then no longer matches
    // memory, which is why Lost stops further writes.
    if (saving_ && !store_->RemoveLast(session_.id, nowMs)) Lost();
    session_.events.pop_back();
    // The tally is recomputed from the remaining events rather than stepped back by one.
    tally_ = TallyOf(session_.events);
    return true;
}

bool Counter::SaveWhole(std::int64_t nowMs) {
    if (!store_) return false;
    if (store_->Replace(session_, nowMs)) {
        saving_ = true;
        problem_ = StoreProblem::None;
        return true;
    }
    Lost();
    return false;
}

}  // namespace zq::records
