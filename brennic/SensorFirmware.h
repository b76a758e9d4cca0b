#pragma once
// The sensor firmware image the monitor carries, and the three download packets it is sent in
// (command 0x2A, 1034 bytes each):
//   0 0x2A | 1 packet number 1..3 | 2..7 zero | 8..1031 1024 image bytes (the last packet:
//   the image's last 1022 bytes and two zeros) | 1032 little-endian sum of bytes 0..1031

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "brennic/DeviceReports.h"

namespace brennic {

inline constexpr std::size_t kFirmwareImageSize = 3070;
inline constexpr std::size_t kFirmwarePayload = 1024;
inline constexpr std::size_t kFirmwarePayloadOffset = 8;
inline constexpr std::size_t kFirmwareSumOffset = 1032;
inline constexpr int kFirmwarePackets = 3;

using FirmwareImage = std::span<const std::uint8_t, kFirmwareImageSize>;
using FirmwarePacket = std::array<std::uint8_t, kFirmwarePacketLength>;

// The image compiled into the program (brennic/res/sensor-firmware.bin).
FirmwareImage SensorFirmwareImage();

// Packet `number` (1..3) of `image`.
FirmwarePacket BuildFirmwarePacket(FirmwareImage image, int number);

}  // namespace brennic
