/*
 * Turns the parameter images of mouse and receiver into readable settings and puts changed
 * settings back. Reading goes from an image through the page fill step to a settings struct and on
 * to KEY VALUE lines. Writing starts at ParseChange, which checks the words alone and yields a
 * Change; SettingsEdit::Make tries it against the settings read, and ApplyToTx and ApplyToRx put
 * the outcome into images. Make records in flags what was set and ApplyToTx goes by them, so the
 * changes have to be made before the images are filled.
 */
#include "quillon/ctl/MouseSettings.h"

#include "platform/sys/Text.h"
#include "platform/sys/Utf8.h"
#include "quillon/ctl/FunctionNames.h"

#include <algorithm>

namespace device {
namespace {

constexpr std::string_view kProfileNames[kProfileCount] = {"KeySetting1", "KeySetting2"};

struct Setting {
  std::string_view name;
  Change::What what;
  std::size_t words;  // after the name; the last is the value
};
// ParseChange takes a row with more than one word as starting with a profile number, so a new
// setting of several words has to begin with one. "dpi 1 2 VALUE" has three words after its name,
// "dpi-current 1 2" two, "rate 500" one.
constexpr Setting kSettings[] = {
    {"button", Change::What::Button, 3},     {"dpi", Change::What::Dpi, 3},
    {"dpi-on", Change::What::DpiOn, 3},      {"dpi-current", Change::What::DpiCurrent, 2},
    {"rate", Change::What::Rate, 1},         {"light", Change::What::Light, 1},
    {"product", Change::What::Product, 1},   {"web", Change::What::Web, 1},
};

std::string OnOff(bool on) { return on ? "on" : "off"; }

std::string LadderText() {
  std::string text;
  for (int dpi : kDpiLadder) text += (text.empty() ? "" : ", ") + std::to_string(dpi);
  return text;
}

std::optional<int> Ranged(std::string_view text, int low, int high) {
  return sys::ParseNumber<int>(text, sys::NumberBase::kDecimal, low, high);
}

// The receiver keeps one byte per character: what is not Latin-1 cannot be stored.
std::optional<std::string> CheckText(std::string_view what, std::string_view text, int maxChars) {
  // Decoded before counting, since the limit is in characters and not in UTF-8 bytes: "é" is two
  // bytes here but one character, U+00E9.
  const std::u32string chars = sys::DecodeUtf8(text);
  if (chars.size() > static_cast<std::size_t>(maxChars)) {
    return std::string(what) + " takes at most " + std::to_string(maxChars) + " characters, not " +
           std::to_string(chars.size());
  }
  for (char32_t c : chars) {
    // A control character would break the line of a settings file and command a terminal.
    if (sys::IsControlCharacter(c) || c > 0xFF) {
      return std::string(what) + " takes printable Latin-1 characters only (U+0020..U+007E, U+00A0..U+00FF)";
    }
  }
  return std::nullopt;
}

ParsedChange Refuse(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

TxSettings ReadTxSettings(const Image& tx) {
  TxSettings settings;
  for (int p = 0; p < kProfileCount; ++p) {
    const TxFill fill = ReadTxPageValues(tx, kProfileNames[p]);
    ProfileSettings& profile = settings.profiles[static_cast<std::size_t>(p)];
    profile.buttons = *fill.buttons;
    profile.dpi = fill.dpi->levels;
    // The page's boxes start unchecked; a block without a valid count or level leaves them so.
    profile.levels = settings::LevelsAfterFill(settings::LevelState{}, *fill.dpi);
  }
  const TxFill common = ReadTxPageValues(tx, "");  // the report rate and the light belong to no profile
  settings.rate = common.rate;
  settings.light = common.breathingOn;
  return settings;
}

RxSettings ReadRxSettings(const Image& rx) {
  return {ReadProductString(rx).value_or(std::string()), ReadWebAddress(rx).value_or(std::string())};
}

int RateHz(ReportRate rate) {
  switch (rate) {
    case ReportRate::Hz1000: return 1000;
    case ReportRate::Hz500: return 500;
    case ReportRate::Hz125: return 125;
  }
  return 125;
}

// The keys are the words ParseChange takes, with profile and level counted from 1. Within a
// profile the dpi-on lines come before dpi-current, because Make refuses a current level that is
// off.
std::vector<SettingLine> TxSettingLines(const TxSettings& tx) {
  std::vector<SettingLine> lines;
  lines.push_back({"rate", std::to_string(RateHz(tx.rate))});
  if (tx.light) lines.push_back({"light", OnOff(*tx.light)});
  for (int p = 0; p < kProfileCount; ++p) {
    const ProfileSettings& profile = tx.profiles[static_cast<std::size_t>(p)];
    const std::string number = std::to_string(p + 1);
    for (std::size_t b = 0; b < kVisibleButtons; ++b) {
      lines.push_back({"button " + number + ' ' + kButtonNames[b], FunctionWord(profile.buttons[b])});
    }
    for (std::size_t l = 0; l < 4; ++l) {
      lines.push_back({"dpi " + number + ' ' + std::to_string(l + 1), std::to_string(kDpiLadder[profile.dpi[l]])});
    }
    // Upwards, so that each level's box is usable when its line is set again.
    for (std::size_t l = 1; l < 4; ++l) {
      // Level 1 has no line: the loop starts at index 1, as Make does not let level 1 be switched
      // off.
      lines.push_back({"dpi-on " + number + ' ' + std::to_string(l + 1), OnOff(profile.levels.checked[l])});
    }
    // selected counts from 0, so 2 is written as 3; with no level selected the line says 1.
    lines.push_back({"dpi-current " + number, std::to_string(profile.levels.selected.value_or(0) + 1)});
  }
  return lines;
}

std::vector<SettingLine> RxSettingLines(const RxSettings& rx) {
  return {{"product", rx.product}, {"web", rx.web}};
}

std::optional<std::size_t> SettingWordCount(std::string_view name) {
  for (const Setting& s : kSettings) {
    if (s.name == name) return s.words;
  }
  return std::nullopt;
}

std::string SettingNames() {
  std::string text;
  for (const Setting& s : kSettings) text += std::string(text.empty() ? "" : ", ") + std::string(s.name);
  return text;
}

// Checks the words by themselves, without any device state; whether a level may be switched or
// chosen is left to Make. Numbers become zero-based: "button 2 cpi" with a function gives profile
// 1, index 3 and the function's code.
ParsedChange ParseChange(std::string_view name, std::span<const std::string> words) {
  const auto setting = std::find_if(std::begin(kSettings), std::end(kSettings),
                                    [&](const Setting& s) { return s.name == name; });
  if (setting == std::end(kSettings)) return Refuse("unknown setting '" + std::string(name) + "' (" + SettingNames() + ")");
  // The code below indexes words by the count in the table, so this test has to come first; it
  // also guarantees the one word that words.back() needs.
  if (words.size() != setting->words) {
    return Refuse(std::string(name) + " takes " + std::to_string(setting->words) + " value(s), not " +
                  std::to_string(words.size()));
  }
  Change change;
  change.what = setting->what;
  std::size_t next = 0;
  if (setting->words > 1) {  // every setting with more than its value names a profile first
    // Leaves next at 1, on the button or level word; for a setting of one word it stays 0.
    const auto profile = Ranged(words[next++], 1, kProfileCount);
    if (!profile) return Refuse("profile '" + words[0] + "' is not 1 or 2");
    change.profile = *profile - 1;
  }
  const std::string& value = words.back();
  switch (change.what) {
    case Change::What::Button: {
      // The names are char pointers but the word is a std::string, so find compares the characters
      // and not the addresses.
      const auto at = std::find(kButtonNames.begin(), kButtonNames.end(), words[next]);
      if (at == kButtonNames.end()) {
        return Refuse("button '" + words[next] + "' is none of left, right, middle, cpi, forward, back");
      }
      change.index = static_cast<int>(at - kButtonNames.begin());
      const auto code = ParseFunctionWord(value);
      if (!code) return Refuse("unknown function '" + value + "'; functions: " + FunctionVocabulary());
      change.code = *code;
      break;
    }
    case Change::What::Dpi:
    case Change::What::DpiOn:
    case Change::What::DpiCurrent: {
      const std::string& levelText = change.what == Change::What::DpiCurrent ? value : words[next];
      const auto level = Ranged(levelText, 1, 4);
      if (!level) return Refuse("level '" + levelText + "' is not 1..4");
      change.index = *level - 1;
      if (change.what == Change::What::Dpi) {
        const auto dpi = Ranged(value, 0, 1 << 20);
        // A value that gives no number is mapped to end() too, so one refusal covers it and a
        // number that is not on the ladder.
        const auto at = dpi ? std::find(kDpiLadder.begin(), kDpiLadder.end(), *dpi) : kDpiLadder.end();
        if (at == kDpiLadder.end()) return Refuse("DPI '" + value + "' is none of " + LadderText());
        // Stored as the position on the ladder, the form ProfileSettings::dpi uses: the third
        // entry gives 2.
        change.number = static_cast<int>(at - kDpiLadder.begin());
      } else if (change.what == Change::What::DpiOn) {
        if (value != "on" && value != "off") return Refuse("dpi-on takes on or off, not '" + value + "'");
        change.number = value == "on";
      }
      break;
    }
    case Change::What::Rate: {
      const auto hz = Ranged(value, 0, 1 << 20);
      if (!hz || std::find(kRatesHz.begin(), kRatesHz.end(), *hz) == kRatesHz.end()) {
        return Refuse("report rate '" + value + "' is none of 125, 500, 1000");
      }
      change.number = *hz;
      break;
    }
    case Change::What::Light:
      if (value != "on" && value != "off") return Refuse("light takes on or off, not '" + value + "'");
      change.number = value == "on";
      break;
    case Change::What::Product:
    case Change::What::Web: {
      const bool product = change.what == Change::What::Product;
      if (auto error = CheckText(product ? "the product string" : "the web address", value,
                                 product ? kMaxProductChars : kMaxAddressChars)) {
        return Refuse(*error);
      }
      change.text = value;
      break;
    }
  }
  return {change, {}};
}

// A refusal returns before anything is altered, so the edit stays as the earlier changes left it.
// profile and index serve as array positions without another test: they must lie in the ranges
// ParseChange gives. Changes that belong to no profile carry 0 in both.
std::optional<std::string> SettingsEdit::Make(const Change& c) {
  ProfileSettings& profile = tx_.profiles[static_cast<std::size_t>(c.profile)];
  const auto index = static_cast<std::size_t>(c.index);
  const std::string where = "profile " + std::to_string(c.profile + 1) + " level " + std::to_string(c.index + 1);
  switch (c.what) {
    case Change::What::Button:
      profile.buttons[index] = c.code;
      buttonsChanged_[static_cast<std::size_t>(c.profile)][index] = true;
      break;
    case Change::What::Dpi:
      profile.dpi[index] = c.number;
      dpiChanged_[static_cast<std::size_t>(c.profile)] = true;
      break;
    case Change::What::DpiOn: {
      if (profile.levels.checked[index] != (c.number == 1)) {
        if (c.index == 0) return where + " cannot be switched off";
        // index is at least 1 here, since level 1 has returned above. For "dpi-on 1 3 on" index is
        // 2: checked[1], the box of level 2, must be on, and c.index, also 2, names that lower
        // level in the message.
        if (c.number == 1 && !profile.levels.checked[index - 1]) {
          return where + " can be switched on only after level " + std::to_string(c.index);
        }
        // The box inverts its own check, then the page's rules run.
        settings::LevelState state = profile.levels;
        state.checked[index] = c.number == 1;
        profile.levels = settings::AfterLevelBoxClick(state, c.index);
      }
      // Set even when the box already had the wanted state, so the profile's block is still
      // collected.
      dpiChanged_[static_cast<std::size_t>(c.profile)] = true;
      break;
    }
    case Change::What::DpiCurrent:
      // The group box of a level that is off is disabled.
      if (!profile.levels.checked[index]) return where + " is off and cannot be the current level";
      profile.levels.selected = c.index;
      dpiChanged_[static_cast<std::size_t>(c.profile)] = true;
      break;
    case Change::What::Rate:
      // ParseChange lets only 125, 500 and 1000 through, so the last branch stands for 125.
      tx_.rate = c.number == 1000 ? ReportRate::Hz1000 : c.number == 500 ? ReportRate::Hz500 : ReportRate::Hz125;
      rateChanged_ = true;
      reconfigure_ = true;
      break;
    case Change::What::Light:
      tx_.light = c.number == 1;
      lightChanged_ = true;
      reconfigure_ = true;
      break;
    case Change::What::Product: rx_.product = c.text; break;
    case Change::What::Web: rx_.web = c.text; break;
  }
  (c.OnMouse() ? touchedTx_ : touchedRx_) = true;
  return std::nullopt;
}

void SettingsEdit::ApplyToTx(Image& tx) const {
  for (int p = 0; p < kProfileCount; ++p) {
    const ProfileSettings& profile = tx_.profiles[static_cast<std::size_t>(p)];
    for (std::size_t b = 0; b < kVisibleButtons; ++b) {
      if (buttonsChanged_[static_cast<std::size_t>(p)][b]) {
        WriteFunctionCode(tx, ButtonWord(p == 0 ? Profile::One : Profile::Two, static_cast<Button>(b)), profile.buttons[b]);
      }
    }
  }
  // Taken before the store below overwrites them. The copy back at the end writes three words in a
  // row from kTxBreathingWord1, so it relies on these indexes being consecutive and in this order.
  const std::array<std::uint16_t, 3> light{tx[kTxBreathingWord1], tx[kTxBreathingWord2], tx[kTxBreathingSwitchWord]};
  TxPageValues values;
  if (rateChanged_) values.rate = tx_.rate;  // otherwise as if no rate were checked: word 9 stays
  // An unknown light goes in as on; the copy back at the end then undoes what that wrote.
  values.breathingOn = tx_.light.value_or(true);
  bool collected = false;
  for (int p = 0; p < kProfileCount; ++p) {
    if (!dpiChanged_[static_cast<std::size_t>(p)]) continue;
    const ProfileSettings& profile = tx_.profiles[static_cast<std::size_t>(p)];
    // values is reused between profiles: the DPI fields are replaced here while rate and light
    // stay the same for each store.
    values.sliders = profile.dpi;
    // The store takes the number of levels that are on, not which ones: boxes on, on, on, off give
    // 3.
    values.checkedLevels = static_cast<int>(std::count(profile.levels.checked.begin(), profile.levels.checked.end(), true));
    values.selectedLevel = profile.levels.selected;
    ::device::StoreTxPageValues(tx, kProfileNames[p], values);
    collected = true;
  }
  if (!collected) ::device::StoreTxPageValues(tx, "", values);  // no profile: word 9 and the light only
  // Switch words the page could not show stay as the mouse has them unless the light was set.
  if (!tx_.light) std::copy(light.begin(), light.end(), tx.begin() + kTxBreathingWord1);
}

// A text that was not changed is still the one passed in at construction, so it survives the
// rebuild.
void SettingsEdit::ApplyToRx(Image& rx) const { BuildRxImage(rx, rx_.product, rx_.web); }

}  // namespace device
