// zqsim-estimate: which setting is this machine, from what a player counted.
#include <iostream>

#include "cli/terminal.h"
#include "estimate/cli.h"

int main(int argc, char** argv) {
    zq::cli::UseUtf8Console();  // the table is in Japanese
    return zq::estimate::RunCommand(argc, argv, std::cout, std::cerr);
}
