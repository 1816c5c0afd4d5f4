#include "engine/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zq {
namespace {

using State = std::array<std::uint64_t, 4>;

// Known answers of the generator: the outputs that the authors' reference
// implementation (xoshiro256plusplus.c) gives from these states. zqsim-batch
// promises that a seed fixes its figures, so any change to the stream, a
// rotation or a shift, must fail here.
TEST(Xoshiro256pp, GivesTheReferenceOutputs) {
    struct Case {
        const char* from;
        State state;
        std::array<std::uint64_t, 10> outputs;
    } cases[] = {
        {"state 1, 2, 3, 4",
         {1, 2, 3, 4},
         {41943041ULL, 58720359ULL, 3588806011781223ULL, 3591011842654386ULL,
          9228616714210784205ULL, 9973669472204895162ULL, 14011001112246962877ULL,
          12406186145184390807ULL, 15849039046786891736ULL, 10450023813501588000ULL}},
        {"state 0, 0, 0, 1",
         {0, 0, 0, 1},
         {0x0000000000800000ULL, 0x0000000000800011ULL, 0x0002200000800011ULL,
          0x0002200044000020ULL, 0x00022000448008A1ULL, 0x01102100802208A0ULL,
          0x0114002284200880ULL, 0x0402896644A64095ULL, 0x8A14A0A244ACC891ULL,
          0x8C88BA4680B20495ULL}},
    };
    for (const Case& c : cases) {
        Xoshiro256pp rng(c.state);
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(rng.Next(), c.outputs[i]) << c.from << ", output " << i + 1;
    }
}

TEST(Xoshiro256pp, JumpGivesTheReferenceState) {
    Xoshiro256pp rng(State{0, 0, 0, 1});
    rng.Jump();
    EXPECT_EQ(rng.State(), (State{0x934D05E8B2076310ULL, 0xEABDD0BF76A1BE51ULL,
                                  0x75DD6A992ACCB1E8ULL, 0xC660C602A7330187ULL}));
    EXPECT_EQ(rng.Next(), 0x88F9A31AFDB439F5ULL);
}

// A seed is spread over the state by splitmix64: its first four outputs.
TEST(Xoshiro256pp, SeedFillsTheStateWithSplitMix64) {
    EXPECT_EQ(Xoshiro256pp(1).State(), (State{0x910a2dec89025cc1ULL, 0xbeeb8da1658eec67ULL,
                                              0xf893a2eefb32555eULL, 0x71c18690ee42c90bULL}));
    EXPECT_EQ(Xoshiro256pp(0).State()[0], 0xe220a8397b1dcdafULL);
}

// floor(N * u + 1) must hit every value of 1..N equally often for the three
// ranges the engine draws from.
class UniformRanges : public ::testing::TestWithParam<int> {};

TEST_P(UniformRanges, AreUniformByChiSquare) {
    const int n = GetParam();
    const int perBin = 64;
    const long draws = static_cast<long>(n) * perBin;
    Xoshiro256pp rng(20261212);
    std::vector<long> counts(static_cast<std::size_t>(n) + 1, 0);
    for (long i = 0; i < draws; ++i) {
        const double v = std::floor(n * static_cast<double>(rng.Uniform24()) + 1.0);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, n);
        ++counts[static_cast<std::size_t>(v)];
    }
    double chi2 = 0;
    for (int k = 1; k <= n; ++k) {
        const double d = static_cast<double>(counts[static_cast<std::size_t>(k)]) - perBin;
        chi2 += d * d / perBin;
    }
    // With n - 1 degrees of freedom chi2 has mean n - 1 and standard
    // deviation sqrt(2 (n - 1)); six deviations either way is a fault.
    const double dof = n - 1;
    EXPECT_LT(std::fabs(chi2 - dof), 6 * std::sqrt(2 * dof)) << "chi2 = " << chi2;
}

INSTANTIATE_TEST_SUITE_P(SpinLotteryAddOn, UniformRanges, ::testing::Values(65536, 256, 1024));

TEST(Xoshiro256pp, UniformHasTwentyFourBitsInZeroToOne) {
    Xoshiro256pp rng(1);
    bool sawOdd = false;
    for (int i = 0; i < 10000; ++i) {
        const float u = rng.Uniform24();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const double scaled = static_cast<double>(u) * 16777216.0;
        ASSERT_EQ(scaled, std::floor(scaled));  // a multiple of 2^-24
        if (static_cast<long>(scaled) % 2 == 1) sawOdd = true;
    }
    EXPECT_TRUE(sawOdd) << "the lowest of the 24 bits never varies";
}

TEST(Xoshiro256pp, SameSeedSameStreamAndJumpGivesAnotherStream) {
    Xoshiro256pp a(42), b(42), c(42);
    c.Jump();
    int same = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto x = a.Next();
        EXPECT_EQ(x, b.Next());
        if (x == c.Next()) ++same;
    }
    EXPECT_EQ(same, 0);
}

}  // namespace
}  // namespace zq
