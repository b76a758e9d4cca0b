#pragma once
// A test executable that links FakeHidrawIoctl.cpp answers the hidraw feature-report ioctls
// itself, on every descriptor, so the real hidraw code runs without a device (open /dev/null
// as the node). A set succeeds and is recorded; a get copies the planned reply, which may be
// shorter than the caller's buffer, and returns its length, as the kernel does. Every other
// ioctl goes to the kernel. Executables that load a library needing it export it
// (ENABLE_EXPORTS).

#include <cstdint>
#include <vector>

namespace fake_hidraw {

// The answer to the next get-feature: `reply` bytes, or a failure with `error` (an errno).
void PlanReply(std::vector<std::uint8_t> reply);
void PlanFailure(int error);
// The reports set so far, oldest first.
std::vector<std::vector<std::uint8_t>> SetReports();
void Reset();

}  // namespace fake_hidraw
