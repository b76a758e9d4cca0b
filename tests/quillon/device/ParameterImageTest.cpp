/*
 * Pins down, word by word, how mouse (TX) and receiver (RX) settings are packed into images of
 * 16-bit words and read back. The tests build an image with the encoders or by hand, then compare
 * single words or decoded values, including the results for malformed words. Two profiles have
 * their own DPI blocks and button codes, while the report rate, breathing and marker words lie
 * outside those blocks. Exact word numbers and values matter here, because an image is the form in
 * which settings are exchanged with the device.
 */
#include "quillon/device/ParameterImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace device {
namespace {

using ::testing::ElementsAre;

// Copies four consecutive words. The DPI blocks start at word 30 for profile one and word 53 for
// profile two.
std::array<std::uint16_t, 4> Block(const Image& image, int first) {
  return {image[first], image[first + 1], image[first + 2], image[first + 3]};
}

TEST(DpiBlock, EncodesLevelsSelectionCountAndCheckByte) {
  // Each level fills both nibbles of a byte (3 gives 0x33), and the selection, counted from 0, is
  // followed by its complement (1 gives 0x01FE). The last word holds the count and a check byte
  // that equals the XOR of the level bytes and the count: 0x11 ^ 0x33 ^ 0x55 ^ 0x77 ^ 0x04 = 0x04.
  EXPECT_THAT(EncodeDpiBlock({{1, 3, 5, 7}, 1, 4}), ElementsAre(0x1133, 0x5577, 0x01FE, 0x0404));
  EXPECT_THAT(EncodeDpiBlock({{1, 2, 4, 5}, 0, 2}), ElementsAre(0x1122, 0x4455, 0x00FF, 0x0220));
  // The default image's blocks are consistent with the encoder.
  EXPECT_EQ(Block(DefaultTxImage(), 30), EncodeDpiBlock({{1, 3, 5, 7}, 1, 4}));
  EXPECT_EQ(Block(DefaultTxImage(), 53), EncodeDpiBlock({{1, 2, 4, 5}, 1, 4}));
}

TEST(DpiBlock, CollectWritesOnlyTheNamedProfile) {
  // Here the count comes before the selection, the reverse of the encoder's argument: two levels
  // enabled, the first selected.
  TxPageValues values{{1, 2, 4, 5}, 2, 0, ReportRate::Hz1000, true};
  Image image = DefaultTxImage();
  StoreTxPageValues(image, "KeySetting2", values);
  EXPECT_THAT(Block(image, 53), ElementsAre(0x1122, 0x4455, 0x00FF, 0x0220));
  EXPECT_EQ(Block(image, 30), Block(DefaultTxImage(), 30));
  EXPECT_EQ(image[9], 0x01FE);

  Image other = DefaultTxImage();
  StoreTxPageValues(other, "KeySetting1", {{7, 7, 7, 7}, 4, 3, std::nullopt, false});
  EXPECT_EQ(Block(other, 53), Block(DefaultTxImage(), 53));
  EXPECT_EQ(other[9], DefaultTxImage()[9]);  // no rate radio checked: word 9 stays
  // Breathing switched off is stored as 0x00FF in word 60.
  EXPECT_THAT(std::vector<int>(other.begin() + 58, other.begin() + 61), ElementsAre(0, 0, 0x00FF));

  // A name that matches neither profile must leave both DPI blocks alone.
  Image unknown = DefaultTxImage();
  StoreTxPageValues(unknown, "KeySetting3", values);
  EXPECT_EQ(Block(unknown, 30), Block(DefaultTxImage(), 30));
  EXPECT_EQ(Block(unknown, 53), Block(DefaultTxImage(), 53));
}

TEST(DpiBlock, CollectWithoutASelectedLevelStoresLevelOneConsistently) {
  Image image{};
  StoreTxPageValues(image, "KeySetting1", {{1, 3, 5, 7}, 4, std::nullopt, ReportRate::Hz500, true});
  // A missing selection becomes index 0 with its complement, 0x00FF, so the block still decodes.
  EXPECT_EQ(Block(image, 30), EncodeDpiBlock({{1, 3, 5, 7}, 0, 4}));
}

TEST(DpiBlock, FillClampsLevelsAndTakesOnlyValidCountAndSelection) {
  Image image{};
  image[30] = 0x1F9A;  // high nibble 1, low nibble A (beyond the ladder)
  image[31] = 0x0304;
  image[32] = 0x03FC;
  image[33] = 0x0200;
  DpiBlockView view = DecodeDpiBlock(image, Profile::One);
  // Each level comes from the outer nibbles of its word: 0x1F9A gives 1 and A, and A is clamped to
  // 7; 0x0304 gives 0 and 4. The count is accepted although the check byte is 0.
  EXPECT_THAT(view.levels, ElementsAre(1, 7, 0, 4));
  EXPECT_EQ(view.enabledCount, 2);
  EXPECT_EQ(view.selected, 3);

  // The complement of 0x02 is 0xFD, so this pair does not match.
  image[32] = 0x02FE;  // not a valid selection word
  image[33] = 0x0500;  // not a valid count
  view = DecodeDpiBlock(image, Profile::One);
  EXPECT_FALSE(view.selected);
  EXPECT_FALSE(view.enabledCount);
}

TEST(ReportRate, WordsAndTheFallbackToTheLowestRate) {
  EXPECT_EQ(EncodeReportRate(ReportRate::Hz1000), 0x01FE);
  EXPECT_EQ(EncodeReportRate(ReportRate::Hz500), 0x02FD);
  // The high byte is a code, not the period in milliseconds: 125 Hz would be 8 ms, but 0x0A is
  // stored, again followed by its complement.
  EXPECT_EQ(EncodeReportRate(ReportRate::Hz125), 0x0AF5);
  EXPECT_EQ(DecodeReportRate(0x01FE), ReportRate::Hz1000);
  EXPECT_EQ(DecodeReportRate(0x02FD), ReportRate::Hz500);
  EXPECT_EQ(DecodeReportRate(0x1234), ReportRate::Hz125);
}

TEST(Breathing, SwitchWordsAndUnknownCombinations) {
  Image image{};
  image[60] = 0x00FF;
  // Compares with a held false, meaning off. The EXPECT_FALSE checks further down instead expect
  // no value at all, for word pairs that mean neither on nor off.
  EXPECT_EQ(ReadBreathing(image), false);
  image[60] = 0;
  EXPECT_EQ(ReadBreathing(image), true);
  image[59] = 1;
  EXPECT_FALSE(ReadBreathing(image));
  image[60] = 0x0012;
  image[59] = 0;
  EXPECT_FALSE(ReadBreathing(image));
}

TEST(FunctionCodes, PairsAreHighHalfFirstAtTheProfileOffsets) {
  Image image{};
  WriteFunctionCode(image, ButtonWord(Profile::One, Button::Forward), 0x02010600);
  EXPECT_EQ(image[20], 0x0201);
  EXPECT_EQ(image[21], 0x0600);
  EXPECT_EQ(ButtonWord(Profile::Two, Button::Left), 35);
  // Button codes take two words each, so Aim lies eight codes after Left: 35 + 2 * 8 = 51.
  EXPECT_EQ(ButtonWord(Profile::Two, Button::Aim), 51);
  EXPECT_EQ(ReadFunctionCode(DefaultTxImage(), ButtonWord(Profile::One, Button::Back)), 0x01000101u);
  TxFill fill = ReadTxPageValues(DefaultTxImage(), "KeySetting1");
  ASSERT_TRUE(fill.buttons);
  // The six codes are the word pairs 12 to 23 of the default image; the fifth, from words 20 and
  // 21, is Forward.
  EXPECT_THAT(*fill.buttons, ElementsAre(0x01000100u, 0x01000200u, 0x01000400u, 0x10000000u, 0x20000100u, 0x01000101u));
  EXPECT_FALSE(ReadTxPageValues(DefaultTxImage(), "").buttons);
}

struct TextCase {
  std::string product;
  std::string address;
  std::vector<std::pair<int, std::uint16_t>> words;
};

// Instantiated tests run under the name Examples/RxStrings, which keeps them apart from the plain
// RxStrings tests below.
class RxStrings : public ::testing::TestWithParam<TextCase> {};

TEST_P(RxStrings, PackTwoCharactersPerWordWithAClosingZero) {
  const TextCase& c = GetParam();
  Image image;
  // A non-zero filling shows that the zeros expected below were really written.
  image.fill(0x7777);
  BuildRxImage(image, c.product, c.address);
  for (auto [index, value] : c.words) EXPECT_EQ(image[index], value) << "word " << index;
}

// The product header's high byte is twice the length plus 2, so "ABC" gives 8 and 29 characters
// give 0x3C. The address header holds the length plus 3 and its complement: "abcde" gives 0x08F7.
// An empty text gets a zero header, and an odd last character sits in the high byte.
INSTANTIATE_TEST_SUITE_P(
    Examples, RxStrings,
    ::testing::Values(TextCase{"AB", "", {{32, 0x0603}, {33, 0x4142}, {34, 0}, {48, 0}}},
                      TextCase{"ABC", "", {{32, 0x0803}, {33, 0x4142}, {34, 0x4300}}},
                      TextCase{"A", "", {{32, 0x0403}, {33, 0x4100}}},
                      TextCase{"", "abcde", {{32, 0}, {48, 0x08F7}, {49, 0x6162}, {50, 0x6364}, {51, 0x6500}}},
                      TextCase{std::string(29, 'x'), "", {{32, 0x3C03}, {46, 0x7878}, {47, 0x7800}, {48, 0}}},
                      TextCase{"", std::string(27, 'y'), {{48, 0x1EE1}, {62, 0x7900}, {63, 0}}},
                      TextCase{"", "", {{31, 0}, {32, 0}, {48, 0}, {64, 0}}}));

TEST(RxStrings, TextsOfTheMaximumLengthKeepEveryCharacterAndTouchNoOtherWord) {
  const std::string product = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";  // 30
  const std::string address = "www.example.com/abcdefghijkl";    // 28
  ASSERT_EQ(product.size(), 30u);
  ASSERT_EQ(address.size(), 28u);
  Image image{};
  BuildRxImage(image, product, address);
  EXPECT_EQ(image[32], 0x3E03);
  EXPECT_EQ(image[33], 0x4142);  // the first two characters, not a fixed 0x4003
  // Thirty characters fill words 33 to 47, leaving no room for a closing zero before the address
  // header.
  EXPECT_EQ(image[47], 0x6364);
  EXPECT_EQ(image[48], 0x1FE0);  // the address header, not a closing zero
  EXPECT_EQ(image[49], 0x7777);  // "ww"
  EXPECT_EQ(image[62], 0x6B6C);
  EXPECT_EQ(image[63], 0);
  EXPECT_EQ(ReadProductString(image), product);
  EXPECT_EQ(ReadWebAddress(image), address);

  // Longer texts are cut to the field.
  Image cut{};
  BuildRxImage(cut, product + "XYZ", address + "mno");
  EXPECT_EQ(cut, image);
}

TEST(RxStrings, FillReadsTheHeaderCountAndNeverPastTheField) {
  Image image{};
  BuildRxImage(image, "Receiver", "abcde");
  EXPECT_EQ(ReadProductString(image), "Receiver");
  EXPECT_EQ(ReadWebAddress(image), "abcde");

  Image empty{};
  EXPECT_FALSE(ReadProductString(empty));
  EXPECT_FALSE(ReadWebAddress(empty));

  Image huge{};
  huge[32] = 0xFF03;
  huge[48] = 0xFF00;
  for (int i = 33; i < 64; ++i) huge[i] = 0x4141;
  // The loop has just overwritten this header with text, so it is set again.
  huge[48] = 0xFF00;
  // The header claims (0xFF - 2) / 2 = 126 characters, but reading stops at the field's 30.
  EXPECT_EQ(ReadProductString(huge), std::string(30, 'A'));
  EXPECT_EQ(ReadWebAddress(huge), std::string(30, 'A'));

  // Characters above ASCII are the low bytes of their code units.
  Image latin{};
  BuildRxImage(latin, "é", "");
  // é is U+00E9, so it takes one character slot, the high byte 0xE9.
  EXPECT_EQ(latin[33], 0xE900);
  EXPECT_EQ(ReadProductString(latin), "é");
}

TEST(Validity, MissingMarkerTakesTheDefaultsButKeepsWordSixtyThree) {
  Image image;
  image.fill(0xFFFF);
  // True means the defaults were taken. They hold 0 in marker word 10, so the image keeps failing
  // this test until a marker is stored.
  EXPECT_TRUE(ApplyTxValidityTest(image));
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 63, DefaultTxImage().begin()));
  EXPECT_EQ(image[63], 0xFFFF);

  Image valid{};
  valid[10] = 0x5A3C;
  valid[9] = 0x01FE;
  EXPECT_FALSE(ApplyTxValidityTest(valid));
  EXPECT_EQ(valid[9], 0x01FE);

  Image rx;
  rx.fill(0x1111);
  EXPECT_TRUE(ApplyRxValidityTest(rx));
  EXPECT_EQ(rx[62], 0);
  EXPECT_EQ(rx[63], 0x1111);
  rx[31] = 0x5A4D;
  EXPECT_FALSE(ApplyRxValidityTest(rx));
}

