#include "brennic/settings/MouseSettings.h"

#include <optional>
#include <string>

#include "platform/sys/Text.h"

namespace brennic {

namespace {

constexpr std::size_t kApplyBufferBytes = 260;
constexpr std::size_t kReadBufferBytes = 80;

// Stored values are read the way the system reads them: the number at the start.
std::optional<int> ParseDecimal(const std::optional<std::string>& text) {
  return text ? sys::ParseLeadingNumber<int>(*text) : std::nullopt;
}

}  // namespace

MouseSettings::MouseSettings(sys::RegistryStore& store, pointer::PointerSettings& pointer, Broadcast broadcast)
    : store_(store), pointer_(pointer), broadcast_(std::move(broadcast)), mouseKey_(store) {}

void MouseSettings::ApplyMouseSettings(ProfileRecord& p) {
  // The system calls may refuse a value (a profile file can hold anything); as with the
  // system's own settings dialog, a refused value simply leaves the setting as it was.
  (void)pointer_.SetDoubleClickTime(p.DbleClickSpeed, 0);

  (void)pointer_.SetButtonsSwapped(p.Orientation != 0, pointer::kSendChange);  // as above

  // A closed key writes nothing.
  if (!mouseKey_.IsOpen()) (void)mouseKey_.Open(sys::RegistryRoot::kCurrentUser, pointer::kMouseKey);
  const auto stored = [&](std::string_view name) {
    return ParseDecimal(mouseKey_.ReadString(name, kApplyBufferBytes)).value_or(0);
  };
  int level = stored(pointer::kAccelerationLevelValue);
  int threshold2 = stored(pointer::kThreshold2Value);
  int threshold1 = stored(pointer::kThreshold1Value);
  if (p.AccelerationFlag != 1 && (level != 0 || threshold2 != 0 || threshold1 != 0)) {
    p.Acceleration = 0;
    (void)mouseKey_.WriteString(pointer::kAccelerationLevelValue, "0");  // like the system's own writes
    (void)mouseKey_.WriteString(pointer::kThreshold2Value, "0");
    (void)mouseKey_.WriteString(pointer::kThreshold1Value, "0");
    level = threshold2 = threshold1 = 0;
  }
  (void)pointer_.SetAcceleration({threshold1, threshold2, level}, pointer::kSendChange);  // refused: left as it was
  (void)pointer_.SetSpeed(p.MouseSpeed, pointer::kSendChange);

  const int lines = p.ScrollWheelFlag != 0 ? pointer::kWheelPage : p.ScrollWheelSpeed;
  (void)pointer_.SetWheelScrollLines(lines, pointer::kSendChange);
  if (broadcast_) broadcast_(kWheelLinesChanged, kWheelLinesArea);
}

MouseRegistryResult MouseSettings::WriteMouseRegistry(const ProfileRecord& p) {
  sys::RegistryKey key(store_);
  if (!key.Open(sys::RegistryRoot::kCurrentUser, pointer::kMouseKey)) {
    return MouseRegistryResult::kMouseKeyFailed;
  }
  const int row = p.AccelerationFlag == 0 ? 0 : kAccelerationRange.Clamp(p.Acceleration);
  const AccelerationRow& values = kAccelerationTable[static_cast<std::size_t>(row)];
  const std::string texts[] = {std::to_string(p.DbleClickSpeed), std::to_string(p.MouseSpeed),
                               std::to_string(values.speed), std::to_string(values.threshold1),
                               std::to_string(values.threshold2)};
  const sys::RegistryStore::NamedValue mouseValues[] = {
      {pointer::kDoubleClickValue, texts[0]}, {pointer::kSensitivityValue, texts[1]}, {pointer::kAccelerationLevelValue, texts[2]},
      {pointer::kThreshold1Value, texts[3]},  {pointer::kThreshold2Value, texts[4]},
  };
  // Write failures are not reported, like those of the system's own registry writes.
  (void)store_.WriteValues(key.Root(), key.Path(), mouseValues);
  key.Close();

  if (!key.Open(sys::RegistryRoot::kCurrentUser, pointer::kDesktopKey)) {
    return MouseRegistryResult::kDesktopKeyFailed;
  }
  const std::string lines = p.ScrollWheelFlag == 1 ? "-1" : std::to_string(p.ScrollWheelSpeed);
  (void)key.WriteString(pointer::kWheelLinesValue, lines);  // not reported, as above
  return MouseRegistryResult::kOk;
}

MouseRegistryResult MouseSettings::ReadMouseRegistry(ProfileRecord& p) {
  sys::RegistryKey key(store_);
  if (!key.Open(sys::RegistryRoot::kCurrentUser, pointer::kMouseKey)) {
    return MouseRegistryResult::kMouseKeyFailed;
  }
  const auto read = [&](std::string_view name) { return ParseDecimal(key.ReadString(name, kReadBufferBytes)); };
  if (const auto v = read(pointer::kDoubleClickValue)) p.DbleClickSpeed = *v;
  if (const auto v = read(pointer::kSensitivityValue)) p.MouseSpeed = *v;
  const auto s = read(pointer::kAccelerationLevelValue);
  const auto t1 = read(pointer::kThreshold1Value);
  const auto t2 = read(pointer::kThreshold2Value);
  if (s && t1 && t2) {
    for (std::size_t r = 0; r < kAccelerationTable.size(); ++r) {
      const AccelerationRow& row = kAccelerationTable[r];
      if (*s == row.speed && *t1 <= row.threshold1 && *t2 <= row.threshold2) {
        p.Acceleration = static_cast<std::int32_t>(r);  // the last matching row wins
      }
    }
    p.AccelerationFlag = p.Acceleration >= 4 ? 1 : 0;
  }
  key.Close();

  if (!key.Open(sys::RegistryRoot::kCurrentUser, pointer::kDesktopKey)) {
    return MouseRegistryResult::kDesktopKeyFailed;
  }
  if (const auto w = read(pointer::kWheelLinesValue)) {
    if (*w == -1) {
      p.ScrollWheelSpeed = 0;
      p.ScrollWheelFlag = 1;
    } else {
      p.ScrollWheelSpeed = *w;
      p.ScrollWheelFlag = 0;
    }
  }
  return MouseRegistryResult::kOk;
}

}  // namespace brennic
