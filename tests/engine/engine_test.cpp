/*
 * Drives the engine through EngineFixture, which gives each test a form, an engine and a scripted
 * platform. Tests queue spin values, lottery draws and add-on draws on the platform, then Run
 * plays a run from Start to its end. At each yield, Run calls onYield with a yield number counted
 * across runs, and it records messages, titles, cues, errors and yields for the checks. Many tests
 * end by asserting that draws is empty, which proves each queued value was read and none was left
 * over. Start-up state, the odds displays, role bands, the fall and Zelv lotteries, history, input
 * locking, slicing through Advance, the sound cue, failures and program ending are each checked
 * against the form's controls.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "scripted_platform.h"
#include "zq_version.h"

namespace zq::test {
namespace {

// ---------------------------------------------------------------- start-up

TEST_F(EngineFixture, StartUpSelectsSettingOneAndFiftySpinsAndClearsTheCounters) {
    // The caption is built from the version constants, so the test follows whatever version the
    // build declares.
    EXPECT_EQ(form.caption, "Zelvona Quindo Simulator Ver" + std::to_string(version::kMajor) + "." +
                                std::to_string(version::kMinor));
    EXPECT_EQ(form.Combo1.Index(), 0);
    EXPECT_EQ(form.Combo2.Index(), 0);
    // Combo3 starts at index 2. In the history tests, that index keeps entries in the box.
    EXPECT_EQ(form.Combo3.Index(), 2);
    // The hidden stores hold setting one's thresholds and range. The displays below are derived
    // from them; for example, Text7 shows 65536/149 = 439.839.
    EXPECT_EQ(form.Text10.Text(), "149");
    EXPECT_EQ(form.Text8.Text(), "80");
    EXPECT_EQ(form.Text11.Text(), "8980");
    EXPECT_EQ(form.Text12.Text(), "1024");
    EXPECT_EQ(form.Text9.Text(), "319");
    EXPECT_EQ(form.Text15.Text(), "55");
    // Every counter starts at "0", and the two averages start with two decimals.
    for (Label* l : {&form.Label2, &form.Label30, &form.Label31, &form.Label39, &form.Label42})
        EXPECT_EQ(l->Caption(), "0") << l->name;
    EXPECT_EQ(form.Label32.Caption(), "0.00");
    EXPECT_EQ(form.Label41.Caption(), "0.00連");
    EXPECT_EQ(form.Label17.Caption(), "上乗せなし");
    EXPECT_TRUE(form.Label22.visible);
    EXPECT_FALSE(form.Label11.visible);
    // This is the lamp's resting fill. The next Start restores it after a win changes it.
    EXPECT_EQ(form.Shape1.fillColor, 16512u);
    EXPECT_EQ(form.Check3.value, 1);
    EXPECT_EQ(form.Check1.value, 0);
    EXPECT_EQ(form.Check2.value, 0);
    EXPECT_TRUE(form.sound.checked);
    // Focus starts on Start, and it returns there when a run ends.
    EXPECT_EQ(form.focus, &form.Command1);
    // The stores and Label13, which holds the spin range, stay hidden from the start.
    for (auto* hidden : std::initializer_list<Control*>{
             &form.Label13, &form.Label36, &form.Text10, &form.Text8, &form.Text11, &form.Text12,
             &form.Text9, &form.Text15, &form.Text16, &form.Text17, &form.Text18})
        EXPECT_FALSE(hidden->visible) << hidden->name;
}

// The minor part is written without padding, so 2 and 10 give "2.10", and 2 and 0 give "2.0".
TEST(VersionText, IsMajorPointMinorInPlainDigits) {
    EXPECT_EQ(MakeVersionText(1, 4), "1.4");
    EXPECT_EQ(MakeVersionText(2, 10), "2.10");
    EXPECT_EQ(MakeVersionText(2, 0), "2.0");
}

// ---------------------------------------------------------------- displays

TEST_F(EngineFixture, MainBoardDisplaysForEverySetting) {
    // Each display equals 65536 over a hidden store written in "##0.000". Setting one traces as
    // 65536/149 = 439.839 (Text10), 65536/80 = 819.200 (Text8), 65536/8980 = 7.298 (Text11),
    // 65536/1024 = 64.000 (Text12) and 65536/319 = 205.442 (Text9).
    const char* expected[6][5] = {
        {"439.839", "819.200", "7.298", "64.000", "205.442"},
        {"439.839", "809.086", "7.298", "64.000", "206.088"},
        {"439.839", "799.220", "7.298", "64.000", "206.738"},
        {"439.839", "789.590", "7.298", "64.000", "207.392"},
        {"439.839", "780.190", "7.298", "64.000", "208.051"},
        {"348.596", "720.176", "7.298", "64.000", "243.628"},
    };
    for (int s = 0; s < 6; ++s) {
        form.Combo1.SetIndex(s);
        const TextBox* shown[] = {&form.Text7, &form.Text4, &form.Text2, &form.Text5, &form.Text13};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shown[i]->Text(), expected[s][i]) << "設定" << s + 1 << " " << shown[i]->name;
    }
}

// Text19 is 256 over the Zelv threshold in Text15, for example 256/55 = 4.655 and 256/236 = 1.085.
// The fall odds, 256/128 = 2.0, 256/10 = 25.6 and 256/64 = 4.0, match the REG, Replay and Cherry
// thresholds and do not change with the sub setting.
TEST_F(EngineFixture, SubBoardDisplaysForEverySetting) {
    const char* zelv[6] = {"4.655", "3.241", "2.438", "2.016", "1.652", "1.085"};
    const char* threshold[6] = {"55", "79", "105", "127", "155", "236"};
    for (int s = 0; s < 6; ++s) {
        form.Combo2.SetIndex(s);
        EXPECT_EQ(form.Text15.Text(), threshold[s]);
        EXPECT_EQ(form.Text19.Text(), zelv[s]) << "設定" << s + 1;
        EXPECT_EQ(form.Text1.Text(), "2.0");
        EXPECT_EQ(form.Text3.Text(), "25.6");
        EXPECT_EQ(form.Text6.Text(), "4.0");
    }
}

// ---------------------------------------------------------------- role draw

class RoleBands : public EngineFixture, public ::testing::WithParamInterface<BandEdge> {};

// Each row pins a spin value at a band edge for one main setting. Only that role's counter, in the
// order of the Role enum, reads "1".
TEST_P(RoleBands, SpinValueGivesItsRoleCountAndLottery) {
    const BandEdge& c = GetParam();
    form.Combo1.SetIndex(c.mainSetting - 1);
    // A draw of 256 lies above every default fall and Zelv threshold, so whichever role reads it
    // loses its lottery and the run goes on.
    platform.Add({LotteryDraw(256)});  // any lottery is lost
    const Role role = engine.RoleDraw(c.r);
    EXPECT_EQ(role, c.role);
    const Label* counts[] = {&form.Label23, &form.Label24, &form.Label25, &form.Label26,
                             &form.Label27};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(counts[i]->Caption(), i == static_cast<int>(role) ? "1" : "0") << counts[i]->name;
    EXPECT_EQ(form.Label42.Caption(), role == Role::Miss ? "1" : "0");
    // Big and FifteenCoin leave the queued draw untouched. Every other role uses it, so the queue
    // is empty exactly when a lottery was drawn.
    const bool drawsLottery = role != Role::Big && role != Role::FifteenCoin;
    EXPECT_EQ(platform.draws.empty(), drawsLottery);
}

INSTANTIATE_TEST_SUITE_P(BandEdges, RoleBands, ::testing::ValuesIn(kBandEdges),
                         [](const auto& row) { return BandEdgeName(row.param); });

// A role that starts a lottery, with the lottery's threshold and the pause
// message that names the role.
struct LotteryCase {
    const char* name;
    int r;
    int threshold;
    const char* message;
};

// Google Test calls this to name a parameter in failure output, instead of dumping its bytes.
void PrintTo(const LotteryCase& c, std::ostream* os) {
    *os << c.name;
}

class RoleLotteries : public EngineFixture, public ::testing::WithParamInterface<LotteryCase> {};

// With Check1 and Check2 set, every lottery pauses with the role's message. The first spin draws
// one above the threshold and loses. The second draws exactly the threshold and wins, and for each
// of the four roles that win ends the run. That yields two identical messages and a spin count of
// 2.
TEST_P(RoleLotteries, StartsItsLotteryWithItsThresholdAndName) {
    const LotteryCase& c = GetParam();
    form.Check1.value = 1;
    form.Check2.value = 1;
    form.Check3.value = 0;  // a Zelv win ends the run too
    platform.Add({SpinValue(c.r), LotteryDraw(c.threshold + 1)});
    platform.Add({SpinValue(c.r), LotteryDraw(c.threshold)});
    // Only a Zelv win goes on to an add-on draw, so only the miss case queues one.
    if (c.r == kMissSpin) platform.Add({AddOnDraw(1)});
    // Yield 2 follows the first spin, whose lottery was lost. So no stop is pending yet, and
    // Label22 is still shown.
    platform.onYield = [&](int spin) {
        if (spin != 2) return;
        EXPECT_FALSE(engine.stopRequest());
        EXPECT_TRUE(form.Label22.visible) << "won above the threshold";
    };
    platform.Run();
    EXPECT_TRUE(platform.draws.empty());
    EXPECT_FALSE(form.Label22.visible) << "not won at the threshold";
    EXPECT_EQ(form.Label2.Caption(), "2");
    EXPECT_EQ(platform.messages, (std::vector<std::string>{c.message, c.message}));
    // Only the last window title is checked.
    EXPECT_EQ(platform.titles.back(), "DODURUD");
}

INSTANTIATE_TEST_SUITE_P(
    Roles, RoleLotteries,
    ::testing::Values(LotteryCase{"Reg", kRegSpin, 128, "REGの転落抽選です"},
                      LotteryCase{"Replay", kReplaySpin, 10, "リプレイの転落抽選です"},
                      LotteryCase{"Cherry", kCherrySpin, 64, "チェリーの転落抽選です"},
                      LotteryCase{"Miss", kMissSpin, 55, "ゼル抽選です"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- lotteries

struct ThresholdCase {
    int threshold, draw;
    bool wins;
};

// Test names may only hold letters, digits and underscores, so a negative threshold is spelled
// "minus".
std::string ThresholdCaseName(const ThresholdCase& c) {
    const auto number = [](int n) {
        return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
    };
    return "Threshold" + number(c.threshold) + "_draw" + std::to_string(c.draw) +
           (c.wins ? "_wins" : "_loses");
}

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << ThresholdCaseName(c);
}

class ThresholdEdges : public EngineFixture, public ::testing::WithParamInterface<ThresholdCase> {};

// A draw at most the threshold wins. So a threshold of 0 or less never wins, a threshold of 256 or
// more always wins, and 255 against a draw of 256 loses. A fall win shows Label11 and requests a
// stop.
TEST_P(ThresholdEdges, DrawAtMostTheThresholdWins) {
    const ThresholdCase& c = GetParam();
    platform.Add({LotteryDraw(c.draw)});
    engine.SubBoardLottery(static_cast<std::int16_t>(c.threshold), kFallLottery, "REG");
    EXPECT_EQ(form.Label11.visible, c.wins);
    EXPECT_EQ(engine.stopRequest(), c.wins);
}

INSTANTIATE_TEST_SUITE_P(Lottery, ThresholdEdges,
                         ::testing::Values(ThresholdCase{0, 1, false}, ThresholdCase{-5, 1, false},
                                           ThresholdCase{1, 1, true}, ThresholdCase{1, 2, false},
                                           ThresholdCase{256, 256, true},
                                           ThresholdCase{300, 256, true},
                                           ThresholdCase{255, 256, false}),
                         [](const auto& row) { return ThresholdCaseName(row.param); });

// The pause comes before the draw whether or not the draw can win. Three draws were still queued
// at the message: the lottery draw and the two values that AddFall queues. The draw of 1 exceeds
// threshold 0, so the Zelv win count stays 0.
TEST_F(EngineFixture, PauseComesBeforeTheDrawEvenWhenTheLotteryCannotBeWon) {
    form.Check2.value = 1;
    form.Text15.SetText("0");  // the Zelv lottery cannot be won
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1)});
    platform.AddFall();
    platform.Run();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], "ゼル抽選です");
    EXPECT_EQ(platform.draws_left_at_message[0], 3u);  // its draw and the fall were still to come
    EXPECT_EQ(form.Label31.Caption(), "0");
    form.Check2.value = 0;
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1)});
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(platform.messages.size(), 1u);  // unchecked: no pause
}

// AddFall's first value is a Replay spin. Advance stops at the pause before its fall draw, and by
// then the Replay counter and spin count have already moved.
TEST_F(EngineFixture, TheRoleIsCountedBeforeItsLotteryPauses) {
    form.Check1.value = 1;
    form.Combo3.SetIndex(1);
    platform.AddFall();
    engine.Command1_Click();
    ASSERT_EQ(engine.Advance(10), Halt::Pause);
    EXPECT_EQ(engine.PauseText(), "リプレイの転落抽選です");
    EXPECT_TRUE(engine.LotteryPaused());
    EXPECT_EQ(form.Label25.Caption(), "1");
    EXPECT_EQ(form.Label2.Caption(), "1");
    EXPECT_EQ(platform.draws.size(), 1u) << "the lottery is drawn after the pause";
    EXPECT_EQ(form.Text14.Text(), "") << "the spin's entry comes after its lottery";
    // Stop while the box is open: the spin still finishes when it is closed.
    engine.Command2_Click();
    // Closing the box after Stop still draws the winning fall value, shows Label11 and writes the
    // history entry.
    EXPECT_EQ(engine.Advance(10), Halt::Ended);
    EXPECT_TRUE(form.Label11.visible);
    EXPECT_EQ(form.Text14.Text(), "1:リプ");
    EXPECT_TRUE(platform.draws.empty());
}

// A fall win only shows Label11, hides Label22 and requests a stop. The Zelv counters, the streak,
// the add-on state and the lamp keep the values set above.
TEST_F(EngineFixture, FallWinTouchesNoCounterNorTheLamp) {
    form.Label17.SetCaption("上乗せあり");
    form.Label39.SetNumber(8);
    form.Shape1.fillColor = kLampYellow;
    platform.Add({LotteryDraw(1)});
    engine.SubBoardLottery(128, kFallLottery, "REG");
    EXPECT_TRUE(form.Label11.visible);
    EXPECT_FALSE(form.Label22.visible);
    EXPECT_TRUE(engine.stopRequest());
    EXPECT_EQ(form.Label31.Caption(), "0");
    EXPECT_EQ(form.Label39.Caption(), "8");
    EXPECT_EQ(form.Label41.Caption(), "0.00連");
    EXPECT_EQ(form.Label17.Caption(), "上乗せあり");
    EXPECT_EQ(form.Shape1.fillColor, kLampYellow);
}

// Two Zelv wins in one run with "転落するまで続行" checked, then the fall and
// the next Start.
TEST_F(EngineFixture, WorkedLotteryExample) {
    // The draw of 55 equals setting one's Zelv threshold and wins, and add-on draw 300 gives 3
    // units.
    platform.Add({SpinValue(kMissSpin), LotteryDraw(55), AddOnDraw(300)});
    // Yield 2 comes right after the first win: the add-on label reads 3, the streak sum is 3, and
    // the average is 3/1 = 3.00.
    platform.onYield = [&](int spin) {
        if (spin == 2) {  // after the first win
            EXPECT_EQ(form.Label17.Caption(), "上乗せなし");
            EXPECT_EQ(form.Label39.Caption(), "3");
            EXPECT_EQ(engine.streakSum(), 3);
            EXPECT_EQ(form.Label31.Caption(), "1");
            EXPECT_EQ(form.Label41.Caption(), "3.00連");
            EXPECT_FALSE(engine.stopRequest());
            EXPECT_EQ(form.Shape1.fillColor, 65535u);
            EXPECT_FALSE(form.Label22.visible);
            EXPECT_FALSE(form.Label11.visible);
        }
    };
    // The second win adds 5 units, so Label39 reaches 3 + 5 = 8.
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(500)});
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Label17.Caption(), "上乗せあり");
    EXPECT_EQ(form.Label39.Caption(), "8");
    // The streak sum adds Label39's value at each win: 3 + 8 = 11. The average is 11 over 2 wins,
    // which gives 5.50.
    EXPECT_EQ(engine.streakSum(), 11);
    EXPECT_EQ(form.Label31.Caption(), "2");
    EXPECT_EQ(form.Label41.Caption(), "5.50連");
    EXPECT_TRUE(form.Label11.visible);
    // Three spins ran: two misses and the Replay spin of the fall. The cue plays once for the
    // whole run.
    EXPECT_EQ(form.Label2.Caption(), "3");
    EXPECT_EQ(platform.cues, std::vector<int>{101});

    // The next Start clears the run's streak but not the cross-run figures.
    platform.onYield = [&](int spin) {
        // The first run used yields 1 to 3, so yield 4 is the second run's first, after Start has
        // reset the run's figures.
        if (spin == 4) {
            EXPECT_EQ(form.Label39.Caption(), "0");
            EXPECT_EQ(form.Label17.Caption(), "");
            EXPECT_EQ(form.Label31.Caption(), "2");
            EXPECT_EQ(form.Label41.Caption(), "5.50連");
            EXPECT_EQ(form.Shape1.fillColor, 16512u);
            EXPECT_TRUE(form.Label22.visible);
            EXPECT_FALSE(form.Label11.visible);
        }
    };
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(platform.cues.size(), 1u);  // no win in the second run
}

// With Check3 clear, a Zelv win requests a stop, and the run ends after the spin that won. No
// further spins are drawn.
TEST_F(EngineFixture, ZelvWinWithoutContinueEndsTheRunAfterTheSpin) {
    form.Check3.value = 0;
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(300)});
    platform.Run();
    EXPECT_EQ(form.Label2.Caption(), "1");
    EXPECT_EQ(form.Label41.Caption(), "3.00連");
    EXPECT_EQ(form.Text14.Text(), "1:ハズレ");  // the rest of the spin still ran
    EXPECT_TRUE(engine.stopRequest());
    EXPECT_TRUE(platform.draws.empty());
}

struct AddOnCase {
    int subSetting;  // 1..6
    // The add-on draw, which the cases take from 1 to 1024.
    int addOn;
    // The units that draw should add to Label39.
    int units;
};

std::string AddOnCaseName(const AddOnCase& c) {
    return "Setting" + std::to_string(c.subSetting) + "_addOn" + std::to_string(c.addOn) + "_adds" +
           std::to_string(c.units);
}

void PrintTo(const AddOnCase& c, std::ostream* os) {
    *os << AddOnCaseName(c);
}

class AddOnColumns : public EngineFixture, public ::testing::WithParamInterface<AddOnCase> {};

// Threshold 256 with draw 1 always wins, so every case reaches the add-on draw. At 329, settings 2
// and 4 give 1 unit while 1, 3 and 5 give 3, and setting 6 has its own edges. Every case at 1024
// gives 29.
TEST_P(AddOnColumns, AddOnDrawGivesItsUnits) {
    const auto& c = GetParam();
    form.Combo2.SetIndex(c.subSetting - 1);
    platform.Add({LotteryDraw(1), AddOnDraw(c.addOn)});
    engine.SubBoardLottery(256, kZelvLottery, "ハズレ");
    EXPECT_EQ(form.Label39.Number(), c.units);
}

INSTANTIATE_TEST_SUITE_P(
    ColumnEdges, AddOnColumns,
    ::testing::Values(AddOnCase{6, 680, 1}, AddOnCase{6, 681, 3}, AddOnCase{6, 1013, 3},
                      AddOnCase{6, 1014, 5}, AddOnCase{6, 1024, 29}, AddOnCase{2, 329, 1},
                      AddOnCase{4, 329, 1}, AddOnCase{1, 329, 3}, AddOnCase{3, 329, 3},
                      AddOnCase{5, 329, 3}, AddOnCase{1, 1017, 25}, AddOnCase{2, 1017, 21},
                      AddOnCase{1, 1, 1}, AddOnCase{1, 228, 1}, AddOnCase{1, 229, 2},
                      AddOnCase{1, 1024, 29}, AddOnCase{2, 1024, 29}, AddOnCase{2, 330, 2}),
    [](const auto& row) { return AddOnCaseName(row.param); });

// Unit counts are integers, so the double sums are exact and EXPECT_EQ is sound. The three sums
// are 6 × 1024, 5 × 1024 and 925 × 2.
TEST(AddOnTable, ColumnMeansAreSixFiveAndNineHundredTwentyFiveOver512) {
    double sums[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int a = 1; a <= kAddOnRange; ++a) sums[c] += AddOnUnitsFor(c, a);
    EXPECT_EQ(sums[0], 6 * 1024);
    EXPECT_EQ(sums[1], 5 * 1024);
    EXPECT_EQ(sums[2], 925 * 2);
}

// ---------------------------------------------------------------- history

TEST_F(EngineFixture, HistoryWithTwentyFiveSpins) {
    // Index 1 keeps the 25 newest entries, newest first, joined by CRLF.
    form.Combo3.SetIndex(1);
    platform.onYield = [&](int spin) {
        if (spin == 4) {
            EXPECT_EQ(form.Text14.Text(), "3:15枚\r\n2:15枚\r\n1:BIG");
        }
    };
    // One Big, 28 fifteen-coin spins and the fall's Replay make 30 spins. So the 25 lines run from
    // 30 down to 30 - 25 + 1 = 6.
    platform.Add({SpinValue(kBigSpin)});
    platform.AddFifteenCoins(28);
    platform.AddFall();  // spin 30
    platform.Run();
    const std::string text = form.Text14.Text();
    // "30:" is 3 bytes, the two katakana are 6 bytes in UTF-8 and CRLF is 2, which gives 11 bytes.
    EXPECT_EQ(text.substr(0, 11), "30:リプ\r\n");
    EXPECT_EQ(text.substr(text.size() - 9), "\r\n6:15枚");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);  // 25 lines
}

// Index 2 keeps this run's three entries. After switching to index 0, the box is empty at every
// yield of the next run and after it.
TEST_F(EngineFixture, HistoryOffLeavesTheBoxEmptyAndNextRunStartsEmpty) {
    form.Combo3.SetIndex(2);
    platform.AddFifteenCoins(2);
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Text14.Text(), "3:リプ\r\n2:15枚\r\n1:15枚");
    form.Combo3.SetIndex(0);
    platform.onYield = [&](int) { EXPECT_EQ(form.Text14.Text(), ""); };
    platform.AddFifteenCoins(3);
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Text14.Text(), "");
}

// ---------------------------------------------------------------- run loop

TEST_F(EngineFixture, TwoRunsGiveTheirAverage) {
    // 99 fifteen-coin spins plus the fall make 100 spins. The second run has 301, so the average
    // is (100 + 301) / 2 = 200.50.
    platform.AddFifteenCoins(99);
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Label30.Caption(), "1");
    EXPECT_EQ(form.Label32.Caption(), "100.00");
    platform.AddFifteenCoins(300);
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Label30.Caption(), "2");
    EXPECT_EQ(form.Label32.Caption(), "200.50");
    EXPECT_EQ(engine.spinTotal(), 401);
}

// The queue holds two Bigs, then a miss whose Zelv draw of 256 loses. Stop at yield 3 unlocks the
// inputs at once, while the run keeps going until the miss spin is done.
TEST_F(EngineFixture, StopCompletesTheSpinInProgressAndUnlocksAtOnce) {
    form.Combo3.SetIndex(1);
    platform.Add(
        {SpinValue(kBigSpin), SpinValue(kBigSpin), SpinValue(kMissSpin), LotteryDraw(256)});
    platform.onYield = [&](int spin) {
        EXPECT_FALSE(form.Command1.enabled) << "inputs unlocked during spin " << spin;
        if (spin == 3) {
            engine.Command2_Click();
            for (const Control* c : std::initializer_list<const Control*>{
                     &form.Command1, &form.Combo1, &form.Combo2, &form.Combo3, &form.Check1,
                     &form.Check2, &form.Check3})
                EXPECT_TRUE(c->enabled) << c->name << " still locked after Stop";
            EXPECT_TRUE(engine.Running());
        }
    };
    platform.Run();
    EXPECT_EQ(form.Label2.Caption(), "3");
    EXPECT_EQ(form.Label27.Caption(), "1");
    // The history starts with the completed miss spin, which proves it finished after Stop.
    EXPECT_EQ(form.Text14.Text().rfind("3:ハズレ\r\n2:BIG", 0), 0u) << form.Text14.Text();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(form.focus, &form.Command1);
}

// Only Start, the three lists and the three checks lock during a run. Stop, Command4 and the menu
// items stay usable.
TEST_F(EngineFixture, RunLocksExactlyTheSevenInputs) {
    platform.onYield = [&](int) {
        for (const Control* c : std::initializer_list<const Control*>{
                 &form.Command1, &form.Combo1, &form.Combo2, &form.Combo3, &form.Check1,
                 &form.Check2, &form.Check3})
            EXPECT_FALSE(c->enabled) << c->name;
        for (const Control* c :
             std::initializer_list<const Control*>{&form.Command2, &form.Command4, &form.end,
                                                   &form.sound, &form.readme, &form.version})
            EXPECT_TRUE(c->enabled) << c->name;
    };
    platform.AddFall();
    platform.Run();
    EXPECT_TRUE(form.Command1.enabled);
    EXPECT_TRUE(form.Check3.enabled);
}

// The first run has five spins: four fifteen-coin spins and the fall.
TEST_F(EngineFixture, SpinCountShowsThePreviousRunUntilTheFirstSpin) {
    platform.AddFifteenCoins(4);
    platform.AddFall();
    platform.Run();
    platform.onYield = [&](int spin) {
        // The new run's first yield comes before its first spin.
        const char* expected = spin == 6 ? "5" : spin == 7 ? "1" : nullptr;
        if (expected) {
            EXPECT_EQ(form.Label2.Caption(), expected);
        }
    };
    platform.AddFifteenCoins(1);
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Label2.Caption(), "2");
}

// A Stop while idle sets the request but does not cut the next run short. All four fifteen-coin
// spins and the fall run, for 5 spins.
TEST_F(EngineFixture, StopWhileIdleAndTheNextStartRunsNormally) {
    engine.Command2_Click();
    EXPECT_TRUE(engine.stopRequest());
    EXPECT_TRUE(form.Command1.enabled);
    platform.AddFifteenCoins(4);
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Label2.Caption(), "5");
}

// How a run ends, with or without a Zelv win in it.
struct CueCase {
    // The name Google Test shows for the case.
    const char* name;
    // The value set on Check3. With 0, a Zelv win ends the run itself.
    int check3;
    // Whether a winning miss spin is queued.
    bool win;
    // Whether Stop is clicked at every yield.
    bool stopByHand;
};

void PrintTo(const CueCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundCue : public EngineFixture, public ::testing::WithParamInterface<CueCase> {};

// The cue, 101, plays only in a run with a Zelv win, and only once. A fall is queued only when
// nothing else ends the run.
TEST_P(SoundCue, OncePerRunWithAWinAfterTheAverageBeforeTheUnlock) {
    const CueCase& c = GetParam();
    form.Check3.value = c.check3;
    if (c.win) platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(1)});
    if (c.stopByHand) {
        platform.onYield = [&](int) { engine.Command2_Click(); };
    } else if (c.check3 == 1 || !c.win) {
        platform.AddFall();
    }
    // The marker exposes whether the average was written before the cue.
    form.Label32.SetCaption("stale");
    platform.Run();
    EXPECT_EQ(platform.cues, c.win ? std::vector<int>{101} : std::vector<int>{});
    if (c.win) {
        EXPECT_NE(platform.average_at_cue, "stale") << "cue before the average";
        // Inputs are already unlocked at the cue only when Stop unlocked them. Otherwise the
        // unlock comes after the cue.
        EXPECT_EQ(platform.inputs_enabled_at_cue, c.stopByHand) << "inputs unlocked before the cue";
    }
    EXPECT_TRUE(form.Command1.enabled);
    EXPECT_TRUE(platform.draws.empty());
}

INSTANTIATE_TEST_SUITE_P(RunEnds, SoundCue,
                         ::testing::Values(CueCase{"WinEndsTheRun", 0, true, false},
                                           CueCase{"WinThenFall", 1, true, false},
                                           CueCase{"WinThenStop", 1, true, true},
                                           CueCase{"FallWithoutAWin", 1, false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The run leaves one Zelv win, one Big, one miss and a Replay. Resetting through each list must
// clear the cross-run figures and leave the role counts, history, Label11 and the lamp as they
// are.
TEST_F(EngineFixture, SettingChangeClearsCrossRunFiguresButNotTheRunsCountsOrHistory) {
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(300)});
    platform.Add({SpinValue(kBigSpin)});
    platform.AddFall();
    platform.Run();
    ASSERT_EQ(form.Label31.Caption(), "1");
    for (ComboBox* combo : {&form.Combo1, &form.Combo2}) {
        // Selecting the entry that is already chosen still resets.
        combo->SetIndex(combo->Index());  // the same entry again still resets
        for (Label* l : {&form.Label2, &form.Label30, &form.Label31, &form.Label39, &form.Label42})
            EXPECT_EQ(l->Caption(), "0") << combo->name << " left " << l->name;
        EXPECT_EQ(form.Label32.Caption(), "0.00");
        EXPECT_EQ(form.Label41.Caption(), "0.00連");
        EXPECT_EQ(engine.spinTotal(), 0);
        EXPECT_EQ(engine.streakSum(), 0);
        EXPECT_EQ(form.Label23.Caption(), "1");
        EXPECT_EQ(form.Label25.Caption(), "1");
        EXPECT_EQ(form.Label27.Caption(), "1");
        EXPECT_EQ(form.Text14.Text(), "3:リプ\r\n2:BIG\r\n1:ハズレ");
        EXPECT_TRUE(form.Label11.visible);
        EXPECT_EQ(form.Shape1.fillColor, kLampYellow);
    }
    // The spin count itself is left alone by the reset; the display shows 0.
    EXPECT_EQ(engine.spinCount(), 3);
}

// ---------------------------------------------------------------- slices

TEST_F(EngineFixture, ASliceRunsItsSpinsAndTheRunWaitsAtTheNextYield) {
    // Twelve fifteen-coin values are queued. Advance before any Start has no run to drive and
    // returns Ended.
    platform.AddFifteenCoins(12);
    EXPECT_EQ(engine.Advance(5), Halt::Ended) << "no run yet";
    engine.Command1_Click();
    EXPECT_TRUE(engine.Running());
    EXPECT_EQ(form.Label2.Caption(), "0") << "Start draws nothing";
    EXPECT_EQ(engine.Advance(5), Halt::Slice);
    EXPECT_EQ(form.Label2.Caption(), "5");
    EXPECT_EQ(engine.Advance(1), Halt::Slice);
    EXPECT_EQ(form.Label2.Caption(), "6");
    // Stop between two slices: the spin waiting at its yield is completed,
    // then the run ends at the top of the next one, however large the slice.
    engine.Command2_Click();
    // The spin waiting at its yield completes, which makes 7 spins. That run's average is 7.00,
    // and 12 - 7 = 5 draws stay queued.
    EXPECT_EQ(engine.Advance(1000), Halt::Ended);
    EXPECT_EQ(form.Label2.Caption(), "7");
    EXPECT_EQ(form.Label32.Caption(), "7.00");
    EXPECT_EQ(platform.draws.size(), 5u);
}

TEST_F(EngineFixture, DuringTheCueStartStopAndTheListsWaitAndTheRunEndsAfterIt) {
    form.Check3.value = 0;
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(300)});
    engine.Command1_Click();
    // The win ends the run. Advance halts at the cue with the run still live, after the average is
    // written.
    ASSERT_EQ(engine.Advance(100), Halt::Cue);
    EXPECT_TRUE(engine.CueDue());
    EXPECT_TRUE(engine.Running());
    EXPECT_EQ(form.Label32.Caption(), "1.00") << "the average is shown before the cue";
    engine.Command2_Click();  // nothing to stop
    engine.Command1_Click();  // no second run
    EXPECT_FALSE(engine.Choose(form.Combo1, 2));
    for (const Control* c : std::initializer_list<const Control*>{
             &form.Command1, &form.Combo1, &form.Combo2, &form.Combo3, &form.Check1, &form.Check2,
             &form.Check3})
        EXPECT_FALSE(c->enabled) << c->name << " unlocked during the cue";
    // Only the next Advance ends the run. The Start and list change refused during the cue left
    // one run and Combo1 at index 0.
    EXPECT_EQ(engine.Advance(100), Halt::Ended);
    EXPECT_FALSE(engine.CueDue());
    EXPECT_FALSE(engine.Running());
    EXPECT_TRUE(form.Command1.enabled);
    EXPECT_EQ(form.Label30.Caption(), "1");
    EXPECT_EQ(form.Combo1.Index(), 0);
}

// ---------------------------------------------------------------- faults

TEST_F(EngineFixture, StartAndSettingsAreRefusedUntilAStoppedRunHasEnded) {
    // Stop at yield 1 lets the single fifteen-coin spin finish. Start and the lists stay refused
    // until the run has ended, so exactly one yield happens.
    platform.AddFifteenCoins(1);
    platform.onYield = [&](int spin) {
        if (spin != 1) return;
        engine.Command2_Click();
        engine.Command1_Click();  // refused: no second run
        EXPECT_FALSE(engine.Choose(form.Combo1, 3));
        EXPECT_FALSE(engine.Choose(form.Combo2, 3));
        EXPECT_FALSE(engine.Choose(form.Combo3, 0));
    };
    platform.Run();
    EXPECT_EQ(form.Combo1.Index(), 0);
    EXPECT_EQ(form.Combo2.Index(), 0);
    EXPECT_EQ(form.Label30.Caption(), "1");
    EXPECT_EQ(form.Label32.Caption(), "1.00");
    EXPECT_EQ(platform.yields, 1);
    // Once the run has ended, a list change is accepted and resets the run count.
    EXPECT_TRUE(engine.Choose(form.Combo1, 3));  // accepted once the run has ended
    EXPECT_EQ(form.Label30.Caption(), "0");
}

// A field that no longer holds what the program wrote, and the spin that
// reads it.
struct FailureCase {
    const char* name;
    // Picks the field in the fixture's own form, since each test gets a fresh form.
    TextField& (*field)(Form1&);
    const char* text;
    int spin;
    // Text the single error report must contain.
    const char* mentions;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureDuringARun : public EngineFixture,
                          public ::testing::WithParamInterface<FailureCase> {};

// A corrupted field read during the queued spin yields one error. The run ends unlocked, with no
// average written and no cue.
TEST_P(FailureDuringARun, EndsItWithOneReportAndUnlocks) {
    const FailureCase& c = GetParam();
    TextField& field = c.field(form);
    // The program's own text is kept so the field can be restored for the second run.
    const std::string before = field.Text();
    form.Label32.SetCaption("untouched");
    field.SetText(c.text);
    platform.Add({SpinValue(c.spin)});
    platform.Run();
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_NE(platform.errors[0].find(c.mentions), std::string::npos) << platform.errors[0];
    EXPECT_FALSE(engine.Running());
    EXPECT_TRUE(form.Command1.enabled);
    EXPECT_TRUE(form.Combo1.enabled);
    EXPECT_EQ(form.Label32.Caption(), "untouched");
    EXPECT_TRUE(platform.cues.empty());

    // The program goes on: with the field mended, the next run works.
    field.SetText(before);
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(platform.errors.size(), 1u);
    // AddFall's run is a single Replay spin, so the spin count reads 1.
    EXPECT_EQ(form.Label2.Caption(), "1");
}

// Each field is read by the role whose spin is queued. "40000" parses as a number but is past the
// 16-bit range, so the message names 32767.
INSTANTIATE_TEST_SUITE_P(
    Fields, FailureDuringARun,
    ::testing::Values(
        FailureCase{"ZelvThresholdNotANumber", [](Form1& f) -> TextField& { return f.Text15; },
                    "abc", kMissSpin, "Text15"},
        FailureCase{"FallThresholdOutOfRange", [](Form1& f) -> TextField& { return f.Text16; },
                    "40000", kRegSpin, "32767"},
        FailureCase{"SpinRangeEmpty", [](Form1& f) -> TextField& { return f.Label13; }, "",
                    kBigSpin, "Label13"},
        FailureCase{"MissOddsNotANumber", [](Form1& f) -> TextField& { return f.Text9; }, "x",
                    kFifteenSpin, "Text9"}),
    [](const auto& row) { return std::string(row.param.name); });

// A failure that is not a field error also ends the run and leaves Start usable.
TEST_F(EngineFixture, AnyOtherFailureAlsoEndsTheRunSoTheNextStartIsNotRefused) {
    platform.AddFifteenCoins(2);
    // Draws are counted from zero, so index 1 is the second fifteen-coin spin's value.
    platform.failAtDraw = 1;  // the random source fails at the second spin
    platform.Run();
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_NE(platform.errors[0].find("boom"), std::string::npos);
    EXPECT_FALSE(engine.Running());
    EXPECT_TRUE(form.Command1.enabled);
    EXPECT_EQ(engine.Advance(1), Halt::Ended);
    // Failure is switched off and the leftover draw is cleared, so the next run reads only the
    // fall.
    platform.failAtDraw = -1;
    platform.draws.clear();
    platform.AddFall();
    platform.Run();
    EXPECT_EQ(form.Label2.Caption(), "1");
}

// The first spin wins a Zelv lottery while Check3 is set, so the run goes on.
TEST_F(EngineFixture, ProgramEndingStopsTheRunWithoutItsEndStepsAndRefusesStart) {
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(1)});
    platform.AddFifteenCoins(1);
    platform.onYield = [&](int spin) {
        // Ending is set at yield 2, before the second spin draws.
        if (spin == 2) engine.SetEnding();
    };
    platform.Run();
    EXPECT_EQ(form.Label2.Caption(), "1");  // the spin that was ending drew nothing
    EXPECT_TRUE(platform.cues.empty());
    // The run stops without its end steps, so no average is written and no cue plays, even after a
    // win.
    EXPECT_EQ(form.Label32.Caption(), "0.00");
    EXPECT_FALSE(engine.Running());
    EXPECT_TRUE(engine.Ending());

    // Once ending is set, Run starts nothing. The run count stays at 1 and no further yield
    // happens.
    platform.Run();  // nothing more runs
    EXPECT_EQ(form.Label30.Caption(), "1");
    EXPECT_EQ(platform.yields, 2);
}

}  // namespace
}  // namespace zq::test
