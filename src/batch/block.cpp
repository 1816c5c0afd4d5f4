/*
 * Cuts a pair's stays into blocks of kBlockStays and simulates one block; e.g. 10000 stays give
 * BlockCount 3, the last block holding 10000 − 8192 = 1808 stays.
 */
#include "batch/block.h"

#include <algorithm>

namespace zq::batch {

std::uint64_t BlockCount(std::uint64_t stays) {
    return (stays + kBlockStays - 1) / kBlockStays;
}

std::uint64_t StaysInBlock(std::uint64_t stays, std::uint64_t block) {
    return std::min(kBlockStays, stays - block * kBlockStays);
}

void SimulateBlock(const Bands& bands, Xoshiro256pp stream, std::uint64_t count, Tally& into) {
    for (std::uint64_t i = 0; i < count; ++i) into.Add(SimulateStay(bands, stream));
}

}  // namespace zq::batch
