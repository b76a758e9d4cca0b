// The performance and button reports: what a profile is sent as and read back into.

#include "brennic/device/DeviceReports.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace brennic;

ProfileRecord NewProfileRecord(int index) {
  ProfileRecord profile{};
  NewProfile(profile, index);
  return profile;
}

std::vector<int> Bytes(const PerformanceReport& r, int from, int count) {
  return std::vector<int>(r.begin() + from, r.begin() + from + count);
}

TEST(PerformanceReport, CpiLevelsAreScaledBySensitivityAndKeptInRange) {
  ProfileRecord profile = NewProfileRecord(0);  // levels 4, 8, 12, 18, 20, 40
  EXPECT_EQ(Bytes(EncodePerformance(profile, 0), 6, 6), (std::vector<int>{16, 32, 48, 72, 80, 160}));

  // 20 tenths: 8 * 4 = 32 ... 40 gives 320, whose low byte is 64.
  profile.Sensitivity_X = 20;
  profile.Sensitivity_Y = 5;
  const PerformanceReport r = EncodePerformance(profile, 0);
  EXPECT_EQ(Bytes(r, 6, 6), (std::vector<int>{32, 64, 96, 144, 160, 64}));
  // Y uses its own sensitivity with the X levels; 4 * 5 / 10 * 4 = 8.
  EXPECT_EQ(Bytes(r, 12, 6), (std::vector<int>{8, 16, 24, 36, 40, 80}));

  // A zero level is sent as 1, anything above 164 as 164.
  profile.Sensitivity_X = 10;
  profile.CpiLevel_X[0] = 0;
  profile.CpiLevel_X[1] = 42;
  EXPECT_EQ(Bytes(EncodePerformance(profile, 0), 6, 2), (std::vector<int>{1, 164}));
}

TEST(PerformanceReport, HeaderFlagsIndicatorsAndLighting) {
  ProfileRecord profile = NewProfileRecord(3);
  profile.dpiIndicator[1] = 255;  // not set: the default indicator goes out
  profile.dpiIndicator[5] = 255;
  profile.DpiIndicationType = 6;
  profile.ColorFlag = 1;
  profile.ColorOptions1 = 4;
  profile.LightIntensity = 3;  // off
  profile.BreathSpeed = 2;
  const PerformanceReport r = EncodePerformance(profile, 3);
  EXPECT_EQ(Bytes(r, 0, 3), (std::vector<int>{6, 40, 3}));
  EXPECT_EQ(r[5], 0x0F);  // step flags 1, 1, 1, 1, 0
  EXPECT_EQ(Bytes(r, 19, 6), (std::vector<int>{1, 2, 3, 4, 4, 4}));
  EXPECT_EQ(r[25], 2);
  EXPECT_EQ(r[31], 0);  // light off
  EXPECT_EQ(r[33], 1);
  EXPECT_EQ(r[35], 5);
  EXPECT_EQ(r[36], 4);  // breathing speed 2
  EXPECT_EQ(r[37], 1);
  EXPECT_EQ(r[38], 0);
  EXPECT_EQ(r[39], 5);  // profile 3's indicator byte
}

TEST(PerformanceReport, ReadFillsTheReportedFields) {
  ProfileRecord profile = NewProfileRecord(0);
  PerformanceReport r = EncodePerformance(profile, 0);
  r[3] = 12;  // levels scaled by something else than 10: they are not taken
  r[6] = 200;
  r[5] = 0x21;
  r[31] = 0;  // light off, but byte 38 names intensity 1
  r[38] = 2;
  r[33] = 0;  // breathing off, byte 36 names no speed
  r[36] = 0;
  r[35] = 0;
  r[39] = 9;
  ProfileRecord read = profile;
  read.ColorFlag = 1;
  DecodePerformance(r, read);
  EXPECT_EQ(read.Sensitivity_X, 12);
  EXPECT_EQ(read.CpiLevel_X[0], 4);
  EXPECT_EQ(std::vector<int>(read.dpiStepFlag, read.dpiStepFlag + 6), (std::vector<int>{1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(read.LightIntensity, 1);
  EXPECT_EQ(read.BreathSpeed, 3);
  EXPECT_EQ(read.ColorFlag, 0);
  EXPECT_EQ(read.ProfileSwitchIndictor, 9);

  r[3] = 10;
  DecodePerformance(r, read);
  EXPECT_EQ(read.CpiLevel_X[0], 50);
}

struct ButtonCase {
  std::uint8_t type;
  std::uint8_t modifiers;  // record byte 31
  std::uint8_t key;        // record byte 30
  ButtonTriple sent;
  std::uint8_t typeReadBack;
};

TEST(ButtonReport, EncodesAndReadsBack) {
  const ButtonCase cases[] = {
      {57, 0, 0, {5, 1, 4}, 57},      // Ctrl+A
      {53, 0, 0, {5, 1, 27}, 53},     // Ctrl+X
      {60, 0, 0, {5, 1, 22}, 60},     // Ctrl+S
      {5, 0, 0xE1, {5, 2, 0}, 5},     // left Shift as the key
      {5, 0, 0xE7, {5, 8, 0}, 5},     // right GUI as the key
      {5, 4, 0x06, {5, 4, 6}, 5},     // Shift+C is a key function, not a shortcut
      {16, 0, 0x33, {16, 0, 0}, 16},  // anything else: type only
      {21, 0, 0, {21, 0, 0}, 21},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " key " << int(c.key));
    ButtonRecord record{};
    record.type = c.type;
    record.events[0] = {c.key, c.modifiers, 0};
    EXPECT_EQ(EncodeButton(record), c.sent);
    ButtonRecord read{};
    DecodeButton(c.sent, read);
    EXPECT_EQ(read.type, c.typeReadBack);
  }
}

TEST(ButtonReport, ReadKeyFunctionTakesKeyAndModifiersOtherTypesKeepTheRecord) {
  ButtonRecord record{};
  record.type = 16;
  record.eventCount = 7;
  SetMacroName(record, "keep");
  DecodeButton({5, 2, 9}, record);
  EXPECT_EQ(record.type, 5);
  EXPECT_EQ(record.events[0].key, 9);
  EXPECT_EQ(record.events[0].state, 2);
  EXPECT_EQ(record.eventCount, 1);
  EXPECT_EQ(MacroName(record), "");

  ButtonRecord macro{};
  macro.eventCount = 7;
  SetMacroName(macro, "keep");
  DecodeButton({16, 3, 3}, macro);
  EXPECT_EQ(macro.type, 16);
  EXPECT_EQ(macro.eventCount, 7);
  EXPECT_EQ(MacroName(macro), "keep");
}

TEST(ButtonReport, WholeReportCarriesProfileAndFifteenTriples) {
  ProfileRecord profile = NewProfileRecord(2);
  const ButtonsReport r = EncodeButtons(profile, 2);
  EXPECT_EQ((std::vector<int>{r[0], r[1], r[2]}), (std::vector<int>{7, 50, 2}));
  // Button 8 of a new profile is Ctrl+C (type 54).
  EXPECT_EQ((std::vector<int>{r[3 + 24], r[4 + 24], r[5 + 24]}), (std::vector<int>{5, 1, 6}));
  ProfileRecord read{};
  DecodeButtons(r, read);
  for (int b = 0; b < kButtonCount; ++b) EXPECT_EQ(read.buttons[b].type, profile.buttons[b].type) << b;
}

}  // namespace
