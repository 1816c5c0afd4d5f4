// The signature of the random stream: what zqsim-batch gives for one fixed
// seed. A seed promises the same figures on every machine and in every
// version, so a change to the generator, to the order of the draws or to the
// way blocks take their streams must show here. The figures were computed
// with an independent model of the stays written from the rules of the
// machine (not from this code), and agree with the exact mean: 100,000 stays
// of settings 1/1 last 101.3 spins on average.
#include <gtest/gtest.h>

#include "batch/batch.h"

namespace zq::batch {
namespace {

TEST(Signature, SettingsOneOneSeedOneHundredThousandStays) {
    for (unsigned threads : {1u, 2u}) {
        Job job;
        job.pairs = {{1, 1}};
        job.rule = Rule::UntilFall;
        job.staysPerPair = 100'000;
        job.seed = 1;
        job.threads = threads;
        const BatchResult result = RunBatch(job);
        const Tally& t = result.pairs.at(0).tally;
        EXPECT_EQ(t.spins.sum, 10'089'303u) << threads << " threads";
        EXPECT_EQ(t.wins.sum, 10'441u) << threads << " threads";
    }
}

}  // namespace
}  // namespace zq::batch
