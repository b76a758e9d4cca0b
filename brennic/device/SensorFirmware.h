#pragma once
// The sensor firmware image the monitor sends, and the three download packets it goes in
// (command 0x2A; layout in wire/FiveProfileReports.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "brennic/device/DeviceReports.h"

namespace brennic {

inline constexpr std::size_t kFirmwareImageSize = five::firmware::kImageSize;

using FirmwareImage = std::span<const std::uint8_t, kFirmwareImageSize>;
using FirmwareBytes = std::array<std::uint8_t, kFirmwareImageSize>;
using FirmwarePacket = five::firmware::Packet;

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
