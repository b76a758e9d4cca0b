// quillon: the configuration window of the wireless mouse and its receiver.
#include <iostream>
#include <string>
#include <vector>

#include "quillon/app/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::RunQuillon(args, std::cout, std::cerr);
}
