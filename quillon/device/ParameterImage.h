#pragma once
// The TX (mouse) and RX (receiver) parameter images: 64 device words plus one spare word
// that is never sent. This header is the word map shared with the firmware and the image
// text files, the codecs that turn plain page values into words and back, the validity
// markers and the default images.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace device {

constexpr int kImageWords = 65;  // words 0..63 and the spare word
using Image = std::array<std::uint16_t, kImageWords>;

// TX word map.
constexpr int kTxFirstWrittenWord = 9;
constexpr int kTxReportRateWord = 9;
constexpr int kTxMarkerWord = 10;
constexpr std::uint16_t kTxMarker = 0x5A3C;
constexpr int kTxBreathingWord1 = 58;
constexpr int kTxBreathingWord2 = 59;
constexpr int kTxBreathingSwitchWord = 60;
constexpr std::uint16_t kBreathingOn = 0x0000;
constexpr std::uint16_t kBreathingOff = 0x00FF;

// RX word map.
constexpr int kRxFirstWrittenWord = 31;
constexpr int kRxMarkerWord = 31;
constexpr std::uint16_t kRxMarker = 0x5A4D;
constexpr int kRxProductHeaderWord = 32;
constexpr int kRxProductFirstWord = 33;
constexpr int kRxProductLastWord = 47;
constexpr int kRxAddressHeaderWord = 48;
constexpr int kRxAddressFirstWord = 49;
constexpr int kRxAddressLastWord = 63;
constexpr int kMaxProductChars = 30;
constexpr int kMaxAddressChars = 28;

constexpr int kLastDeviceWord = 63;

// The two on-board profiles, selected on the pages by the profile name.
enum class Profile { One, Two };
std::optional<Profile> ProfileFromName(std::string_view name);  // "KeySetting1", "KeySetting2"

// Buttons in the order of their word pairs within a profile.
enum class Button { Left, Right, Middle, CpiSwitch, Forward, Back, Fire, ReportRate, Aim };
constexpr int kButtonCount = 9;
constexpr int kVisibleButtons = 6;               // left .. back, shown on the key page
int ButtonWord(Profile profile, Button button);  // the first word of the pair
std::uint32_t ReadFunctionCode(const Image& image, int firstWord);
void WriteFunctionCode(Image& image, int firstWord, std::uint32_t code);

// DPI: ladder indexes 0..7 for the four levels, the selected level 0..3 and the number of
// enabled levels 1..4.
inline constexpr std::array<int, 8> kDpiLadder{250, 500, 1000, 1250, 1500, 2000, 2500, 3000};
int DpiBlockWord(Profile profile);  // 30 or 53
struct DpiBlock {
  std::array<int, 4> levels{};
  int selected = 0;
  int enabledCount = 4;
};
std::array<std::uint16_t, 4> EncodeDpiBlock(const DpiBlock& block);
// What a fill takes from a block: levels clamped to the ladder; the count only when it is
// 1..4 and the selection only when the third word is one of its four valid forms.
struct DpiBlockView {
  std::array<int, 4> levels{};
  std::optional<int> enabledCount;
  std::optional<int> selected;
};
DpiBlockView DecodeDpiBlock(const Image& image, Profile profile);

enum class ReportRate { Hz1000, Hz500, Hz125 };
std::uint16_t EncodeReportRate(ReportRate rate);
ReportRate DecodeReportRate(std::uint16_t word);  // unknown codes read as 125 Hz

void WriteBreathing(Image& image, bool on);
std::optional<bool> ReadBreathing(const Image& image);  // none for any other combination

// The RX collect: clears all 65 words and stores the product string and the web address.
// Texts are UTF-8; each UTF-16 code unit is stored as its low byte; texts longer than the
// field are cut to 30 and 28 characters.
void BuildRxImage(Image& image, std::string_view productString, std::string_view webAddress);
// The RX fill: none when the header word is 0 (the field then keeps its text).
std::optional<std::string> ReadProductString(const Image& image);
std::optional<std::string> ReadWebAddress(const Image& image);

const Image& DefaultTxImage();
const Image& DefaultRxImage();
bool IsValidTx(const Image& image);
bool IsValidRx(const Image& image);
// The validity test after a read: an image without its marker gets the defaults in words
// 0..62 (word 63 and the spare keep their values). True when the defaults were taken.
bool ApplyTxValidityTest(Image& image);
bool ApplyRxValidityTest(Image& image);
void CopyDefaults(Image& image, const Image& defaults);  // words 0..62

// The page values behind the pages' TX collect and fill steps, as plain values: stored into an
// image's words (the DPI block of the named profile, word 9 when a rate is given, the light)
// and read out of them.
struct TxPageValues {
  std::array<int, 4> sliders{};      // ladder indexes
  int checkedLevels = 4;             // level box 1 is always checked
  std::optional<int> selectedLevel;  // none before any fill selected one
  std::optional<ReportRate> rate;    // none: no radio checked
  bool breathingOn = true;
};
void StoreTxPageValues(Image& image, std::string_view profileName, const TxPageValues& values);

struct TxFill {
  std::optional<std::array<std::uint32_t, kVisibleButtons>> buttons;  // none: unknown profile
  std::optional<DpiBlockView> dpi;
  ReportRate rate = ReportRate::Hz125;
  std::optional<bool> breathingOn;
};
TxFill ReadTxPageValues(const Image& image, std::string_view profileName);

}  // namespace device
