/*
 * Pins three lookups behind the mouse's button assignments: a 32-bit function code to its caption,
 * a menu command to its table entry, and a Windows virtual key to the code and name it is captured
 * as. The parameterised cases feed single codes to the decoder; a menu test then runs the table's
 * own codes through the same decoder and compares the result with the table's text. The tests
 * share no state, so their order does not matter.
 */
#include "quillon/pages/ButtonFunctions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pages {
namespace {

struct DecodeCase {
  std::uint32_t code;
  std::string caption;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheCaption) { EXPECT_EQ(DecodeFunction(GetParam().code), GetParam().caption); }

// The top byte picks the kind of function, and the rest is read by kind. In 0x02031E00 the 03 is
// Ctrl (01) plus Shift (02) and 1E is the key 1; without a modifier the plus sign stays, so
// 0x02000400 gives "+A". A 04 code holds its usage low byte first: 0x04022302 is 0x0223, and the
// swapped 0x04020223 has no caption.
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
  // Checked both ways: an id listed here must decode to something other than its menu text, and an
  // id left out must match it exactly.
  const std::set<int> differing = {32830, 32831, 32845, 32856, 32855, 32858, 32859,
                                   32860, 32861, 32862, 32863, 32864, 32847, kButtonOffCommand};
  for (const MenuFunction& f : MenuFunctions()) {
    if (f.combination) continue;
    const std::string caption = DecodeFunction(f.code);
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
  // The last row gives the same result as 0x41, so the bits above the low byte of the key value do
  // not count.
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

}  // namespace
}  // namespace pages
