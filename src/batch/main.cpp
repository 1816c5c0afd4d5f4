// zqsim-batch: many stays at once, with the exact figures beside them.
#include <iostream>

#include "batch/cli.h"
#include "batch/terminal.h"

int main(int argc, char** argv) {
    return zq::batch::RunCommand(argc, argv, std::cout, std::cerr, zq::batch::StderrIsTerminal());
}
