// The inventory of the main window's controls against the model it lists.
#include "engine/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "scripted_platform.h"

namespace zq::test {
namespace {

TEST(ControlInventory, NamesEachControlOnceAndItsTabStopsRunOneToN) {
    Form1 form;
    std::set<std::string_view> names;
    std::vector<int> tabs;
    std::set<std::string_view> spoken;
    for (const ControlRow& row : kControls) {
        const std::string_view name = row.control(form).name;
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        if (row.tab > 0) tabs.push_back(row.tab);
        if (!row.accessibleName.empty()) {
            EXPECT_TRUE(spoken.insert(row.accessibleName).second)
                << name << " shares its spoken name " << row.accessibleName;
        }
        EXPECT_EQ(FindControl(form, name), &row);
    }
    std::sort(tabs.begin(), tabs.end());
    for (std::size_t i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(tabs[i], static_cast<int>(i) + 1) << "a gap or a repeat in the Tab order";
    EXPECT_EQ(FindControl(form, "Label99"), nullptr);
}

// The hidden storage is exactly what the model hides from the start (the
// low-probability indicator aside, which a fall shows), it stays off the
// page and out of the Tab order, and the game blanks every odds and
// threshold in it.
TEST(ControlInventory, HiddenStorageIsWhatTheModelHidesAndTheGameBlanksItsOdds) {
    Form1 form;
    for (const ControlRow& row : kControls) {
        const Control& c = row.control(form);
        const bool storage = row.kind == ControlKind::Storage;
        if (c.name != "Label11") {
            EXPECT_EQ(!c.visible, storage) << c.name;
        }
        if (!storage) continue;
        EXPECT_FALSE(row.onPage) << c.name;
        EXPECT_EQ(row.tab, 0) << c.name;
        const bool oddsOrThreshold = c.name.rfind("Text", 0) == 0;
        EXPECT_EQ(row.masked == Masked::Blank, oddsOrThreshold) << c.name;
    }
}

// In the game every field that follows from the settings is masked: the
// lists, and each display or stored odds that differs between two settings.
TEST_F(EngineFixture, TheGameMasksEveryFigureThatDiffersBetweenSettings) {
    std::set<std::string_view> differs;
    for (const ControlRow& row : kControls) {
        if (row.kind != ControlKind::Display && row.kind != ControlKind::Storage) continue;
        auto* field = static_cast<TextField*>(&row.control(form));
        const std::string first = field->Text();
        for (int s = 1; s < kSettingCount; ++s) {
            form.Combo1.SetIndex(s);
            form.Combo2.SetIndex(s);
            if (field->Text() != first) differs.insert(field->name);
        }
        form.Combo1.SetIndex(0);
        form.Combo2.SetIndex(0);
    }
    ASSERT_FALSE(differs.empty());
    for (const ControlRow& row : kControls) {
        const std::string_view name = row.control(form).name;
        if (differs.count(name)) {
            EXPECT_NE(row.masked, Masked::No) << name << " tells the setting";
        }
        if (row.kind == ControlKind::List && name != "Combo3") {
            EXPECT_EQ(row.masked, Masked::Question) << name;
        }
    }
}

}  // namespace
}  // namespace zq::test
