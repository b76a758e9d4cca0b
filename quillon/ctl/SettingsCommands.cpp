/*
 * Reads the settings of the devices present, prints or compares them, and writes changes back.
 * Read and Write both take the device locks first and then use ReadHeld, which fetches the words,
 * runs the validity test and only then derives settings. Write tries the changes on a SettingsEdit
 * built from that read and hands the images before and after to one ApplyPath call. The report,
 * JSON, export and diff functions work on the settings or lines they are given and query no
 * device.
 */
#include "quillon/ctl/SettingsCommands.h"

#include "platform/sys/ExitStatus.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/sys/Utf8.h"
#include "quillon/ctl/FunctionNames.h"
#include "quillon/device/DeviceLock.h"
#include "quillon/device/ImageTransfer.h"
#include "quillon/settings/ButtonFunctions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <tuple>

namespace device {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kJsonFormat = "quillonctl-settings";

Json OrNull(const std::optional<int>& value) { return value ? Json(*value) : Json(nullptr); }

// The Apply path's view from the command line: quiet; a busy device is remembered for the
// message.
class EditView final : public PathView {
public:
  bool busy = false;

private:
  void ShowProgress(bool) override {}
  void SetProgress(int) override {}
  void SetBusy(bool) override {}
  void ShowWriteOutcome(bool) override {}
  // Write looks at the flag once ApplyPath has returned and turns it into its own message and exit
  // status.
  void ShowDeviceBusy() override { busy = true; }
  void SystemToWindows() override {}
  void SystemDefaults() override {}
  void ShowResetImage(DeviceKind, const Image&) override {}
};

struct Images {
  Image tx{}, rx{};
};

}  // namespace

std::string DescribeWriteResult(const WriteResult& r, const DeviceHandle& device) {
  // The handle is tested before Device() is used, because an invalid handle is one of the outcomes
  // described here.
  const std::string why = device.IsValid() && !device.Device()->LastError().empty()
                              ? " (" + device.Device()->LastError() + ")"
                              : std::string();
  switch (r.failure) {
    case WriteResult::Failure::None: return "ok";
    case WriteResult::Failure::InvalidHandle: return "device not present";
    case WriteResult::Failure::WordWrite: return "word " + std::to_string(r.word) + " could not be written" + why;
    case WriteResult::Failure::ReadBack: return "word " + std::to_string(r.word) + " read back different";
  }
  return "failed";
}

std::string DescribeReadResult(const ReadResult& r) {
  return std::to_string(r.failedWords) + " of " + std::to_string(kLastDeviceWord + 1) +
         " words could not be read (first word " + std::to_string(r.firstFailedWord) + ": " +
         (r.lastError.empty() ? "no reply with the right echo" : r.lastError) + ")";
}

std::string FormatSettingsJson(const DeviceSettings& s) {
  // ordered_json keeps members in the order of insertion, so the order of these assignments is the
  // order of the printed document.
  Json doc;
  doc["format"] = kJsonFormat;
  doc["version"] = kSettingsJsonVersion;
  doc["profile"] = OrNull(s.profile);
  // Null goes in first to keep the member and its place for an absent mouse; a mouse that was read
  // replaces it below.
  doc["mouse"] = nullptr;
  if (s.tx) {
    Json mouse;
    mouse["storedSettings"] = StoredSettingsName(s.txStored);
    mouse["battery"] = OrNull(s.txBattery);
    mouse["reportRateHz"] = RateHz(s.tx->rate);
    mouse["breathingLight"] = s.tx->light ? Json(*s.tx->light) : Json(nullptr);
    mouse["profiles"] = Json::array();
    for (int p = 0; p < kProfileCount; ++p) {
      const ProfileSettings& profile = s.tx->profiles[static_cast<std::size_t>(p)];
      Json entry;
      entry["profile"] = p + 1;
      entry["buttons"] = Json::array();
      for (std::size_t b = 0; b < kVisibleButtons; ++b) {
        // nlohmann reads a braced list of pairs that each begin with a string as an object, so
        // each push_back adds one object to the array.
        entry["buttons"].push_back({{"button", kButtonNames[b]},
                                    {"function", FunctionWord(profile.buttons[b])},
                                    {"caption", sys::Translate(settings::DecodeFunction(profile.buttons[b]))},
                                    {"code", CodeText(profile.buttons[b])}});
      }
      entry["dpi"] = Json::array();
      for (std::size_t l = 0; l < 4; ++l) {
        // selected is optional and an empty optional equals no number, so without a selected level
        // all four entries say false for current.
        entry["dpi"].push_back({{"level", l + 1},
                                {"dpi", kDpiLadder[static_cast<std::size_t>(profile.dpi[l])]},
                                {"on", profile.levels.checked[l]},
                                {"current", profile.levels.selected == static_cast<int>(l)}});
      }
      mouse["profiles"].push_back(entry);
    }
    doc["mouse"] = mouse;
  }
  doc["receiver"] = nullptr;
  if (s.rx) {
    doc["receiver"] = {{"storedSettings", StoredSettingsName(s.rxStored)},
                       {"battery", OrNull(s.rxBattery)},
                       {"productString", s.rx->product},
                       {"webAddress", s.rx->web}};
  }
  // dump throws on a string that is not valid UTF-8, so every text put in above has to be UTF-8.
  return doc.dump(2) + '\n';
}

