#include "convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>
#include <version>

namespace zq {
namespace {

// Decimal text <-> double. Standard libraries without the floating-point
// <charconv> functions (the WebAssembly toolchain's) take the C library's
// strtod and printf, which are exact as well.
bool ParseDouble(std::string_view text, double& v) {
#if defined(__cpp_lib_to_chars)
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    return ec == std::errc() && end == text.data() + text.size();
#else
    // Only these characters can make a whole number; anything else (a unit
    // after the digits, a hexadecimal number, which strtod would read) is
    // answered without the C library's slow long-double arithmetic.
    if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
    const std::string copy(text);
    char* end = nullptr;
    v = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(v);
#endif
}

// `value` with exactly `places` decimals, rounded to nearest, ties to even.
// Returns the length written, or -1 when buf is too small.
int WriteFixed(char* buf, std::size_t size, double value, int places) {
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(buf, buf + size, value, std::chars_format::fixed, places);
    return ec == std::errc() ? static_cast<int>(end - buf) : -1;
#else
    const int n = std::snprintf(buf, size, "%.*f", places, value);
    return n >= 0 && static_cast<std::size_t>(n) < size ? n : -1;
#endif
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Quote(std::string_view text) {
    std::string s = "「";
    s.append(text);
    s += "」";
    return s;
}

}  // namespace

bool TryToDouble(std::string_view text, double& out) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan": only digits or a point may
    // begin a number here.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return false;
    double v = 0;
    if (!ParseDouble(text, v)) return false;
    out = negative ? -v : v;
    return true;
}

double ToDouble(std::string_view text) {
    double v = 0;
    if (!TryToDouble(text, v)) throw EngineError("数値に変換できません: " + Quote(text));
    return v;
}

std::int16_t ToInt16(double value) {
    // The thresholds are whole numbers: they need no rounding.
    if (value >= -32768.0 && value <= 32767.0) {
        const auto whole = static_cast<std::int16_t>(value);
        if (whole == value) return whole;
    }
    if (!std::isfinite(value))
        throw EngineError("16ビット整数に変換できません: " + FormatPlain(value));
    double floor = std::floor(value);
    double diff = value - floor;
    double rounded;
    if (diff > 0.5) {
        rounded = floor + 1;
    } else if (diff < 0.5) {
        rounded = floor;
    } else {
        rounded = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
    }
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        throw EngineError("16ビット整数の範囲 (-32768 ～ 32767) を超えています: " +
                          FormatPlain(value));
    return static_cast<std::int16_t>(rounded);
}

int FormatPlainTo(double value, char* buf) {
    if (value == std::floor(value) && std::fabs(value) < 1e18) {
        auto [end, ec] = std::to_chars(buf, buf + 31, static_cast<long long>(value));
        (void)ec;
        return static_cast<int>(end - buf);
    }
    return std::snprintf(buf, 32, "%.15g", value);
}

std::string FormatPlain(double value) {
    char buf[32];
    int n = FormatPlainTo(value, buf);
    return std::string(buf, static_cast<std::size_t>(n));
}

namespace {

// `value` with exactly `places` decimals, rounded to nearest with a value
// exactly halfway going away from zero (1.125 -> "1.13", as people round).
std::string FixedHalfAway(double value, int places) {
    // Forty more digits than asked show whether the value lies exactly on a
    // half: any double that is not a tie differs from it within 17 digits.
    constexpr int kExtra = 40;
    char buf[400 + kExtra];
    const int wideLength = WriteFixed(buf, sizeof buf, value, places + kExtra);
    if (wideLength < 0) return FormatPlain(value);
    std::string wide(buf, static_cast<std::size_t>(wideLength));
    const std::size_t cut = wide.find('.') + 1 + static_cast<std::size_t>(places);
    const bool tie = wide[cut] == '5' && wide.find_first_not_of('0', cut + 1) == std::string::npos;
    if (!tie) {
        const int n = WriteFixed(buf, sizeof buf, value, places);
        return std::string(buf, static_cast<std::size_t>(n < 0 ? 0 : n));
    }
    // Truncate at the last kept digit and add one unit there.
    std::string s = wide.substr(0, places == 0 ? cut - 1 : cut);
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == '.') continue;
        if (s[i] == '-') return "-1" + s.substr(1);
        if (s[i] != '9') {
            ++s[i];
            return s;
        }
        s[i] = '0';
    }
    return "1" + s;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    // Split the pattern into its integer and fraction parts and count the
    // places it asks for.
    std::size_t point = pattern.find('.');
    std::string_view intPart = pattern.substr(0, point);
    std::string_view fracPart =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    int minInt = 0;
    bool seenZero = false;
    for (char c : intPart) {
        if (c == '0') {
            ++minInt;
            seenZero = true;
        } else if (c != '#' || seenZero) {
            throw std::invalid_argument("unsupported number pattern");
        }
    }
    int minFrac = 0, maxFrac = 0;
    bool seenHash = false;
    for (char c : fracPart) {
        if (c == '0' && !seenHash) {
            ++minFrac;
        } else if (c == '#') {
            seenHash = true;
        } else {
            throw std::invalid_argument("unsupported number pattern");
        }
        ++maxFrac;
    }

