/*
 * Number and string output of the JSON writer: both append to the text in out_, and Number calls
 * Separate first.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

namespace zq::web {

JsonWriter& JsonWriter::Number(double v) {
    Separate();
    // JSON has no literal for NaN or infinity, so they are written as null.
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    char buf[32];
    // %.17g gives enough digits for the double to read back unchanged, and the longest form, such
    // as -1.7976931348623157e+308, fits in 32 bytes.
    const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
    out_.append(buf, static_cast<std::size_t>(n));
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

}  // namespace zq::web
