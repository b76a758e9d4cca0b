#pragma once
// quillonctl's readable commands over the devices found: show (text or JSON), set, export,
// import and diff. Every write goes through the Apply path of the window, only to the devices
// whose settings change.

#include "quillon/device/DeviceLink.h"
#include "quillon/device/ImageTransfer.h"
#include "quillon/ctl/MouseSettings.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace device {

// Version of the JSON document `show --json` prints (its "version" member). Raise it with
// every change of settings.schema.json.
constexpr int kSettingsJsonVersion = 2;

// What a device holds beside its words. The window reads a device without its validity marker
// as the factory settings; quillonctl shows the same, and tells which of the two it is.
enum class StoredSettings {
  kValid,       // the marker is there: the settings shown are the device's
  kFactory,     // no marker, the factory words: a device never written, which works with them
  kIncomplete,  // no marker and other words (a write that never finished): no valid settings;
                // the factory settings shown are not what it holds
};
const char* StoredSettingsName(StoredSettings stored);  // "valid", "factory", "incomplete"

// What was read from the devices present.
struct DeviceSettings {
  std::optional<TxSettings> tx;
  std::optional<RxSettings> rx;
  std::optional<int> txBattery, rxBattery;  // none: the query failed
  std::optional<int> profile;               // as the mouse (else the receiver) reports it
  StoredSettings txStored = StoredSettings::kValid, rxStored = StoredSettings::kValid;
};

// One line for the outcome of a write to `device` ("word 20 could not be written"), naming the
// failing call when the device knows it.
std::string DescribeWriteResult(const WriteResult& result, const DeviceHandle& device);
// One line for a read that lost words: how many, the first, and the failing call.
std::string DescribeReadResult(const ReadResult& result);

std::string FormatSettingsJson(const DeviceSettings& settings);
std::string FormatSettingsReport(const DeviceSettings& settings);
// The lines export writes: the mouse's, then the receiver's, of the devices present.
std::vector<SettingLine> SettingLinesOf(const DeviceSettings& settings);
// Why these settings cannot be exported (empty when they can): a device that holds no valid
// settings (kIncomplete), whose file would claim settings it does not have; a text with a control character,
// which a settings file cannot hold (a line break in it would be read as a setting of its own).
std::string ExportRefusal(const DeviceSettings& settings);
// Only what differs between `a` and `b`: "- LINE" for a's line, "+ LINE" for b's, in a's
// order, then the lines b alone has.
std::string DiffSettingLines(const std::vector<SettingLine>& a, const std::vector<SettingLine>& b);

class SettingsCommands {
public:
  SettingsCommands(DeviceLink& link, const DeviceHandle& tx, const DeviceHandle& rx, std::ostream& out,
                   std::ostream& err)
      : link_(link), tx_(tx), rx_(rx), out_(out), err_(err) {}

  // Reads both images (with their validity test), the battery and the profile; none when a
  // device is held by another program (said on err).
  std::optional<DeviceSettings> Read();
  // Makes the changes in turn on what was read, then writes the devices they touch with one
  // Apply. Exit status: 0 written, 1 a device failed, 2 a change the devices' state refuses
  // (nothing written).
  int Write(const std::vector<Change>& changes);

private:
  DeviceLink& link_;
  const DeviceHandle& tx_;
  const DeviceHandle& rx_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace device
