// zqsim-estimate: which setting is this machine, from what a player counted.
#include <iostream>

#include "estimate/cli.h"

int main(int argc, char** argv) {
    return zq::estimate::RunCommand(argc, argv, std::cout, std::cerr);
}
