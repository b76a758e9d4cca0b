// The udev rules in packaging/: each program's devices get the seated user's access from its
// own file, and no other maker's device does.

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "wire/TxRxReports.h"

namespace {

// A hidraw node as udev sees it: the keys these rules match on.
using Device = std::map<std::string, std::string>;

Device Hidraw(std::uint16_t vendor, std::uint16_t product) {
  char v[5], p[5];
  std::snprintf(v, sizeof v, "%04x", vendor);
  std::snprintf(p, sizeof p, "%04x", product);
  return {{"KERNEL", "hidraw3"}, {"SUBSYSTEM", "hidraw"}, {"ATTRS{idVendor}", v}, {"ATTRS{idProduct}", p}};
}

// True when a rule of `file` matches the device and tags it for the seat's user. A match key
// these rules do not use counts as not matching.
bool GrantsAccess(const std::string& file, const Device& device) {
  std::ifstream in(std::string(PACKAGING_DIR) + "/" + file);
  EXPECT_TRUE(in) << file;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    bool matches = true, tags = false;
    std::size_t at = 0;
    while (at < line.size()) {
      const std::size_t op = line.find_first_of("=+!", at);
      const std::size_t open = line.find('"', op);
      const std::size_t close = line.find('"', open + 1);
      if (op == std::string::npos || open == std::string::npos || close == std::string::npos) break;
      const std::string key = line.substr(at, op - at);
      const std::string how = line.substr(op, open - op);
      const std::string value = line.substr(open + 1, close - open - 1);
      if (how == "==") {
        const auto it = device.find(key);
        matches = matches && it != device.end() && ::fnmatch(value.c_str(), it->second.c_str(), 0) == 0;
      } else if (key == "TAG" && how == "+=" && value == "uaccess") {
        tags = true;
      }
      at = line.find_first_not_of(", ", close + 1);
      if (at == std::string::npos) break;
    }
    if (matches && tags) return true;
  }
  return false;
}

TEST(UdevRules, EachProgramsDevicesAreTheSeatsAndNoOthers) {
  using namespace wire::txrx;
  struct Case {
    const char* file;
    Device device;
    bool granted;
  };
  const Case cases[] = {
      {"70-quillon.rules", Hidraw(kVendorId, kMouseProductId), true},
      {"70-quillon.rules", Hidraw(kVendorId, kReceiverProductId), true},
      {"70-quillon.rules", Hidraw(kVendorId, 0x0B70), false},
      // The monitor's mouse is any other interface of the maker's with feature reports.
      {"70-brennic.rules", Hidraw(kVendorId, 0x0B70), true},
      {"70-brennic.rules", Hidraw(0x046D, 0xC077), false},
      {"70-quillon.rules", Hidraw(0x046D, 0xC077), false},
      // The optional rule: the uinput node and nothing else.
      {"70-brennic-uinput.rules", {{"KERNEL", "uinput"}, {"SUBSYSTEM", "misc"}}, true},
      {"70-brennic-uinput.rules", {{"KERNEL", "rfkill"}, {"SUBSYSTEM", "misc"}}, false},
      {"70-brennic-uinput.rules", Hidraw(kVendorId, 0x0B70), false},
      {"70-brennic.rules", {{"KERNEL", "uinput"}, {"SUBSYSTEM", "misc"}}, false},
  };
  for (const Case& c : cases) {
    std::string device;
    for (const auto& [key, value] : c.device) device += " " + key + "=" + value;
    EXPECT_EQ(GrantsAccess(c.file, c.device), c.granted) << c.file << device;
  }
}

}  // namespace
