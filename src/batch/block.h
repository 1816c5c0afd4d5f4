#pragma once
// The unit of work of every batch: a block of stays of one pair with a
// random stream of its own.
//
// The stays of a pair are cut into blocks of kBlockStays, the last one
// possibly shorter. Block b draws from Xoshiro256pp(seed) advanced by b jumps
// (2^128 draws each), so blocks never share draws, and whoever simulates a
// block (a worker thread of the command, the page's worker between its
// messages) gets the same figures from it.

#include <cstdint>

#include "batch/stay.h"
#include "batch/tally.h"
#include "engine/random.h"

namespace zq::batch {

inline constexpr std::uint64_t kBlockStays = 4096;

// Blocks of a job of `stays` stays per pair, and the stays of block b
// (b < BlockCount(stays)): kBlockStays, or what is left for the last one.
std::uint64_t BlockCount(std::uint64_t stays);
std::uint64_t StaysInBlock(std::uint64_t stays, std::uint64_t block);

// The streams of blocks 0, 1, 2, ... of a seed, in that order.
class BlockStreams {
  public:
    explicit BlockStreams(std::uint64_t seed) : next_(seed) {}
    // The stream of the next block.
    Xoshiro256pp Next() {
        const Xoshiro256pp stream = next_;
        next_.Jump();
        return stream;
    }

  private:
    Xoshiro256pp next_;
};

// Simulates the `count` stays of one block (1..kBlockStays) of a pair from
// the block's stream, adding each to `into`.
void SimulateBlock(const Bands& bands, Xoshiro256pp stream, std::uint64_t count, Tally& into);

}  // namespace zq::batch
