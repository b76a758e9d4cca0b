/*
 * Checks the table of mouse button functions and the two translations around it: function codes to
 * captions, and Windows virtual keys to the key codes such function codes are built from. A menu
 * entry carries a command id, a text and a code, and decoding the code need not give the text
 * back. One test therefore keeps the list of ids where the two differ, and another fixes the text,
 * code and caption of those entries by value.
 */
#include "quillon/settings/ButtonFunctions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace settings {
namespace {

struct DecodeCase {
  std::uint32_t code;
  std::string caption;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheCaption) { EXPECT_EQ(DecodeFunction(GetParam().code), GetParam().caption); }

// Some shortcuts have a caption of their own: 0x02010605 gives the copy text although its last
// byte is 05 and not 00, while 0x02042C06, Alt (04) with Space (2C) and C (06), is spelled out key
// by key. Modifier 11 sets both Ctrl bits, 01 and 10, and adds no name, so 0x02110400 reads "+A".
INSTANTIATE_TEST_SUITE_P(
    Codes, Decode,
    ::testing::Values(DecodeCase{0x00000000, ""}, DecodeCase{0x01000101, "火力键"}, DecodeCase{0x01000102, ""},
                      DecodeCase{0x01000300, ""}, DecodeCase{0x01004000, "右摇摆"}, DecodeCase{0x02010605, "复制"},
                      DecodeCase{0x02043D00, "关闭窗口"}, DecodeCase{0x02042C06, "Alt+Space+C"},
                      DecodeCase{0x02031E00, "Ctrl+Shift+1"}, DecodeCase{0x02000400, "+A"},
                      DecodeCase{0x02012D00, "Ctrl-"}, DecodeCase{0x02110400, "+A"}, DecodeCase{0x02013100, "Ctrl\\"},
                      DecodeCase{0x02081500, "Win+R"}, DecodeCase{0x02006800, "+F13"}, DecodeCase{0x02006100, "+9"},
                      DecodeCase{0x02007600, ""}, DecodeCase{0x04022302, "网页主页"}, DecodeCase{0x04020223, ""},
                      DecodeCase{0x04029201, "计算器"}, DecodeCase{0x10000100, "CPI+"}, DecodeCase{0x10000300, ""},
                      DecodeCase{0x20000800, "一键上网"}, DecodeCase{0x80000200, "睡眠"}, DecodeCase{0x40000100, ""}));

TEST(MenuFunctions, FortySixCommandsInMenuOrderWithUniqueIds) {
  auto menu = MenuFunctions();
  ASSERT_EQ(menu.size(), 46u);
  // A set drops duplicates, so it reaches the menu's size only if no command id occurs twice.
  std::set<int> ids;
  for (const MenuFunction& f : menu) ids.insert(f.commandId);
  EXPECT_EQ(ids.size(), 46u);
  EXPECT_EQ(menu[1].commandId, 32869);  // middle before right
  EXPECT_EQ(menu[2].commandId, 32868);
  EXPECT_TRUE(FindMenuFunction(kCombinationKeyCommand)->combination);
  EXPECT_EQ(FindMenuFunction(32837)->code, 0x02010600u);
  EXPECT_EQ(FindMenuFunction(1234), nullptr);
}

TEST(MenuFunctions, EveryFixedCodeDecodesToItsMenuTextExceptTheKnownDifferences) {
  const std::set<int> differing = {32830, 32831, 32845, 32856, 32855, 32858, 32859,
                                   32860, 32861, 32862, 32863, 32864, 32847, kButtonOffCommand};
  for (const MenuFunction& f : MenuFunctions()) {
    if (f.combination) continue;
    const std::string caption = DecodeFunction(f.code);
    // The unequal check keeps the list exact: an id whose caption comes to match its text has to
    // leave it.
    if (differing.count(f.commandId)) {
      EXPECT_NE(caption, f.text) << f.commandId;
    } else {
      EXPECT_EQ(caption, f.text) << f.commandId;
    }
  }
  EXPECT_EQ(DecodeFunction(FindMenuFunction(32856)->code), "音量+");
  EXPECT_EQ(DecodeFunction(FindMenuFunction(32864)->code), "网页收藏夹");
}

TEST(VirtualKeys, CaptureTable) {
  struct Case {
    std::uint32_t vk;
    std::uint8_t code;
    std::string name;
  };
  // Letters run on from 0x04, so Z is 0x04 + 25 = 0x1D, but the digit 0 comes after 9, at 0x27.
  // Keypad digits share the names of the main ones under other codes. A key without a code is
  // named "NULL", or has an empty name as 0x01 does.
  const Case cases[] = {{0x10, 0, "NULL"},       {0x5B, 0x08, "Win"},   {0x5C, 0x80, "Win"}, {0x01, 0, ""},
                        {0x41, 0x04, "A"},       {0x5A, 0x1D, "Z"},     {0x30, 0x27, "0"},   {0x39, 0x26, "9"},
                        {0x60, 0x62, "0"},       {0x69, 0x61, "9"},     {0x87, 0x73, "F24"}, {0x70, 0x3A, "F1"},
                        {0x90, 0x53, "NomLock"}, {0xA1, 0x20, "Shift"}, {0xBA, 0, "NULL"},   {0x1241, 0x04, "A"}};
  for (const Case& c : cases) {
    KeyUsage usage = VirtualKeyToUsage(c.vk);
    EXPECT_EQ(usage.code, c.code) << std::hex << c.vk;
    EXPECT_EQ(usage.name, c.name) << std::hex << c.vk;
  }
}

// The menu items whose caption after decoding is not their menu text, by value.
TEST(MenuFunctions, ItemsWhoseDecodedCaptionDiffersFromTheMenuText) {
  struct Case {
    int commandId;
    const char* menuText;
    std::uint32_t code;
    const char* caption;
  };
  // The volume code 0x0402E900 holds usage 0x00E9, low byte first. Item 32845 has the close-window
  // text, but its code is Alt+Space+C and decodes to those keys; the caption equal to its text
  // belongs to 0x02043D00.
  const Case cases[] = {
      {32830, "CPI上切", 0x10000100, "CPI+"},
      {32831, "CPI下切", 0x10000200, "CPI-"},
      {32845, "关闭窗口", 0x02042C06, "Alt+Space+C"},
      {32847, "运行", 0x02081500, "Win+R"},
      {32856, "音量加", 0x0402E900, "音量+"},
      {32855, "音量减", 0x0402EA00, "音量-"},
      {32858, "浏览器主页", 0x04022302, "网页主页"},
      {32859, "浏览器搜寻", 0x04022102, "网页搜索"},
      {32860, "浏览器前进", 0x04022502, "网页前进"},
      {32861, "浏览器后退", 0x04022402, "网页后退"},
      {32862, "浏览器停止", 0x04022602, "网页停止"},
      {32863, "浏览器刷新", 0x04022702, "网页刷新"},
      {32864, "浏览器收藏夹", 0x04022A02, "网页收藏夹"},
      {32866, "按键关", 0x00000000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandId);
    const MenuFunction* f = FindMenuFunction(c.commandId);
    // Ends the test at a missing id, because the checks below read through the pointer.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text, c.menuText);
    EXPECT_EQ(f->code, c.code);
    EXPECT_EQ(DecodeFunction(c.code), c.caption);
  }
}

// Keys 0x08..0x2F, the keypad operators and the modifier keys, as the combination-key dialog
// captures them; every other key of 0x08..0x2F is "NULL".
TEST(VirtualKeys, CaptureTableOfControlKeysKeypadOperatorsAndModifiers) {
  struct Case {
    std::uint32_t vk;
    std::uint8_t code;
    const char* name;
  };
  // Each modifier is a single bit, and the right-hand key is the left one shifted by four: Ctrl is
  // 0x01 and 0x10, Shift 0x02 and 0x20. The side-neutral keys 0x10 to 0x12 give no code. "Enter"
  // stands for both 0x28 and 0x58, so a name alone does not tell which key was captured.
  const Case listed[] = {
      {0x08, 0x2A, "Back"},   {0x09, 0x2B, "Tab"},      {0x0C, 0x9C, "Clear"},  {0x0D, 0x28, "Enter"},
      {0x13, 0x48, "Pause"},  {0x14, 0x39, "CapsLock"}, {0x1B, 0x29, "Esc"},    {0x20, 0x2C, "Space"},
      {0x21, 0x4B, "Prior"},  {0x22, 0x4E, "Next"},     {0x23, 0x4D, "End"},    {0x24, 0x4A, "Home"},
      {0x25, 0x50, "Left"},   {0x26, 0x52, "Up"},       {0x27, 0x4F, "Right"},  {0x28, 0x51, "Down"},
      {0x29, 0x77, "Select"}, {0x2C, 0x46, "Snapshot"}, {0x2D, 0x49, "Insert"}, {0x2E, 0x4C, "Delete"},
      {0x2F, 0x75, "Help"},   {0x6A, 0x55, "*"},        {0x6B, 0x57, "+"},      {0x6C, 0x58, "Enter"},
      {0x6D, 0x56, "-"},      {0x6E, 0x63, "Decimal"},  {0x6F, 0x54, "/"},      {0x5B, 0x08, "Win"},
      {0x5C, 0x80, "Win"},    {0x5D, 0x65, "Apps"},     {0xA0, 0x02, "Shift"},  {0xA1, 0x20, "Shift"},
      {0xA2, 0x01, "Ctrl"},   {0xA3, 0x10, "Ctrl"},     {0xA4, 0x04, "Alt"},    {0xA5, 0x40, "Alt"},
      {0x10, 0x00, "NULL"},   {0x11, 0x00, "NULL"},     {0x12, 0x00, "NULL"},
  };
  std::set<std::uint32_t> seen;
  for (const Case& c : listed) {
    seen.insert(c.vk);
    const KeyUsage usage = VirtualKeyToUsage(c.vk);
    EXPECT_EQ(usage.code, c.code) << std::hex << c.vk;
    EXPECT_EQ(usage.name, c.name) << std::hex << c.vk;
  }
  for (std::uint32_t vk = 0x08; vk <= 0x2F; ++vk) {
    // Skipping the keys checked above leaves sixteen values, such as 0x0A and 0x2A.
    if (seen.count(vk)) continue;
    const KeyUsage usage = VirtualKeyToUsage(vk);
    EXPECT_EQ(usage.code, 0) << std::hex << vk;
    EXPECT_EQ(usage.name, "NULL") << std::hex << vk;
  }
}

}  // namespace
}  // namespace settings
