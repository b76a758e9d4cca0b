#include "quillon/device/ParameterImage.h"
#include "platform/sys/Utf8.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace device {
namespace {

// Nine buttons of two words each take words 12..29 and 35..52, so each run ends right before its
// profile's DPI block at 30 or 53. A tenth button would overlap the DPI words.
constexpr int kProfileOneButtons = 12;
constexpr int kProfileTwoButtons = 35;
constexpr int kProfileOneDpi = 30;
constexpr int kProfileTwoDpi = 53;

// In each code the low byte is the bitwise complement of the high byte, as in 0x02 and 0xFD.
constexpr std::uint16_t kRate1000 = 0x01FE;
constexpr std::uint16_t kRate500 = 0x02FD;
constexpr std::uint16_t kRate125 = 0x0AF5;

std::uint16_t Word(int high, int low) { return static_cast<std::uint16_t>((high & 0xFF) << 8 | (low & 0xFF)); }

Image MakeDefaultTx() {
  // Words not listed below stay 0. That includes the marker word 10, so an image holding just
  // these defaults still fails IsValidTx, and the breathing words 58..60, which ReadBreathing
  // takes as on.
  Image image{};
  constexpr std::pair<int, std::uint16_t> words[] = {
      {5, 0x5A00},  {9, 0x02FD},  {12, 0x0100}, {13, 0x0100}, {14, 0x0100}, {15, 0x0200}, {16, 0x0100}, {17, 0x0400},
      {18, 0x1000}, {20, 0x2000}, {21, 0x0100}, {22, 0x0100}, {23, 0x0101}, {30, 0x1133}, {31, 0x5577}, {32, 0x01FE},
      {33, 0x0404}, {35, 0x0100}, {36, 0x0100}, {37, 0x0100}, {38, 0x0200}, {39, 0x0100}, {40, 0x0400}, {41, 0x1000},
      {43, 0x0100}, {44, 0x1000}, {45, 0x0100}, {46, 0x0800}, {53, 0x1122}, {54, 0x4455}, {55, 0x01FE}, {56, 0x0426},
  };
  for (auto [index, value] : words) image[index] = value;
  return image;
}

// Packs one byte per character, two per word, earlier character high. Only the field's own
// words are touched: at the maximum length there is no room for the closing zero byte, and
// the header says how long the text is, so none is written (the words after the field
// belong to something else).
void PackText(Image& image, int firstWord, int lastWord, std::u16string_view units) {
  // "ABC" gives 0x4142 and then 0x43 in the high byte of the next word. Each step rewrites one
  // half of a word and keeps the other, so after an odd count the last low byte keeps what it held
  // before.
  for (std::size_t i = 0; i < units.size(); ++i) {
    const int index = firstWord + static_cast<int>(i / 2);
    if (index > lastWord) break;
    const auto byte = static_cast<std::uint16_t>(units[i] & 0xFF);
    image[index] =
        static_cast<std::uint16_t>(i % 2 == 0 ? (byte << 8) | (image[index] & 0x00FF) : (image[index] & 0xFF00) | byte);
  }
}

std::string UnpackText(const Image& image, int firstWord, int lastWord, int count) {
  std::string text;
  // The count comes from a header word that may hold anything: the field size caps it, and a
  // negative count makes the loop run zero times and gives an empty text.
  const int limit = std::min(count, (lastWord - firstWord + 1) * 2);
  for (int i = 0; i < limit; ++i) {
    const std::uint16_t word = image[firstWord + i / 2];
    const auto c = static_cast<std::uint8_t>(i % 2 == 0 ? word >> 8 : word & 0xFF);
    if (c == 0) break;
    sys::AppendUtf8(text, c);  // a stored byte is the character of that value
  }
  return text;
}

}  // namespace

std::optional<Profile> ProfileFromName(std::string_view name) {
  if (name == "KeySetting1") return Profile::One;
  if (name == "KeySetting2") return Profile::Two;
  return std::nullopt;
}

// Relies on the order of the Button enum: Back is 5, so in profile two its pair starts at 35 + 2 *
// 5 = 45 and covers words 45 and 46.
int ButtonWord(Profile profile, Button button) {
  const int base = profile == Profile::One ? kProfileOneButtons : kProfileTwoButtons;
  return base + 2 * static_cast<int>(button);
}

