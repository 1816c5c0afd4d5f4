#pragma once
// A pair of settings and a rule, as a row of a parameterised test; the row's
// name is the test's name.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "batch/stay.h"

namespace zq::batch {

struct PairCase {
    const char* name;
    int mainSetting, subSetting;
    Rule rule;
};

inline void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::string PairCaseName(const ::testing::TestParamInfo<PairCase>& info) {
    return info.param.name;
}

}  // namespace zq::batch
