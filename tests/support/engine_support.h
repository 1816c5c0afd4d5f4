#pragma once
// What the tests of the engine and of everything that simulates with it
// share: the uniform values that give chosen draws, the edges of the role
// bands, and a headless platform that draws from one seeded stream. Plain
// C++, no test framework: the GoogleTest suites and the Qt tests use it alike.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform.h"
#include "engine/random.h"
#include "engine/tables.h"

namespace zq::test {

// The uniform value that makes floor(range * u + 1) come out as `value`
// (1..range). Exact in single precision for the power-of-two ranges the
// engine draws from.
inline float DrawFor(int value, int range) {
    return static_cast<float>(value - 1) / static_cast<float>(range);
}
inline float SpinValue(int r) {
    return DrawFor(r, kSpinRange);
}
inline float LotteryDraw(int d) {
    return DrawFor(d, kLotteryRange);
}
inline float AddOnDraw(int a) {
    return DrawFor(a, kAddOnRange);
}

// Spin values of main board setting 1 that pick each role.
inline constexpr int kBigSpin = 1;
inline constexpr int kRegSpin = 150;
inline constexpr int kReplaySpin = 230;
inline constexpr int kCherrySpin = 9210;
inline constexpr int kMissSpin = 10234;
inline constexpr int kFifteenSpin = 10553;

// Role names for test names and messages.
inline constexpr std::string_view kRoleNames[kRoleCount] = {"Big",    "Reg",  "Replay",
                                                            "Cherry", "Miss", "FifteenCoin"};

// A spin value at an edge of a role's band under a main board setting: the
// band test's first and last values of every band for settings 1 and 6.
struct BandEdge {
    int mainSetting;  // 1..6
    int r;            // 1..65536
    Role role;
};

inline std::string BandEdgeName(const BandEdge& e) {
    return "Setting" + std::to_string(e.mainSetting) + "_r" + std::to_string(e.r) + "_is" +
           std::string(kRoleNames[static_cast<int>(e.role)]);
}
inline void PrintTo(const BandEdge& e, std::ostream* os) {
    *os << BandEdgeName(e);
}

inline constexpr BandEdge kBandEdges[] = {
    {1, 1, Role::Big},
    {1, 149, Role::Big},
    {1, 150, Role::Reg},
    {1, 229, Role::Reg},
    {1, 230, Role::Replay},
    {1, 9209, Role::Replay},
    {1, 9210, Role::Cherry},
    {1, 10233, Role::Cherry},
    {1, 10234, Role::Miss},
    {1, 10552, Role::Miss},
    {1, 10553, Role::FifteenCoin},
    {1, 65536, Role::FifteenCoin},
    {6, 188, Role::Big},
    {6, 189, Role::Reg},
    {6, 279, Role::Reg},
    {6, 280, Role::Replay},
    {6, 9259, Role::Replay},
    {6, 9260, Role::Cherry},
    {6, 10283, Role::Cherry},
    {6, 10284, Role::Miss},
    {6, 10552, Role::Miss},
    {6, 10553, Role::FifteenCoin},
};

// The engine's random source without a window: every draw comes from one
// seeded stream, as the batch simulator draws them (Engine::RunToEnd drives
// the runs).
class StreamPlatform : public Platform {
  public:
    explicit StreamPlatform(std::uint64_t seed) : rng(seed) {}
    float Uniform() override { return rng.Uniform24(); }

    Xoshiro256pp rng;
};

}  // namespace zq::test
