#pragma once
// The real mouse through hidraw. The mouse is the hidraw node of vendor 0x2C4E whose report
// descriptor declares feature reports, other than the two products of the wireless mouse and
// its receiver (0x0B61, 0x0B62); HIDLINK_HIDRAW names a node to use instead.
//
// Feature reports: the buffer is passed unchanged to HIDIOCSFEATURE / HIDIOCGFEATURE, so byte 0
// is the report id (the command code).
//
// Device events: the mouse sends them as input reports on the same node:
//   byte 0 kEventReportId, bytes 1..2 event class, bytes 3..4 event value (little-endian).
// Presence: libudev add/remove of the node.

#include "hidlink/Backend.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

struct udev;
struct udev_device;
struct udev_monitor;

namespace hidlink {

inline constexpr std::uint16_t kMouseVendor = 0x2C4E;
inline constexpr std::uint8_t kEventReportId = 0x0B;

// Decodes one input report; nullopt for anything that is not a whole event report.
std::optional<Notice> DecodeEventReport(std::span<const std::uint8_t> report);

class HidrawBackend final : public Backend {
public:
  HidrawBackend();
  ~HidrawBackend() override;

  [[nodiscard]] bool StartMonitor(NoticeSink sink) override;
  void StopMonitor() override;
  [[nodiscard]] bool OpenDevice() override;
  void CloseDevice() override;
  [[nodiscard]] bool SetFeature(std::span<const std::uint8_t> report) override;
  [[nodiscard]] bool GetFeature(std::span<std::uint8_t> report) override;

private:
  std::string FindMouse() const;
  bool IsMouse(udev_device* hidraw) const;
  void MonitorLoop();

  udev* udev_ = nullptr;
  const std::string override_;

  std::mutex deviceMutex_;  // guards deviceFd_ and every exchange on it
  int deviceFd_ = -1;

  udev_monitor* monitor_ = nullptr;
  int stopFd_ = -1;
  std::thread thread_;
  NoticeSink sink_;
};

}  // namespace hidlink
