// A recording kept in the tree (README.md, "Reporting a device problem") replays: the device
// tree umockdev-record wrote, and the report exchanges of quillonctl's trace, answered in their
// order. quillonctl must find the device again, send the same reports, and print what it
// printed when the recording was made.
#include "tests/devicebed/Replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace devicebed {
namespace {

std::string Recording(const std::string& name) {
  const char* source = std::getenv("QUILLON_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/devicebed/recordings/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Recording, AReadOfTheWirelessMouseReplays) {
  DeviceBed bed;
  auto replay = std::make_shared<ReplayedDevice>(Recording("wireless-mouse-read-tx.trace"));
  ASSERT_GT(replay->Remaining(), 0u);
  bed.AddRecorded(Recording("wireless-mouse.umockdev"), "/dev/hidraw0", replay);
  const RunResult r = bed.Run({QUILLONCTL, "read", "tx", "--raw"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Recording("wireless-mouse-read-tx.out"));
  EXPECT_THAT(replay->Divergences(), ::testing::IsEmpty());
  EXPECT_EQ(replay->Remaining(), 0u);
}

}  // namespace
}  // namespace devicebed
