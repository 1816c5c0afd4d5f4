#include "engine/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zq {
namespace {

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
