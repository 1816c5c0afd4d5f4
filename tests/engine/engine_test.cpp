#include "engine/engine.h"

#include <gtest/gtest.h>

#include "scripted_platform.h"

namespace zq::test {
namespace {

// ---------------------------------------------------------------- start-up

TEST_F(EngineFixture, StartUpSelectsSettingOneAndFiftySpinsAndClearsTheCounters) {
    EXPECT_EQ(form.caption, "Zelvona Quindo Simulator Ver1.4");
    EXPECT_EQ(form.Combo1.Index(), 0);
    EXPECT_EQ(form.Combo2.Index(), 0);
    EXPECT_EQ(form.Combo3.Index(), 2);
    EXPECT_EQ(form.Text10.Text(), "149");
    EXPECT_EQ(form.Text8.Text(), "80");
    EXPECT_EQ(form.Text11.Text(), "8980");
    EXPECT_EQ(form.Text12.Text(), "1024");
    EXPECT_EQ(form.Text9.Text(), "319");
    EXPECT_EQ(form.Text15.Text(), "55");
    for (Label* l : {&form.Label2, &form.Label30, &form.Label31, &form.Label39, &form.Label42})
        EXPECT_EQ(l->Caption(), "0") << l->name;
    EXPECT_EQ(form.Label32.Caption(), "0.00");
    EXPECT_EQ(form.Label41.Caption(), "0.00連");
    EXPECT_EQ(form.Label17.Caption(), "上乗せなし");
    EXPECT_TRUE(form.Label22.visible);
    EXPECT_FALSE(form.Label11.visible);
    EXPECT_EQ(form.Shape1.fillColor, 16512u);
    EXPECT_EQ(form.Check3.value, 1);
    EXPECT_EQ(form.Check1.value, 0);
    EXPECT_EQ(form.Check2.value, 0);
    EXPECT_TRUE(form.sound.checked);
    EXPECT_EQ(form.focus, &form.Command1);
    for (auto* hidden : std::initializer_list<Control*>{
             &form.Label13, &form.Label36, &form.Text10, &form.Text8, &form.Text11, &form.Text12,
             &form.Text9, &form.Text15, &form.Text16, &form.Text17, &form.Text18})
        EXPECT_FALSE(hidden->visible) << hidden->name;
}

TEST(VersionText, IsMajorPointMinorInPlainDigits) {
    EXPECT_EQ(MakeVersionText(1, 4), "1.4");
    EXPECT_EQ(MakeVersionText(2, 10), "2.10");
    EXPECT_EQ(MakeVersionText(2, 0), "2.0");
}

// ---------------------------------------------------------------- displays

TEST_F(EngineFixture, MainBoardDisplaysForEverySetting) {
    const char* expected[6][5] = {
        {"439.839", "819.200", "7.298", "64.000", "205.442"},
        {"439.839", "809.086", "7.298", "64.000", "206.088"},
        {"439.839", "799.220", "7.298", "64.000", "206.738"},
        {"439.839", "789.590", "7.298", "64.000", "207.392"},
        {"439.839", "780.190", "7.298", "64.000", "208.051"},
        {"348.596", "720.176", "7.298", "64.000", "243.628"},
    };
    for (int s = 0; s < 6; ++s) {
        ASSERT_TRUE(form.Combo1.SetIndex(s));
        const TextBox* shown[] = {&form.Text7, &form.Text4, &form.Text2, &form.Text5, &form.Text13};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shown[i]->Text(), expected[s][i]) << "設定" << s + 1 << " " << shown[i]->name;
    }
}

TEST_F(EngineFixture, SubBoardDisplaysForEverySetting) {
    const char* zelv[6] = {"4.655", "3.241", "2.438", "2.016", "1.652", "1.085"};
    const char* threshold[6] = {"55", "79", "105", "127", "155", "236"};
    for (int s = 0; s < 6; ++s) {
        ASSERT_TRUE(form.Combo2.SetIndex(s));
        EXPECT_EQ(form.Text15.Text(), threshold[s]);
        EXPECT_EQ(form.Text19.Text(), zelv[s]) << "設定" << s + 1;
        EXPECT_EQ(form.Text1.Text(), "2.0");
        EXPECT_EQ(form.Text3.Text(), "25.6");
        EXPECT_EQ(form.Text6.Text(), "4.0");
    }
}

// ---------------------------------------------------------------- role draw

struct BandCase {
    int mainSetting;
    int r;
    Role role;
};

std::string BandName(const ::testing::TestParamInfo<BandCase>& info) {
    static const char* roles[] = {"Big", "Reg", "Replay", "Cherry", "Miss", "FifteenCoin"};
    return "Setting" + std::to_string(info.param.mainSetting) + "_r" +
           std::to_string(info.param.r) + "_is" + roles[static_cast<int>(info.param.role)];
}

class RoleBands : public EngineFixture, public ::testing::WithParamInterface<BandCase> {};

TEST_P(RoleBands, SpinValueGivesItsRoleCountAndLottery) {
    const auto& c = GetParam();
    form.Combo1.SetIndex(c.mainSetting - 1);
    platform.Add({LotteryDraw(256)});  // any lottery is lost
    const Role role = engine.RoleDraw(c.r);
    EXPECT_EQ(role, c.role);
    const Label* counts[] = {&form.Label23, &form.Label24, &form.Label25, &form.Label26,
                             &form.Label27};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(counts[i]->Caption(), i == static_cast<int>(role) ? "1" : "0") << counts[i]->name;
    EXPECT_EQ(form.Label42.Caption(), role == Role::Miss ? "1" : "0");
    const bool drawsLottery = role != Role::Big && role != Role::FifteenCoin;
    EXPECT_EQ(platform.draws.empty(), drawsLottery);
}

INSTANTIATE_TEST_SUITE_P(
    BandEdges, RoleBands,
    ::testing::Values(BandCase{1, 1, Role::Big}, BandCase{1, 149, Role::Big},
                      BandCase{1, 150, Role::Reg}, BandCase{1, 229, Role::Reg},
                      BandCase{1, 230, Role::Replay}, BandCase{1, 9209, Role::Replay},
                      BandCase{1, 9210, Role::Cherry}, BandCase{1, 10233, Role::Cherry},
                      BandCase{1, 10234, Role::Miss}, BandCase{1, 10552, Role::Miss},
                      BandCase{1, 10553, Role::FifteenCoin}, BandCase{1, 65536, Role::FifteenCoin},
                      BandCase{6, 188, Role::Big}, BandCase{6, 189, Role::Reg},
                      BandCase{6, 279, Role::Reg}, BandCase{6, 280, Role::Replay},
                      BandCase{6, 9259, Role::Replay}, BandCase{6, 9260, Role::Cherry},
                      BandCase{6, 10283, Role::Cherry}, BandCase{6, 10284, Role::Miss},
                      BandCase{6, 10552, Role::Miss}, BandCase{6, 10553, Role::FifteenCoin}),
    BandName);

TEST_F(EngineFixture, EachRoleStartsItsLotteryWithItsThresholdAndName) {
    form.Check1.value = 1;
    form.Check2.value = 1;
    struct Case {
        int r;
        const char* message;
        int winningDraw, losingDraw;  // the threshold and one above it
    } cases[] = {
        {kRegSpin, "REGの転落抽選です", 128, 129},
        {kReplaySpin, "リプレイの転落抽選です", 10, 11},
        {kCherrySpin, "チェリーの転落抽選です", 64, 65},
        {kMissSpin, "ゼル抽選です", 55, 56},
    };
    for (const auto& c : cases) {
        engine.stopRequest = false;
        platform.Add({LotteryDraw(c.losingDraw)});
        engine.RoleDraw(c.r);
        EXPECT_FALSE(engine.stopRequest) << c.message;
        EXPECT_TRUE(form.Label22.visible);
        platform.Add({LotteryDraw(c.winningDraw)});
        if (c.r == kMissSpin) platform.Add({AddOnDraw(1)});
        engine.RoleDraw(c.r);
        EXPECT_TRUE(platform.draws.empty());
        EXPECT_FALSE(form.Label22.visible) << c.message << " was not won at its threshold";
        form.Label22.visible = true;
        ASSERT_GE(platform.messages.size(), 2u);
        EXPECT_EQ(platform.messages.back(), c.message);
        EXPECT_EQ(platform.titles.back(), "DODURUD");
    }
}

// ---------------------------------------------------------------- lotteries

TEST_F(EngineFixture, ThresholdEdges) {
    struct Case {
        int threshold, draw;
        bool wins;
    } cases[] = {{0, 1, false},    {-5, 1, false},   {1, 1, true},     {1, 2, false},
                 {256, 256, true}, {300, 256, true}, {255, 256, false}};
    for (const auto& c : cases) {
        engine.stopRequest = false;
        form.Label11.visible = false;
        platform.Add({LotteryDraw(c.draw)});
        engine.SubBoardLottery(static_cast<std::int16_t>(c.threshold), kFallLottery, "REG");
        EXPECT_EQ(form.Label11.visible, c.wins) << c.threshold << " vs " << c.draw;
        EXPECT_EQ(engine.stopRequest, c.wins);
    }
}

TEST_F(EngineFixture, PauseComesBeforeTheDrawEvenWhenTheLotteryCannotBeWon) {
    form.Check2.value = 1;
    platform.Add({LotteryDraw(1)});
    engine.SubBoardLottery(0, kZelvLottery, "ハズレ");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], "ゼル抽選です");
    EXPECT_EQ(platform.draws_left_at_message[0], 1u);  // the draw was still to come
    form.Check2.value = 0;
    platform.Add({LotteryDraw(1)});
    engine.SubBoardLottery(0, kZelvLottery, "ハズレ");
    EXPECT_EQ(platform.messages.size(), 1u);  // unchecked: no pause
}

