// Failures inside the batch: memory that runs out in a worker thread, and a
// thread the system refuses. They reach the caller as an exception (the
// other workers stopped and joined), and the command ends in one line with
// exit status 1 and nothing on standard output.
#include <gtest/gtest.h>

#include <sstream>

#include "batch/batch.h"
#include "batch/cli.h"
#include "failing_allocations.h"

namespace zq::batch {
namespace {

TEST(BatchFailure, MemoryRunningOutInAWorkerReachesTheCaller) {
    Job job;
    job.pairs = AllPairs();
    job.staysPerPair = 100000;
    job.threads = 4;
    Control control;
    const failing_allocations::FailWorkerAllocations fail(0);
    EXPECT_THROW(RunBatch(job, &control), std::bad_alloc);
    EXPECT_TRUE(control.cancel);  // the other workers were told to stop
}

TEST(BatchFailure, TheCommandEndsInOneLineWithStatusOne) {
    const char* argv[] = {"zqsim-batch", "--main", "all", "--stays", "20000", "--threads", "3"};
    std::ostringstream out, err;
    int status = 0;
    {
        const failing_allocations::FailWorkerAllocations fail(0);
        status = RunCommand(7, argv, out, err, {});
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "zqsim-batch: not enough memory for this job; try fewer threads or pairs\n");
    // Disarmed, the same command runs.
    std::ostringstream out2, err2;
    EXPECT_EQ(RunCommand(7, argv, out2, err2, {}), 0) << err2.str();
}

}  // namespace
}  // namespace zq::batch
