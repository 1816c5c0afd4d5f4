#pragma once
// The random source of the simulation: xoshiro256++ (Blackman and Vigna), a
// fast 64-bit generator with a period of 2^256 - 1 that passes the usual
// statistical batteries.
//
// The machine re-seeds its generator from the clock before every draw. A
// clock reading repeats for every draw made within one tick, so restarting
// the generator from it would repeat the same value for all of them. Here the
// generator is seeded once from the operating system's entropy and every
// "re-seed" simply carries on the same stream: the state after a draw is the
// seed of the next one. Draws within one tick and across ticks are therefore
// consecutive outputs of one full-period stream, independent to the extent
// the generator's statistical tests show, and no draw depends on the clock.

#include <array>
#include <cstdint>

namespace zq {

class Xoshiro256pp {
  public:
    // Expands one 64-bit seed into the full state with splitmix64, so that
    // nearby seeds give unrelated streams.
    explicit Xoshiro256pp(std::uint64_t seed);
    // Starts from this exact state, which must not be all zero (the one state
    // the generator never leaves).
    explicit Xoshiro256pp(const std::array<std::uint64_t, 4>& state) : s_(state) {}

    const std::array<std::uint64_t, 4>& State() const { return s_; }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s_[0] + s_[3], 23) + s_[0];
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

    // A uniform single-precision value in [0, 1) with 24 random bits: one of
    // the 2^24 values k / 2^24, each equally likely. floor(N * u + 1) is then
    // exactly uniform over 1..N for every power of two N up to 2^24, so for
    // 65536, 256 and 1024 alike.
    float Uniform24() { return static_cast<float>(Next() >> 40) * 0x1.0p-24f; }

    // Advances the stream by 2^128 draws: gives non-overlapping streams for
    // blocks of work that run on separate threads.
    void Jump();

  private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<std::uint64_t, 4> s_;
};

// A seed from the operating system's entropy source.
std::uint64_t EntropySeed();

}  // namespace zq
