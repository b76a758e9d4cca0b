#pragma once
// A PointerDevice for tests: records every call as one line of text, in order, so a test
// checks a whole sequence in one comparison.

#include <string>
#include <vector>

#include "platform/pointer/PointerDevice.h"

namespace pointer {

class RecordingPointerDevice final : public PointerDevice {
public:
  void ApplyMotion(int speed, const MouseAcceleration& a) override {
    calls.push_back("motion " + std::to_string(speed) + " " + std::to_string(a.threshold1) + "," +
                    std::to_string(a.threshold2) + "," + std::to_string(a.level));
  }
  void ApplyButtonsSwapped(bool swapped) override { calls.push_back(swapped ? "swap on" : "swap off"); }
  // Kept apart from the calls: only our own windows use it.
  void ApplyDoubleClickTime(int ms) override { doubleClickMs = ms; }
  void SettingChanged(PointerSetting setting) override {
    static constexpr const char* kNames[] = {"speed",       "acceleration", "double-click",
                                             "wheel-lines", "wheel-chars",  "swap"};
    calls.push_back(std::string("changed ") + kNames[static_cast<int>(setting)]);
  }

  std::vector<std::string> calls;
  int doubleClickMs = 0;  // the last double-click time applied
};

}  // namespace pointer
