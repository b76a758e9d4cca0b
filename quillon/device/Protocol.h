#pragma once
// The 8-byte feature-report protocol of the mouse (TX) and its receiver (RX): report layout,
// commands, and the pacing the firmware needs. Every value here is fixed by the devices.

#include <array>
#include <cstdint>

namespace device {

constexpr std::size_t kReportSize = 8;
using Report = std::array<std::uint8_t, kReportSize>;

constexpr std::uint8_t kReportId = 1;

// Request bytes.
constexpr std::size_t kRequestCommand = 1;
constexpr std::size_t kRequestArgument = 2;
constexpr std::size_t kRequestDataHigh = 3;
constexpr std::size_t kRequestDataLow = 4;
// Reply bytes.
constexpr std::size_t kReplyHigh = 0;
constexpr std::size_t kReplyLow = 1;
constexpr std::size_t kReplyEcho = 2;

enum Command : std::uint8_t {
  kCmdReadWord = 0x03,
  kCmdWriteWord = 0x04,
  kCmdFullCommit = 0x05,
  kCmdBattery = 0x09,
  kCmdProfile = 0x14,
  kCmdPlainCommit = 0x66,
};

constexpr std::uint8_t kProfileSelector = 0xC5;

// The mouse firmware takes a full commit only when these three bytes follow the command
// (argument byte, then data bytes 3 and 4).
constexpr std::array<std::uint8_t, 3> kCommitGuard{0xA7, 0x3D, 0x5C};

constexpr int kAttempts = 5;
// After each report of a query (set and get), successful or not.
constexpr int kQueryWaitMs = 5;
// After each set-only report (word write, marker, commit), successful or not.
constexpr int kWriteWaitMs = 30;
// Extra pause after each mouse data word, so mouse words go at 40 ms.
constexpr int kTxWordExtraWaitMs = 10;

constexpr int kStoreWords = 64;

}  // namespace device
