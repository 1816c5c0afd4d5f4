/*
 * Runs a batch job: it checks the job, builds one band set per pair and one starting stream per
 * block that every pair shares, and numbers the work as items (pair, block), pair-major, which
 * worker threads claim from one atomic counter. Each worker's Feeder lends the kernel a tally from
 * its own pool for each block and merges the finished tally into the pair's total under that
 * pair's lock. The calling thread waits on a condition variable and calls onTick between waits.
 * The first exception from a worker, a thread start or onTick sets cancel and is rethrown only
 * after every started thread is joined.
 */
#include "batch/batch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace zq::batch {

BatchResult RunBatch(const Job& job, Control* control, const std::function<void()>& onTick,
                     std::chrono::milliseconds tickInterval) {
    // These checks run before any thread exists, so a bad job throws std::invalid_argument
    // straight to the caller instead of going through the failure path below.
    if (job.pairs.empty()) throw std::invalid_argument("no pair of settings");
    if (job.staysPerPair < 1 || job.staysPerPair > kMaxStays)
        throw std::invalid_argument("stays per pair must be 1.." + std::to_string(kMaxStays));
    if (job.threads < 1 || job.threads > kMaxThreads)
        throw std::invalid_argument("threads must be 1.." + std::to_string(kMaxThreads));
    std::vector<Bands> bands;
    for (const auto& p : job.pairs) bands.push_back(MakeBands(p[0], p[1], job.rule));

    // Without a caller's Control, a local one still gives the feeders a cancel flag and a stays
    // counter.
    Control ownControl;
    Control& ctl = control ? *control : ownControl;

    // Start of every block's stream, the same for every pair.
    const std::uint64_t blocksPerPair = BlockCount(job.staysPerPair);
    // Starts are computed once and only read afterwards: block b of every pair copies starts[b],
    // which is what makes the pairs share random numbers. For example, 10000 stays per pair give 3
    // blocks, drawing from the seed's stream advanced by 0, 1 and 2 jumps.
    std::vector<Xoshiro256pp> starts;
    starts.reserve(blocksPerPair);
    BlockStreams streams(job.seed);
    for (std::uint64_t b = 0; b < blocksPerPair; ++b) starts.push_back(streams.Next());

    // One tally per pair, each with its lock.
    std::vector<Tally> totals(job.pairs.size());
    // One mutex per pair, so workers that finish blocks of different pairs never wait on each
    // other while merging.
    const auto pairLocks = std::make_unique<std::mutex[]>(job.pairs.size());

    // Items are pair-major: with 3 blocks per pair and 2 pairs there are 6 items, and item 4 is
    // pair 4/3 = 1, block 4%3 = 1.
    const std::uint64_t items = blocksPerPair * job.pairs.size();
    std::atomic<std::uint64_t> nextItem{0};
    // Capped at the number of items so that no thread starts with nothing to take, e.g. 8 threads
    // asked for one pair of 5000 stays (2 blocks) start only 2.
    const unsigned threadCount = static_cast<unsigned>(std::min<std::uint64_t>(job.threads, items));

    // running counts threads started whose worker has not yet finished; the waiting loop ends when
    // it reaches zero.
    std::mutex mutex;  // guards running and failure
    std::condition_variable done;
    unsigned running = 0;
    std::exception_ptr failure;
    // Only the first exception is kept; setting cancel makes every feeder's next Take return
    // false, so the other workers stop after their blocks in progress.
    auto fail = [&](std::exception_ptr e) {
        std::lock_guard lock(mutex);
        if (!failure) failure = e;
        ctl.cancel.store(true);
    };

    // A worker's kernel takes blocks in the order of the items (so that a
    // cancelled job holds the first blocks of its pairs), each with a tally
    // of the worker's own, and adds that tally to the pair's when the block
    // is done.
    class Feeder : public BlockFeeder {
      public:
        // Each worker builds its own Feeder over the shared job state, with one tally per kernel
        // lane so each block in flight has a tally of its own.
        Feeder(const Job& j, Control& c, std::atomic<std::uint64_t>& n, std::uint64_t i,
               std::uint64_t b, const std::vector<Bands>& bs, const std::vector<Xoshiro256pp>& st,
               std::vector<Tally>& t, std::mutex* locks, unsigned lanes)
            : job_(j),
              ctl_(c),
              nextItem_(n),
              items_(i),
              blocksPerPair_(b),
              bands_(bs),
              starts_(st),
              totals_(t),
              pairLocks_(locks),
              tallies_(lanes) {
            // free_ holds the tallies not lent out: Take pops one and Finish returns it, so Take
            // needs the kernel to hold no more blocks at once than it has lanes.
            for (Tally& tally : tallies_) free_.push_back(&tally);
        }
        bool Take(BlockWork& work) override {
            // A relaxed load is enough: a cancel seen late costs at most one more block.
            if (ctl_.cancel.load(std::memory_order_relaxed)) return false;
            // fetch_add gives each item to exactly one feeder; the counter may run past items,
            // which the next check turns into the end of work.
            const std::uint64_t item = nextItem_.fetch_add(1, std::memory_order_relaxed);
            if (item >= items_) return false;
            const std::size_t pair = static_cast<std::size_t>(item / blocksPerPair_);
            const std::uint64_t block = item % blocksPerPair_;
            work.bands = &bands_[pair];
            // The start is copied, so the shared stream stays untouched for the same block of the
            // other pairs.
            work.stream = starts_[static_cast<std::size_t>(block)];
            // Every block holds kBlockStays stays except possibly the last, which holds what is
            // left.
            work.stays = StaysInBlock(job_.staysPerPair, block);
            work.tally = free_.back();
            // The pair index travels in tag so Finish knows which total and which lock to use.
            work.tag = pair;
            free_.pop_back();
            return true;
        }
        void Finish(const BlockWork& work) override {
            {
                std::lock_guard lock(pairLocks_[work.tag]);
                totals_[static_cast<std::size_t>(work.tag)].Merge(*work.tally);
            }
            // Cleared before going back to the pool, so the next block lent this tally starts from
            // zero.
            work.tally->Clear();
            free_.push_back(work.tally);
            // Counted only after the merge, so progress never reports stays that the totals do not
            // yet hold.
            ctl_.staysDone.fetch_add(work.stays, std::memory_order_relaxed);
        }

      private:
        const Job& job_;
        Control& ctl_;
        std::atomic<std::uint64_t>& nextItem_;
        const std::uint64_t items_, blocksPerPair_;
        const std::vector<Bands>& bands_;
        const std::vector<Xoshiro256pp>& starts_;
        std::vector<Tally>& totals_;
        std::mutex* pairLocks_;
        std::vector<Tally> tallies_;  // one per lane
        std::vector<Tally*> free_;
    };

    // Resolved once, and every worker's feeder uses the same kernel and its lane count.
    const Kernel kernel = Resolve(job.kernel);
    auto worker = [&] {
        try {
            // Built inside the try, so an allocation failure of the lane tallies also goes through
            // fail.
            Feeder feeder(job, ctl, nextItem, items, blocksPerPair, bands, starts, totals,
                          pairLocks.get(), KernelLanes(kernel));
            RunBlocks(kernel, feeder);
        } catch (...) {
            fail(std::current_exception());
        }
        // Reached whether the worker finished or threw; the last one to finish wakes the waiting
        // thread.
        std::lock_guard lock(mutex);
        if (--running == 0) done.notify_all();
    };

    std::vector<std::thread> threads;
    try {
        threads.reserve(threadCount);
        for (unsigned t = 0; t < threadCount; ++t) {
            {
                // Counted before the thread starts, so a quick worker cannot decrement running
                // below zero before its own start is counted.
                std::lock_guard lock(mutex);
                ++running;
            }
            try {
                threads.emplace_back(worker);
            } catch (...) {
                // A thread that never started will never decrement, so its count is taken back
                // before the outer catch handles the error.
                std::lock_guard lock(mutex);
                --running;
                throw;
            }
        }
        std::unique_lock lock(mutex);
        // On each timeout onTick runs with the mutex released, so workers that finish meanwhile
        // can decrement running without waiting for the callback.
        while (!done.wait_for(lock, tickInterval, [&] { return running == 0; })) {
            if (onTick) {
                lock.unlock();
                onTick();
                lock.lock();
            }
        }
    } catch (...) {
        // A thread that could not start, or a progress callback that threw.
        fail(std::current_exception());
    }
    // Every started thread is joined, on failure too, before anything is rethrown or read from the
    // totals.
    for (auto& th : threads) th.join();
    // On failure the partial totals are discarded and the caller sees only the first exception.
    if (failure) std::rethrow_exception(failure);

    BatchResult result;
    result.staysRequested = job.staysPerPair;
    result.pairs.reserve(job.pairs.size());
    for (std::size_t p = 0; p < job.pairs.size(); ++p) {
        PairResult pr;
        pr.mainSetting = job.pairs[p][0];
        pr.subSetting = job.pairs[p][1];
        pr.tally = std::move(totals[p]);
        // A pair's tally holds fewer stays than requested only when cancel stopped it; one short
        // pair marks the whole result cancelled.
        result.cancelled = result.cancelled || pr.tally.stays < job.staysPerPair;
        result.pairs.push_back(std::move(pr));
    }
    return result;
}

}  // namespace zq::batch
