/*
 * Computes the posterior over the six main and six sub settings from the counted spins. The main
 * likelihood is multinomial over each role's share of the 65536 spin values. The sub likelihood
 * combines Zelv wins and losses among misses with the recorded add-on rows. Log likelihoods are
 * added to log priors and normalised against their maximum. Each pair is the product of the two
 * marginals. The file also maps unit counts to add-on rows and produces the Japanese text for the
 * top setting.
 */
#include "estimate/estimate.h"

#include "estimate/input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zq::estimate {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// How many of the 1024 add-on draws give row `row` in column `column`.
int AddOnWidth(int column, int row) {
    const auto& upper = kAddOnUpper[static_cast<std::size_t>(column)];
    const int below = row == 0 ? 0 : upper[static_cast<std::size_t>(row - 1)];
    // For example, column 0, row 0 gives 228 - 0 = 228. Column 2, row 1 gives 680 - 680 = 0, so
    // that column cannot grant row 1.
    return upper[static_cast<std::size_t>(row)] - below;
}

// Logs of the normalised weights. The weights are scaled by the largest
// first, so weights near the largest double cannot overflow their sum.
Dist LogPrior(const Dist& w) {
    // For example, weights {2,1,1,0,0,0} scale to {1,.5,.5,0,0,0} with a sum of 2, giving log 0.5,
    // log 0.25 and log 0.25, and -infinity for the zero weights.
    const double top = *std::max_element(w.begin(), w.end());
    double sum = 0;
    for (double x : w) sum += x / top;
    Dist out{};
    for (std::size_t i = 0; i < w.size(); ++i)
        out[i] = w[i] > 0 ? std::log(w[i] / top) - std::log(sum) : kMinusInfinity;
    return out;
}

int ArgMax(const Dist& d) {
    // max_element returns the first of equal values, so the lowest setting wins a tie.
    return static_cast<int>(std::max_element(d.begin(), d.end()) - d.begin());
}

}  // namespace

InputError::InputError(std::string field, const std::string& message)
    : std::invalid_argument("--" + field + ": " + message), field_(std::move(field)) {}

bool CanGrant(int sub, int row) {
    // True when sub setting sub's column gives this row at least one of the 1024 draws.
    return AddOnWidth(AddOnColumnFor(sub), row) > 0;
}

// Returns the row whose units equal units, provided some column grants that row. Returns -1
// otherwise; for example, 4 gives -1.
int AddOnRowOf(int units) {
    for (int row = 0; row < kAddOnRows; ++row)
        if (kAddOnUnits[static_cast<std::size_t>(row)] == units) {
            for (int c = 0; c < kAddOnColumns; ++c)
                if (AddOnWidth(c, row) > 0) return row;
            return -1;
        }
    return -1;
}

std::array<std::uint64_t, kAddOnRows> CountUnits(const std::vector<int>& units) {
    std::array<std::uint64_t, kAddOnRows> rows{};
    for (int u : units) {
        const int row = AddOnRowOf(u);
        // Any count outside the table throws InputError naming --units, and no rows are returned.
        if (row < 0)
            throw InputError("units", std::to_string(u) +
                                          " units is not granted by any add-on table "
                                          "(1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 29)");
        ++rows[static_cast<std::size_t>(row)];
    }
    return rows;
}

void AddWin(Observation& obs, int row) {
    ++obs.wins;
    ++obs.unitsByRow[static_cast<std::size_t>(row)];
}

void Validate(const Observation& obs, const Prior& prior) {
    if (const auto problem = FirstProblem(obs, prior))
        throw InputError(OptionName(problem->fields.front()), EnglishReason(*problem));
}

Dist MainLogLikelihood(const Observation& obs) {
    const std::array<double, kRoleCount> counts = {
        static_cast<double>(obs.big),
        static_cast<double>(obs.reg),
        static_cast<double>(obs.replay),
        static_cast<double>(obs.cherry),
        static_cast<double>(obs.miss),
        static_cast<double>(obs.spins - obs.big - obs.reg - obs.replay - obs.cherry - obs.miss)};
    Dist out{};
    for (int m = 0; m < kSettingCount; ++m) {
        const auto& odds = kMainOdds[static_cast<std::size_t>(m)];
        // After the five odds shares are subtracted, rest is the 15-coin share; for setting 1 that
        // is 65536 - 10552 = 54984.
        int rest = kSpinRange;
        double sum = 0;
        for (int r = 0; r < kRoleCount; ++r) {
            const int share = r < kOddsRoleCount ? odds[static_cast<std::size_t>(r)] : rest;
            if (r < kOddsRoleCount) rest -= share;
            const double n = counts[static_cast<std::size_t>(r)];
            // A role with no count adds nothing, even where its odds are 0.
            if (n > 0) sum += n * std::log(static_cast<double>(share) / kSpinRange);
        }
        out[static_cast<std::size_t>(m)] = sum;
    }
    return out;
}

