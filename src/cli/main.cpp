#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
    using namespace zorvane::cli;
    const Invocation call = ParseArguments(
        argc, argv, ProgramDirectory(argc > 0 ? argv[0] : nullptr), std::cout, std::cerr);
    if (!call.settings) return call.exitStatus;
    return Convert(*call.settings, std::cerr);
}
