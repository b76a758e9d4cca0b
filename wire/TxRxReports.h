#pragma once
// The 8-byte feature reports of the wireless mouse (TX) and its receiver (RX), as the
// configuration program sends them and as the simulated devices answer them.
//
//   request  1 (report id) | command | argument | data bytes 3..7 (zero unless a command uses them)
//   reply    answer high | answer low | echo of the command | bytes 3..7 unused
// Words travel high byte first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace wire::txrx {

// Both devices: one vendor, a product each, and the release the program speaks to.
inline constexpr std::uint16_t kVendorId = 0x2C4E;
inline constexpr std::uint16_t kMouseProductId = 0x0B61;
inline constexpr std::uint16_t kReceiverProductId = 0x0B62;
inline constexpr std::uint16_t kMouseRelease = 0x0591;
inline constexpr std::uint16_t kReceiverRelease = 0x0601;

inline constexpr std::size_t kReportSize = 8;
using Report = std::array<std::uint8_t, kReportSize>;

inline constexpr std::uint8_t kReportId = 1;

// Request bytes.
inline constexpr std::size_t kRequestReportId = 0;
inline constexpr std::size_t kRequestCommand = 1;
inline constexpr std::size_t kRequestArgument = 2;
inline constexpr std::size_t kRequestDataHigh = 3;
inline constexpr std::size_t kRequestDataLow = 4;
// Reply bytes.
inline constexpr std::size_t kReplyHigh = 0;
inline constexpr std::size_t kReplyLow = 1;
inline constexpr std::size_t kReplyEcho = 2;

enum Command : std::uint8_t {
  kCmdReadWord = 0x03,
  kCmdWriteWord = 0x04,
  kCmdFullCommit = 0x05,
  kCmdBattery = 0x09,
  kCmdProfile = 0x14,
  kCmdPlainCommit = 0x66,
};

// The argument of the profile query.
inline constexpr std::uint8_t kProfileSelector = 0xC5;

// The mouse firmware takes a full commit only when these three bytes follow the command
// (argument byte, then data bytes 3 and 4).
inline constexpr std::array<std::uint8_t, 3> kCommitGuard{0xA7, 0x3D, 0x5C};

// Each device's parameter store: 64 words, addresses 0..63.
inline constexpr int kStoreWords = 64;

}  // namespace wire::txrx
