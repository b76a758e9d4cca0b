/*
 * Checks the hidraw device's feature reads and its lock. The read test opens /dev/null and plans
 * replies in the fake ioctl, then looks at the result, the buffer and the error text. The lock
 * test uses an ordinary temporary file, because locking needs only something that can be opened
 * twice.
 */
#include "platform/hid/HidrawBackend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tests/platform/hid/FakeHidrawIoctl.h"

namespace hid {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HidrawDevice, AFeatureReplyShorterThanTheReportIsAFailedRead) {
  struct Case {
    const char* what;
    Bytes reply;
    bool ok;
  };
  const Case cases[] = {
      {"empty reply", {}, false},
      {"three bytes", {0x01, 0x03, 0x03}, false},
      {"seven bytes", {0x01, 0x03, 0x03, 0, 0, 0, 0}, false},
      {"whole report", {0x12, 0x34, 0x03, 0, 0, 0, 0, 0}, true},
  };
  OpenResult opened = HidrawBackend().Open("/dev/null");
  ASSERT_NE(opened.device, nullptr) << opened.message;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_hidraw::PlanReply(c.reply);
    // Filled anew for each case, with bytes that differ from the whole reply, so a match shows
    // that the reply was copied in.
    Bytes report = {0x01, 0x03, 0x28, 0, 0, 0, 0, 0};
    EXPECT_EQ(opened.device->GetFeature(report), c.ok);
    if (c.ok) {
      EXPECT_EQ(report, c.reply);
    } else {
      EXPECT_NE(opened.device->LastError().find("HIDIOCGFEATURE"), std::string::npos);
    }
  }
  fake_hidraw::PlanFailure(EIO);
  Bytes report(8, 0x01);
  EXPECT_FALSE(opened.device->GetFeature(report));
  EXPECT_EQ(opened.device->LastError(), "ioctl(HIDIOCGFEATURE): Input/output error");
  // The plan is shared by the whole process and would otherwise reach later tests.
  fake_hidraw::Reset();
}

// Two programs driving the same node each open it; the lock is between the two opens.
TEST(HidrawDevice, OneOpenOfANodeHoldsItsLockAtATime) {
  char path[] = "/tmp/hidraw-lock.XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  HidrawBackend backend;
  OpenResult first = backend.Open(path);
  // An flock lock belongs to the open file, not to the process, so two opens here compete as two
  // programs would.
  OpenResult second = backend.Open(path);
  ASSERT_TRUE(first.device && second.device);
  EXPECT_TRUE(first.device->TryLock());
  EXPECT_FALSE(second.device->TryLock());
  EXPECT_NE(second.device->LastError().find("flock"), std::string::npos);
  first.device->Unlock();
  EXPECT_TRUE(second.device->TryLock());
  second.device.reset();  // closing lets go too
  EXPECT_TRUE(first.device->TryLock());
  ::unlink(path);
}

}  // namespace
}  // namespace hid
