#pragma once
// How blocks are simulated: one stay after another on one stream (the
// scalar kernel), or several blocks at once, one per lane of the processor's
// vector registers, each lane drawing exactly the numbers its block draws in
// the scalar kernel. Every kernel gives the same tallies to the last bit; the
// vector kernels are faster because a lane takes no branch per spin.
//
// The kernel is chosen at run time from what the processor runs, so one
// program file serves every x86-64 processor. ZQSIM_KERNEL=scalar (or avx2,
// avx512) in the environment asks for a kernel by name, to compare
// them or to try a narrower one on a wide processor; one the processor or
// this build does not run gives the widest that it runs below it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "batch/stay.h"
#include "batch/tally.h"
#include "engine/random.h"

namespace zq::batch {

enum class Kernel : std::uint8_t {
    Auto,    // DefaultKernel()
    Scalar,  // SimulateStay, one block after another
    Avx2,    // 4 lanes (x86-64 with AVX2)
    Avx512,  // 8 lanes (x86-64 with AVX-512F)
};

// "auto", "scalar", "avx2", "avx512".
std::string_view KernelName(Kernel kernel);
std::optional<Kernel> KernelNamed(std::string_view name);
// Whether this build and this processor run the kernel (Auto and Scalar
// always do).
bool KernelRuns(Kernel kernel);
// The widest kernel that runs here.
Kernel BestKernel();
// The kernel ZQSIM_KERNEL names, or the widest that runs below it, or
// BestKernel() when the variable is not set or names no kernel.
Kernel DefaultKernel();
// The kernel that runs for a request: Auto gives DefaultKernel(), a kernel
// that does not run here the widest one below it that does.
Kernel Resolve(Kernel kernel);
// Blocks at once: 1 for the scalar kernel.
unsigned KernelLanes(Kernel kernel);

// One block of stays to simulate (block.h): its pair's bands, its stream,
// its stays (1..kBlockStays), and the tally its stays are added to.
struct BlockWork {
    const Bands* bands = nullptr;
    Xoshiro256pp stream{0};
    std::uint64_t stays = 0;
    Tally* tally = nullptr;
    std::uint64_t tag = 0;  // the feeder's own (which pair, which block)
};

// Gives a kernel its blocks one at a time and takes them back done. A
// kernel takes as many blocks as it has lanes and finishes every block it
// took before it returns, so the blocks done are those taken. Blocks in
// progress at once may add to one tally only on a single thread.
class BlockFeeder {
  public:
    // The next block, or false when there is none (any more) for this run.
    virtual bool Take(BlockWork& work) = 0;
    // Every stay of a block taken is in its tally.
    virtual void Finish(const BlockWork& work) = 0;

  protected:
    ~BlockFeeder() = default;
};

// Simulates blocks from the feeder until it has none, with the kernel
// Resolve(kernel) gives. An exception from the feeder or from a tally ends
// the run and reaches the caller.
void RunBlocks(Kernel kernel, BlockFeeder& feeder);

}  // namespace zq::batch
