#pragma once
// The platform-dependent parts of a command: is standard error a
// terminal, and the console's character set.

namespace zq::cli {

// True when the standard error stream is a terminal (where a progress bar
// can redraw itself), false when it goes to a file or a pipe.
bool StderrIsTerminal();

// The command writes UTF-8. On Windows a console shows bytes in its output
// code page, so this sets that to UTF-8 for the life of the process (Japanese
// text would come out garbled otherwise); elsewhere it does nothing. Output
// to a file or a pipe is UTF-8 bytes either way.
void UseUtf8Console();

}  // namespace zq::cli
