#pragma once
// How the batch window writes settings, rules and numbers.

#include <QString>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "batch/batch.h"
#include "engine/tables.h"

namespace zq::batchui {

// 設定１..設定６ for 1..6.
inline QString SettingName(int setting) {
    return QString::fromUtf8(kSettingNames[static_cast<std::size_t>(setting - 1)]);
}

// A figure with its decimals; "-" for a figure that has no value (a pair
// without stays).
inline QString Number(double v, int decimals) {
    return std::isfinite(v) ? QString::number(v, 'f', decimals) : QStringLiteral("-");
}

// 1234567 as "1,234,567".
inline QString GroupedCount(std::uint64_t n) {
    QString digits = QString::number(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, u',');
    return digits;
}

inline QString RuleText(batch::Rule rule) {
    return rule == batch::Rule::UntilFall ? QStringLiteral("転落まで")
                                          : QStringLiteral("初当たりまたは転落まで");
}

inline QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace zq::batchui
