#pragma once
// The key paths of a JSON text ("top", "top.main", "top.main.settings"), for
// tests that check a command's output against the keys its format
// description in docs/ lists. Arrays are values: their elements' keys are
// not listed. Throws std::runtime_error for text that is not JSON.

#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zq::testing {

class JsonKeys {
  public:
    static std::set<std::string> Of(std::string_view text) {
        JsonKeys reader(text);
        reader.Value("");
        reader.Blank();
        if (reader.at_ != text.size()) reader.Fail("text after the value");
        return reader.keys_;
    }

  private:
    explicit JsonKeys(std::string_view text) : text_(text) {}

    [[noreturn]] void Fail(const char* what) const {
        throw std::runtime_error(std::string("not JSON at ") + std::to_string(at_) + ": " + what);
    }
    void Blank() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    char Peek() {
        Blank();
        if (at_ >= text_.size()) Fail("unexpected end");
        return text_[at_];
    }
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected character");
        ++at_;
    }
    std::string String() {
        Expect('"');
        std::string s;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\') ++at_;
            if (at_ < text_.size()) s += text_[at_++];
        }
        Expect('"');
        return s;
    }
    void Value(const std::string& path) {
        const char c = Peek();
        if (c == '{') {
            ++at_;
            if (Peek() == '}') {
                ++at_;
                return;
            }
            for (;;) {
                const std::string key = String();
                const std::string child = path.empty() ? key : path + "." + key;
                keys_.insert(child);
                Expect(':');
                Value(child);
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect('}');
                return;
            }
        }
        if (c == '[') {
            ++at_;
            if (Peek() == ']') {
                ++at_;
                return;
            }
            for (;;) {
                Value(path + "[]");
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect(']');
                return;
            }
        }
        if (c == '"') {
            String();
            return;
        }
        // A number, true, false or null.
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                      text_[at_] == '-' || text_[at_] == '+' || text_[at_] == '.'))
            ++at_;
        if (at_ == start) Fail("no value");
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::set<std::string> keys_;
};

// The keys a format description lists: the first column's `key` of each table
// row between <!-- NAME --> and <!-- /NAME --> in a Markdown file.
inline std::set<std::string> DocumentedKeys(const std::string& markdown, const std::string& name) {
    const std::string open = "<!-- " + name + " -->", close = "<!-- /" + name + " -->";
    const std::size_t from = markdown.find(open), to = markdown.find(close);
    if (from == std::string::npos || to == std::string::npos)
        throw std::runtime_error("no " + name + " section");
    std::set<std::string> keys;
    std::size_t line = from;
    while ((line = markdown.find("\n| `", line)) != std::string::npos && line < to) {
        const std::size_t begin = line + 4, end = markdown.find('`', begin);
        keys.insert(markdown.substr(begin, end - begin));
        line = end;
    }
    return keys;
}

}  // namespace zq::testing
