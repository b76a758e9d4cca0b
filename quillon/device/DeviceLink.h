#pragma once
// Discovery of the mouse and its receiver, and the exchanges of the feature-report protocol
// with their retries and waits. Every wait goes through the clock given at construction.

#include "platform/hid/HidAccess.h"
#include "platform/sys/Clock.h"
#include "quillon/device/Protocol.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace device {

enum class DeviceKind : std::int32_t { Receiver = 1, Mouse = 2 };

struct IdentityRecord {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t releaseNumber = 0;
  std::int32_t kind = 0;

  bool IsEmpty() const { return vendorId == 0 && productId == 0 && releaseNumber == 0 && kind == 0; }
  bool operator==(const IdentityRecord&) const = default;
};

inline constexpr std::array<IdentityRecord, 2> kIdentityTable{{
    {wire::txrx::kVendorId, wire::txrx::kMouseProductId, wire::txrx::kMouseRelease,
     static_cast<std::int32_t>(DeviceKind::Mouse)},
    {wire::txrx::kVendorId, wire::txrx::kReceiverProductId, wire::txrx::kReceiverRelease,
     static_cast<std::int32_t>(DeviceKind::Receiver)},
}};

const IdentityRecord& IdentityOf(DeviceKind kind);

// An open device interface, or the invalid handle (default-constructed) for an absent one.
class DeviceHandle {
public:
  DeviceHandle() = default;
  DeviceHandle(std::unique_ptr<hid::Device> device, hid::InterfaceInfo info)
      : device_(std::move(device)), info_(std::move(info)) {}

  bool IsValid() const { return device_ != nullptr; }
  const hid::InterfaceInfo& Info() const { return info_; }
  hid::Device* Device() const { return device_.get(); }

private:
  std::unique_ptr<hid::Device> device_;
  hid::InterfaceInfo info_;
};

// What a search met on its way, for messages such as a missing udev rule.
struct FindReport {
  std::vector<hid::OpenResult> openFailures;  // devices that matched but could not be opened
};

class DeviceLink {
public:
  DeviceLink(hid::Backend& backend, sys::Clock& clock) : backend_(backend), clock_(clock) {}

  // Hex dump of every report sent and received; off (null) by default.
  void SetTrace(std::ostream* trace) { trace_ = trace; }

  // The last enumerated interface of the wanted kind that declares feature reports, or the
  // invalid handle. Clears `record` first and fills it from the matching identity entry.
  DeviceHandle FindDevice(IdentityRecord& record, DeviceKind kind, FindReport* report = nullptr);

  // Sends (1, command, argument, 0, 0, 0, 0, 0) and reads the reply, up to five attempts.
  std::optional<Report> QueryFeature(const DeviceHandle& handle, bool checkEcho, std::uint8_t command,
                                     std::uint8_t argument);
  // 0xFFFF when the query fails (indistinguishable from a stored 0xFFFF).
  std::uint16_t ReadWord(const DeviceHandle& handle, bool checkEcho, std::uint8_t address);
  // The same read, none when it failed: for the tools, which tell a failure from a stored 0xFFFF.
  std::optional<std::uint16_t> TryReadWord(const DeviceHandle& handle, bool checkEcho, std::uint8_t address);
  // One word write with its 30 ms pacing. `extraWaitMs` follows a successful write in the
  // same sleep (the mouse data loop's further 10 ms), so the pause is one wait, not two.
  [[nodiscard]] bool WriteWord(const DeviceHandle& handle, std::uint8_t address, std::uint16_t value,
                               int extraWaitMs = 0);
  int QueryBattery(const DeviceHandle& handle, bool checkEcho);  // 0..255, or -1
  int QueryProfile(const DeviceHandle& handle);                  // 0..255, or -1
  // Callers do not act on the results of the commits; they are there for tools and tests.
  bool SendFullCommit(const DeviceHandle& handle);
  bool SendPlainCommit(const DeviceHandle& handle);

  sys::Clock& Clock() const { return clock_; }

private:
  // A set-only report: up to five attempts, 30 ms after every attempt.
  bool SendCommand(const DeviceHandle& handle, const Report& request, int extraWaitMs = 0);
  void Trace(const char* direction, const Report& report, bool ok, const hid::Device& device);

  hid::Backend& backend_;
  sys::Clock& clock_;
  std::ostream* trace_ = nullptr;
  // A set-feature and its get-feature are one exchange: nothing may come between them.
  std::mutex exchange_;
};

}  // namespace device
