// What a console writer keeps back: a UTF-8 character cut at the end of what
// has been written so far waits for its last bytes.
#include "cli/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace zq::cli {
namespace {

TEST(WholeUtf8Prefix, KeepsBackACharacterCutAtTheEnd) {
    // 設 is E8 A8 AD; U+1F3B0 is F0 9F 8E B0.
    struct Case {
        std::string text;
        std::size_t whole;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xE8\xA8\xAD", 4},
        {"a\xE8", 1},
        {"a\xE8\xA8", 1},
        {"ab\xF0\x9F\x8E", 2},
        {"ab\xF0\x9F\x8E\xB0", 6},
        {"\xC3", 0},      // the first byte of a 2-byte character
        {"\xC3\xA9", 2},  // é
        {"x\x80", 2},     // a stray continuation byte counts as whole
        {"x\xFF", 2},     // a byte that is no UTF-8 counts as whole
        {"\xE8\xA8\xAD\n", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(WholeUtf8Prefix(c.text), c.whole) << c.text.size();
}

}  // namespace
}  // namespace zq::cli