    std::string s = FixedHalfAway(value, maxFrac);

    // Drop optional trailing fraction digits.
    if (maxFrac > 0) {
        std::size_t dot = s.find('.');
        std::size_t keep = dot + 1 + static_cast<std::size_t>(minFrac);
        while (s.size() > keep && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // Integer digits: "%f" always writes at least one; drop or pad it to the
    // pattern's minimum.
    bool negative = !s.empty() && s[0] == '-';
    std::size_t start = negative ? 1 : 0;
    std::size_t intEnd = s.find('.');
    if (intEnd == std::string::npos) intEnd = s.size();
    int intDigits = static_cast<int>(intEnd - start);
    if (minInt == 0 && intDigits == 1 && s[start] == '0') {
        s.erase(start, 1);
    } else if (intDigits < minInt) {
        s.insert(start, static_cast<std::size_t>(minInt - intDigits), '0');
    }
    // "-0.00" is shown as "0.00", as a rounded zero has no sign.
    if (negative && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    return s;
}

namespace {

// One character of typed number text, read from UTF-8.
struct TypedChar {
    enum Kind { kDigit, kComma, kBlank, kOther } kind;
    char ascii;          // the ASCII form of a digit, sign or point; 0 otherwise
    std::size_t length;  // bytes in the source text
};

TypedChar ReadTypedChar(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= '0' && c <= '9') return {TypedChar::kDigit, static_cast<char>(c), 1};
    if (c == ',') return {TypedChar::kComma, 0, 1};
    if (c == ' ' || c == '\t') return {TypedChar::kBlank, 0, 1};
    // The full-width forms U+FF0B "＋", U+FF0C "，", U+FF0D "－", U+FF0E "．",
    // U+FF10..U+FF19 "０".."９" are EF BC 8B..99; U+3000 "　" is E3 80 80 and
    // U+3001 "、" is E3 80 81.
    if (at + 3 <= text.size()) {
        const auto b1 = static_cast<unsigned char>(text[at + 1]);
        const auto b2 = static_cast<unsigned char>(text[at + 2]);
        if (c == 0xEF && b1 == 0xBC) {
            if (b2 >= 0x90 && b2 <= 0x99)
                return {TypedChar::kDigit, static_cast<char>('0' + (b2 - 0x90)), 3};
            if (b2 == 0x8C) return {TypedChar::kComma, 0, 3};
            if (b2 == 0x8B) return {TypedChar::kOther, '+', 3};
            if (b2 == 0x8D) return {TypedChar::kOther, '-', 3};
            if (b2 == 0x8E) return {TypedChar::kOther, '.', 3};
        }
        if (c == 0xE3 && b1 == 0x80) {
            if (b2 == 0x80) return {TypedChar::kBlank, 0, 3};
            if (b2 == 0x81) return {TypedChar::kComma, 0, 3};
        }
    }
    return {TypedChar::kOther, 0, 1};
}

}  // namespace

std::string NormalizeNumberText(std::string_view text) {
    // Read the text into typed characters, blanks at both ends dropped.
    struct Piece {
        TypedChar c;
        std::string_view source;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < text.size();) {
        const TypedChar c = ReadTypedChar(text, i);
        pieces.push_back({c, text.substr(i, c.length)});
        i += c.length;
    }
    auto blank = [&](std::size_t i) { return pieces[i].c.kind == TypedChar::kBlank; };
    std::size_t first = 0, last = pieces.size();
    while (first < last && blank(first)) ++first;
    while (last > first && blank(last - 1)) --last;

    std::string out;
    out.reserve(text.size());
    auto digit = [&](std::size_t i) { return i < last && pieces[i].c.kind == TypedChar::kDigit; };
    auto separator = [&](std::size_t i) {
        return i < last &&
               (pieces[i].c.kind == TypedChar::kComma || pieces[i].c.kind == TypedChar::kBlank);
    };
    for (std::size_t i = first; i < last;) {
        if (!digit(i)) {
            const Piece& p = pieces[i++];
            if (p.c.ascii != 0) {
                out += p.c.ascii;
            } else {
                out.append(p.source);
            }
            continue;
        }
        // A run of digit groups joined by single separators.
        std::vector<std::size_t> groupSizes;
        std::size_t end = i;
        std::string_view firstSeparator;
        bool sameSeparator = true;
        for (;;) {
            std::size_t size = 0;
            while (digit(end)) ++end, ++size;
            groupSizes.push_back(size);
            if (!(separator(end) && digit(end + 1))) break;
            if (firstSeparator.empty()) firstSeparator = pieces[end].source;
            sameSeparator = sameSeparator && pieces[end].source == firstSeparator;
            ++end;
        }
        bool grouping = sameSeparator && groupSizes.front() <= 3;
        for (std::size_t g = 1; g < groupSizes.size(); ++g)
            grouping = grouping && groupSizes[g] == 3;
        for (; i < end; ++i) {
            const Piece& p = pieces[i];
            if (p.c.kind == TypedChar::kDigit) {
                out += p.c.ascii;
            } else if (!grouping) {
                out.append(p.source);
            }
        }
    }
    return out;
}

}  // namespace zq
