#pragma once
// The mouse's and the receiver's settings as a person reads them, taken from the images the
// way the window's pages take them (the fill steps), and changes to them made the way the
// pages make them: a button's code straight into the image, the DPI levels through the level
// rules of the sensitivity page, everything else through the collect steps before the write.
//
// A setting is written as one line, "KEY VALUE": the KEY names the setting ("dpi 1 2" is the
// second DPI level of profile 1), the VALUE is its value. The same lines are the arguments of
// `quillonctl set`, the lines of an exported settings file and what `diff` compares.

#include "quillon/device/ParameterImage.h"
#include "quillon/settings/LevelRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace device {

constexpr int kProfileCount = 2;
// The six buttons of the key page, by the names of their word pairs.
inline constexpr std::array<const char*, kVisibleButtons> kButtonNames{"left",    "right",   "middle",
                                                                        "cpi",     "forward", "back"};
inline constexpr std::array<int, 3> kRatesHz{125, 500, 1000};

struct ProfileSettings {
  std::array<std::uint32_t, kVisibleButtons> buttons{};
  std::array<int, 4> dpi{};  // ladder indexes
  settings::LevelState levels;  // which levels are on, which is current
};

struct TxSettings {
  std::array<ProfileSettings, kProfileCount> profiles;
  ReportRate rate = ReportRate::Hz125;
  std::optional<bool> light;  // none: the switch words hold a combination it does not know
};

struct RxSettings {
  std::string product;  // empty: none stored
  std::string web;
};

// What the pages show after filling from an image that passed the validity test.
TxSettings ReadTxSettings(const Image& tx);
RxSettings ReadRxSettings(const Image& rx);

int RateHz(ReportRate rate);

struct SettingLine {
  std::string key;
  std::string value;
  std::string Text() const { return key + ' ' + value; }
};
// Every setting, in an order in which they can be set again one after the other.
std::vector<SettingLine> TxSettingLines(const TxSettings& tx);
std::vector<SettingLine> RxSettingLines(const RxSettings& rx);

struct Change {
  enum class What { Button, Dpi, DpiOn, DpiCurrent, Rate, Light, Product, Web };
  What what = What::Rate;
  int profile = 0;  // 0 or 1
  int index = 0;    // button (0..5) or level (0..3)
  int number = 0;   // ladder index; 1 on, 0 off; rate in Hz
  std::uint32_t code = 0;
  std::string text;
  bool OnMouse() const { return what != What::Product && what != What::Web; }
};

// How many words a setting takes after its name (the last of them is the value); none for a
// name that is no setting.
std::optional<std::size_t> SettingWordCount(std::string_view name);
// The names, for the message that refuses another.
std::string SettingNames();

struct ParsedChange {
  std::optional<Change> change;
  std::string error;  // why not, with the allowed values
};
// `name` and its words (as many as SettingWordCount says).
ParsedChange ParseChange(std::string_view name, std::span<const std::string> words);

// The pages of one write: the settings read from the devices, the changes made to them in
// turn, then the collect steps that put them into the images.
class SettingsEdit {
public:
  SettingsEdit(TxSettings tx, RxSettings rx) : tx_(std::move(tx)), rx_(std::move(rx)) {}

  // Makes one change as a click on the window would; the error when the window would not let
  // it happen (a level whose box is disabled, level 1 off, a current level that is off).
  [[nodiscard]] std::optional<std::string> Make(const Change& change);

  bool TouchesTx() const { return touchedTx_; }
  bool TouchesRx() const { return touchedRx_; }
  // A report-rate or light change: the mouse write ends with the full commit.
  bool Reconfigure() const { return reconfigure_; }

  // Makes the changes in the mouse's image: the buttons changed, the DPI blocks of the
  // profiles changed, the report rate when it was set and the light switch. Nothing else in
  // the image changes.
  void ApplyToTx(Image& tx) const;
  // The receiver's image rebuilt from its two texts.
  void ApplyToRx(Image& rx) const;

  const TxSettings& Tx() const { return tx_; }
  const RxSettings& Rx() const { return rx_; }

private:
  TxSettings tx_;
  RxSettings rx_;
  std::array<std::array<bool, kVisibleButtons>, kProfileCount> buttonsChanged_{};
  std::array<bool, kProfileCount> dpiChanged_{};
  bool rateChanged_ = false;
  bool lightChanged_ = false;
  bool touchedTx_ = false;
  bool touchedRx_ = false;
  bool reconfigure_ = false;
};

}  // namespace device
