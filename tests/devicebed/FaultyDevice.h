#pragma once
// Transport faults in front of a simulated device, as the kernel reports them on a hidraw
// node: replies cut short, sets the device stalls, and a device that goes away mid-sequence.
// The simulator behind keeps its own rules; the faults are the transport's.

#include "tests/devicebed/DeviceBed.h"

#include <memory>
#include <mutex>
#include <optional>

namespace devicebed {

struct FaultPlan {
  int shortReplies = 0;   // the next N gets answer one byte fewer than asked
  int stalledSets = 0;    // the next N sets fail with EPIPE
  std::optional<int> goneAfterSets;  // after N sets that reached the device, all fail ENODEV
};

class FaultyDevice final : public FeatureDevice {
public:
  FaultyDevice(std::shared_ptr<FeatureDevice> device, FaultPlan plan) : device_(std::move(device)), plan_(plan) {}
  Reply SetFeature(std::span<const std::uint8_t> report) override;
  Reply GetFeature(std::span<std::uint8_t> report) override;

private:
  bool Gone() const { return plan_.goneAfterSets && setsDone_ >= *plan_.goneAfterSets; }

  std::shared_ptr<FeatureDevice> device_;
  std::mutex mutex_;
  FaultPlan plan_;
  int setsDone_ = 0;
};

}  // namespace devicebed