TEST_F(EngineFixture, TheRoleIsCountedBeforeItsLotteryPauses) {
    form.Check1.value = 1;
    platform.Add({LotteryDraw(256)});
    engine.RoleDraw(kReplaySpin);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], "リプレイの転落抽選です");
    EXPECT_EQ(platform.counts_at_message[0], "1");
}

TEST_F(EngineFixture, FallWinTouchesNoCounterNorTheLamp) {
    form.Label17.SetCaption("上乗せあり");
    form.Label39.SetNumber(8);
    form.Shape1.fillColor = kLampYellow;
    platform.Add({LotteryDraw(1)});
    engine.SubBoardLottery(128, kFallLottery, "REG");
    EXPECT_TRUE(form.Label11.visible);
    EXPECT_FALSE(form.Label22.visible);
    EXPECT_TRUE(engine.stopRequest);
    EXPECT_EQ(form.Label31.Caption(), "0");
    EXPECT_EQ(form.Label39.Caption(), "8");
    EXPECT_EQ(form.Label41.Caption(), "0.00連");
    EXPECT_EQ(form.Label17.Caption(), "上乗せあり");
    EXPECT_EQ(form.Shape1.fillColor, kLampYellow);
}

// Two Zelv wins in one run with "転落するまで続行" checked, then the fall and
// the next Start.
TEST_F(EngineFixture, WorkedLotteryExample) {
    platform.Add({SpinValue(kMissSpin), LotteryDraw(55), AddOnDraw(300)});
    platform.onYield = [&](int spin) {
        if (spin == 2) {  // after the first win
            EXPECT_EQ(form.Label17.Caption(), "上乗せなし");
            EXPECT_EQ(form.Label39.Caption(), "3");
            EXPECT_EQ(engine.streakSum, 3);
            EXPECT_EQ(form.Label31.Caption(), "1");
            EXPECT_EQ(form.Label41.Caption(), "3.00連");
            EXPECT_FALSE(engine.stopRequest);
            EXPECT_EQ(form.Shape1.fillColor, 65535u);
            EXPECT_FALSE(form.Label22.visible);
            EXPECT_FALSE(form.Label11.visible);
        }
    };
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(500)});
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Label17.Caption(), "上乗せあり");
    EXPECT_EQ(form.Label39.Caption(), "8");
    EXPECT_EQ(engine.streakSum, 11);
    EXPECT_EQ(form.Label31.Caption(), "2");
    EXPECT_EQ(form.Label41.Caption(), "5.50連");
    EXPECT_TRUE(form.Label11.visible);
    EXPECT_EQ(form.Label2.Caption(), "3");
    EXPECT_EQ(platform.cues, std::vector<int>{101});

    // The next Start clears the run's streak but not the cross-run figures.
    platform.onYield = [&](int spin) {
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
    engine.Command1_Click();
    EXPECT_EQ(platform.cues.size(), 1u);  // no win in the second run
}

