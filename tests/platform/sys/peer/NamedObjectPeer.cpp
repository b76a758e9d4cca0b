// Another process that opens named objects, for the tests of their convention. One command
// per run; it prints one line per step and then follows the lines it reads:
//   named-object-peer mutex NAME       opens and takes the mutex; "release" gives it back;
//                                       end of input ends the process (held or not)
//   named-object-peer die NAME         takes the mutex and ends at once without releasing it
//   named-object-peer map NAME SIZE T  opens the mapping, writes text T at its start, waits
//                                       for end of input
// First line: "existed=0|1 wait=acquired|abandoned|timeout|failed" (mutex) or "existed=0|1".

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/sys/NamedObject.h"

namespace {

const char* Name(sys::NamedMutex::WaitResult r) {
  switch (r) {
    case sys::NamedMutex::WaitResult::kAcquired: return "acquired";
    case sys::NamedMutex::WaitResult::kAbandoned: return "abandoned";
    case sys::NamedMutex::WaitResult::kTimeout: return "timeout";
    case sys::NamedMutex::WaitResult::kFailed: return "failed";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  bool existed = false;
  std::string error;
  if (command == "mutex" || command == "die") {
    auto mutex = sys::NamedMutex::Create(argv[2], &existed, &error);
    if (!mutex) {
      std::printf("error %s\n", error.c_str());
      return 1;
    }
    const auto result = mutex->Wait();
    std::printf("existed=%d wait=%s\n", existed ? 1 : 0, Name(result));
    std::fflush(stdout);
    if (command == "die") _exit(0);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line == "release") {
        std::printf("released=%d\n", mutex->Release() ? 1 : 0);
        std::fflush(stdout);
      }
    }
    return 0;
  }
  if (command == "map" && argc == 5) {
    auto mapping = sys::SharedMapping::Create(argv[2], std::strtoul(argv[3], nullptr, 10), &existed, &error);
    if (!mapping) {
      std::printf("error %s\n", error.c_str());
      return 1;
    }
    const std::size_t length = std::min(std::strlen(argv[4]), mapping->Size());
    if (!mapping->Write({reinterpret_cast<const std::uint8_t*>(argv[4]), length})) return 1;
    std::printf("existed=%d\n", existed ? 1 : 0);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {}
    return 0;
  }
  return 2;
}
