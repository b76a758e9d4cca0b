#pragma once
// The monitor's settings in words: every field the monitor or the mouse acts on as one
// setting line, "NAME WORDS..." ("button 1 5 key Ctrl+Shift+D", "cpi 2 3 12"). The same lines
// are the arguments of `brennicctl set`, the lines of a settings file and what `diff` compares,
// and a settings window makes its changes through the same values, so every range, name and
// encoding is the one here. Profiles, buttons and levels are counted from 1 in the words and
// from 0 in the values; values are in the block's units.
//
// A change is a value (SettingChange): read from words, checked, applied to a SettingsBlock.
// MarkChanges then sets the change flags of what a set of changes altered, as the monitor's
// write job expects them (the configuration tool's convention).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brennic/settings/ButtonFunctions.h"
#include "brennic/settings/MacroSteps.h"
#include "brennic/settings/Parsed.h"
#include "brennic/settings/SettingsBlock.h"

namespace brennic {

enum class Setting {
  kProfile,         // profile N: the current profile
  kName,            // name P TEXT: ProFileName
  kGame,            // game P PATH: GameFile, the program that makes the profile current; "" for none
  kButton,          // button P B FUNCTION...
  kMacro,           // macro P B NAME STEP...
  kCpi,             // cpi P L N: CpiLevel_X of level L
  kCpiOn,           // cpi-on P L on|off: dpiStepFlag
  kCpiCurrent,      // cpi-current P L: CpiStep
  kIndicator,       // indicator P L N: dpiIndicator, 255 for the mouse's own
  kIndicationType,  // indication-type P N: DpiIndicationType
  kSensitivity,     // sensitivity P X Y: Sensitivity_X, Sensitivity_Y in tenths
  kRate,            // rate P N: PollingRate, the mouse's report-rate index
  kLight,           // light P N|off: LightIntensity
  kBreath,          // breath P N|off: BreathSpeed
  kColor,           // color P N|off: ColorFlag with ColorOptions1
  kColor1Type,      // color1-type P N: Color1Type
  kColor2Type,      // color2-type P N: Color2Type
  kButtonConfig,    // button-config P N: BtnConfiguration
  kOtgSpeed,        // otg-speed P N: OTGSpeed
  kSwap,            // swap P on|off: Orientation, the pointer's buttons swapped
  kPointerSpeed,    // pointer-speed P N: MouseSpeed
  kAcceleration,    // acceleration P N|off: AccelerationFlag with Acceleration (a row 0..19)
  kDoubleClick,     // double-click P MS: DbleClickSpeed
  kWheel,           // wheel P N|page: ScrollWheelSpeed, or ScrollWheelFlag for a page a notch
  kTilt,            // tilt P N: TiltSpeed, scroll steps per tilt
  kMedia,           // media P N: MediaOption, the media player 0..3
};

struct SettingChange {
  Setting setting = Setting::kProfile;
  int profile = 0;          // 0..4 (kProfile: the new current profile)
  int index = 0;            // the button 0..14 or the level 0..5
  std::int32_t number = 0;  // the value; kSensitivity: X
  std::int32_t second = 0;  // kSensitivity: Y
  bool off = false;         // light, breath, color, acceleration off; wheel by page
  std::string text;         // name, game file
  ButtonFunction function;  // kButton
  Macro macro;              // kMacro
};

// One setting from `words` (its name first). `used` is how many words it took: a macro takes
// the step words (those holding a ':') that follow its name.
struct ParsedSetting {
  std::optional<SettingChange> change;
  std::size_t used = 0;
  std::string error;
};
ParsedSetting ParseSetting(std::span<const std::string> words);

// Whether a change's values are all in their ranges; the reason when not. ParseSetting gives
// only changes that pass; a window that builds its own checks them the same way.
[[nodiscard]] std::optional<std::string> CheckSettingChange(const SettingChange& change);
// Makes a checked change in `block`; the reason, and nothing changed, when it does not pass.
[[nodiscard]] std::optional<std::string> ApplySettingChange(SettingsBlock& block, const SettingChange& change);

// Sets the change flags of `after` for what differs from `before`: the current profile, each
// profile's performance (everything of command 6), each button's record, each profile's report
// setting (OTGSpeed). Flags already set stay set (a change not yet written is not lost); none
// is set for what only the monitor keeps (names, game files, pointer settings).
void MarkChanges(const SettingsBlock& before, SettingsBlock& after);

// A line of words, written with the quoting of settings files: a word with a blank, a quote or
// a backslash, or an empty word, in double quotes with \" and \\ inside.
struct SettingLine {
  std::vector<std::string> words;
  std::string Text() const;
  bool operator==(const SettingLine&) const = default;
};
// The words of a line of a settings file: blank-separated, double-quoted where quoted; none,
// with why, for an unfinished quote.
Parsed<std::vector<std::string>> SplitSettingLine(std::string_view line);

// Every setting of the block, the current profile first, then profile by profile; applied in
// this order they set the block again.
std::vector<SettingLine> SettingLinesOf(const SettingsBlock& block);
// One profile's lines.
std::vector<SettingLine> ProfileSettingLines(const ProfileRecord& profile, int index);
// Each change's line as SettingLinesOf writes it (names in their case, numbers plain), for
// comparing a file's lines with a block's.
std::vector<SettingLine> LinesOfChanges(std::span<const SettingChange> changes);

// What a line sets, without its value: its name and the profile, button or level it names
// ("cpi 1 2", "button 3 5"; a macro line names its button as "button"). Lines with the same key
// set the same field.
std::string SettingKey(const SettingLine& line);

// The settings' names and the words each takes, for help texts and completion.
struct SettingUsage {
  std::string_view name;
  std::string_view words;
};
std::span<const SettingUsage> SettingUsages();

}  // namespace brennic
