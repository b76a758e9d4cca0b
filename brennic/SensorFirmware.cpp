/*
 * Embeds the firmware image in the program's read-only data and cuts it into numbered, checksummed
 * packets.
 */
#include "brennic/SensorFirmware.h"

#include <algorithm>
#include <cassert>

// The build names the image file in BRENNIC_FIRMWARE_FILE; the assembler pulls its bytes in.
#ifndef BRENNIC_FIRMWARE_FILE
#error "BRENNIC_FIRMWARE_FILE must name the sensor firmware image"
#endif

// The two labels enclose the image bytes; .previous returns the assembler to the section it was
// in, so the code that follows is not placed in .rodata.
__asm__(
    ".section .rodata\n.balign 16\n"
    ".global brennic_sensor_firmware_begin\n.hidden brennic_sensor_firmware_begin\n"
    "brennic_sensor_firmware_begin:\n"
    ".incbin \"" BRENNIC_FIRMWARE_FILE
    "\"\n"
    ".global brennic_sensor_firmware_end\n.hidden brennic_sensor_firmware_end\n"
    "brennic_sensor_firmware_end:\n"
    ".previous\n");

extern "C" const std::uint8_t brennic_sensor_firmware_begin[];
extern "C" const std::uint8_t brennic_sensor_firmware_end[];

namespace brennic {

// Returns a view of the embedded bytes, without copying.
FirmwareImage SensorFirmwareImage() {
  // The build refuses an image file of another size.
  assert(brennic_sensor_firmware_end - brennic_sensor_firmware_begin ==
         static_cast<std::ptrdiff_t>(kFirmwareImageSize));
  return FirmwareImage(brennic_sensor_firmware_begin, kFirmwareImageSize);
}

FirmwarePacket BuildFirmwarePacket(FirmwareImage image, int number) {
  FirmwarePacket p{};
  p[0] = kCmdFirmware;
  p[1] = static_cast<std::uint8_t>(number);
  const std::size_t start = static_cast<std::size_t>(number - 1) * kFirmwarePayload;
  // Packets count from 1. A number outside the range gets no image bytes but still a valid sum.
  if (number >= 1 && number <= kFirmwarePackets) {
    // The last packet may be short; its remaining payload stays zero.
    const std::size_t count = std::min(kFirmwarePayload, kFirmwareImageSize - start);
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(start), count, p.begin() + kFirmwarePayloadOffset);
  }
  std::uint16_t sum = 0;
  // The sum covers every byte before its own field, modulo 65536, and is stored low byte first:
  // 0x1234 becomes 0x34, 0x12.
  for (std::size_t i = 0; i < kFirmwareSumOffset; ++i) sum = static_cast<std::uint16_t>(sum + p[i]);
  p[kFirmwareSumOffset] = static_cast<std::uint8_t>(sum & 0xFF);
  p[kFirmwareSumOffset + 1] = static_cast<std::uint8_t>(sum >> 8);
  return p;
}

}  // namespace brennic
