/*
 * On Windows, each standard stream that is a console gets a buffer that gathers UTF-8 text, holds
 * back a character cut at the end, and writes the rest as UTF-16 through WriteConsoleW on flush or
 * once 64 KiB have gathered. A stream that is no console, and every stream elsewhere, goes through
 * std::cout or std::cerr. StandardStreams owns these buffers through Impl and flushes both streams
 * when it is destroyed.
 */
#include "cli/terminal.h"

#include <iostream>
#include <streambuf>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zq::cli {

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

std::size_t WholeUtf8Prefix(std::string_view text) {
    // The last character starts at most 3 bytes before the end.
    const std::size_t size = text.size();
    // For "é" (C3 A9) cut after C3: back=1 reads the lead C3, whose length 2 exceeds 1, so size-1
    // is returned and C3 waits. With A9 present, back=1 skips it and back=2 gives length 2, not
    // above 2, so all bytes count.
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        std::size_t length = 1;
        if ((byte & 0xE0) == 0xC0)
            length = 2;
        else if ((byte & 0xF0) == 0xE0)
            length = 3;
        else if ((byte & 0xF8) == 0xF0)
            length = 4;
        return length > back ? size - back : size;
    }
    // Four trailing continuation bytes, or a shorter text of only these, belong to no cut
    // character, so every byte counts.
    return size;
}

#ifdef _WIN32
namespace {

// Collects the UTF-8 text and writes it to the console as UTF-16 when the
// stream is flushed (and when much has gathered).
class ConsoleBuffer : public std::streambuf {
  public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { sync(); }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_.push_back(traits_type::to_char_type(c));
        // A failed write returns eof, so the ostream marks itself bad.
        if (pending_.size() >= kWriteAt && sync() != 0) return traits_type::eof();
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.size() >= kWriteAt && sync() != 0) return 0;
        return n;
    }
    int sync() override {
        const std::size_t whole = WholeUtf8Prefix(pending_);
        // Nothing whole yet: a cut character stays pending for the next flush.
        if (whole == 0) return 0;
        const int bytes = static_cast<int>(whole);
        // The first call only measures the UTF-16 length; the second fills a string of that size.
        const int wide = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), bytes, nullptr, 0);
        std::wstring text(static_cast<std::size_t>(wide), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, pending_.data(), bytes, text.data(), wide);
        pending_.erase(0, whole);
        const wchar_t* next = text.data();
        DWORD left = static_cast<DWORD>(text.size());
        // WriteConsoleW may write fewer characters than asked, so the loop goes on from where it
        // stopped; a write of zero would never end and counts as a failure.
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(console_, next, left, &written, nullptr) || written == 0) return -1;
            next += written;
            left -= written;
        }
        return 0;
    }

  private:
    static constexpr std::size_t kWriteAt = 1 << 16;
    HANDLE console_;
    std::string pending_;
};

// A console stream's buffer, or nothing when the handle is no console.
std::unique_ptr<ConsoleBuffer> ConsoleFor(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode))
        return nullptr;
    return std::make_unique<ConsoleBuffer>(handle);
}

}  // namespace

struct StandardStreams::Impl {
    std::unique_ptr<ConsoleBuffer> outBuffer = ConsoleFor(STD_OUTPUT_HANDLE);
    std::unique_ptr<ConsoleBuffer> errBuffer = ConsoleFor(STD_ERROR_HANDLE);
    // Members are built in declaration order, so the buffers exist before the streams that use
    // them and, destroyed in reverse, outlive them.
    std::ostream out{outBuffer ? static_cast<std::streambuf*>(outBuffer.get()) : std::cout.rdbuf()};
    std::ostream err{errBuffer ? static_cast<std::streambuf*>(errBuffer.get()) : std::cerr.rdbuf()};
    ~Impl() {
        out.flush();
        err.flush();
    }
};

StandardStreams::StandardStreams() : impl_(std::make_unique<Impl>()) {}
StandardStreams::~StandardStreams() = default;
std::ostream& StandardStreams::Out() {
    return impl_->out;
}
std::ostream& StandardStreams::Err() {
    return impl_->err;
}
#else
struct StandardStreams::Impl {};
StandardStreams::StandardStreams() = default;
StandardStreams::~StandardStreams() {
    std::cout.flush();
    std::cerr.flush();
}
std::ostream& StandardStreams::Out() {
    return std::cout;
}
std::ostream& StandardStreams::Err() {
    return std::cerr;
}
#endif

}  // namespace zq::cli
