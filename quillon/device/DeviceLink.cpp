/*
 * Finds a device by matching enumerated interfaces against the identity table, then talks to it in
 * fixed-size reports. Reads go through QueryFeature, which pairs a set-feature with a get-feature;
 * writes and commits go through SendCommand, which only sets. Both retry, pace themselves on the
 * clock and hold exchange_ for the whole call, waits included, so calls from several threads line
 * up. An invalid handle fails at once, with no report and no wait.
 */
#include "quillon/device/DeviceLink.h"

#include <cstdio>

#include "platform/sys/Hex.h"

namespace device {
namespace {

// The places not set here go out as 0; WriteWord and SendFullCommit fill the two data bytes
// afterwards.
Report Request(std::uint8_t command, std::uint8_t argument) {
  Report r{};
  r[wire::txrx::kRequestReportId] = kReportId;
  r[kRequestCommand] = command;
  r[kRequestArgument] = argument;
  return r;
}

bool SameIds(const hid::InterfaceInfo& info, const IdentityRecord& id) {
  return info.vendorId == id.vendorId && info.productId == id.productId && info.releaseNumber == id.releaseNumber;
}

}  // namespace

// Relies on the order of kIdentityTable, mouse first and receiver second: reordering the table
// would swap the answers.
const IdentityRecord& IdentityOf(DeviceKind kind) {
  return kind == DeviceKind::Mouse ? kIdentityTable[0] : kIdentityTable[1];
}

DeviceHandle DeviceLink::FindDevice(IdentityRecord& record, DeviceKind kind, FindReport* report) {
  record = {};
  DeviceHandle result;
  const auto wanted = static_cast<std::int32_t>(kind);
  for (const hid::InterfaceInfo& info : backend_.Enumerate()) {
    // Another collection of the same device, without feature reports, is not a candidate.
    if (info.featureReportLength == 0) continue;
    const IdentityRecord* entry = nullptr;
    bool matchesRecord = false;
    // Until a device opens, candidates come from the table; from then on later interfaces must
    // carry the ids in `record`. It is filled only after a successful open, so an interface that
    // fails to open does not narrow the search.
    if (record.IsEmpty()) {
      for (const IdentityRecord& candidate : kIdentityTable) {
        if (SameIds(info, candidate) && candidate.kind == wanted) entry = &candidate;
      }
    } else {
      matchesRecord = record.kind == wanted && SameIds(info, record);
    }
    if (!entry && !matchesRecord) continue;

    hid::OpenResult opened = backend_.Open(info.path);
    if (!opened.device) {
      if (report) report->openFailures.push_back(std::move(opened));
      continue;
    }
    if (entry) record = *entry;
    // The last match wins; the handle it replaces is closed here.
    result = DeviceHandle(std::move(opened.device), info);
  }
  return result;
}

// Callers trace before they sleep or retry, so LastError is asked about the transfer just made.
void DeviceLink::Trace(const char* direction, const Report& report, bool ok, const hid::Device& device) {
  if (!trace_) return;
  *trace_ << "hid " << direction << ' ' << sys::HexBytes(report, ' ', sys::HexCase::kUpper);
  if (!ok) *trace_ << " failed: " << device.LastError();
  *trace_ << '\n';
}

std::optional<Report> DeviceLink::QueryFeature(const DeviceHandle& handle, bool checkEcho, std::uint8_t command,
                                               std::uint8_t argument) {
  if (!handle.IsValid()) return std::nullopt;
  hid::Device& dev = *handle.Device();
  std::lock_guard lock(exchange_);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Rebuilt for each attempt because the reply lands in the same buffer. Five failed sends cost
    // five waits; five failed or wrong replies cost ten.
    Report buffer = Request(command, argument);
    const bool sent = dev.SetFeature(buffer);
    Trace("set", buffer, sent, dev);
    clock_.SleepMs(kQueryWaitMs);
    if (!sent) continue;
    const bool received = dev.GetFeature(buffer);
    Trace("get", buffer, received, dev);
    clock_.SleepMs(kQueryWaitMs);
    if (!received) continue;
    if (!checkEcho || buffer[kReplyEcho] == command) return buffer;
    // A wrong echo is a failed attempt; the next one follows at once.
  }
  return std::nullopt;
}

std::uint16_t DeviceLink::ReadWord(const DeviceHandle& handle, bool checkEcho, std::uint8_t address) {
  return TryReadWord(handle, checkEcho, address).value_or(0xFFFF);
}

std::optional<std::uint16_t> DeviceLink::TryReadWord(const DeviceHandle& handle, bool checkEcho,
                                                     std::uint8_t address) {
  auto reply = QueryFeature(handle, checkEcho, kCmdReadWord, address);
  if (!reply) return std::nullopt;
  // High byte first: 0x12 and 0x34 give 0x12 << 8 | 0x34 = 0x1234.
  return static_cast<std::uint16_t>((*reply)[kReplyHigh] << 8 | (*reply)[kReplyLow]);
}

int DeviceLink::QueryBattery(const DeviceHandle& handle, bool checkEcho) {
  auto reply = QueryFeature(handle, checkEcho, kCmdBattery, 0);
  // -1 lies outside a byte's range, so a reply of 0 stays distinct from a failure.
  return reply ? (*reply)[kReplyLow] : -1;
}

int DeviceLink::QueryProfile(const DeviceHandle& handle) {
  auto reply = QueryFeature(handle, false, kCmdProfile, kProfileSelector);
  return reply ? (*reply)[kReplyLow] : -1;
}

bool DeviceLink::SendCommand(const DeviceHandle& handle, const Report& request, int extraWaitMs) {
  if (!handle.IsValid()) return false;
  hid::Device& dev = *handle.Device();
  std::lock_guard lock(exchange_);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const bool sent = dev.SetFeature(request);
    Trace("set", request, sent, dev);
    // A failed attempt is paced too, but without the extra wait. At 30 ms with 10 ms extra, a
    // write that succeeds on its second attempt waits 30 + 40 = 70 ms.
    clock_.SleepMs(kWriteWaitMs + (sent ? extraWaitMs : 0));
    if (sent) return true;
  }
  return false;
}

bool DeviceLink::WriteWord(const DeviceHandle& handle, std::uint8_t address, std::uint16_t value, int extraWaitMs) {
  Report request = Request(kCmdWriteWord, address);
  // The split mirrors TryReadWord: 0xA05F goes out as 0xA0 and 0x5F.
  request[kRequestDataHigh] = static_cast<std::uint8_t>(value >> 8);
  request[kRequestDataLow] = static_cast<std::uint8_t>(value & 0xFF);
  return SendCommand(handle, request, extraWaitMs);
}

bool DeviceLink::SendFullCommit(const DeviceHandle& handle) {
  // The guard bytes take the places where WriteWord puts its address, high byte and low byte, so
  // their order in kCommitGuard matters.
  Report request = Request(kCmdFullCommit, kCommitGuard[0]);
  request[kRequestDataHigh] = kCommitGuard[1];
  request[kRequestDataLow] = kCommitGuard[2];
  return SendCommand(handle, request);
}

bool DeviceLink::SendPlainCommit(const DeviceHandle& handle) {
  return SendCommand(handle, Request(kCmdPlainCommit, 0));
}

}  // namespace device
