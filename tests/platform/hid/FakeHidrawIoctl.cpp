/*
 * Defines ioctl itself, answering hidraw feature requests from one shared plan and handing the
 * rest to the kernel. Tests change the plan through the functions in fake_hidraw; a get reads it
 * and a set appends to it, all under its mutex. A planned answer is not used up by a get: it stays
 * until the next plan or Reset().
 */
#include "tests/platform/hid/FakeHidrawIoctl.h"

#include <linux/hidraw.h>
#include <linux/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <optional>

namespace fake_hidraw {
namespace {

struct Plan {
  std::mutex mutex;
  std::optional<std::vector<std::uint8_t>> reply;
  int error = EIO;
  std::vector<std::vector<std::uint8_t>> sets;
};

Plan& ThePlan() {
  static Plan plan;
  return plan;
}

// The size bits are left out of the comparison because they vary with the report length.
bool IsFeature(unsigned long request, unsigned long nr) { return _IOC_TYPE(request) == 'H' && _IOC_NR(request) == nr; }

}  // namespace

void PlanReply(std::vector<std::uint8_t> reply) {
  std::lock_guard lock(ThePlan().mutex);
  ThePlan().reply = std::move(reply);
}

void PlanFailure(int error) {
  std::lock_guard lock(ThePlan().mutex);
  // Having no reply is what marks a failure; an empty reply is a success of 0 bytes.
  ThePlan().reply.reset();
  ThePlan().error = error;
}

std::vector<std::vector<std::uint8_t>> SetReports() {
  std::lock_guard lock(ThePlan().mutex);
  return ThePlan().sets;
}

void Reset() {
  std::lock_guard lock(ThePlan().mutex);
  ThePlan().reply.reset();
  ThePlan().error = EIO;
  ThePlan().sets.clear();
}

}  // namespace fake_hidraw

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  std::va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  const std::size_t size = _IOC_SIZE(request);
  auto* bytes = static_cast<std::uint8_t*>(arg);
  auto& plan = fake_hidraw::ThePlan();
  if (fake_hidraw::IsFeature(request, 0x06)) {  // HIDIOCSFEATURE
    std::lock_guard lock(plan.mutex);
    plan.sets.emplace_back(bytes, bytes + size);
    return static_cast<int>(size);
  }
  if (fake_hidraw::IsFeature(request, 0x07)) {  // HIDIOCGFEATURE
    std::lock_guard lock(plan.mutex);
    if (!plan.reply) {
      errno = plan.error;
      return -1;
    }
    // A 3-byte reply to an 8-byte request returns 3 and leaves the last five bytes of the buffer
    // untouched; a longer reply is cut.
    const std::size_t n = std::min(size, plan.reply->size());
    std::copy_n(plan.reply->begin(), n, bytes);
    return static_cast<int>(n);
  }
  // The raw system call is needed, since calling ioctl here would come back to this function.
  return static_cast<int>(::syscall(SYS_ioctl, fd, request, arg));
}
