#pragma once
// The real mouse through hidraw, reached with the HID layer (platform/hid): enumeration,
// descriptors, arrival and removal, and feature reports. The mouse is the hidraw interface of
// the maker's vendor id whose report descriptor declares feature reports, other than the
// wireless mouse and its receiver; HIDLINK_HIDRAW names a node to use instead.
//
// Feature reports: the buffer is the whole report, byte 0 the report id (the command code).
//
// Device events: the mouse sends them as input reports on the same node
// (wire/FiveProfileEvents.h). Presence: arrival and removal of the node.

#include "hidlink/Backend.h"
#include "platform/hid/HidAccess.h"
#include "platform/hid/HidrawMonitor.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace hidlink {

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
  std::string DeniedNode() override;

private:
  // The mouse's node now, or "" when it is not there.
  std::string FindMouse() const;
  bool IsMouseNode(const std::string& node) const;
  void MonitorLoop();
  // Under deviceMutex_.
  void ReportOpenFailure(const std::string& node, const hid::OpenResult& opened);

  const std::string override_;

  std::mutex deviceMutex_;  // guards device_ and every exchange on it
  std::unique_ptr<hid::Device> device_;
  std::string deniedSaid_;  // the refused open last said, so it is said once
  std::string deniedNode_;  // the node the last OpenDevice may not open

  std::unique_ptr<hid::HidrawMonitor> monitor_;  // a fresh one per start: no stale events
  int stopFd_ = -1;
  std::thread thread_;
  NoticeSink sink_;
};

}  // namespace hidlink
