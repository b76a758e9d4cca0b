#pragma once
// A device that answers with the report exchanges of a recording, in their order: the lines
// "hid set BYTES" and "hid get BYTES" (hex), a trailing " failed: WHY" for an exchange that
// failed, as `quillonctl --trace` writes them; lines starting with '#' are comments. A report
// other than the recorded one next is a divergence: it fails, and the replay counts it.

#include "tests/devicebed/DeviceBed.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace devicebed {

class ReplayedDevice final : public FeatureDevice {
public:
  // Throws on a line that is not an exchange.
  explicit ReplayedDevice(const std::string& trace);
  Reply SetFeature(std::span<const std::uint8_t> report) override;
  Reply GetFeature(std::span<std::uint8_t> report) override;

  // Exchanges not yet replayed, and reports that did not match the recording.
  std::size_t Remaining() const;
  std::vector<std::string> Divergences() const;

private:
  struct Exchange {
    bool set = false;
    std::vector<std::uint8_t> bytes;
    bool ok = true;
  };
  const Exchange* Next(bool set, std::span<const std::uint8_t> report);

  mutable std::mutex mutex_;
  std::vector<Exchange> exchanges_;
  std::size_t next_ = 0;
  std::vector<std::string> divergences_;
};

}  // namespace devicebed
