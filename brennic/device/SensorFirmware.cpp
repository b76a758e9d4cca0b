/*
 * Supplies the sensor firmware image for a download and cuts it into packets. The build's image
 * lies in the program's read-only data between two assembler labels; a real mouse gets an image
 * read from a named file instead. A source is a function that decides when called, not when made,
 * and returns its own copy of the bytes, or nothing after one diagnostic line.
 */
#include "brennic/device/SensorFirmware.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <string>

#include "brennic/common/MonitorTrace.h"
#include "hidlink/BackendChoice.h"
#include "platform/sys/AtomicFile.h"

// The build names the image file in BRENNIC_FIRMWARE_FILE; the assembler pulls its bytes in.
#ifndef BRENNIC_FIRMWARE_FILE
#error "BRENNIC_FIRMWARE_FILE must name the sensor firmware image"
#endif

// The closing .previous returns the assembler to the section it was in; without it, what the
// compiler emits next would land in .rodata.
__asm__(
    ".section .rodata\n.balign 16\n"
    ".global brennic_sensor_firmware_begin\n.hidden brennic_sensor_firmware_begin\n"
    "brennic_sensor_firmware_begin:\n"
    ".incbin \"" BRENNIC_FIRMWARE_FILE
    "\"\n"
    ".global brennic_sensor_firmware_end\n.hidden brennic_sensor_firmware_end\n"
    "brennic_sensor_firmware_end:\n"
    ".previous\n");

// C linkage keeps the names equal to the assembler labels, and the array type makes each name
// stand for the label's address rather than a value stored there.
extern "C" const std::uint8_t brennic_sensor_firmware_begin[];
extern "C" const std::uint8_t brennic_sensor_firmware_end[];

namespace brennic {

FirmwareImage StandInSensorFirmware() {
  // The build refuses an image file of another size.
  assert(brennic_sensor_firmware_end - brennic_sensor_firmware_begin ==
         static_cast<std::ptrdiff_t>(kFirmwareImageSize));
  return FirmwareImage(brennic_sensor_firmware_begin, kFirmwareImageSize);
}

FirmwareSource StandInFirmwareSource() {
  return [] {
    const FirmwareImage image = StandInSensorFirmware();
    FirmwareBytes bytes;
    std::copy(image.begin(), image.end(), bytes.begin());
    return std::optional<FirmwareBytes>(bytes);
  };
}

FirmwareSource SensorFirmwareOfThisRun() {
  return []() -> std::optional<FirmwareBytes> {
    if (hidlink::ChosenBackend() == hidlink::BackendChoice::kSim) return StandInFirmwareSource()();
    const char* file = std::getenv(kSensorFirmwareVariable);
    const std::string refused = "sensor firmware not sent: ";
    // An empty variable counts as unset.
    if (!file || !*file) {
      trace.Diagnostic(refused + "the mouse is real and " + kSensorFirmwareVariable +
                       " names no image (the sensor vendor's file of " + std::to_string(kFirmwareImageSize) +
                       " bytes)");
      return std::nullopt;
    }
    const std::string named = refused + kSensorFirmwareVariable + "=" + file + ": ";
    const sys::FileContent content = sys::ReadFileLimited(file, kFirmwareImageSize);
    if (content.status != sys::FileStatus::kRead) {
      trace.Diagnostic(named + (content.status == sys::FileStatus::kMissing ? "no such file" : content.problem));
      return std::nullopt;
    }
    // The copy below fills an array of fixed size: a longer file would run past its end, and a
    // shorter one would leave the tail uninitialised.
    if (content.data.size() != kFirmwareImageSize) {
      trace.Diagnostic(named + std::to_string(content.data.size()) + " bytes, not " +
                       std::to_string(kFirmwareImageSize));
      return std::nullopt;
    }
    FirmwareBytes bytes;
    std::copy(content.data.begin(), content.data.end(), bytes.begin());
    return bytes;
  };
}

FirmwarePacket BuildFirmwarePacket(FirmwareImage image, int number) {
  return five::firmware::BuildPacket(image, number);
}

}  // namespace brennic