std::uint32_t ReadFunctionCode(const Image& image, int firstWord) {
  // The high word comes first, so 0x0100 followed by 0x0200 reads as 0x01000200. The word is
  // widened before the shift so that its top bit cannot run into a sign bit.
  return std::uint32_t{image[firstWord]} << 16 | image[firstWord + 1];
}

void WriteFunctionCode(Image& image, int firstWord, std::uint32_t code) {
  image[firstWord] = static_cast<std::uint16_t>(code >> 16);
  image[firstWord + 1] = static_cast<std::uint16_t>(code & 0xFFFF);
}

int DpiBlockWord(Profile profile) { return profile == Profile::One ? kProfileOneDpi : kProfileTwoDpi; }

std::array<std::uint16_t, 4> EncodeDpiBlock(const DpiBlock& block) {
  std::uint8_t bytes[7];
  // Index 3 becomes 0x33. The mask keeps the product within one byte.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>((block.levels[i] & 0x0F) * 0x11);
  bytes[4] = static_cast<std::uint8_t>(block.selected);
  bytes[5] = static_cast<std::uint8_t>(0xFF - block.selected);
  bytes[6] = static_cast<std::uint8_t>(block.enabledCount);
  // The check byte is the complement of the XOR of the seven bytes before it, so all eight XOR to
  // 0xFF. Levels 1, 3, 5, 7 with level 1 selected and 4 enabled give 11 33 55 77 01 FE 04, whose
  // XOR is 0xFB, so the check is 0x04 and the words are 0x1133, 0x5577, 0x01FE, 0x0404, as in the
  // default image.
  std::uint8_t check = 0;
  for (std::uint8_t b : bytes) check ^= b;
  check = static_cast<std::uint8_t>(~check);
  return {Word(bytes[0], bytes[1]), Word(bytes[2], bytes[3]), Word(bytes[4], bytes[5]), Word(bytes[6], check)};
}

DpiBlockView DecodeDpiBlock(const Image& image, Profile profile) {
  const int first = DpiBlockWord(profile);
  DpiBlockView view;
  // High and low nibble of each of the first two words, as the block is laid out
  // (L x 0x11 puts the index in both nibbles of its byte).
  const int nibbles[4] = {image[first] >> 12, image[first] & 0x0F, image[first + 1] >> 12, image[first + 1] & 0x0F};
  // A nibble can hold up to 15 but the ladder has eight entries, so larger values become 7 and
  // stay usable as an index.
  for (int i = 0; i < 4; ++i) view.levels[i] = std::clamp(nibbles[i], 0, 7);
  const int count = image[first + 3] >> 8;
  if (count >= 1 && count <= 4) view.enabledCount = count;
  const std::uint16_t selection = image[first + 2];
  for (int level = 0; level < 4; ++level) {
    // The third word must match both the level and its complement: 0x02FD selects level 2, while
    // 0x0200 matches none and leaves the selection empty.
    if (selection == Word(level, 0xFF - level)) view.selected = level;
  }
  return view;
}

std::uint16_t EncodeReportRate(ReportRate rate) {
  switch (rate) {
    case ReportRate::Hz1000: return kRate1000;
    case ReportRate::Hz500: return kRate500;
    case ReportRate::Hz125: return kRate125;
  }
  // Reached only by a value outside the enumerators; 125 Hz is also what DecodeReportRate falls
  // back to.
  return kRate125;
}

ReportRate DecodeReportRate(std::uint16_t word) {
  if (word == kRate1000) return ReportRate::Hz1000;
  if (word == kRate500) return ReportRate::Hz500;
  return ReportRate::Hz125;
}

void WriteBreathing(Image& image, bool on) {
  // ReadBreathing accepts the switch word only while these two are 0, so they are cleared
  // whichever way the switch goes.
  image[kTxBreathingWord1] = 0;
  image[kTxBreathingWord2] = 0;
  image[kTxBreathingSwitchWord] = on ? kBreathingOn : kBreathingOff;
}

std::optional<bool> ReadBreathing(const Image& image) {
  if (image[kTxBreathingWord1] != 0 || image[kTxBreathingWord2] != 0) return std::nullopt;
  if (image[kTxBreathingSwitchWord] == kBreathingOn) return true;
  if (image[kTxBreathingSwitchWord] == kBreathingOff) return false;
  return std::nullopt;
}

