/*
 * Feeds stay outcomes into a Tally of exact integer sums and histograms, merges tallies of
 * separate workers, resets one for reuse, and answers count and order queries on the spin and unit
 * distributions. Add routes each stay into the moments, the cross moments and either a fine bin or
 * an overflow list; Merge adds field by field and keeps the overflow lists sorted so that the
 * result does not depend on merge order; KthSpins walks the fine bins before the overflow.
 */
#include "batch/tally.h"

#include <algorithm>

namespace zq::batch {

void CrossMoments::Merge(const CrossMoments& o) {
    xy.Add(o.xy);
    xxy.Add(o.xxy);
    xyy.Add(o.xyy);
}

void Moments::Merge(const Moments& o) {
    sum += o.sum;
    sumSq.Add(o.sumSq);
    sumCube.Add(o.sumCube);
}

void Tally::Add(const StayOutcome& s) {
    ++stays;
    spins.Add(s.spins);
    longest = std::max(longest, s.spins);
    for (std::size_t r = 0; r < roles.size(); ++r) {
        if (s.roles[r] == 0) continue;  // adds nothing, and many stays have no BIG or REG
        roles[r].Add(s.roles[r]);
        rolesBySpins[r].Add(s.roles[r], s.spins);
    }
    wins.Add(s.wins);
    staysWithWin += s.wins > 0 ? 1 : 0;
    units.Add(s.units);
    streakSum.Add(s.streakSum);
    streakSumByWins.Add(s.streakSum, s.wins);
    // spinHist has kSpinBins + 1 entries indexed by the spin count itself, so a stay of exactly
    // 4096 spins still has a bin; index 0 stays empty, as every stay has at least one spin.
    if (s.spins <= kSpinBins)
        ++spinHist[s.spins];
    else
        spinOverflow.push_back(s.spins);
    // unitHist has kUnitBins entries for 0..1023, hence < here where spins use <=.
    if (s.units < kUnitBins)
        ++unitHist[s.units];
    else
        unitOverflow.push_back(s.units);
}

void Tally::Merge(const Tally& o) {
    stays += o.stays;
    spins.Merge(o.spins);
    longest = std::max(longest, o.longest);
    for (std::size_t r = 0; r < roles.size(); ++r) {
        roles[r].Merge(o.roles[r]);
        rolesBySpins[r].Merge(o.rolesBySpins[r]);
    }
    wins.Merge(o.wins);
    staysWithWin += o.staysWithWin;
    units.Merge(o.units);
    streakSum.Merge(o.streakSum);
    streakSumByWins.Merge(o.streakSumByWins);
    for (std::size_t i = 0; i < spinHist.size(); ++i) spinHist[i] += o.spinHist[i];
    for (std::size_t i = 0; i < unitHist.size(); ++i) unitHist[i] += o.unitHist[i];
    // Sorted, so that the merged tally is the same whatever the merge order.
    if (!o.spinOverflow.empty()) {
        spinOverflow.insert(spinOverflow.end(), o.spinOverflow.begin(), o.spinOverflow.end());
        std::sort(spinOverflow.begin(), spinOverflow.end());
    }
    if (!o.unitOverflow.empty()) {
        unitOverflow.insert(unitOverflow.end(), o.unitOverflow.begin(), o.unitOverflow.end());
        std::sort(unitOverflow.begin(), unitOverflow.end());
    }
}

void Tally::Clear() {
    // Field by field, keeping the histograms' memory (a test holds this to
    // a fresh tally, so that a new field cannot be forgotten here).
    stays = 0;
    // A chained assignment of one fresh Moments to all four figures.
    spins = wins = units = streakSum = Moments{};
    longest = 0;
    staysWithWin = 0;
    roles = {};
    rolesBySpins = {};
    streakSumByWins = {};
    std::fill(spinHist.begin(), spinHist.end(), 0);
    spinOverflow.clear();
    std::fill(unitHist.begin(), unitHist.end(), 0);
    unitOverflow.clear();
}

std::uint64_t Tally::StaysWithSpins(std::uint64_t n) const {
    // n = 0 reads bin 0, which Add never fills, so it answers 0.
    if (n <= kSpinBins) return spinHist[static_cast<std::size_t>(n)];
    return static_cast<std::uint64_t>(std::count(spinOverflow.begin(), spinOverflow.end(), n));
}

std::uint64_t Tally::StaysWithUnits(std::uint64_t u) const {
    if (u < kUnitBins) return unitHist[static_cast<std::size_t>(u)];
    return static_cast<std::uint64_t>(std::count(unitOverflow.begin(), unitOverflow.end(), u));
}

std::uint32_t Tally::KthSpins(std::uint64_t k) const {
    std::uint64_t seen = 0;
    // Cumulative counts over the fine bins: with 3 stays of 1 spin, 5 of 2 and k = 6, seen becomes
    // 3 and then 8, so 2 is returned.
    for (std::uint32_t n = 1; n <= kSpinBins; ++n) {
        seen += spinHist[n];
        if (seen >= k) return n;
    }
    // A sorted copy, since Add appends to spinOverflow unsorted and only a Merge that brings
    // overflow entries sorts it.
    std::vector<std::uint32_t> rest = spinOverflow;
    std::sort(rest.begin(), rest.end());
    const std::uint64_t i = k - seen - 1;
    // A k beyond the stays counted would index past the list; the longest stay is returned then.
    return i < rest.size() ? rest[static_cast<std::size_t>(i)] : longest;
}

}  // namespace zq::batch
