/*
 * Hands the arguments after the program name to RunBrennicCtl and returns its exit status.
 */
#include "brennic/ctl/BrennicCtl.h"

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return brennic::RunBrennicCtl(args, std::cout, std::cerr);
}
