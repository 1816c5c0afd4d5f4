#include "engine/convert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zq {
namespace {

// Blanks at the ends, an explicit plus sign, a leading point and exponent form are all accepted.
// Each expected value is the double the same literal gives, so EXPECT_EQ can compare exactly.
TEST(ToDouble, AcceptsTheNumbersTheWindowWrites) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"149", 149}, {"0", 0},         {" 65536 ", 65536}, {"-2.5", -2.5},
        {"+7", 7},    {"7.298", 7.298}, {"1e3", 1000},      {".5", 0.5},
    };
    for (const auto& c : cases) EXPECT_EQ(ToDouble(c.text), c.value) << c.text;
}

// Any leftover character, a thousands comma, the words for infinity and NaN, a doubled sign or a
// hex prefix makes the parse throw. The message must contain the refused text. A text that is
// accepted is reported through ADD_FAILURE rather than stopping the loop.
TEST(ToDouble, RejectsTextThatIsNoNumberAndNamesIt) {
    for (const char* text : {"", " ", "abc", "12abc", "1,000", "inf", "nan", "--1", "0x10"}) {
        try {
            ToDouble(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
}

TEST(NormalizeNumberText, ReadsWhatInputMethodsAndKeyboardsType) {
    struct Case {
        const char* typed;
        const char* normal;
    } cases[] = {
        // Full-width digits, signs and point.
        {"２０００", "2000"},
        {"－１．５", "-1.5"},
        {"＋７", "+7"},
        {"1２3", "123"},
        // Blanks at the ends, the ideographic space included.
        {"　２０００　", "2000"},
        {" \t149 ", "149"},
        {"　", ""},
        {"", ""},
        // Grouping: every group after the first has three digits.
        {"1,000", "1000"},
        {"２、０００", "2000"},
        {"１，２３４，５６７", "1234567"},
        {"12 345 678.5", "12345678.5"},
        {"1　000", "1000"},
        {"-1,000", "-1000"},
        // Not grouping: kept, so the parser refuses the text.
        {"1,2", "1,2"},
        {"12,34", "12,34"},
        {"1234,567", "1234,567"},
        {"1,000,00", "1,000,00"},
        {"1,000 000", "1,000 000"},
        {"1,,000", "1,,000"},
        {"1000,", "1000,"},
        {",1000", ",1000"},
        {"1 2", "1 2"},
        // Everything else passes unchanged.
        {"abc", "abc"},
        {"１２ａ", "12ａ"},
        {"1e3", "1e3"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeNumberText(c.typed), c.normal) << c.typed;
}

TEST(NormalizeNumberText, GivesTextTheNumberParsersAccept) {
    EXPECT_EQ(ToDouble(NormalizeNumberText("２、０００")), 2000);
    EXPECT_EQ(ToDouble(NormalizeNumberText("　－０．２５　")), -0.25);
    EXPECT_THROW(ToDouble(NormalizeNumberText("１，２")), EngineError);
}

// Halves go to the even neighbour: 64.5 gives 64, 65.5 gives 66 and -2.5 gives -2. -32768.5 rounds
// to -32768 and stays in range, while 32767.5 rounds to 32768 and is refused in the next test.
TEST(ToInt16, RoundsHalvesToEven) {
    struct Case {
        double in;
        int out;
    } cases[] = {{64.5, 64},       {65.5, 66},         {64.4, 64},      {64.6, 65}, {-0.5, 0},
                 {-1.5, -2},       {-2.5, -2},         {0.5, 0},        {1.5, 2},   {55, 55},
                 {32767.4, 32767}, {-32768.5, -32768}, {32766.5, 32766}};
    for (const auto& c : cases) EXPECT_EQ(ToInt16(c.in), c.out) << c.in;
}

// The range is checked on the rounded value, so -32768.6, which rounds to -32769, throws. Infinity
// and NaN also throw EngineError.
TEST(ToInt16, RejectsValuesOutsideSixteenBits) {
    for (double v : {32767.5, 32768.0, -32769.0, -32768.6, 1e9, double(INFINITY), double(NAN)})
        EXPECT_THROW(ToInt16(v), EngineError) << v;
}

// Whole values come out with no point and no exponent, even past the 32-bit range. A fraction such
// as 2.5 is kept.
TEST(FormatPlain, WritesWholeNumbersAsBareDigits) {
    EXPECT_EQ(FormatPlain(0), "0");
    EXPECT_EQ(FormatPlain(1234), "1234");
    EXPECT_EQ(FormatPlain(-3), "-3");
    EXPECT_EQ(FormatPlain(12345678901.0), "12345678901");
    EXPECT_EQ(FormatPlain(2.5), "2.5");
}

TEST(FormatNumber, FollowsThePattern) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {200.5, "0.00", "200.50"},
        {1234, "0.00", "1234.00"},
        {6, "0.00", "6.00"},
        {0, "0.00", "0.00"},
        {5.5, "0.00", "5.50"},
        {0.004, "0.00", "0.00"},
        {12345678.126, "0.00", "12345678.13"},
        {65536.0 / 149, "##0.000", "439.839"},
        {819.2, "##0.000", "819.200"},
        {64, "##0.000", "64.000"},
        {1, "##0.000", "1.000"},
        {0.5, "##0.000", "0.500"},
        {65536, "##0.000", "65536.000"},
        {2, "##0.0##", "2.0"},
        {25.6, "##0.0##", "25.6"},
        {4, "##0.0##", "4.0"},
        {1.0 / 3, "##0.0##", "0.333"},
        {2.05, "##0.0##", "2.05"},
        {1234.5, "##0.0##", "1234.5"},
        {0.0001, "##0.0##", "0.0"},
        {-1.25, "0.00", "-1.25"},
        {-0.001, "0.00", "0.00"},
        {7.5, "#.##", "7.5"},
        {0.75, "#.00", ".75"},
        // Exact halves go away from zero; values just off a half round to
        // their nearer side.
        {1.125, "0.00", "1.13"},
        {1.375, "0.00", "1.38"},
        {-1.125, "0.00", "-1.13"},
        {9.995, "0.00", "9.99"},
        {99.995, "0.00", "100.00"},
        {0.0005, "##0.000", "0.001"},
        {9.9995, "##0.0##", "9.999"},
        {2.5, "0", "3"},
        {999.5, "0", "1000"},
        {-0.5, "0", "-1"},
        {1.0625, "##0.000", "1.063"},
        {1.0635, "##0.0##", "1.063"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " with " << c.pattern;
}

// A "#" placed before a "0" in the integer part, a "0" after a "#" in the fraction, and a grouping
// comma are all refused with std::invalid_argument, not EngineError.
TEST(FormatNumber, RejectsPatternsItDoesNotKnow) {
    EXPECT_THROW(FormatNumber(1, "0#.0"), std::invalid_argument);
    EXPECT_THROW(FormatNumber(1, "0.#0"), std::invalid_argument);
    EXPECT_THROW(FormatNumber(1, "#,##0"), std::invalid_argument);
}

}  // namespace
}  // namespace zq