std::string FormatSettingsReport(const DeviceSettings& s) {
  std::string text;
  auto row = [&](std::string_view indent, std::string_view name, const std::string& value) {
    std::string line = std::string(indent) + std::string(name);
    // Values line up after 22 characters, with at least one space after a longer label: "
    // battery" is 9 characters and gets 13 spaces, a label of 25 gets one.
    line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
    text += line + value + '\n';
  };
  auto battery = [](const std::optional<int>& b) { return b ? std::to_string(*b) : std::string("unknown"); };
  auto validity = [&](StoredSettings stored) {
    if (stored == StoredSettings::kIncomplete) {
      row("  ", "stored settings", "none valid (no validity marker): these are the factory settings");
    }
  };
  if (s.tx) {
    text += "mouse\n";
    validity(s.txStored);
    row("  ", "battery", battery(s.txBattery));
    row("  ", "report rate", std::to_string(RateHz(s.tx->rate)) + " Hz");
    row("  ", "breathing light", s.tx->light ? (*s.tx->light ? "on" : "off") : "unknown");
    for (int p = 0; p < kProfileCount; ++p) {
      const ProfileSettings& profile = s.tx->profiles[static_cast<std::size_t>(p)];
      text += "  profile " + std::to_string(p + 1) + '\n';
      for (std::size_t b = 0; b < kVisibleButtons; ++b) {
        const std::string caption = sys::Translate(settings::DecodeFunction(profile.buttons[b]));
        row("    button ", kButtonNames[b],
            FunctionWord(profile.buttons[b]) + (caption.empty() ? "" : "  " + caption));
      }
      for (std::size_t l = 0; l < 4; ++l) {
        std::string value = std::to_string(kDpiLadder[static_cast<std::size_t>(profile.dpi[l])]);
        if (!profile.levels.checked[l]) value += "  off";
        if (profile.levels.selected == static_cast<int>(l)) value += "  current";
        row("    dpi ", std::to_string(l + 1), value);
      }
    }
  }
  if (s.rx) {
    text += "receiver\n";
    validity(s.rxStored);
    row("  ", "battery", battery(s.rxBattery));
    // These texts come from the device and have not been through the check in ParseChange, so
    // control characters are escaped before they can reach a terminal.
    row("  ", "product string", s.rx->product.empty() ? "(none)" : sys::EscapeControls(s.rx->product));
    row("  ", "web address", s.rx->web.empty() ? "(none)" : sys::EscapeControls(s.rx->web));
  }
  row("", "current profile", s.profile ? std::to_string(*s.profile) : "unknown");
  return text;
}

std::vector<SettingLine> SettingLinesOf(const DeviceSettings& s) {
  std::vector<SettingLine> lines;
  if (s.tx) lines = TxSettingLines(*s.tx);
  if (s.rx) {
    for (SettingLine& line : RxSettingLines(*s.rx)) lines.push_back(std::move(line));
  }
  return lines;
}

const char* StoredSettingsName(StoredSettings stored) {
  switch (stored) {
    case StoredSettings::kValid: return "valid";
    case StoredSettings::kFactory: return "factory";
    case StoredSettings::kIncomplete: return "incomplete";
  }
  return "incomplete";
}

