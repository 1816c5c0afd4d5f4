// The record of each finished run, told to an observer: what a player would
// have counted, including the units of every win.
#include <gtest/gtest.h>

#include <vector>

#include "scripted_platform.h"

namespace zq::test {
namespace {

class Recorder : public RunObserver {
  public:
    void RunEnded(const RunRecord& run) override { runs.push_back(run); }
    std::vector<RunRecord> runs;
};

TEST_F(EngineFixture, EachFinishedRunIsToldWithItsCountsAndEachWinsUnits) {
    Recorder recorder;
    engine.SetRunObserver(&recorder);
    // Run 1 (設定１, until the fall): BIG, REG (no fall), two wins of 3 and
    // 5 units, a lost miss, a 15-coin, then a replay that falls.
    platform.Add({SpinValue(kBigSpin), SpinValue(kRegSpin), LotteryDraw(256), SpinValue(kMissSpin),
                  LotteryDraw(55), AddOnDraw(300), SpinValue(kMissSpin), LotteryDraw(1),
                  AddOnDraw(500), SpinValue(kMissSpin), LotteryDraw(56), SpinValue(kFifteenSpin),
                  SpinValue(kCherrySpin), LotteryDraw(65)});
    platform.AddFall();
    platform.Run();
    ASSERT_EQ(recorder.runs.size(), 1u);
    const RunRecord& first = recorder.runs[0];
    EXPECT_EQ(first.spins, 8u);
    EXPECT_EQ(first.roles, (std::array<std::uint64_t, kOddsRoleCount>{1, 1, 1, 1, 3}));
    EXPECT_EQ(first.zelvWins, 2u);
    std::array<std::uint64_t, kAddOnRows> rows{};
    rows[2] = 1;  // 3 units
    rows[3] = 1;  // 5 units
    EXPECT_EQ(first.winsByRow, rows);

    // Run 2 starts afresh; Stop ends it and it is told too.
    platform.onYield = [&](int yield) {
        if (yield == 10) engine.Command2_Click();  // during its second spin
    };
    platform.AddFifteenCoins(2);
    platform.Run();
    ASSERT_EQ(recorder.runs.size(), 2u);
    EXPECT_EQ(recorder.runs[1].spins, 2u);
    EXPECT_EQ(recorder.runs[1].zelvWins, 0u);
    EXPECT_EQ(recorder.runs[1].winsByRow, (std::array<std::uint64_t, kAddOnRows>{}));

    // Without an observer nothing is told.
    engine.SetRunObserver(nullptr);
    platform.onYield = nullptr;
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(recorder.runs.size(), 2u);
}

}  // namespace
}  // namespace zq::test
