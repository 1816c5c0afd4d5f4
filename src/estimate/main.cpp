// zqsim-estimate: which setting is this machine, from what a player counted.

#include "cli/terminal.h"
#include "estimate/cli.h"

int main(int argc, char** argv) {
    zq::cli::StandardStreams streams;  // the table is in Japanese: right in a Windows console too
    return zq::estimate::RunCommand(argc, argv, streams.Out(), streams.Err());
}
