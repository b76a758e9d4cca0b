// Which device events call for which action, without a window: the classes, the values each
// takes and the ones it ignores.

#include "brennic/core/DeviceActions.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using namespace brennic;
using wire::five::EventClass;

// The calls an action stands for, in words.
std::vector<std::string> Calls(const DeviceAction& action) {
  using V = std::vector<std::string>;
  // std::visit needs an overload for every alternative of the action, so a new kind of action does
  // not compile until it has its words here.
  struct Words {
    V operator()(const NoAction&) const { return {}; }
    V operator()(const ScrollAction& a) const { return {"scroll " + std::to_string(a.direction)}; }
    V operator()(const ProfileAction& a) const { return {"profile " + std::to_string(a.profile)}; }
    V operator()(const ButtonAction& a) const {
      V calls{"button " + std::to_string(a.button) + (a.press ? " down" : " up")};
      // The macro display comes after the button, and the order counts in the comparison.
      if (a.showMacro) calls.push_back("macro display " + std::to_string(a.button));
      return calls;
    }
    V operator()(const ProgramAction& a) const { return {"program " + std::to_string(a.button)}; }
    V operator()(const PresenceAction& a) const { return {a.connected ? "connected" : "removed"}; }
    V operator()(const ToolAction&) const { return {"tool"}; }
    // Only fields that are set are written out. "setting cpi 0" thus also proves that the other
    // fields are empty, and that step 0 is not confused with "no step".
    V operator()(const SettingChange& c) const {
      std::string text = "setting";
      if (c.cpiStep) text += " cpi " + std::to_string(*c.cpiStep);
      if (c.sensitivityX) text += " x " + std::to_string(*c.sensitivityX);
      if (c.sensitivityY) text += " y " + std::to_string(*c.sensitivityY);
      if (c.pollingRate) text += " rate " + std::to_string(*c.pollingRate);
      return {text};
    }
    V operator()(const MediaAction& a) const {
      return {"media " + std::to_string(a.code) + (a.release ? " up" : " down")};
    }
  };
  return std::visit(Words{}, action);
}

TEST(DeviceActions, EachClassCallsForItsActionWithinItsValues) {
  struct Case {
    std::uint16_t eventClass, value;
    std::vector<std::string> calls;
  };
  using V = std::vector<std::string>;
  // Rows sit on both sides of each limit. Profiles, CPI steps and rates count from 1 on the wire
  // and from 0 in the action. For buttons the low byte is the number, 1 to 15, and 0x0100 marks a
  // release. 0xC000 packs y in the high byte and x in the low one, each ignored alone: 0x1514 has
  // y 21, out of range, and x 20, taken. Media codes 32 to 39 lose 7, so 0x0127 is code 39 - 7 =
  // 32, released.
  const Case cases[] = {
      {0x1000, 1, V{"scroll -1"}},
      {0x1000, 255, V{"scroll 1"}},
      {0x1000, 2, V{}},
      {0x3000, 1, V{"profile 0"}},
      {0x3000, 5, V{"profile 4"}},
      {0x3000, 0, V{}},
      {0x3000, 6, V{}},
      {0x4000, 3, V{"button 3 down", "macro display 3"}},
      {0x4000, 0x0103, V{"button 3 up"}},
      {0x4000, 16, V{}},
      {0x4000, 0, V{}},
      {0x5000, 15, V{"button 15 down"}},
      {0x5000, 0x010F, V{"button 15 up"}},
      {0x6000, 4, V{"program 4"}},
      {0x6000, 0x0104, V{}},
      {0x7000, 1, V{"connected"}},
      {0x7000, 2, V{"removed"}},
      {0x7000, 0, V{}},
      {0xA000, 1, V{"tool"}},
      {0xA000, 2, V{}},
      {0xB000, 1, V{"setting cpi 0"}},
      {0xB000, 6, V{"setting cpi 5"}},
      {0xB000, 7, V{}},
      {0xC000, 0x0500, V{"setting y 5"}},
      {0xC000, 0x1514, V{"setting x 20"}},
      {0xC000, 0x0A0A, V{"setting x 10 y 10"}},
      {0xC000, 0x1500, V{}},
      {0xD000, 4, V{"setting rate 3"}},
      {0xD000, 5, V{}},
      {0xF000, 32, V{"media 25 down"}},
      {0xF000, 0x0127, V{"media 32 up"}},
      {0xF000, 31, V{}},
      {0xF000, 40, V{}},
      {0x9000, 1, V{}},
      {0x0000, 0, V{}},
  };
  for (const Case& c : cases) {
    // The cast lets the table pass class numbers that call for no action, such as 0x9000; they
    // must give an empty list.
    const std::vector<std::string> calls = Calls(ActionOf({static_cast<EventClass>(c.eventClass), c.value}));
    EXPECT_EQ(calls, c.calls) << std::hex << c.eventClass << "/" << c.value;
  }
}

// Presence messages carry 1 or 0, which differ from the values used in events. Something else,
// such as 7, becomes value 0, and the table above shows that 0 in class 0x7000 calls for nothing.
TEST(DeviceActions, TheBridgesMessagesBecomeEvents) {
  EXPECT_EQ(EventOfEventMessage(0x4000, 0x0103), wire::five::ButtonRelease(3));
  EXPECT_EQ(EventOfEventMessage(0x4000, 0x7FFF0103), wire::five::ButtonRelease(3)) << "value in the low 16 bits";
  EXPECT_EQ(EventOfPresenceMessage(1).value, wire::five::kPresenceConnected);
  EXPECT_EQ(EventOfPresenceMessage(0).value, wire::five::kPresenceRemoved);
  EXPECT_EQ(EventOfPresenceMessage(7).value, 0);
}

}  // namespace
