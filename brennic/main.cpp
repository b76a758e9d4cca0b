// brennic: the tray monitor of the five-profile mouse.
#include <iostream>
#include <string>
#include <vector>

#include "brennic/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return brennic::RunBrennic(args, std::cout, std::cerr);
}
