/*
 * Resets and renders the ring of recent spins as "spin:tag" lines joined by CRLF.
 */
#include "history.h"

#include "convert.h"

namespace zq {

void HistoryList::Reset(int capacity) {
    // Capacity is clamped to 0..kMaxCapacity and both counters go to zero, so the list is empty.
    capacity_ = capacity < 0 ? 0 : (capacity > kMaxCapacity ? kMaxCapacity : capacity);
    count_ = 0;
    head_ = 0;
}

std::string HistoryList::Text() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(count_) * 20);
    char digits[32];
    int i = head_;
    for (int n = 0; n < count_; ++n) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        if (n > 0) text += "\r\n";
        text.append(digits,
                    static_cast<std::size_t>(FormatPlainTo(static_cast<double>(e.spin), digits)));
        text += ':';
        text += kHistoryTag[static_cast<std::size_t>(e.role)];
        // Steps backward from head_, wrapping from slot 0 to the last slot.
        i = i == 0 ? capacity_ - 1 : i - 1;
    }
    return text;
}

}  // namespace zq