TEST_F(EngineFixture, ZelvWinWithoutContinueEndsTheRunAfterTheSpin) {
    form.Check3.value = 0;
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(300)});
    engine.Command1_Click();
    EXPECT_EQ(form.Label2.Caption(), "1");
    EXPECT_EQ(form.Label41.Caption(), "3.00連");
    EXPECT_EQ(form.Text14.Text(), "1:ハズレ");  // the rest of the spin still ran
    EXPECT_TRUE(engine.stopRequest);
    EXPECT_TRUE(platform.draws.empty());
}

struct AddOnCase {
    int subSetting;  // 1..6
    int addOn;
    int units;
};

class AddOnColumns : public EngineFixture, public ::testing::WithParamInterface<AddOnCase> {};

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
    [](const auto& info) {
        return "Setting" + std::to_string(info.param.subSetting) + "_addOn" +
               std::to_string(info.param.addOn) + "_adds" + std::to_string(info.param.units);
    });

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
    form.Combo3.SetIndex(1);
    platform.onYield = [&](int spin) {
        if (spin == 4) {
            EXPECT_EQ(form.Text14.Text(), "3:15枚\r\n2:15枚\r\n1:BIG");
        }
    };
    platform.Add({SpinValue(kBigSpin)});
    platform.AddFifteenCoins(28);
    platform.AddFall();  // spin 30
    engine.Command1_Click();
    const std::string text = form.Text14.Text();
    EXPECT_EQ(text.substr(0, 11), "30:リプ\r\n");
    EXPECT_EQ(text.substr(text.size() - 9), "\r\n6:15枚");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);  // 25 lines
}

