#pragma once
// Include in ONE source file of a test program: replaces the global
// allocator of that program. While a FailWorkerAllocations lives, the
// allocation of a block tally's spin histogram fails with std::bad_alloc on
// every thread but the one that armed it, after the first `letThrough`
// such allocations: memory running out inside the batch's worker threads.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include "batch/batch.h"

namespace failing_allocations {

std::atomic<bool> armed{false};
std::atomic<int> skip{0};
std::thread::id armedBy;
constexpr std::size_t kSpinHistogramBytes = (zq::batch::kSpinBins + 1) * sizeof(std::uint64_t);

struct FailWorkerAllocations {
    explicit FailWorkerAllocations(int letThrough) {
        armedBy = std::this_thread::get_id();
        skip = letThrough;
        armed = true;
    }
    ~FailWorkerAllocations() { armed = false; }
};

}  // namespace failing_allocations

// Every form of new below takes its memory from malloc, so free is the
// matching release; GCC at -O1 and above cannot see that through an
// inlined delete and warns of a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    using namespace failing_allocations;
    if (armed && size == kSpinHistogramBytes && std::this_thread::get_id() != armedBy &&
        skip.fetch_sub(1) <= 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Every other plain form goes to the same malloc and free, so that memory
// from one form is never released by another's (the sanitizer checks).
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
