#include "batch/batch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace zq::batch {

void Tally::Add(const StayOutcome& s) {
    ++stays;
    spins += s.spins;
    spinsSq.Add(std::uint64_t{s.spins} * s.spins);
    longest = std::max(longest, s.spins);
    for (std::size_t r = 0; r < roles.size(); ++r) {
        const std::uint64_t c = s.roles[r];
        roles[r] += c;
        rolesSq[r].Add(c * c);
        rolesBySpins[r].Add(c * s.spins);
    }
    wins += s.wins;
    winsSq.Add(std::uint64_t{s.wins} * s.wins);
    staysWithWin += s.wins > 0 ? 1 : 0;
    units += s.units;
    unitsSq.Add(std::uint64_t{s.units} * s.units);
    streakSum += s.streakSum;
    streakSumSq.Add(s.streakSum * s.streakSum);
    streakSumByWins.Add(s.streakSum * s.wins);
    if (s.spins <= kSpinBins)
        ++spinHist[s.spins];
    else
        spinOverflow.push_back(s.spins);
    if (s.units < kUnitBins)
        ++unitHist[s.units];
    else
        unitOverflow.push_back(s.units);
}

void Tally::Merge(const Tally& o) {
    stays += o.stays;
    spins += o.spins;
    spinsSq.Add(o.spinsSq);
    longest = std::max(longest, o.longest);
    for (std::size_t r = 0; r < roles.size(); ++r) {
        roles[r] += o.roles[r];
        rolesSq[r].Add(o.rolesSq[r]);
        rolesBySpins[r].Add(o.rolesBySpins[r]);
    }
    wins += o.wins;
    winsSq.Add(o.winsSq);
    staysWithWin += o.staysWithWin;
    units += o.units;
    unitsSq.Add(o.unitsSq);
    streakSum += o.streakSum;
    streakSumSq.Add(o.streakSumSq);
    streakSumByWins.Add(o.streakSumByWins);
    for (std::size_t i = 0; i < spinHist.size(); ++i) spinHist[i] += o.spinHist[i];
    for (std::size_t i = 0; i < unitHist.size(); ++i) unitHist[i] += o.unitHist[i];
    // Sorted, so that the merged tally is the same whatever the merge order.
    spinOverflow.insert(spinOverflow.end(), o.spinOverflow.begin(), o.spinOverflow.end());
    std::sort(spinOverflow.begin(), spinOverflow.end());
    unitOverflow.insert(unitOverflow.end(), o.unitOverflow.begin(), o.unitOverflow.end());
    std::sort(unitOverflow.begin(), unitOverflow.end());
}

std::uint64_t Tally::StaysWithSpins(std::uint64_t n) const {
    if (n <= kSpinBins) return spinHist[n];
    return static_cast<std::uint64_t>(std::count(spinOverflow.begin(), spinOverflow.end(), n));
}

std::uint64_t Tally::StaysWithUnits(std::uint64_t u) const {
    if (u < kUnitBins) return unitHist[u];
    return static_cast<std::uint64_t>(std::count(unitOverflow.begin(), unitOverflow.end(), u));
}

std::uint32_t Tally::KthSpins(std::uint64_t k) const {
    std::uint64_t seen = 0;
    for (std::uint32_t n = 1; n <= kSpinBins; ++n) {
        seen += spinHist[n];
        if (seen >= k) return n;
    }
    std::vector<std::uint32_t> rest = spinOverflow;
    std::sort(rest.begin(), rest.end());
    const std::uint64_t i = k - seen - 1;
    return i < rest.size() ? rest[i] : longest;
}

BatchResult RunBatch(const Job& job, Control* control, const std::function<void()>& onTick,
                     std::chrono::milliseconds tickInterval) {
    if (job.pairs.empty()) throw std::invalid_argument("no pair of settings");
    if (job.staysPerPair < 1 || job.staysPerPair > kMaxStays)
        throw std::invalid_argument("stays per pair must be 1.." + std::to_string(kMaxStays));
    if (job.threads < 1 || job.threads > kMaxThreads)
        throw std::invalid_argument("threads must be 1.." + std::to_string(kMaxThreads));
    std::vector<Bands> bands;
    for (const auto& p : job.pairs) bands.push_back(MakeBands(p[0], p[1], job.rule));

    Control ownControl;
    Control& ctl = control ? *control : ownControl;

    // Start of every block's stream, the same for every pair.
    const std::uint64_t blocksPerPair = (job.staysPerPair + kBlockStays - 1) / kBlockStays;
    std::vector<Xoshiro256pp> starts;
    starts.reserve(blocksPerPair);
    Xoshiro256pp base(job.seed);
    for (std::uint64_t b = 0; b < blocksPerPair; ++b) {
        starts.push_back(base);
        base.Jump();
    }

    const std::uint64_t items = blocksPerPair * job.pairs.size();
    std::atomic<std::uint64_t> nextItem{0};
    const unsigned threadCount = static_cast<unsigned>(std::min<std::uint64_t>(job.threads, items));
    std::vector<std::vector<Tally>> perThread(threadCount);

    std::mutex mutex;
    std::condition_variable done;
    unsigned running = threadCount;

    auto worker = [&](unsigned t) {
        std::vector<Tally>& tallies = perThread[t];
        tallies.resize(job.pairs.size());
        for (;;) {
            if (ctl.cancel.load(std::memory_order_relaxed)) break;
            const std::uint64_t item = nextItem.fetch_add(1, std::memory_order_relaxed);
            if (item >= items) break;
            const std::size_t pair = static_cast<std::size_t>(item / blocksPerPair);
            const std::uint64_t block = item % blocksPerPair;
            const std::uint64_t first = block * kBlockStays;
            const std::uint64_t count = std::min(kBlockStays, job.staysPerPair - first);
            Xoshiro256pp rng = starts[block];
            const Bands b = bands[pair];
            Tally& tally = tallies[pair];
            for (std::uint64_t i = 0; i < count; ++i) tally.Add(SimulateStay(b, rng));
            ctl.staysDone.fetch_add(count, std::memory_order_relaxed);
        }
        std::lock_guard lock(mutex);
        if (--running == 0) done.notify_all();
    };

    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    try {
        for (unsigned t = 0; t < threadCount; ++t) threads.emplace_back(worker, t);
        std::unique_lock lock(mutex);
        while (!done.wait_for(lock, tickInterval, [&] { return running == 0; })) {
            if (onTick) {
                lock.unlock();
                onTick();
                lock.lock();
            }
        }
    } catch (...) {
        // A thread that could not start, or a progress callback that threw:
        // the threads already working stop after their block and are
        // joined before the failure goes on.
        ctl.cancel.store(true);
        for (auto& th : threads) th.join();
        throw;
    }
    for (auto& th : threads) th.join();

    BatchResult result;
    result.staysRequested = job.staysPerPair;
    for (std::size_t p = 0; p < job.pairs.size(); ++p) {
        PairResult pr;
        pr.mainSetting = job.pairs[p][0];
        pr.subSetting = job.pairs[p][1];
        for (auto& tallies : perThread) pr.tally.Merge(tallies[p]);
        result.cancelled = result.cancelled || pr.tally.stays < job.staysPerPair;
        result.pairs.push_back(std::move(pr));
    }
    return result;
}

}  // namespace zq::batch