// Returns the first reason found: the mouse's missing marker, then the receiver's, then the first
// line with a control character. Factory settings pass, as only kIncomplete is tested.
std::string ExportRefusal(const DeviceSettings& s) {
  constexpr const char* kNoMarker = " holds no valid settings (no validity marker; a write did not finish): set or "
                                    "import them again before an export";
  if (s.tx && s.txStored == StoredSettings::kIncomplete) return std::string("the mouse (tx)") + kNoMarker;
  if (s.rx && s.rxStored == StoredSettings::kIncomplete) return std::string("the receiver (rx)") + kNoMarker;
  for (const SettingLine& line : SettingLinesOf(s)) {
    const std::u32string chars = sys::DecodeUtf8(line.value);
    if (std::any_of(chars.begin(), chars.end(), sys::IsControlCharacter)) {
      return "'" + line.key + "' holds a control character (" + sys::EscapeControls(line.value) +
             "), which a settings file cannot hold: set it again with 'quillonctl set " + line.key + " TEXT'";
    }
  }
  return {};
}

// Each key is reported where it first appears. With a holding "rate 125" and "light on", and b
// holding "rate 500" and "web x", the result is "- rate 125", "+ rate 500", "- light on", "+ web
// x".
std::string DiffSettingLines(const std::vector<SettingLine>& a, const std::vector<SettingLine>& b) {
  // A key set twice counts with its last value, as an import would leave it.
  std::map<std::string, std::string> inB;
  for (const SettingLine& line : b) inB[line.key] = line.value;
  std::map<std::string, std::string> inA;
  for (const SettingLine& line : a) inA[line.key] = line.value;
  std::string text;
  std::map<std::string, bool> done;
  for (const SettingLine& line : a) {
    if (done[line.key]) continue;
    done[line.key] = true;
    const std::string& value = inA[line.key];
    const auto other = inB.find(line.key);
    if (other != inB.end() && other->second == value) continue;
    // Escaping is for the output alone; the comparison above used the values as they are.
    text += "- " + SettingLine{line.key, sys::EscapeControls(value)}.Text() + '\n';
    if (other != inB.end()) text += "+ " + other->first + ' ' + sys::EscapeControls(other->second) + '\n';
  }
  for (const SettingLine& line : b) {
    if (inA.count(line.key) || done[line.key]) continue;
    done[line.key] = true;
    text += "+ " + SettingLine{line.key, sys::EscapeControls(inB[line.key])}.Text() + '\n';
  }
  return text;
}

namespace {

// The reads of a show or of a write, the devices already held.
// The settings of the devices present; none, after saying why on `err`, when a device lost
// words: its defaults would stand in for them, and a tool must not pass those off as settings.
std::optional<DeviceSettings> ReadHeld(DeviceLink& link, const DeviceHandle& tx, const DeviceHandle& rx,
                                       Images& images, std::ostream& err) {
  // The caller must hold the locks. images is left as the validity test leaves it, and Write takes
  // it as the base of what it writes.
  DeviceSettings s;
  // A negative answer means the query failed; 0 is a real answer and is kept.
  auto known = [](int answer) { return answer < 0 ? std::nullopt : std::optional<int>(answer); };
  // The validity test, which reads an image without its marker as the factory settings.
  auto validate = [](Image& image, DeviceKind kind) {
    // Copied first because the test may replace the image with the factory words; the copy is what
    // the device held, and comparing the two tells an unwritten device from an unfinished write.
    const Image held = image;
    if (!(kind == DeviceKind::Mouse ? ApplyTxValidityTest(image) : ApplyRxValidityTest(image))) {
      return StoredSettings::kValid;
    }
    // The end of the range is exclusive, so word kLastDeviceWord itself takes no part in the
    // comparison.
    const bool factory = std::equal(held.begin(), held.begin() + kLastDeviceWord, image.begin());
    return factory ? StoredSettings::kFactory : StoredSettings::kIncomplete;
  };
  auto readWords = [&](const DeviceHandle& handle, DeviceKind kind, Image& image) {
    const ReadResult read = ReadImageWords(link, handle, kind, image);
    if (!read.ok()) {
      err << "quillonctl: read " << (kind == DeviceKind::Mouse ? "tx" : "rx")
          << " failed: " << DescribeReadResult(read) << '\n';
    }
    return read.ok();
  };
  if (tx.IsValid()) {
    if (!readWords(tx, DeviceKind::Mouse, images.tx)) return std::nullopt;
    // The order matters: the test may change the image, and ReadTxSettings expects one that has
    // been through it.
    s.txStored = validate(images.tx, DeviceKind::Mouse);
    s.tx = ReadTxSettings(images.tx);
    s.txBattery = known(link.QueryBattery(tx, true));
    s.profile = known(link.QueryProfile(tx));
  }
  if (rx.IsValid()) {
    if (!readWords(rx, DeviceKind::Receiver, images.rx)) return std::nullopt;
    s.rxStored = validate(images.rx, DeviceKind::Receiver);
    s.rx = ReadRxSettings(images.rx);
    s.rxBattery = known(link.QueryBattery(rx, false));
    // The receiver is asked only when the mouse is absent or its query failed, so the mouse's
    // answer wins.
    if (!s.profile) s.profile = known(link.QueryProfile(rx));
  }
  return s;
}

}  // namespace

