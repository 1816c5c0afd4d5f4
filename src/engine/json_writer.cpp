/*
 * Writes numbers and strings into the JSON text the writer builds. Each public value method first
 * calls Separate, which puts a comma before every value except the first in its object or array,
 * and then appends its text to out_. NaN and infinities become null. Finite doubles are written
 * either as their shortest round-trip text or rounded to a given number of significant digits.
 * Strings are quoted, with escapes for the quote, the backslash and control characters.
 */
#include "engine/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <version>

namespace zq {

JsonWriter& JsonWriter::Number(double v) {
    Separate();
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    char buf[32];
#if defined(__cpp_lib_to_chars)
    // The shortest text that reads back as the same double.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // If to_chars reports an error, zero characters are appended and only the separator remains.
    out_.append(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
#else
    // Seventeen digits read back as the same double as well (the WebAssembly
    // toolchain's library has no floating-point to_chars).
    const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
    out_.append(buf, static_cast<std::size_t>(n));
#endif
    return *this;
}

JsonWriter& JsonWriter::Number(double v, int significantDigits) {
    Separate();
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.*g", significantDigits, v);
    // snprintf returns a negative count on an encoding error, and then nothing is appended.
    out_.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    return *this;
}

void JsonWriter::AppendString(std::string_view s) {
    out_ += '"';
    for (const char c : s) {
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out_ += "\\u00";
                    out_ += kHex[(c >> 4) & 0xF];
                    out_ += kHex[c & 0xF];
                } else {
                    out_ += c;
                }
        }
    }
    out_ += '"';
}

}  // namespace zq
