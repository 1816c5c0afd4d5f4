#pragma once
// What the batch counts over the stays of one pair: integer sums only, so
// that tallies merged in any order are equal to the last bit.

#include <array>
#include <cstdint>
#include <vector>

#include "batch/stay.h"

namespace zq::batch {

// A 128-bit unsigned sum, portable: sums of squares over a billion stays
// would overflow 64 bits in the worst settings.
struct Sum128 {
    std::uint64_t lo = 0, hi = 0;
    void Add(std::uint64_t v) {
        lo += v;
        hi += lo < v ? 1 : 0;
    }
    void Add(const Sum128& o) {
        Add(o.lo);
        hi += o.hi;
    }
    double ToDouble() const {
        return static_cast<double>(hi) * 18446744073709551616.0 + static_cast<double>(lo);
    }
    bool operator==(const Sum128&) const = default;
};

// The full 128-bit product of two 64-bit numbers: one instruction on a 64-bit
// processor whose compiler has a 128-bit type, 32-bit halves elsewhere (a
// 32-bit target, WebAssembly included, would call a library routine).
inline Sum128 Product(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__) && UINTPTR_MAX == UINT64_MAX
    __extension__ typedef unsigned __int128 U128;
    const U128 p = static_cast<U128>(a) * b;
    return {static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(p >> 64)};
#else
    const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return {(mid << 32) | (ll & 0xFFFFFFFFu), hh + (lh >> 32) + (hl >> 32) + (mid >> 32)};
#endif
}

// The low 128 bits of a 128-bit number times a 64-bit one.
inline Sum128 Product(const Sum128& a, std::uint64_t b) {
    Sum128 p = Product(a.lo, b);
    p.hi += a.hi * b;
    return p;
}

// The first three raw moments of one whole-number figure of a stay, summed
// over stays: the mean, its standard error and its skewness come from them.
// Exact integers, so sums merged in any order are equal. Values stay below
// 2^42 (so that their cubes fit): spins, wins and units are 32-bit counts,
// and a stay's streak sum is below 2^42 for any stay shorter than a
// billion spins.
struct Moments {
    std::uint64_t sum = 0;
    Sum128 sumSq;
    Sum128 sumCube;

    void Add(std::uint64_t v) {
        sum += v;
        const Sum128 sq = Product(v, v);
        sumSq.Add(sq);
        sumCube.Add(Product(sq, v));  // below 2^126 for v < 2^42
    }
    void Merge(const Moments& o);
    bool operator==(const Moments&) const = default;
};

// The mixed moments of two figures x and y of a stay, summed over stays:
// with the Moments of each, what a ratio sum x / sum y needs for its
// interval. Same bounds as Moments.
struct CrossMoments {
    Sum128 xy, xxy, xyy;

    void Add(std::uint64_t x, std::uint64_t y) {
        const Sum128 p = Product(x, y);
        xy.Add(p);
        xxy.Add(Product(p, x));
        xyy.Add(Product(p, y));
    }
    void Merge(const CrossMoments& o);
    bool operator==(const CrossMoments&) const = default;
};

// Everything counted over the stays of one pair. Integer sums only.
// Fine histograms (kSpinBins, kUnitBins): one bin per value; longer stays are
// kept one by one (they are rare: a stay outlasts 4096 spins with a
// probability below e^-40), so every percentile is exact.
struct Tally {
    std::uint64_t stays = 0;
    Moments spins, wins, units, streakSum;
    std::uint32_t longest = 0;
    std::uint64_t staysWithWin = 0;
    std::array<Moments, kRoleCount> roles{};              // role counts per stay
    std::array<CrossMoments, kRoleCount> rolesBySpins{};  // x = role count, y = spins
    CrossMoments streakSumByWins;                         // x = streak sum, y = wins
    std::vector<std::uint64_t> spinHist = std::vector<std::uint64_t>(kSpinBins + 1);
    std::vector<std::uint32_t> spinOverflow;  // stays longer than kSpinBins, sorted after Merge
    std::vector<std::uint64_t> unitHist = std::vector<std::uint64_t>(kUnitBins);
    std::vector<std::uint32_t> unitOverflow;

    void Add(const StayOutcome& s);
    void Merge(const Tally& o);
    // Back to no stays, keeping the memory.
    void Clear();
    // Stays with exactly this many spins / units (any value).
    std::uint64_t StaysWithSpins(std::uint64_t spins) const;
    std::uint64_t StaysWithUnits(std::uint64_t units) const;
    // The k-th shortest stay (1-based, k <= stays).
    std::uint32_t KthSpins(std::uint64_t k) const;
    bool operator==(const Tally&) const = default;
};

}  // namespace zq::batch
