#pragma once
// One message a test window noted: (window name, message, wParam, lParam).

#include <ostream>
#include <string>

#include "platform/ui/Defs.h"

namespace xtest {

struct Got {
  std::string window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Got&) const = default;
};

inline void PrintTo(const Got& g, std::ostream* os) {
  *os << "{" << g.window << ", 0x" << std::hex << g.message << ", 0x" << g.wParam << ", 0x" << g.lParam << std::dec
      << "}";
}

}  // namespace xtest
