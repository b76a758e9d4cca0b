/*
 * Renders a settings block for reading, either as plain text lines or as a JSON document, and
 * changes nothing in it. Both forms walk the profiles in order, skip those the caller did not ask
 * for, and print stored zero-based indexes of profiles and buttons as numbers from 1. The text
 * form escapes names and paths before they reach the terminal; the JSON form passes them on raw
 * and leaves the quoting to the JSON writer.
 */
#include "brennic/ctl/SettingsReport.h"

#include <nlohmann/json.hpp>

#include <sstream>

#include "brennic/settings/ButtonFunctions.h"
#include "brennic/settings/MacroSteps.h"
#include "brennic/settings/SettingRanges.h"
#include "platform/sys/Utf8.h"

namespace brennic {

namespace {

using Json = nlohmann::ordered_json;

// Names and paths come from files and other programs: a control character in one is shown as
// its code, so it cannot move the terminal or fake a line.
std::string Shown(std::span<const char> field) { return sys::EscapeControls(FieldText(field)); }

// The separator depends on the text so far, so no space leads: "a", "b" gives "a b", and an empty
// list gives "".
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The caller decides what counts as off, because the test differs by setting: a reserved value for
// light and breath, a separate flag for color and acceleration.
std::string OffOr(bool off, std::int32_t value, const char* unit = "") {
  return off ? "off" : std::to_string(value) + unit;
}

std::string ButtonText(const ButtonRecord& b) {
  if (b.type == kFunctionMacro) {
    return "macro \"" + sys::EscapeControls(MacroName(b)) + "\" " + Joined(MacroStepWords(b));
  }
  if (b.type == kFunctionRunProgram) return "program " + Shown(b.program);
  return ButtonFunctionText(b);
}

// Null keeps the member in the document while telling "off" apart from a real value of 0.
Json OrNull(bool null, std::int32_t value) { return null ? Json(nullptr) : Json(value); }

Json ProfileJson(const ProfileRecord& p, int index) {
  Json profile;
  profile["profile"] = index + 1;
  // Not passed through Shown: the JSON writer escapes control characters below 0x20 itself, and
  // escaping first would alter the value a reader gets back.
  profile["name"] = FieldText(p.ProFileName);
  profile["game"] = FieldText(p.GameFile);
  profile["cpiLevels"] = Json::array();
  for (int l = 0; l < kLevelCount - 1; ++l) {
    profile["cpiLevels"].push_back({{"level", l + 1},
                                    {"x", p.CpiLevel_X[l]},
                                    {"y", p.CpiLevel_Y[l]},
                                    {"on", p.dpiStepFlag[l] != 0},
                                    {"indicator", p.dpiIndicator[l]}});
  }
  // Stored zero-based, unlike "level" above: a cpiStep of 0 means the entry whose level is 1.
  profile["cpiStep"] = p.CpiStep;
  profile["sensitivity"] = {{"x", p.Sensitivity_X}, {"y", p.Sensitivity_Y}};
  profile["indicationType"] = p.DpiIndicationType;
  profile["pollingRate"] = p.PollingRate;
  profile["lightIntensity"] = p.LightIntensity;
  profile["breathSpeed"] = p.BreathSpeed;
  // Color is null only for flag 0, acceleration below for any flag but 1: a flag of 2 prints the
  // color but hides the acceleration.
  profile["color"] = OrNull(p.ColorFlag == 0, p.ColorOptions1);
  profile["color1Type"] = p.Color1Type;
  profile["color2Type"] = p.Color2Type;
  profile["buttonConfiguration"] = p.BtnConfiguration;
  profile["otgSpeed"] = p.OTGSpeed;
  // wheelLines is written even when wheelPage is true, so a reader must look at wheelPage first;
  // the text form prints just one of them.
  profile["pointer"] = {{"speed", p.MouseSpeed},
                        {"acceleration", OrNull(p.AccelerationFlag != 1, p.Acceleration)},
                        {"doubleClickMs", p.DbleClickSpeed},
                        {"wheelLines", p.ScrollWheelSpeed},
                        {"wheelPage", p.ScrollWheelFlag != 0},
                        {"tiltSpeed", p.TiltSpeed},
                        {"buttonsSwapped", p.Orientation != 0},
                        {"mediaPlayer", p.MediaOption}};
  profile["buttons"] = Json::array();
  for (int b = 0; b < kButtonCount; ++b) {
    const ButtonRecord& r = p.buttons[b];
    Json button{{"button", b + 1}, {"type", r.type}};
    const std::vector<std::string> words = ButtonFunctionWords(r);
    // Read without a size check, so ButtonFunctionWords must return at least one word for every
    // type.
    button["function"] = words[0];
    if (r.type == kFunctionMacro) {
      button["macro"] = MacroName(r);
      button["events"] = r.eventCount;
      button["repeat"] = r.repeatCount;
      button["steps"] = MacroStepWords(r);
    } else if (r.type == kFunctionKey && r.eventCount > 0) {
      // The event count test above guards events[0] and this second word; a key button without
      // events gets only its type and function.
      button["combination"] = words[1];
      button["key"] = r.events[0].key;
      button["modifiers"] = r.events[0].state;
    } else if (r.type == kFunctionRunProgram) {
      button["program"] = FieldText(r.program);
    }
    profile["buttons"].push_back(button);
  }
  return profile;
}

}  // namespace

// Members appear in the order they are assigned, since the type is ordered_json. With `only` 2,
// the array holds one entry whose "profile" is 3, while currentProfile still names the mouse's
// current one.
std::string ShowJson(const SettingsBlock& block, std::optional<int> only) {
  Json doc;
  doc["format"] = "brennicctl-settings";
  doc["version"] = kBrennicJsonVersion;
  doc["currentProfile"] = block.currentProfile + 1;
  doc["profiles"] = Json::array();
  for (int p = 0; p < kProfileCount; ++p) {
    if (!only || *only == p) doc["profiles"].push_back(ProfileJson(block.profiles[p], p));
  }
  // Texts from other programs need not be UTF-8: their bad bytes are shown as U+FFFD.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string ShowText(const SettingsBlock& block, std::optional<int> only) {
  std::ostringstream text;
  text << "current profile " << block.currentProfile + 1 << '\n';
  for (int p = 0; p < kProfileCount; ++p) {
    if (only && *only != p) continue;
    const ProfileRecord& r = block.profiles[p];
    text << "profile " << p + 1 << " \"" << Shown(r.ProFileName) << "\"\n";
    const std::string game = Shown(r.GameFile);
    text << "  game file " << (game.empty() ? "none" : game) << '\n';
    text << "  cpi levels";
    for (int l = 0; l < kLevelCount - 1; ++l) {
      // Marks follow the value: with levels 800 and 1600, the second switched off and CpiStep 0,
      // this prints " 800* 1600(off)".
      text << ' ' << r.CpiLevel_X[l] << (r.dpiStepFlag[l] ? "" : "(off)") << (r.CpiStep == l ? "*" : "");
    }
    text << ", sensitivity " << r.Sensitivity_X << ' ' << r.Sensitivity_Y << ", indicators";
    // The cast makes the stream print a number even where the field is a character-sized type.
    for (int l = 0; l < kLevelCount - 1; ++l) text << ' ' << int(r.dpiIndicator[l]);
    // Light and breath share one off value; the JSON form prints that number as it is.
    text << "\n  report rate " << r.PollingRate << ", light " << OffOr(r.LightIntensity == kLightOff, r.LightIntensity)
         << ", breath " << OffOr(r.BreathSpeed == kLightOff, r.BreathSpeed) << ", color "
         << OffOr(r.ColorFlag == 0, r.ColorOptions1) << '\n';
    text << "  pointer speed " << r.MouseSpeed << ", acceleration " << OffOr(r.AccelerationFlag != 1, r.Acceleration)
         << ", double-click " << r.DbleClickSpeed << " ms, wheel "
         << (r.ScrollWheelFlag != 0 ? std::string("a page") : std::to_string(r.ScrollWheelSpeed) + " lines")
         << ", tilt " << r.TiltSpeed << ", buttons swapped " << (r.Orientation != 0 ? "on" : "off") << '\n';
    for (int b = 0; b < kButtonCount; ++b) text << "  button " << b + 1 << ": " << ButtonText(r.buttons[b]) << '\n';
  }
  return text.str();
}

}  // namespace brennic