// The factory image word by word, written out from the device's documentation: every word
// not listed is zero (the marker word 10 too), the RX image is all zero.
TEST(Defaults, TheDefaultImagesWordByWord) {
  const std::map<int, std::uint16_t> tx = {
      {5, 0x5A00},  {9, 0x02FD},  {12, 0x0100}, {13, 0x0100}, {14, 0x0100}, {15, 0x0200}, {16, 0x0100}, {17, 0x0400},
      {18, 0x1000}, {20, 0x2000}, {21, 0x0100}, {22, 0x0100}, {23, 0x0101}, {30, 0x1133}, {31, 0x5577}, {32, 0x01FE},
      {33, 0x0404}, {35, 0x0100}, {36, 0x0100}, {37, 0x0100}, {38, 0x0200}, {39, 0x0100}, {40, 0x0400}, {41, 0x1000},
      {43, 0x0100}, {44, 0x1000}, {45, 0x0100}, {46, 0x0800}, {53, 0x1122}, {54, 0x4455}, {55, 0x01FE}, {56, 0x0426},
  };
  const Image image = DefaultTxImage();
  for (int w = 0; w < static_cast<int>(image.size()); ++w) {
    // Looks the word up without inserting, so an unlisted word is compared with 0 rather than
    // skipped.
    const auto listed = tx.find(w);
    EXPECT_EQ(image[w], listed == tx.end() ? 0 : listed->second) << "word " << w;
  }
  const Image rx = DefaultRxImage();
  EXPECT_TRUE(std::all_of(rx.begin(), rx.end(), [](std::uint16_t w) { return w == 0; }));
}

}  // namespace
}  // namespace device
