/*
 * Fills the generator's state from one seed, advances a state along the jump polynomial, and takes
 * a 64-bit seed from the operating system's entropy source.
 */
#include "random.h"

#include <random>

namespace zq {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

Xoshiro256pp::Xoshiro256pp(std::uint64_t seed) : s_{} {
    // seed is a by-value copy that every SplitMix64 call advances, so the four state words come
    // from four successive outputs.
    for (auto& word : s_) word = SplitMix64(seed);
}

void Xoshiro256pp::Jump() {
    static constexpr std::uint64_t kJump[] = {0x180ec6d33cfd0abaULL, 0xd5a61266f0c9392cULL,
                                              0xa9582618e03fc9aaULL, 0x39abdc4529b1661cULL};
    std::array<std::uint64_t, 4> t{};
    for (std::uint64_t word : kJump) {
        for (int b = 0; b < 64; ++b) {
            if (word & (std::uint64_t{1} << b)) {
                // t is the XOR of the states at every step whose jump bit is set; after all 256
                // bits it becomes the new state.
                for (std::size_t i = 0; i < 4; ++i) t[i] ^= s_[i];
            }
            Next();
        }
    }
    s_ = t;
}

std::uint64_t EntropySeed() {
    std::random_device device;  // the operating system's entropy source
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace zq
