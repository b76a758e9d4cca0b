#pragma once
// The sensor firmware image the monitor carries, and the three download packets it is sent in
// (command 0x2A, 1034 bytes each):
//   0 0x2A | 1 packet number 1..3 | 2..7 zero | 8..1031 1024 image bytes (the last packet:
//   the image's last 1022 bytes and two zeros) | 1032 little-endian sum of bytes 0..1031

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "brennic/DeviceReports.h"

namespace brennic {

inline constexpr std::size_t kFirmwareImageSize = 3070;
inline constexpr std::size_t kFirmwarePayload = 1024;
inline constexpr std::size_t kFirmwarePayloadOffset = 8;
inline constexpr std::size_t kFirmwareSumOffset = 1032;
inline constexpr int kFirmwarePackets = 3;

using FirmwareImage = std::span<const std::uint8_t, kFirmwareImageSize>;
using FirmwareBytes = std::array<std::uint8_t, kFirmwareImageSize>;
using FirmwarePacket = std::array<std::uint8_t, kFirmwarePacketLength>;

// The image compiled into the program (brennic/res/sensor-firmware.bin): our own deterministic
// stand-in, fit for the simulated mouse only. It must never reach a real sensor.
FirmwareImage StandInSensorFirmware();

// Names the file of the sensor vendor's image for a real mouse.
inline constexpr const char* kSensorFirmwareVariable = "BRENNIC_SENSOR_FIRMWARE";

// The image a download sends, asked for at each download; none when there is nothing fit to
// send, and the source has then said why in one diagnostic line.
using FirmwareSource = std::function<std::optional<FirmwareBytes>()>;

// Always the stand-in: for the simulated mouse.
FirmwareSource StandInFirmwareSource();
// The choice of a run: the stand-in when the bridge drives the simulated mouse
// (HIDLINK_BACKEND=sim); otherwise the file that BRENNIC_SENSOR_FIRMWARE names, which must
// be a regular file of exactly 3070 bytes, and without one nothing.
FirmwareSource SensorFirmwareOfThisRun();

// Packet `number` (1..3) of `image`.
FirmwarePacket BuildFirmwarePacket(FirmwareImage image, int number);

}  // namespace brennic