TEST_F(EngineFixture, HistoryOffLeavesTheBoxEmptyAndNextRunStartsEmpty) {
    form.Combo3.SetIndex(2);
    platform.AddFifteenCoins(2);
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Text14.Text(), "3:リプ\r\n2:15枚\r\n1:15枚");
    form.Combo3.SetIndex(0);
    platform.onYield = [&](int) { EXPECT_EQ(form.Text14.Text(), ""); };
    platform.AddFifteenCoins(3);
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Text14.Text(), "");
}

// ---------------------------------------------------------------- run loop

TEST_F(EngineFixture, TwoRunsGiveTheirAverage) {
    platform.AddFifteenCoins(99);
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Label30.Caption(), "1");
    EXPECT_EQ(form.Label32.Caption(), "100.00");
    platform.AddFifteenCoins(300);
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Label30.Caption(), "2");
    EXPECT_EQ(form.Label32.Caption(), "200.50");
    EXPECT_EQ(engine.spinTotal, 401);
}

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
    engine.Command1_Click();
    EXPECT_EQ(form.Label2.Caption(), "3");
    EXPECT_EQ(form.Label27.Caption(), "1");
    EXPECT_EQ(form.Text14.Text().rfind("3:ハズレ\r\n2:BIG", 0), 0u) << form.Text14.Text();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(form.focus, &form.Command1);
}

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
    engine.Command1_Click();
    EXPECT_TRUE(form.Command1.enabled);
    EXPECT_TRUE(form.Check3.enabled);
}

