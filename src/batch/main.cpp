// zqsim-batch: many stays at once, with the exact figures beside them.
#include <atomic>
#include <csignal>
#include <cstdlib>

#include "batch/cli.h"
#include "cli/terminal.h"

namespace {

std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free count");

// The first interrupt asks the job to stop after the blocks in progress (the
// command then prints what was completed); a second one ends the program at
// once.
extern "C" void OnInterrupt(int) {
    if (interrupts.fetch_add(1) > 0) std::_Exit(zq::batch::kExitInterrupted);
    std::signal(SIGINT, OnInterrupt);  // some systems reset the handler on delivery
}

}  // namespace

int main(int argc, char** argv) {
    zq::cli::StandardStreams streams;  // Japanese text shows right in a Windows console
    std::signal(SIGINT, OnInterrupt);
    zq::batch::CommandContext context;
    context.showProgress = zq::cli::StderrIsTerminal();
    context.interrupts = &interrupts;
    return zq::batch::RunCommand(argc, argv, streams.Out(), streams.Err(), context);
}
