#pragma once
// Which setting is this machine? The posterior over the six main board
// settings, the six sub board settings and their 36 pairs, from what a player
// can count during high-probability stays.
//
// The model (derived with a worked example in docs/estimate.md):
// - a spin's role depends only on the main setting m, with probability
//   odds_m(role) / 65536, independently of every other spin, so the main
//   likelihood is the multinomial of the six role counts;
// - a miss wins the Zelv lottery with probability threshold_s / 256, and a
//   win's units come from the add-on column of s, so the sub likelihood is
//   binomial(wins | misses) times the probability of each win's units;
// - the fall lottery is the same under every setting, and how the stays were
//   cut (fall, first win, Stop) depends on the data only through stopping
//   times, so neither falls nor the number of stays carry information.
// With independent priors on main and sub the posterior factorises: the pair
// (m, s) has probability main[m] * sub[s]. Everything is done in log space, so
// counts in the billions neither underflow nor lose precision.
//
// Plain C++ without threads or I/O: the same code runs in the web edition.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tables.h"

namespace zq::estimate {

// One value per setting, index 0..5 for 設定１..設定６.
using Dist = std::array<double, kSettingCount>;

// Largest count accepted for any field: well inside the whole numbers a
// double holds exactly.
inline constexpr std::uint64_t kMaxCount = 1'000'000'000'000'000ULL;

// What the player counted over high-probability stays.
struct Observation {
    std::uint64_t spins = 0;
    std::uint64_t big = 0, reg = 0, replay = 0, cherry = 0, miss = 0;  // 15-coin is the rest
    std::uint64_t wins = 0;                                            // Zelv wins
    // How many wins granted each row's units (kAddOnUnits: 1, 2, 3, 5, ...
    // 29), summing to at most `wins` when recorded: a win whose units were not
    // written down counts for the lottery and adds no add-on evidence. Not
    // recorded: the add-on evidence is left out. Counts rather than a list keep the posterior's
    // cost the same for any number of wins.
    bool unitsRecorded = false;
    std::array<std::uint64_t, kAddOnRows> unitsByRow{};
};

// Prior weights, not necessarily normalised; each >= 0 with a positive sum.
struct Prior {
    Dist main{1, 1, 1, 1, 1, 1};
    Dist sub{1, 1, 1, 1, 1, 1};
};

// Bad input, naming the field in the command's terms: "spins", "big", "reg",
// "replay", "cherry", "miss", "wins", "units", "prior-main" or "prior-sub".
class InputError : public std::invalid_argument {
  public:
    InputError(std::string field, const std::string& message);
    const std::string& Field() const { return field_; }

  private:
    std::string field_;
};

// Throws InputError for the first problem FirstProblem (input.h) finds: a
// count above kMaxCount, a prior weight that is negative or not finite, role
// counts summing above the spins, wins above the misses, recorded units for
// more wins than `wins`, recorded units that no sub setting with a positive
// prior weight can grant, a prior whose weights are all zero.
void Validate(const Observation& obs, const Prior& prior);

// Whether sub setting `sub` (0..5) can grant the units of add-on row `row`.
bool CanGrant(int sub, int row);

// Row of the add-on table that grants `units`, or -1 if no row does.
int AddOnRowOf(int units);

// The units of each win, as a player writes them down, counted by row.
// Throws InputError("units") for a count that no add-on column grants.
std::array<std::uint64_t, kAddOnRows> CountUnits(const std::vector<int>& units);

// Records the units of one more win (a row of the add-on table) and the win.
void AddWin(Observation& obs, int row);

// Log-likelihoods up to a constant that is the same for every setting.
// MainLogLikelihood: sum over roles of count * log(odds_m / 65536).
// SubLogLikelihood: wins log t_s + (misses - wins) log(1 - t_s)
//   + sum over wins of log P_s(units); -infinity where s cannot grant a
//   recorded unit count.
Dist MainLogLikelihood(const Observation& obs);
Dist SubLogLikelihood(const Observation& obs);

struct Posterior {
    Dist main{};
    Dist sub{};
    std::array<Dist, kSettingCount> pairs{};  // pairs[m][s] = main[m] * sub[s]
    int topMain = 0;                          // index 0..5 of the largest main probability
    int topSub = 0;
    // Whether the counts say anything about each board (the main board needs
    // spins, the sub board misses): without, the bars show the prior alone
    // and no setting is named.
    bool mainData = false, subData = false;
};

// The settings that share the largest probability (more than one: a tie,
// 同率), as indices 0..5.
std::vector<int> TopSettings(const Dist& d);

// The board's answer in words: "設定６ (20.2%)", a tie "同率 設定１・２・３・４・５
// (各 16.0%)", or "データなし" without data.
std::string JapaneseTopText(const Dist& d, bool data);

// Validates (InputError as above), then combines prior and likelihoods.
Posterior ComputePosterior(const Observation& obs, const Prior& prior);

// Normalises log weights (some may be -infinity, at least one finite) into
// probabilities without overflow or underflow of the largest.
Dist Normalise(const Dist& logWeights);

}  // namespace zq::estimate
