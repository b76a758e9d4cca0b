/*
 * Command-line entry point that hands the arguments after the program name to device::RunCtl and
 * returns its result as the exit status.
 */
#include "quillon/device/ctl/Ctl.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return device::RunCtl(args, std::cout, std::cerr, sys::RealClock());
}
