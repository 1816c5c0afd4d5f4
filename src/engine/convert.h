#pragma once
// Conversions between the window's texts and numbers, and the display
// patterns. Every counter, odds value and threshold of the window is text;
// the engine converts it when it is used and writes numbers back as text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zq {

// A failure that ends a run: a text that is no number, a number out of range.
// what() is a complete message for the user.
class EngineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Text to double. Accepts optional surrounding blanks, a sign, decimal digits
// with an optional "." fraction and an optional exponent ("149", " -2.5 ",
// "1e3"). Anything else, the empty text included, throws EngineError naming
// the text.
double ToDouble(std::string_view text);

// Same rules without throwing: false when text is no number.
bool TryToDouble(std::string_view text, double& out);

// A number as a player types it, in the ASCII form the parsers read. Input
// methods and phone keyboards give full-width characters: the digits
// "０".."９", "＋", "－" and "．" become "0".."9", "+", "-" and "."; blanks
// (space, tab, the ideographic space "　") around the number are dropped.
// Digit grouping is removed where it is grouping: a comma (",", "、", "，")
// or a blank (" ", "　") between digits whose every group after the first
// has exactly three digits ("1,000", "２、０００", "12 345 678.5"). A
// separator in any other place is kept, so the parser refuses the text
// ("1,2", "12,34", "1,,000"): it may be a decimal comma or a typing slip.
// Everything else passes unchanged, so a message can still quote the text.
std::string NormalizeNumberText(std::string_view text);

// Nearest 16-bit signed integer, halves to the even neighbour (64.5 -> 64,
// 65.5 -> 66). Throws EngineError when the rounded value lies outside
// -32768..32767 or the value is not finite.
std::int16_t ToInt16(double value);

// A whole number as plain decimal digits, no grouping, no point ("1234",
// "-3"). A value with a fraction is written with as many digits as it needs.
std::string FormatPlain(double value);
// Writes the same digits into buf (at least 32 chars); returns the length.
int FormatPlainTo(double value, char* buf);

// Formats with a pattern of the form  [#...][0...][.[0...][#...]]
// "0.00": at least one integer digit, exactly two decimals.
// "##0.000": the same with three decimals (the leading #s allow no grouping,
// so a quotient of 1000 or more shows all its digits).
// "##0.0##": one to three decimals, trailing zeros beyond the first dropped.
// Rounding is to nearest; a value exactly halfway between two results goes
// away from zero (1.125 -> "1.13"). Throws std::invalid_argument for a
// pattern outside that form.
std::string FormatNumber(double value, std::string_view pattern);

}  // namespace zq
