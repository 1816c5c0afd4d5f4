#pragma once
// The platform-dependent parts of a command: is standard error a terminal,
// and writing its UTF-8 text so that a console shows it.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace zq::cli {

// True when the standard error stream is a terminal (where a progress bar
// can redraw itself), false when it goes to a file or a pipe.
bool StderrIsTerminal();

// The command's standard output and standard error, for UTF-8 text. On
// Windows a stream that is a console gets the text through WriteConsoleW, as
// UTF-16: a console shows the C library's UTF-8 bytes garbled (even under
// code page 65001), its own wide characters right. A stream that is a file
// or a pipe gets the UTF-8 bytes, on every system. Elsewhere these are
// std::cout and std::cerr.
class StandardStreams {
  public:
    StandardStreams();
    ~StandardStreams();  // writes what is still buffered
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;

    std::ostream& Out();
    std::ostream& Err();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The length of the longest prefix of text that ends on a whole UTF-8
// character: a character cut at the end (its first bytes written now, the
// rest later) waits for the rest. Bytes that are no UTF-8 count as whole.
std::size_t WholeUtf8Prefix(std::string_view text);

}  // namespace zq::cli