std::optional<DeviceSettings> SettingsCommands::Read() {
  auto held = DeviceLock::Acquire({&tx_, &rx_}, link_.Clock());
  if (!held) {
    err_ << "quillonctl: device busy: held by another program\n";
    return std::nullopt;
  }
  Images images;
  return ReadHeld(link_, tx_, rx_, images, err_);
}

// Nothing is written before ApplyPath: first the devices needed are checked for all changes, then
// all changes are made on the edit, and a failure in either step returns early.
int SettingsCommands::Write(const std::vector<Change>& changes) {
  // Held from the read to the write, so that no other program's write falls between them.
  // (The Apply path takes the same locks again and lets go after its writes.)
  auto held = DeviceLock::Acquire({&tx_, &rx_}, link_.Clock());
  if (!held) {
    err_ << "quillonctl: device busy: held by another program\n";
    return sys::kExitFailed;
  }
  Images images;
  const std::optional<DeviceSettings> found = ReadHeld(link_, tx_, rx_, images, err_);
  if (!found) return sys::kExitFailed;
  const DeviceSettings& read = *found;
  for (const Change& change : changes) {
    if (change.OnMouse() && !read.tx) {
      err_ << "quillonctl: mouse (tx) not found\n";
      return sys::kExitFailed;
    }
    if (!change.OnMouse() && !read.rx) {
      err_ << "quillonctl: receiver (rx) not found\n";
      return sys::kExitFailed;
    }
  }
  // Defaults stand in for an absent device; the loop above has returned for any change that would
  // touch them.
  SettingsEdit edit(read.tx.value_or(TxSettings{}), read.rx.value_or(RxSettings{}));
  for (const Change& change : changes) {
    // Each change sees the ones before it: with level 2 off, "dpi-on 1 3 on" is refused unless
    // "dpi-on 1 2 on" came earlier in the list.
    if (auto refused = edit.Make(change)) {
      err_ << "quillonctl: " << *refused << "; nothing written\n";
      return sys::kExitUsage;
    }
  }
  // The edit stands where the window's pages stand: it is what gets collected.
  WriteSnapshot snapshot{images.tx, images.rx, images.tx, images.rx, edit.Reconfigure()};
  edit.ApplyToTx(snapshot.collectedTx);
  // The receiver's image is rebuilt even when no text changed; the Touches flags passed to
  // ApplyPath say which device is to be written.
  edit.ApplyToRx(snapshot.collectedRx);
  EditView view;
  const PathResult result = ApplyPath({link_, tx_, rx_, edit.TouchesTx(), edit.TouchesRx()}, snapshot, view);
  // Tested before the results: if neither device had one, the loop below would leave ok true and
  // the command would report success.
  if (view.busy) {
    err_ << "quillonctl: device busy: held by another program\n";
    return sys::kExitFailed;
  }
  bool ok = true;
  for (auto [name, r, device] : {std::tuple{"tx", result.tx, &tx_}, std::tuple{"rx", result.rx, &rx_}}) {
    if (!r) continue;
    if (r->ok()) {
      out_ << name << ": written and verified\n";
    } else {
      // The loop goes on, so the other device is still reported; one failure is enough for the
      // failed exit status.
      ok = false;
      err_ << "quillonctl: write " << name << " failed: " << DescribeWriteResult(*r, *device) << '\n';
    }
  }
  return ok ? sys::kExitOk : sys::kExitFailed;
}

}  // namespace device
