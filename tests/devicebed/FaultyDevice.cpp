/*
 * Forwards reports to the wrapped device under one lock, using up the plan's faults call by call.
 */
#include "tests/devicebed/FaultyDevice.h"

#include <cerrno>

namespace devicebed {

FeatureDevice::Reply FaultyDevice::SetFeature(std::span<const std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  if (Gone()) return {ENODEV, 0};
  if (plan_.stalledSets > 0) {
    --plan_.stalledSets;
    return {EPIPE, 0};
  }
  // Stalled sets are not counted: with goneAfterSets 10, ten sets pass, then sets and gets alike
  // fail.
  ++setsDone_;
  return device_->SetFeature(report);
}

FeatureDevice::Reply FaultyDevice::GetFeature(std::span<std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  if (Gone()) return {ENODEV, 0};
  Reply reply = device_->GetFeature(report);
  // Failed or empty replies use up no fault, and length cannot wrap below zero.
  if (reply.error == 0 && plan_.shortReplies > 0 && reply.length > 0) {
    --plan_.shortReplies;
    --reply.length;
  }
  return reply;
}

}  // namespace devicebed