TEST_F(EngineFixture, SpinCountShowsThePreviousRunUntilTheFirstSpin) {
    platform.AddFifteenCoins(4);
    platform.AddFall();
    engine.Command1_Click();
    platform.onYield = [&](int spin) {
        // The new run's first yield comes before its first spin.
        const char* expected = spin == 6 ? "5" : spin == 7 ? "1" : nullptr;
        if (expected) {
            EXPECT_EQ(form.Label2.Caption(), expected);
        }
    };
    platform.AddFifteenCoins(1);
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Label2.Caption(), "2");
}

TEST_F(EngineFixture, StopWhileIdleAndTheNextStartRunsNormally) {
    engine.Command2_Click();
    EXPECT_TRUE(engine.stopRequest);
    EXPECT_TRUE(form.Command1.enabled);
    platform.AddFifteenCoins(4);
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Label2.Caption(), "5");
}

TEST_F(EngineFixture, SoundCueOncePerRunWithAWinAfterTheAverageBeforeTheUnlock) {
    struct Case {
        const char* how;
        int check3;
        bool win;
        bool stopByHand;
    } cases[] = {{"win ends the run", 0, true, false},
                 {"win then fall", 1, true, false},
                 {"win then Stop", 1, true, true},
                 {"fall without a win", 1, false, false}};
    for (const auto& c : cases) {
        platform.cues.clear();
        platform.onYield = nullptr;
        form.Check3.value = c.check3;
        if (c.win) platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(1)});
        if (c.stopByHand) {
            platform.onYield = [&](int) { engine.Command2_Click(); };
        } else if (c.check3 == 1 || !c.win) {
            platform.AddFall();
        }
        form.Label32.SetCaption("stale");
        engine.Command1_Click();
        EXPECT_EQ(platform.cues.size(), c.win ? 1u : 0u) << c.how;
        if (c.win) {
            EXPECT_EQ(platform.cues[0], 101);
            EXPECT_NE(platform.average_at_cue, "stale") << c.how << ": cue before the average";
            EXPECT_EQ(platform.inputs_enabled_at_cue, c.stopByHand)
                << c.how << ": inputs unlocked before the cue";
        }
        EXPECT_TRUE(form.Command1.enabled);
        EXPECT_TRUE(platform.draws.empty()) << c.how;
    }
}

TEST_F(EngineFixture, SettingChangeClearsCrossRunFiguresButNotTheRunsCountsOrHistory) {
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(300)});
    platform.Add({SpinValue(kBigSpin)});
    platform.AddFall();
    engine.Command1_Click();
    ASSERT_EQ(form.Label31.Caption(), "1");
    for (ComboBox* combo : {&form.Combo1, &form.Combo2}) {
        combo->SetIndex(combo->Index());  // the same entry again still resets
        for (Label* l : {&form.Label2, &form.Label30, &form.Label31, &form.Label39, &form.Label42})
            EXPECT_EQ(l->Caption(), "0") << combo->name << " left " << l->name;
        EXPECT_EQ(form.Label32.Caption(), "0.00");
        EXPECT_EQ(form.Label41.Caption(), "0.00連");
        EXPECT_EQ(engine.spinTotal, 0);
        EXPECT_EQ(engine.streakSum, 0);
        EXPECT_EQ(form.Label23.Caption(), "1");
        EXPECT_EQ(form.Label25.Caption(), "1");
        EXPECT_EQ(form.Label27.Caption(), "1");
        EXPECT_EQ(form.Text14.Text(), "3:リプ\r\n2:BIG\r\n1:ハズレ");
        EXPECT_TRUE(form.Label11.visible);
        EXPECT_EQ(form.Shape1.fillColor, kLampYellow);
    }
    // The spin count itself is left alone by the reset; the display shows 0.
    EXPECT_EQ(engine.spinCount, 3);
}

// ---------------------------------------------------------------- faults

