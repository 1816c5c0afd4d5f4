#pragma once
// The one JSON text builder: the commands' reports (zqsim-batch,
// zqsim-estimate) and the web module's answers to the page are all written
// with it, so every document escapes strings and writes numbers the same way
// (the shortest text that reads back as the same double; null where JSON has
// no number).

#include <cstdint>
#include <string>
#include <string_view>

namespace zq {

class JsonWriter {
  public:
    JsonWriter& BeginObject() {
        Separate();
        out_ += '{';
        first_ = true;
        return *this;
    }
    JsonWriter& EndObject() {
        out_ += '}';
        first_ = false;
        return *this;
    }
    JsonWriter& BeginArray() {
        Separate();
        out_ += '[';
        first_ = true;
        return *this;
    }
    JsonWriter& EndArray() {
        out_ += ']';
        first_ = false;
        return *this;
    }
    // The name of the next member of an object.
    JsonWriter& Key(std::string_view key) {
        Separate();
        AppendString(key);
        out_ += ':';
        first_ = true;
        return *this;
    }
    JsonWriter& String(std::string_view s) {
        Separate();
        AppendString(s);
        return *this;
    }
    JsonWriter& Null() {
        Separate();
        out_ += "null";
        return *this;
    }
    JsonWriter& Bool(bool b) {
        Separate();
        out_ += b ? "true" : "false";
        return *this;
    }
    JsonWriter& Int(std::int64_t v) {
        Separate();
        out_ += std::to_string(v);
        return *this;
    }
    JsonWriter& UInt(std::uint64_t v) {
        Separate();
        out_ += std::to_string(v);
        return *this;
    }
    // Shortest text that reads back as the same double; null for NaN and
    // infinities, which JSON cannot hold.
    JsonWriter& Number(double v);
    // The value rounded to `significantDigits` significant digits (printf's
    // %g), for documents that promise the same text on every platform: the
    // last bits of a double can differ between libraries (the web edition's
    // and the native one), their rounded text does not.
    JsonWriter& Number(double v, int significantDigits);

    const std::string& Text() const { return out_; }
    void Clear() {
        out_.clear();
        first_ = true;
    }

  private:
    void Separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    void AppendString(std::string_view s);
    std::string out_;
    bool first_ = true;
};

}  // namespace zq