void BuildRxImage(Image& image, std::string_view productString, std::string_view webAddress) {
  // Clearing first removes the tail of a longer earlier text and leaves a zero header for an empty
  // one, which the read functions report as none. It also clears the marker word 31.
  image.fill(0);
  std::u16string product = sys::ToUtf16(productString);
  if (product.size() > kMaxProductChars) product.resize(kMaxProductChars);
  if (!product.empty()) {
    const int k = static_cast<int>(product.size());
    // The high byte is 2k + 2 and the low byte is 3: five characters give 0x0C03, and
    // ReadProductString gets back (12 - 2) / 2 = 5.
    image[kRxProductHeaderWord] = static_cast<std::uint16_t>((2 * k + 2) * 256 + 3);
    PackText(image, kRxProductFirstWord, kRxProductLastWord, product);
  }
  std::u16string address = sys::ToUtf16(webAddress);
  // 28 characters fill words 49..62, so word 63 stays 0 even for the longest address.
  if (address.size() > kMaxAddressChars) address.resize(kMaxAddressChars);
  if (!address.empty()) {
    const int m = static_cast<int>(address.size());
    // The high byte is the length plus 3 and the low byte its complement: ten characters give
    // 0x0DF2, and ReadWebAddress takes 13 - 3 = 10.
    image[kRxAddressHeaderWord] = Word(m + 3, (m + 3) ^ 0xFF);
    PackText(image, kRxAddressFirstWord, kRxAddressLastWord, address);
  }
}

std::optional<std::string> ReadProductString(const Image& image) {
  const std::uint16_t header = image[kRxProductHeaderWord];
  if (header == 0) return std::nullopt;
  const int count = ((header >> 8) - 2) / 2;
  return UnpackText(image, kRxProductFirstWord, kRxProductLastWord, count);
}

std::optional<std::string> ReadWebAddress(const Image& image) {
  const std::uint16_t header = image[kRxAddressHeaderWord];
  if (header == 0) return std::nullopt;
  const int count = (header >> 8) - 3;
  return UnpackText(image, kRxAddressFirstWord, kRxAddressLastWord, count);
}

const Image& DefaultTxImage() {
  static const Image image = MakeDefaultTx();
  return image;
}

const Image& DefaultRxImage() {
  static const Image image{};
  return image;
}

bool IsValidTx(const Image& image) { return image[kTxMarkerWord] == kTxMarker; }
bool IsValidRx(const Image& image) { return image[kRxMarkerWord] == kRxMarker; }

void CopyDefaults(Image& image, const Image& defaults) {
  // The end of the range is exclusive, so word 62 is the last one copied.
  std::copy(defaults.begin(), defaults.begin() + kLastDeviceWord, image.begin());
}

bool ApplyTxValidityTest(Image& image) {
  if (IsValidTx(image)) return false;
  // The defaults carry no marker, so the image still counts as invalid afterwards and a second
  // call would take the defaults again.
  CopyDefaults(image, DefaultTxImage());
  return true;
}

bool ApplyRxValidityTest(Image& image) {
  if (IsValidRx(image)) return false;
  CopyDefaults(image, DefaultRxImage());
  return true;
}

void StoreTxPageValues(Image& image, std::string_view profileName, const TxPageValues& values) {
  if (auto profile = ProfileFromName(profileName)) {
    DpiBlock block;
    block.levels = values.sliders;
    block.enabledCount = values.checkedLevels;
    // With no level selected yet, level 1 is stored: the block stays consistent with its
    // check byte and the device has a valid current level.
    block.selected = values.selectedLevel.value_or(0);
    const auto words = EncodeDpiBlock(block);
    std::copy(words.begin(), words.end(), image.begin() + DpiBlockWord(*profile));
  }
  if (values.rate) image[kTxReportRateWord] = EncodeReportRate(*values.rate);
  WriteBreathing(image, values.breathingOn);
}

TxFill ReadTxPageValues(const Image& image, std::string_view profileName) {
  TxFill fill;
  if (auto profile = ProfileFromName(profileName)) {
    std::array<std::uint32_t, kVisibleButtons> codes{};
    for (int i = 0; i < kVisibleButtons; ++i) {
      codes[i] = ReadFunctionCode(image, ButtonWord(*profile, static_cast<Button>(i)));
    }
    fill.buttons = codes;
    fill.dpi = DecodeDpiBlock(image, *profile);
  }
  fill.rate = DecodeReportRate(image[kTxReportRateWord]);
  fill.breathingOn = ReadBreathing(image);
  return fill;
}

}  // namespace device