TEST_F(EngineFixture, StartAndSettingsAreRefusedUntilAStoppedRunHasEnded) {
    platform.AddFifteenCoins(1);
    platform.onYield = [&](int spin) {
        if (spin != 1) return;
        engine.Command2_Click();
        engine.Command1_Click();  // refused: no nested run
        EXPECT_FALSE(form.Combo1.SetIndex(3));
        EXPECT_FALSE(form.Combo2.SetIndex(3));
        EXPECT_FALSE(form.Combo3.SetIndex(0));
    };
    engine.Command1_Click();
    EXPECT_EQ(form.Combo1.Index(), 0);
    EXPECT_EQ(form.Combo2.Index(), 0);
    EXPECT_EQ(form.Label30.Caption(), "1");
    EXPECT_EQ(form.Label32.Caption(), "1.00");
    EXPECT_EQ(platform.yields, 1);
    EXPECT_TRUE(form.Combo1.SetIndex(3));  // accepted once the run has ended
}

TEST_F(EngineFixture, FailureDuringARunEndsItWithOneReportAndUnlocks) {
    struct Case {
        TextField* field;
        const char* text;
        std::vector<float> draws;
        const char* mentions;
    } cases[] = {
        {&form.Text15, "abc", {SpinValue(kMissSpin)}, "Text15"},
        {&form.Text16, "40000", {SpinValue(kRegSpin)}, "32767"},
        {&form.Label13, "", {SpinValue(kBigSpin)}, "Label13"},
        {&form.Text9, "x", {SpinValue(kFifteenSpin)}, "Text9"},
    };
    for (auto& c : cases) {
        const std::string before = c.field->Text();
        platform.errors.clear();
        platform.cues.clear();
        form.Label32.SetCaption("untouched");
        c.field->SetText(c.text);
        platform.draws.assign(c.draws.begin(), c.draws.end());
        engine.Command1_Click();
        ASSERT_EQ(platform.errors.size(), 1u) << c.field->name;
        EXPECT_NE(platform.errors[0].find(c.mentions), std::string::npos) << platform.errors[0];
        EXPECT_FALSE(engine.Running());
        EXPECT_TRUE(form.Command1.enabled);
        EXPECT_TRUE(form.Combo1.enabled);
        EXPECT_EQ(form.Label32.Caption(), "untouched");
        EXPECT_TRUE(platform.cues.empty());
        c.field->SetText(before);
    }
    // The program goes on: the next run works.
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(platform.errors.size(), 1u);
    EXPECT_EQ(form.Label2.Caption(), "1");
}

TEST_F(EngineFixture, AnyOtherFailureAlsoEndsTheRunSoTheNextStartIsNotRefused) {
    platform.AddFifteenCoins(1);
    platform.onYield = [&](int spin) {
        if (spin == 2) throw std::runtime_error("boom");
    };
    engine.Command1_Click();
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_NE(platform.errors[0].find("boom"), std::string::npos);
    EXPECT_FALSE(engine.Running());
    EXPECT_TRUE(form.Command1.enabled);
    platform.onYield = nullptr;
    platform.AddFall();
    engine.Command1_Click();
    EXPECT_EQ(form.Label2.Caption(), "1");
}

TEST_F(EngineFixture, AbandonedRunStopsWithoutItsEndSteps) {
    platform.Add({SpinValue(kMissSpin), LotteryDraw(1), AddOnDraw(1)});
    platform.AddFifteenCoins(1);
    platform.onYield = [&](int spin) {
        if (spin == 2) engine.Abandon();
    };
    engine.Command1_Click();
    EXPECT_EQ(form.Label2.Caption(), "1");  // the abandoned spin drew nothing
    EXPECT_TRUE(platform.cues.empty());
    EXPECT_EQ(form.Label32.Caption(), "0.00");
    EXPECT_FALSE(engine.Running());
}

TEST_F(EngineFixture, SoundMenuItemFlips) {
    engine.sound_Click();
    EXPECT_FALSE(form.sound.checked);
    engine.sound_Click();
    EXPECT_TRUE(form.sound.checked);
}

}  // namespace
}  // namespace zq::test
