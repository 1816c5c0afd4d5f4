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

// The full 128-bit product of two 64-bit numbers.
Sum128 Product(std::uint64_t a, std::uint64_t b);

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

    void Add(std::uint64_t v);
    void Merge(const Moments& o);
    bool operator==(const Moments&) const = default;
};

// The low 128 bits of a 128-bit number times a 64-bit one.
Sum128 Product(const Sum128& a, std::uint64_t b);

// The mixed moments of two figures x and y of a stay, summed over stays:
// with the Moments of each, what a ratio sum x / sum y needs for its
// interval. Same bounds as Moments.
struct CrossMoments {
    Sum128 xy, xxy, xyy;

    void Add(std::uint64_t x, std::uint64_t y);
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
