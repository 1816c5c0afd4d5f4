#pragma once
// The one platform-dependent question of the command.

namespace zq::batch {

// True when the standard error stream is a terminal (where a progress bar
// can redraw itself), false when it goes to a file or a pipe.
bool StderrIsTerminal();

}  // namespace zq::batch
