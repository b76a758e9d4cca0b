// The exchange with the configuration tool (the shared block and its messages) and the
// on-screen display's message records.

#include <cstring>

#include "brennic/common/MonitorMessages.h"
#include "platform/sys/IniFile.h"
#include "tests/brennic/monitor/MonitorFixture.h"

namespace brennic_test {
namespace {

using namespace brennic;

TEST_F(MonitorTest, ApplyAllWritesWhatTheToolChangedToTheMouse) {
  // Set before the start, so that the pair written further down differs from what the monitor
  // began with.
  WriteOsdSetting(0, 0, 0x1234, 0x5678);
  Start();
  SettingsBlock block = monitor->Settings();
  ButtonRecord& b = block.profiles[1].buttons[3];
  b.type = kFunctionKey;
  b.events[0] = {6, 2, 0};  // Shift + C
  // The button flags form one flat array over all profiles, kButtonCount to each, while
  // performanceChanged has one flag for a whole profile.
  block.buttonChanged[1 * kButtonCount + 3] = 1;
  block.profiles[1].Sensitivity_X = 12;
  block.performanceChanged[1] = 1;
  WriteOsdSetting(0, 0, 0x1111, 0x2222);  // the tool changed the display settings too

  ToolWrites(block, UM_APPLY_ALL_SETTING);
  ASSERT_TRUE(PumpUntil([&] { return !PostsTo(tool).empty(); }));
  EXPECT_EQ(PostsTo(tool), (std::vector<Post>{{UM_CFG_APPLY_DONE, 0, 0}}));
  // The two display values travel in one parameter: 0x1111 in the high half and 0x2222 in the low
  // half give 0x11112222.
  EXPECT_EQ(PostsTo(display), (std::vector<Post>{{UM_OSD_CONFIG, 0, 0x11112222}}));
  const auto mouse = bridge.MouseState();
  // Button 3's three bytes begin at 3 + 3 * 3 = 12. The event {6, 2, 0} lands there as 5, 2, 6:
  // the byte for a key function, then the modifier, then the key.
  EXPECT_EQ(mouse.buttons[1][3 + 3 * 3], 5);
  EXPECT_EQ(mouse.buttons[1][3 + 3 * 3 + 1], 2);
  EXPECT_EQ(mouse.buttons[1][3 + 3 * 3 + 2], 6);
  EXPECT_EQ(mouse.performance[1][3], 12);
  EXPECT_EQ(monitor->Settings().profiles[1].buttons[3].events[0].key, 6);
}

// What the tool (or brennicctl) sent is what the mouse holds; the monitor's files follow, so
// the next start brings back neither the old values the mouse does not keep (names, the
// pointer settings) nor the old ones it does.
TEST_F(MonitorTest, WhatApplyAllWroteToTheMouseIsWhatTheNextStartLoads) {
  Start();
  SettingsBlock block = monitor->Settings();
  const int current = block.currentProfile;
  SetFieldText(block.profiles[1].ProFileName, "Shooter");
  // The remainder keeps the new rate within 0 to 3 and still different: 2 becomes 3, and 3 wraps
  // to 0.
  const int rate = (block.profiles[1].PollingRate + 1) % 4;  // another rate than the mouse's
  block.profiles[1].PollingRate = rate;
  block.performanceChanged[1] = 1;
  // No flag is raised for this field. The mouse does not keep it, so after the restart it can come
  // back only from the saved files.
  block.profiles[current].DbleClickSpeed = 640;
  ToolWrites(block, UM_APPLY_ALL_SETTING);
  ASSERT_TRUE(PumpUntil([&] { return !PostsTo(tool).empty(); }));
  ASSERT_EQ(bridge.MouseState().performance[1][26], rate);

  const sys::IniFile saved = sys::IniFile::Load(dir / "config" / "Default1.gmp");
  EXPECT_EQ(saved.Get("Setting", "ProFileName"), "Shooter");
  EXPECT_EQ(saved.Get("Setting", "PollingRate"), std::to_string(rate));
  Stop();
  // The bridge keeps the mouse's state over the restart. A start that loaded the old rate and
  // wrote it out would therefore show in byte 26 at the end.
  Start();
  const SettingsBlock restarted = monitor->Settings();
  EXPECT_EQ(FieldText(restarted.profiles[1].ProFileName), "Shooter");
  EXPECT_EQ(restarted.profiles[1].PollingRate, rate);
  EXPECT_EQ(restarted.profiles[current].DbleClickSpeed, 640);
  EXPECT_EQ(pointer.DoubleClickTime(), 640);
  EXPECT_EQ(bridge.MouseState().performance[1][26], rate);
}

TEST_F(MonitorTest, ApplyAllWithoutTheMouseOnlyAnswersTheTool) {
  Start();
  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  ClearPosts();
  // Counted after the start and the removal, so that a difference can come only from the apply.
  // The flag raised below would ask for a write if the mouse were there.
  const auto writesBefore = bridge.MouseState().writes;
  SettingsBlock block = monitor->Settings();
  block.performanceChanged[0] = 1;
  ToolWrites(block, UM_APPLY_ALL_SETTING);
  EXPECT_EQ(PostsTo(tool), (std::vector<Post>{{UM_CFG_APPLY_DONE, 0, 0}}));
  EXPECT_EQ(bridge.MouseState().writes, writesBefore);
}

TEST_F(MonitorTest, ReloadingTheMouseSettingsAppliesThem) {
  Start();
  SettingsBlock block = monitor->Settings();
  block.profiles[0].DbleClickSpeed = 640;
  ToolWrites(block, UM_RELOAD_SETTING);
  EXPECT_EQ(monitor->Settings().profiles[0].DbleClickSpeed, 640);
  // The first message takes the block in but leaves the pointer as it was; the same block sent
  // with the second message sets the double-click time.
  EXPECT_NE(pointer.DoubleClickTime(), 640);
  ToolWrites(block, UM_RELOAD_MOUSE_SETTING);
  EXPECT_EQ(pointer.DoubleClickTime(), 640);
}

TEST_F(MonitorTest, AHostileSharedBlockChangesNothingItShouldNot) {
  Start();
  SettingsBlock block = monitor->Settings();
  block.currentProfile = 77;
  for (ProfileRecord& p : block.profiles) {
    // Filled to the last byte, the text fields carry no terminating zero, so a reader that looks
    // for one would run on into the next field.
    std::memset(p.ProFileName, 'p', sizeof p.ProFileName);
    std::memset(p.GameFile, 'g', sizeof p.GameFile);
    p.TiltSpeed = 2'000'000'000;
    for (ButtonRecord& r : p.buttons) {
      r.eventCount = 9999;
      std::memset(r.name, 'n', sizeof r.name);
      std::memset(r.program, 'x', sizeof r.program);
    }
  }
  block.profiles[0].buttons[2].type = kFunctionMacro;
  for (int i = 0; i < kMacroEventCount; ++i) {
    block.profiles[0].buttons[2].events[i] = {4, static_cast<std::uint8_t>(i % 2 ? 2 : 1), 0};
  }
  block.profiles[0].buttons[5].type = kFunctionRunProgram;
  ToolWrites(block, UM_RELOAD_SETTING);

  const SettingsBlock now = monitor->Settings();
  // A profile number out of range falls back to 0, and an event count of 9999 is cut to
  // kMacroEventCount.
  EXPECT_EQ(now.currentProfile, 0);
  EXPECT_EQ(now.profiles[4].buttons[14].eventCount, kMacroEventCount);
  // The last byte is given up for the terminator, so one character less than the field's size is
  // left.
  EXPECT_EQ(FieldText(now.profiles[4].ProFileName).size(), sizeof now.profiles[4].ProFileName - 1);
  EXPECT_EQ(FieldText(now.profiles[4].GameFile).size(), sizeof now.profiles[4].GameFile - 1);
  EXPECT_EQ(MacroName(now.profiles[0].buttons[2]).size(), kMaxNameBytes);

  // Everything that acts on it stays within the record.
  Event(0x4000, 3);
  ASSERT_TRUE(PumpUntil([&] { return !macroKeys.Inputs().empty(); }));
  // Events count buttons from one: the 3 above plays the macro of buttons[2], and the 6 here runs
  // the program of buttons[5].
  Event(0x6000, 6);
  EXPECT_EQ(programs.opened.back(), std::string(sizeof(ButtonRecord::program) - 1, 'x'));
  backend->AddForeignWindow({"gedit", "notes", {0, 0, 1920, 1080}, nullptr, WS_VISIBLE, 99});
  Event(0x1000, 255);
  // A tilt speed of two billion would ask for a huge number of key strokes; one tilt event is held
  // to kMaxSteps.
  EXPECT_EQ(Keys().size(), static_cast<std::size_t>(TiltScroller::kMaxSteps));
  Event(0x3000, 2);
  // Profiles are counted from one in the event as well, so 2 selects index 1, and the choice shows
  // in the shared block.
  EXPECT_EQ(SharedBlock().currentProfile, 1);
}

TEST_F(MonitorTest, DisplayMessageRecordsOfExactly151Bytes) {
  Start();
  auto send = [&](std::size_t bytes, const char* text) {
    std::string record(bytes, '\0');
    // The text starts at byte 1 and is cut to what is left of the record, so a 151-byte record
    // holds at most 150 bytes of text. Shorter text is ended by the zeros the record was filled
    // with.
    std::memcpy(record.data() + 1, text, std::min(std::strlen(text), bytes - 1));
    COPYDATASTRUCT cds{0, static_cast<DWORD>(bytes), record.data()};
    return desktop->Sink().ForeignCopyData(monitor->m_hWnd, tool, cds);
  };
  // A record of the wrong size is answered with 1 like a good one. That it was dropped shows only
  // in the missing ini entry and the missing post.
  EXPECT_EQ(send(150, "short"), 1);
  EXPECT_EQ(send(152, "long"), 1);
  EXPECT_EQ(Ini("OSDData", "Message"), std::nullopt);
  Pump();
  EXPECT_TRUE(PostsTo(display).empty());

  EXPECT_EQ(send(151, "电池电量低"), 1);
  Pump();
  EXPECT_EQ(Ini("OSDData", "Message"), "电池电量低");
  EXPECT_EQ(PostsTo(display), (std::vector<Post>{{UM_OSD_SHOW, kOsdShowMessage, 0}}));

  // Without the mouse the text is kept, and the display is not told.
  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  ClearPosts();
  // These 150 bytes fill the record to its end and leave no zero after them, so the reader has to
  // stop at the record's size.
  std::string full(150, 'm');
  send(151, full.c_str());
  Pump();
  EXPECT_EQ(Ini("OSDData", "Message"), full);
  EXPECT_TRUE(PostsTo(display).empty());
}

}  // namespace
}  // namespace brennic_test