Dist SubLogLikelihood(const Observation& obs) {
    const double wins = static_cast<double>(obs.wins);
    // Wins are capped at the misses, so the losses never go below zero; for example, 10 misses and
    // 3 wins give 7 losses.
    const double losses = static_cast<double>(obs.miss - std::min(obs.wins, obs.miss));
    const auto& rows = obs.unitsByRow;
    Dist out{};
    for (int s = 0; s < kSettingCount; ++s) {
        // The win chance of setting s; for setting 6 it is 236/256.
        const double t = kZelvThreshold[static_cast<std::size_t>(s)] / double(kLotteryRange);
        double sum = 0;
        if (wins > 0) sum += wins * std::log(t);
        // log1p(-t) computes log(1 - t) accurately when t is small.
        if (losses > 0) sum += losses * std::log1p(-t);
        const int column = AddOnColumnFor(s);
        for (int row = 0; row < kAddOnRows; ++row) {
            const auto n = rows[static_cast<std::size_t>(row)];
            if (!obs.unitsRecorded || n == 0) continue;
            const int width = AddOnWidth(column, row);
            // A recorded row that this column cannot grant rules the setting out. For example, 2
            // units under setting 6 falls on column 2, row 1, whose width is 0.
            if (width == 0) {
                sum = kMinusInfinity;
                break;
            }
            sum += static_cast<double>(n) * std::log(width / double(kAddOnRange));
        }
        out[static_cast<std::size_t>(s)] = sum;
    }
    return out;
}

Dist Normalise(const Dist& logWeights) {
    const double top = *std::max_element(logWeights.begin(), logWeights.end());
    Dist out{};
    double sum = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Subtracting the largest log weight keeps exp from underflowing for the leading settings.
        // A setting that was ruled out maps to exactly 0.
        out[i] = logWeights[i] == kMinusInfinity ? 0.0 : std::exp(logWeights[i] - top);
        sum += out[i];
    }
    for (double& p : out) p /= sum;
    return out;
}

Posterior ComputePosterior(const Observation& obs, const Prior& prior) {
    // Bad input throws InputError here, before any likelihood is computed.
    Validate(obs, prior);
    Dist main = MainLogLikelihood(obs), sub = SubLogLikelihood(obs);
    const Dist priorMain = LogPrior(prior.main), priorSub = LogPrior(prior.sub);
    for (std::size_t i = 0; i < main.size(); ++i) {
        // -infinity + finite stays -infinity; a zero prior rules a setting out.
        main[i] = priorMain[i] == kMinusInfinity ? kMinusInfinity : main[i] + priorMain[i];
        sub[i] = priorSub[i] == kMinusInfinity ? kMinusInfinity : sub[i] + priorSub[i];
    }
    Posterior p;
    p.main = Normalise(main);
    p.sub = Normalise(sub);
    for (std::size_t m = 0; m < p.pairs.size(); ++m)
        for (std::size_t s = 0; s < p.pairs[m].size(); ++s) p.pairs[m][s] = p.main[m] * p.sub[s];
    p.topMain = ArgMax(p.main);
    p.topSub = ArgMax(p.sub);
    // These flags make the top text "データなし" when there were no spins or no misses.
    p.mainData = obs.spins > 0;
    p.subData = obs.miss > 0;
    return p;
}

std::vector<int> TopSettings(const Dist& d) {
    // With top at 0.5, any value of at least 0.4999999995 counts as tied.
    const double top = *std::max_element(d.begin(), d.end());
    std::vector<int> settings;
    // Settings whose likelihoods are equal may differ in the last bits of
    // their sums.
    for (int i = 0; i < kSettingCount; ++i)
        if (d[static_cast<std::size_t>(i)] >= top * (1 - 1e-9)) settings.push_back(i);
    return settings;
}

std::string JapaneseTopText(const Dist& d, bool data) {
    static const char* const kWide[] = {"１", "２", "３", "４", "５", "６"};
    if (!data) return "データなし";
    const std::vector<int> top = TopSettings(d);
    char percent[32];
    // Tied settings share one percentage, so the first one's value is printed for all of them.
    std::snprintf(percent, sizeof percent, "%.1f%%",
                  d[static_cast<std::size_t>(top.front())] * 100);
    // For example, settings 2 and 5 tied at 0.5 give "同率 設定２・５ (各 50.0%)".
    if (top.size() == 1) return std::string("設定") + kWide[top.front()] + " (" + percent + ")";
    std::string text = "同率 設定";
    for (std::size_t i = 0; i < top.size(); ++i)
        text += (i ? "・" : "") + std::string(kWide[top[i]]);
    return text + " (各 " + percent + ")";
}

}  // namespace zq::estimate
