/*
 * Keeps the session's pointer values in members and carries a change outward in one order: member,
 * live device, desktop store, registry, announcement, leaving out steps that do not apply. A value
 * out of range returns before anything changes. A failed write only turns the result false; the
 * new value stays in force. SessionApplies, ToDesktop and Finish hold the decisions the setters
 * share. Construction reads the registry alone, and desktop values come in through Reload.
 */
#include "platform/pointer/PointerSettings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/Text.h"

namespace pointer {

namespace {

// Whether every value set in `wanted` is the one `held` has.
bool Holds(const PointerValues& held, const PointerValues& wanted) {
  // An empty `w` asks for nothing and matches whatever is held. An empty `h` never equals a set
  // `w`, so a value the desktop could not supply counts as different and leads to a write.
  const auto same = [](const auto& h, const auto& w) { return !w || h == w; };
  return same(held.speed, wanted.speed) && same(held.accelerated, wanted.accelerated) &&
         same(held.doubleClickMs, wanted.doubleClickMs) && same(held.wheelLines, wanted.wheelLines) &&
         same(held.swapped, wanted.swapped);
}

std::optional<int> StoredInt(const sys::RegistryStore& store, std::string_view key, std::string_view name) {
  const std::optional<std::string> text = store.ReadValue(sys::RegistryRoot::kCurrentUser, key, name);
  if (!text) return std::nullopt;
  return sys::ParseNumber<int>(*text);
}

}  // namespace

PointerSettings::PointerSettings(sys::RegistryStore& store, PointerDevice& device, DesktopPointerStore* desktop)
    : store_(store), device_(device), desktop_(desktop) {
  // Stored values that this session would refuse to set are ignored, like missing ones.
  if (auto v = StoredInt(store, kMouseKey, kSensitivityValue); v && *v >= 1 && *v <= 20) {
    speed_ = *v;
  }
  const auto t1 = StoredInt(store, kMouseKey, kThreshold1Value);
  const auto t2 = StoredInt(store, kMouseKey, kThreshold2Value);
  const auto level = StoredInt(store, kMouseKey, kAccelerationLevelValue);
  // The three values count only as a set: if one is missing or out of range, all of 6, 10, 1 stay,
  // so stored thresholds are never paired with a default level.
  if (t1 && t2 && level && *t1 >= 0 && *t2 >= 0 && *level >= 0 && *level <= 2) {
    acceleration_ = {*t1, *t2, *level};
  }
  if (auto v = StoredInt(store, kMouseKey, kDoubleClickValue); v && *v > 0) {
    // A stored 9000 becomes 5000, the same cut SetDoubleClickTime makes.
    doubleClickMs_ = std::min(*v, kMaxDoubleClickMs);
  }
  if (auto v = StoredInt(store, kMouseKey, kSwapButtonsValue)) swapped_ = *v != 0;
  if (auto v = StoredInt(store, kDesktopKey, kWheelLinesValue); v && *v >= kWheelPage) {
    wheelLines_ = *v;
  }
  if (auto v = StoredInt(store, kDesktopKey, kWheelCharsValue); v && *v >= 0) wheelChars_ = *v;
}

bool PointerSettings::KeptOnlyHere(PointerSetting setting, int value) const {
  return desktop_ && !desktop_->CanHold(setting, value);
}

// A value the desktop cannot hold gives false even where the session applies its own settings,
// because then the device call is the only way it takes effect.
bool PointerSettings::SessionApplies(PointerSetting setting, int value) const {
  return desktop_ && desktop_->AppliedBySession() && desktop_->CanHold(setting, value);
}

bool PointerSettings::ToDesktop(PointerSetting setting, int value, const PointerValues& values) {
  // Having nothing to write counts as success, so the setters' results turn false only for a
  // refused write.
  if (!desktop_ || !desktop_->CanHold(setting, value)) return true;
  // What the desktop holds already, in our units, stays as it is: written again it could
  // change (a GNOME speed between our steps), and every write risks what the desktop keeps
  // beside it. A desktop whose store cannot be read is not written either (its Write says why).
  if (Holds(desktop_->Read(), values)) return true;
  return desktop_->Write(values);
}

void PointerSettings::Reload() {
  if (!desktop_) return;
  const PointerValues v = desktop_->Read();
  if (v.speed && *v.speed >= 1 && *v.speed <= 20) speed_ = *v.speed;
  // The store knows on or off; the thresholds are ours, or the usual ones when it turned on.
  if (v.accelerated && *v.accelerated != (acceleration_.level > 0)) {
    // Reached only when on and off disagree: with ours at {4, 8, 2} and the store on, both count
    // as on and the level and thresholds survive.
    acceleration_ = *v.accelerated ? kDefaultAcceleration : MouseAcceleration{};
  }
  if (v.doubleClickMs && *v.doubleClickMs > 0 && desktop_->CanHold(PointerSetting::kDoubleClickTime, doubleClickMs_)) {
    doubleClickMs_ = std::min(*v.doubleClickMs, kMaxDoubleClickMs);
  }
  // CanHold is asked about our value, not the store's. With ours at -1 in a store that cannot hold
  // pages, the store's 3 is just what it held before, not a user's change, and must not replace
  // the -1.
  if (v.wheelLines && *v.wheelLines >= 0 && desktop_->CanHold(PointerSetting::kWheelScrollLines, wheelLines_)) {
    wheelLines_ = *v.wheelLines;
  }
  if (v.swapped) swapped_ = *v.swapped;
}

bool PointerSettings::Finish(PointerSetting setting, unsigned flags, std::string_view key,
                             std::initializer_list<std::pair<std::string_view, int>> values) {
  bool stored = true;
  if (flags & kUpdateStored) {
    // Filled completely before `named` is built, so no later growth moves a text that an entry may
    // refer to during WriteValues.
    std::vector<std::string> texts;
    std::vector<sys::RegistryStore::NamedValue> named;
    texts.reserve(values.size());
    for (const auto& [name, value] : values) texts.push_back(std::to_string(value));
    std::size_t i = 0;
    for (const auto& value : values) named.emplace_back(value.first, texts[i++]);
    stored = store_.WriteValues(sys::RegistryRoot::kCurrentUser, key, named);
  }
  // Sent even when storing failed, since the session value has changed all the same.
  if (flags & kSendChange) device_.SettingChanged(setting);
  return stored;
}

bool PointerSettings::SetSpeed(int speed, unsigned flags) {
  if (speed < 1 || speed > 20) return false;
  speed_ = speed;
  // Motion takes speed and acceleration together, so the unchanged acceleration is passed along.
  if (!SessionApplies(PointerSetting::kSpeed, speed)) device_.ApplyMotion(speed_, acceleration_);
  const bool desktop = ToDesktop(PointerSetting::kSpeed, speed, {.speed = speed});
  // Finish stands left of the && so that a desktop refusal cannot skip the registry write and the
  // announcement.
  return Finish(PointerSetting::kSpeed, flags, kMouseKey, {{kSensitivityValue, speed}}) && desktop;
}

bool PointerSettings::SetAcceleration(const MouseAcceleration& a, unsigned flags) {
  if (a.threshold1 < 0 || a.threshold2 < 0 || a.level < 0 || a.level > 2) return false;
  acceleration_ = a;
  if (!SessionApplies(PointerSetting::kAcceleration, a.level)) device_.ApplyMotion(speed_, acceleration_);
  // The desktop gets only on or off: going from level 1 to 2 writes nothing there if it is already
  // on, while the registry takes the exact level and thresholds.
  const bool desktop = ToDesktop(PointerSetting::kAcceleration, a.level, {.accelerated = a.level > 0});
  return Finish(
             PointerSetting::kAcceleration, flags, kMouseKey,
             {{kAccelerationLevelValue, a.level}, {kThreshold1Value, a.threshold1}, {kThreshold2Value, a.threshold2}}) &&
         desktop;
}

bool PointerSettings::SetDoubleClickTime(int ms, unsigned flags) {
  if (ms < 0) return false;
  // 0 gives 500, 200 stays 200 and 9000 gives 5000; the steps below use this result, so the raw
  // argument is never stored.
  doubleClickMs_ = ms == 0 ? kDefaultDoubleClickMs : std::min(ms, kMaxDoubleClickMs);
  device_.ApplyDoubleClickTime(doubleClickMs_);  // our own windows, whatever the desktop
  const bool desktop =
      ToDesktop(PointerSetting::kDoubleClickTime, doubleClickMs_, {.doubleClickMs = doubleClickMs_});
  return Finish(PointerSetting::kDoubleClickTime, flags, kMouseKey, {{kDoubleClickValue, doubleClickMs_}}) && desktop;
}

bool PointerSettings::SetWheelScrollLines(int lines, unsigned flags) {
  if (lines < kWheelPage) return false;
  wheelLines_ = lines;
  // No device call is made for wheel lines; the value goes out through the stores and the
  // announcement.
  const bool desktop = ToDesktop(PointerSetting::kWheelScrollLines, lines, {.wheelLines = lines});
  return Finish(PointerSetting::kWheelScrollLines, flags, kDesktopKey, {{kWheelLinesValue, lines}}) && desktop;
}

bool PointerSettings::SetWheelScrollChars(int chars, unsigned flags) {
  if (chars < 0) return false;
  wheelChars_ = chars;
  return Finish(PointerSetting::kWheelScrollChars, flags, kDesktopKey, {{kWheelCharsValue, chars}});
}

bool PointerSettings::SetButtonsSwapped(bool swapped, unsigned flags) {
  swapped_ = swapped;
  if (!SessionApplies(PointerSetting::kButtonsSwapped, swapped)) device_.ApplyButtonsSwapped(swapped);
  const bool desktop = ToDesktop(PointerSetting::kButtonsSwapped, swapped, {.swapped = swapped});
  // Written as 1 or 0; the constructor reads any nonzero number as swapped.
  return Finish(PointerSetting::kButtonsSwapped, flags, kMouseKey, {{kSwapButtonsValue, swapped ? 1 : 0}}) && desktop;
}

}  // namespace pointer
