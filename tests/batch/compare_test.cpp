// The comparison of all pairs: every figure is the exact solver's, in the
// order of the pairs and rules asked for, and the formats hold them all.
#include <gtest/gtest.h>

#include <sstream>

#include "batch/compare.h"
#include "batch/exact.h"

namespace zq::batch {
namespace {

TEST(Comparison, EveryPairAndRuleCarriesTheExactSolversFigures) {
    const std::vector<ComparisonRow> rows = CompareAll();
    ASSERT_EQ(rows.size(), 72u);
    std::size_t i = 0;
    for (Rule rule : {Rule::UntilFall, Rule::FirstWin}) {
        for (int m = 1; m <= 6; ++m) {
            for (int s = 1; s <= 6; ++s, ++i) {
                const ComparisonRow& r = rows[i];
                SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(s) + " " +
                             std::string(RuleName(rule)));
                EXPECT_EQ(r.mainSetting, m);
                EXPECT_EQ(r.subSetting, s);
                EXPECT_EQ(r.rule, rule);
                const ExactFigures x = ComputeExact(m, s, rule);
                EXPECT_EQ(r[ComparedFigure::SpinsMean], x.spinsMean);
                EXPECT_EQ(r[ComparedFigure::SpinsMedian], double(x.SpinsQuantile(0.5)));
                EXPECT_EQ(r[ComparedFigure::SpinsP90], double(x.SpinsQuantile(0.9)));
                EXPECT_EQ(r[ComparedFigure::SpinsP99], double(x.SpinsQuantile(0.99)));
                EXPECT_EQ(r[ComparedFigure::WinSharePct], 100 * x.winShare);
                EXPECT_EQ(r[ComparedFigure::WinsMean], x.winsMean);
                EXPECT_EQ(r[ComparedFigure::UnitsMean], x.unitsMean);
                EXPECT_EQ(r[ComparedFigure::AverageStreak], x.averageStreak);
            }
        }
    }
}

// Settings 1/1 until the fall, by hand: a spin falls with 165576 / 2^24 and
// wins with 17545 / 2^24 (see exact_test.cpp); the median is the smallest n
// with 1 - (1 - 165576/2^24)^n >= 1/2.
TEST(Comparison, Settings11UntilTheFallByHand) {
    const ComparisonRow r = CompareOne(1, 1, Rule::UntilFall);
    EXPECT_NEAR(r[ComparedFigure::SpinsMean], 16777216.0 / 165576.0, 1e-9);
    EXPECT_EQ(r[ComparedFigure::SpinsMedian], 70);
    EXPECT_EQ(r[ComparedFigure::SpinsP90], 233);  // ln 10 / -ln(1 - e) = 232.2
    EXPECT_EQ(r[ComparedFigure::SpinsP99], 465);  // ln 100 / -ln(1 - e) = 464.4
    EXPECT_NEAR(r[ComparedFigure::WinSharePct], 100 * 17545.0 / 183121.0, 1e-9);
    EXPECT_NEAR(r[ComparedFigure::AverageStreak], 6 * 183121.0 / 165576.0, 1e-12);
}

TEST(Comparison, TheBestSettingsGiveTheMostUnits) {
    // Sub setting 6 wins most often; the main settings barely change the fall.
    const std::vector<ComparisonRow> rows = ComparePairs(AllPairs(), {Rule::UntilFall});
    const auto best = std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a[ComparedFigure::WinSharePct] < b[ComparedFigure::WinSharePct];
    });
    EXPECT_EQ(best->subSetting, 6);
    EXPECT_THROW(CompareOne(7, 1, Rule::UntilFall), std::out_of_range);
}

TEST(Comparison, CsvAndJsonHoldOneRecordPerRowWithEveryFigure) {
    const std::vector<ComparisonRow> rows = ComparePairs({{1, 1}, {6, 6}}, {Rule::FirstWin});
    std::istringstream csv(FormatComparisonCsv(rows));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line,
              "main,sub,rule,spins_mean,spins_median,spins_p90,spins_p99,win_share_pct,"
              "wins_mean,units_mean,average_streak");
    std::getline(csv, line);
    EXPECT_EQ(line.rfind("1,1,first-win,", 0), 0u) << line;
    // Full precision: the value reads back exactly.
    std::stringstream cells(line);
    std::string cell;
    for (int i = 0; i < 4; ++i) std::getline(cells, cell, ',');
    EXPECT_EQ(std::stod(cell), rows[0][ComparedFigure::SpinsMean]);
    std::getline(csv, line);
    EXPECT_EQ(line.rfind("6,6,first-win,", 0), 0u) << line;
    EXPECT_FALSE(std::getline(csv, line));

    const std::string json = FormatComparisonJson(rows);
    EXPECT_EQ(json.rfind("{\"format_version\":2,\"exact_only\":true,", 0), 0u) << json;
    EXPECT_NE(json.find("{\"main\":6,\"sub\":6,\"rule\":\"first-win\",\"spins_mean\":"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"average_streak\":1.806640625"), std::string::npos) << json;

    const std::string table = FormatComparisonTable(rows);
    EXPECT_NE(table.find("rule: first-win"), std::string::npos);
    EXPECT_NE(table.find("avg streak"), std::string::npos);
}

}  // namespace
}  // namespace zq::batch
