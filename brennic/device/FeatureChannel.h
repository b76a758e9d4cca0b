#pragma once
// The mouse as the device jobs see it: feature reports whose byte 0 is the command code.

#include <cstdint>
#include <span>

namespace brennic {

class FeatureChannel {
public:
  virtual ~FeatureChannel() = default;
  // True when the report was sent.
  [[nodiscard]] virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
  // On entry report[0] names the report to read; true when the answer replaced the buffer.
  [[nodiscard]] virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
};

}  // namespace brennic
