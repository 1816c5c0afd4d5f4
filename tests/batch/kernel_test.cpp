// The vector kernels against the scalar one: every lane draws what its block
// draws one stay at a time, so the tallies agree to the last bit, for any
// pairs, rule, seed and number of threads, for blocks cut short at the end
// of a job, for lanes that carry blocks of different pairs at once, and for
// a job cancelled midway. Kernels this processor does not run are skipped
// (and named in the output).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/kernel.h"
#include "make_job.h"

namespace zq::batch {
namespace {

std::vector<Kernel> VectorKernels() {
    std::vector<Kernel> kernels;
    for (Kernel k : {Kernel::Avx2, Kernel::Avx512}) {
        if (KernelRuns(k))
            kernels.push_back(k);
        else
            std::printf("[ SKIPPED  ] %s: not run by this build or processor\n",
                        std::string(KernelName(k)).c_str());
    }
    return kernels;
}

void ExpectSameTallies(const BatchResult& vector, const BatchResult& scalar,
                       const std::string& what) {
    ASSERT_EQ(vector.pairs.size(), scalar.pairs.size()) << what;
    for (std::size_t p = 0; p < scalar.pairs.size(); ++p) {
        const Tally &v = vector.pairs[p].tally, &s = scalar.pairs[p].tally;
        EXPECT_EQ(v.stays, s.stays) << what << ", pair " << p;
        EXPECT_EQ(v.spins.sum, s.spins.sum) << what << ", pair " << p;
        EXPECT_TRUE(v == s) << what << ", pair " << p;
    }
    EXPECT_EQ(vector.cancelled, scalar.cancelled) << what;
}

struct JobCase {
    const char* name;
    std::vector<SettingPair> pairs;
    std::uint64_t stays;
};

// Stays per pair: a single stay (every lane but one idle), a block cut short,
// one whole block and one stay more, and enough blocks that lanes take new
// blocks, of another pair once one pair's blocks are taken.
const JobCase kJobs[] = {
    {"OneStay", {{4, 2}}, 1},
    {"ShortBlock", {{1, 1}, {6, 6}}, 4095},
    {"BlockAndOne", {{3, 5}}, kBlockStays + 1},
    {"ManyBlocksOfFourPairs", {{1, 1}, {6, 6}, {2, 4}, {5, 1}}, 9 * kBlockStays + 77},
    {"AllPairs", AllPairs(), kBlockStays + 5},
};

TEST(VectorKernels, GiveTheScalarTalliesForEveryJob) {
    const std::vector<Kernel> kernels = VectorKernels();
    for (const JobCase& c : kJobs) {
        for (Rule rule : {Rule::UntilFall, Rule::FirstWin}) {
            // One thread or three, by the seed.
            for (std::uint64_t seed : {0ull, 20261213ull, 18446744073709551615ull}) {
                const unsigned threads = 1 + static_cast<unsigned>(seed % 3);
                const BatchResult scalar =
                    RunBatch(MakeJob(c.pairs, rule, c.stays, seed, 1, Kernel::Scalar));
                for (Kernel kernel : kernels) {
                    const BatchResult vector =
                        RunBatch(MakeJob(c.pairs, rule, c.stays, seed, threads, kernel));
                    ExpectSameTallies(vector, scalar,
                                      std::string(KernelName(kernel)) + " " + c.name + " " +
                                          std::string(RuleName(rule)) + " seed " +
                                          std::to_string(seed) + ", " + std::to_string(threads) +
                                          " threads");
                }
            }
        }
    }
}

TEST(VectorKernels, KeepTheSignature) {
    for (Kernel kernel : VectorKernels()) {
        const BatchResult r = RunBatch(MakeJob({{1, 1}}, Rule::UntilFall, 100'000, 1, 1, kernel));
        EXPECT_EQ(r.pairs[0].tally.spins.sum, 10'089'303u) << KernelName(kernel);
        EXPECT_EQ(r.pairs[0].tally.wins.sum, 10'441u) << KernelName(kernel);
    }
}

// Blocks handed over one by one, each with a tally of its own, so that each
// block's tally is compared with the scalar kernel's alone.
class ListFeeder : public BlockFeeder {
  public:
    explicit ListFeeder(std::vector<BlockWork> blocks) : blocks_(std::move(blocks)) {
        tallies_.resize(blocks_.size());
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            blocks_[i].tally = &tallies_[i];
            blocks_[i].tag = i;
        }
    }
    bool Take(BlockWork& work) override {
        if (next_ == blocks_.size()) return false;
        work = blocks_[next_++];
        return true;
    }
    void Finish(const BlockWork& work) override {
        EXPECT_EQ(work.tally->stays, work.stays) << "block " << work.tag;
        finished_.push_back(work.tag);
    }
    const std::vector<Tally>& Tallies() const { return tallies_; }
    const std::vector<std::uint64_t>& Finished() const { return finished_; }
    const std::vector<BlockWork>& Blocks() const { return blocks_; }

  private:
    std::vector<BlockWork> blocks_;
    std::vector<Tally> tallies_;
    std::vector<std::uint64_t> finished_;
    std::size_t next_ = 0;
};

// Bands no pair of settings has: every spin a miss whose lottery is nearly
// always won (add-on after add-on), an empty band between two others, a
// lottery never won and one always won.
std::vector<Bands> OddBands() {
    std::vector<Bands> all;
    for (Rule rule : {Rule::UntilFall, Rule::FirstWin}) {
        Bands b = MakeBands(3, 6, rule);
        b.upper = {0, 1000, 1000, 1000, 65536};  // no BIG, no replay or cherry, misses
        b.threshold = {0, 64, 0, 0, 250};
        all.push_back(b);
        b = MakeBands(6, 1, rule);
        b.upper = {20000, 20000, 30000, 40000, 40001};
        b.threshold = {0, 256, 0, 3, 256};
        all.push_back(b);
    }
    return all;
}

TEST(VectorKernels, GiveEachBlockItsScalarTally) {
    const std::vector<Bands> odd = OddBands();
    std::vector<Bands> bands = odd;
    for (const SettingPair& p : {SettingPair{1, 1}, SettingPair{6, 6}, SettingPair{2, 3}})
        for (Rule rule : {Rule::UntilFall, Rule::FirstWin})
            bands.push_back(MakeBands(p[0], p[1], rule));
    // Blocks of every size from one stay up, from streams of several seeds,
    // more blocks than any kernel has lanes.
    std::vector<BlockWork> blocks;
    const std::uint64_t sizes[] = {1, 2, 3, 17, 4096, 1000, 5, 4095};
    for (std::size_t i = 0; i < 3 * bands.size(); ++i) {
        BlockWork w;
        w.bands = &bands[i % bands.size()];
        w.stream = Xoshiro256pp(1000 + i);
        w.stays = sizes[i % std::size(sizes)];
        blocks.push_back(w);
    }
    for (Kernel kernel : VectorKernels()) {
        ListFeeder feeder(blocks);
        RunBlocks(kernel, feeder);
        EXPECT_EQ(feeder.Finished().size(), blocks.size()) << KernelName(kernel);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            Tally scalar;
            SimulateBlock(*blocks[i].bands, blocks[i].stream, blocks[i].stays, scalar);
            EXPECT_TRUE(feeder.Tallies()[i] == scalar) << KernelName(kernel) << ", block " << i;
        }
    }
}

TEST(VectorKernels, ACancelledJobHoldsTheFirstBlocksOfEachPair) {
    // Cancelled at the first tick: the blocks a kernel took are finished, and
    // blocks are taken in order, so each pair holds its first blocks, the
    // figures of a job of that many stays.
    const std::vector<SettingPair> pairs = {{1, 1}, {6, 6}, {3, 4}};
    for (Kernel kernel : VectorKernels()) {
        for (unsigned threads : {1u, 2u}) {
            Control control;
            const Job job = MakeJob(pairs, Rule::UntilFall, 300'000, 9, threads, kernel);
            const BatchResult r = RunBatch(
                job, &control, [&] { control.cancel = true; }, std::chrono::milliseconds(1));
            ASSERT_TRUE(r.cancelled) << KernelName(kernel);
            std::uint64_t done = 0;
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                const Tally& t = r.pairs[p].tally;
                done += t.stays;
                if (t.stays == 0) continue;
                EXPECT_TRUE(t.stays % kBlockStays == 0 || t.stays == job.staysPerPair);
                const BatchResult scalar =
                    RunBatch(MakeJob({pairs[p]}, job.rule, t.stays, job.seed, 1, Kernel::Scalar));
                EXPECT_TRUE(t == scalar.pairs[0].tally)
                    << KernelName(kernel) << ", " << threads << " threads, pair " << p << ", "
                    << t.stays << " stays";
            }
            EXPECT_EQ(done, control.staysDone.load());
            EXPECT_LT(done, pairs.size() * job.staysPerPair);
        }
    }
}

TEST(Kernels, NamesAndTheFallbackBelowAKernelThatDoesNotRun) {
    for (Kernel k : {Kernel::Auto, Kernel::Scalar, Kernel::Avx2, Kernel::Avx512})
        EXPECT_EQ(KernelNamed(KernelName(k)), k);
    EXPECT_FALSE(KernelNamed("sse9"));
    EXPECT_TRUE(KernelRuns(Kernel::Scalar));
    EXPECT_EQ(Resolve(Kernel::Scalar), Kernel::Scalar);
    EXPECT_EQ(KernelLanes(Kernel::Scalar), 1u);
    for (Kernel k : {Kernel::Avx2, Kernel::Avx512}) {
        const Kernel runs = Resolve(k);
        EXPECT_TRUE(KernelRuns(runs));
        if (KernelRuns(k)) {
            EXPECT_EQ(runs, k);
        }
    }
    EXPECT_TRUE(KernelRuns(BestKernel()));
    EXPECT_NE(Resolve(Kernel::Auto), Kernel::Auto);
}

}  // namespace
}  // namespace zq::batch
