#pragma once
// The recent-spin list of a run: a ring buffer of the last `capacity` spins,
// rendered as text (newest first, one "spin:tag" per line, lines joined by
// CR LF) only when somebody reads it.

#include <array>
#include <cstdint>
#include <string>

#include "tables.h"

namespace zq {

class HistoryList {
  public:
    static constexpr int kMaxCapacity = 500;

    // Empties the list and sets how many entries it keeps (0..kMaxCapacity;
    // 0 keeps none).
    void Reset(int capacity);
    void Clear() { count_ = 0; }

    // Adds an entry at the head; the oldest drops out when the list is full.
    void Push(std::uint64_t spin, Role role) {
        if (capacity_ == 0) return;
        head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
        entries_[static_cast<std::size_t>(head_)] = {spin, role};
        if (count_ < capacity_) ++count_;
    }

    int Capacity() const { return capacity_; }
    int Size() const { return count_; }
    // The text shown in the history box.
    std::string Text() const;

  private:
    struct Entry {
        std::uint64_t spin;
        Role role;
    };
    std::array<Entry, kMaxCapacity> entries_{};
    int capacity_ = 0;
    int count_ = 0;
    int head_ = 0;  // index of the newest entry
};

}  // namespace zq
