#pragma once
// The exact long-run figures of a stay, derived from the tables.
//
// Every spin is independent of the others: its role has probability
// p = odds / 65536 (15-coin takes the rest), and its lottery is won with
// probability threshold / 256. A stay is therefore a Markov chain whose only
// state that matters is "still going", and its figures have closed forms;
// they are derived in exact.cpp.

#include <array>
#include <cstdint>
#include <vector>

#include "batch/stay.h"

namespace zq::batch {

struct ExactFigures {
    std::array<double, kRoleCount> roleShare{};  // share of spins, per role
    double fall = 0;                             // f: a spin falls
    double zelvWin = 0;                          // z: a spin wins the Zelv lottery
    double end = 0;           // e: a spin ends the stay (f, or f + z for the first-win rule)
    double winBeforeEnd = 0;  // q = z / (f + z): a spin that falls or wins is a win
    double addOnMean = 0;     // mean streak units of one win
    double addOnMeanSq = 0;   // mean of its square

    double spinsMean = 0, spinsSd = 0;
    double winsMean = 0, winsSd = 0;
    double winShare = 0;  // stays with at least one win
    double unitsMean = 0, unitsSd = 0;
    double streakSumMean = 0;  // what a stay adds to the window's streak sum
    double averageStreak = 0;  // streak sum over wins, in the long run
    std::array<double, kRoleCount> rolesPerStay{};

    // Spins per stay are geometric: P(N <= n) = 1 - (1 - e)^n.
    double SpinsCdf(std::uint64_t n) const;
    double SpinsPmf(std::uint64_t n) const;
    // Smallest n with P(N <= n) >= p, for 0 < p < 1.
    std::uint64_t SpinsQuantile(double p) const;
    // Expected longest stay among `stays` independent stays.
    double ExpectedLongest(std::uint64_t stays) const;
    // P(units per stay = u), u = 0..unitsPmf.size()-1 (mass above is negligible
    // for the histograms: the vector holds kUnitBins values).
    std::vector<double> unitsPmf;
};

// mainSetting and subSetting 1..6; throws std::out_of_range otherwise.
ExactFigures ComputeExact(int mainSetting, int subSetting, Rule rule);

}  // namespace zq::batch
