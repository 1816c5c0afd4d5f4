// zqsim-batch: many stays at once, with the exact figures beside them.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "batch/cli.h"
#include "batch/terminal.h"

int main(int argc, char** argv) {
    zq::batch::UseUtf8Console();
    std::signal(SIGINT, OnInterrupt);
    zq::batch::CommandContext context;
    context.showProgress = zq::batch::StderrIsTerminal();
    context.interrupts = &interrupts;
    return zq::batch::RunCommand(argc, argv, std::cout, std::cerr, context);
}
