#include "brennic/settings/SettingLines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "brennic/settings/SettingRanges.h"
#include "platform/sys/Text.h"
#include "platform/sys/Utf8.h"

namespace brennic {

namespace {

// How a setting's words after its name look.
enum class Shape {
  kCurrent,     // N (a profile)
  kText,        // P TEXT
  kButton,      // P B FUNCTION...
  kMacro,       // P B NAME STEP...
  kLevelValue,  // P L N
  kLevelOnOff,  // P L on|off
  kLevel,       // P L
  kPair,        // P X Y
  kValue,       // P N, or P WORD for the value's other form (off, page)
  kOnOff,       // P on|off
};

struct Row {
  Setting setting;
  std::string_view name;
  std::string_view words;  // for help texts
  Shape shape;
  FieldRange range;            // of the value
  std::string_view otherWord;  // kValue: the word of `off` ("off", "page"); none when empty
};

// In the order a profile's lines are written. Once published these names are part of the
// settings files: never rename one.
constexpr Row kRows[] = {
    {Setting::kProfile, "profile", "N", Shape::kCurrent, kProfileIndexRange, ""},
    {Setting::kName, "name", "PROFILE TEXT", Shape::kText, {}, ""},
    {Setting::kGame, "game", "PROFILE PATH", Shape::kText, {}, ""},
    {Setting::kCpi, "cpi", "PROFILE LEVEL N", Shape::kLevelValue, kCpiLevelRange, ""},
    {Setting::kCpiOn, "cpi-on", "PROFILE LEVEL on|off", Shape::kLevelOnOff, kSwitchRange, ""},
    {Setting::kCpiCurrent, "cpi-current", "PROFILE LEVEL", Shape::kLevel, kCpiStepRange, ""},
    {Setting::kIndicator, "indicator", "PROFILE LEVEL N", Shape::kLevelValue, kByteRange, ""},
    {Setting::kIndicationType, "indication-type", "PROFILE N", Shape::kValue, kIndicationTypeRange, ""},
    {Setting::kSensitivity, "sensitivity", "PROFILE X Y", Shape::kPair, kSensitivityRange, ""},
    {Setting::kRate, "rate", "PROFILE N", Shape::kValue, kPollingRateRange, ""},
    {Setting::kLight, "light", "PROFILE N|off", Shape::kValue, {kLightRange.first, kLightOff - 1}, "off"},
    {Setting::kBreath, "breath", "PROFILE N|off", Shape::kValue, {kLightRange.first, kLightOff - 1}, "off"},
    {Setting::kColor, "color", "PROFILE N|off", Shape::kValue, kColorOptionRange, "off"},
    {Setting::kColor1Type, "color1-type", "PROFILE N", Shape::kValue, kByteRange, ""},
    {Setting::kColor2Type, "color2-type", "PROFILE N", Shape::kValue, kByteRange, ""},
    {Setting::kButtonConfig, "button-config", "PROFILE N", Shape::kValue, kByteRange, ""},
    {Setting::kOtgSpeed, "otg-speed", "PROFILE N", Shape::kValue, kByteRange, ""},
    {Setting::kSwap, "swap", "PROFILE on|off", Shape::kOnOff, kSwitchRange, ""},
    {Setting::kPointerSpeed, "pointer-speed", "PROFILE N", Shape::kValue, kPointerSpeedRange, ""},
    {Setting::kAcceleration, "acceleration", "PROFILE N|off", Shape::kValue, kAccelerationRange, "off"},
    {Setting::kDoubleClick, "double-click", "PROFILE MS", Shape::kValue, kDoubleClickRange, ""},
    {Setting::kWheel, "wheel", "PROFILE LINES|page", Shape::kValue, kWheelLinesRange, "page"},
    {Setting::kTilt, "tilt", "PROFILE N", Shape::kValue, kTiltSpeedRange, ""},
    {Setting::kMedia, "media", "PROFILE N", Shape::kValue, kMediaOptionRange, ""},
    {Setting::kButton, "button", "PROFILE BUTTON FUNCTION", Shape::kButton, {}, ""},
    {Setting::kMacro, "macro", "PROFILE BUTTON NAME STEP...", Shape::kMacro, {}, ""},
};


const Row* RowNamed(std::string_view name) {
  for (const Row& row : kRows) {
    if (sys::SameName(row.name, name)) return &row;
  }
  return nullptr;
}

const Row& RowOf(Setting setting) {
  for (const Row& row : kRows) {
    if (row.setting == setting) return row;
  }
  return kRows[0];  // every setting has a row
}

std::string Names() {
  std::string text;
  for (const Row& row : kRows) text += (text.empty() ? "" : ", ") + std::string(row.name);
  return text;
}

std::string RangeText(const FieldRange& range) {
  if (range.last == kAnyIntRange.last) return std::to_string(range.first) + " or more";
  return std::to_string(range.first) + ".." + std::to_string(range.last);
}

// A number counted from 1 in the words, from 0 in the value.
std::optional<int> Position(const std::string& word, const FieldRange& range) {
  const auto n = sys::ParseNumber<int>(word);
  if (!n || !range.Holds(*n - 1)) return std::nullopt;
  return *n - 1;
}

std::optional<std::string> TextProblem(std::string_view what, const std::string& text, std::size_t fieldBytes) {
  if (text.size() > fieldBytes - 1) {
    return std::string(what) + " holds at most " + std::to_string(fieldBytes - 1) + " bytes, not " +
           std::to_string(text.size());
  }
  for (char32_t c : sys::DecodeUtf8(text)) {
    if (sys::IsControlCharacter(c)) return std::string(what) + " holds a control character";
  }
  return std::nullopt;
}

std::string Profile(int p) { return std::to_string(p + 1); }

// The fields a setting sets as they are; const or not, as the record.
template <typename Record>
auto IntField(Record& p, Setting s) -> decltype(&p.PollingRate) {
  switch (s) {
    case Setting::kRate: return &p.PollingRate;
    case Setting::kLight: return &p.LightIntensity;
    case Setting::kBreath: return &p.BreathSpeed;
    case Setting::kOtgSpeed: return &p.OTGSpeed;
    case Setting::kPointerSpeed: return &p.MouseSpeed;
    case Setting::kDoubleClick: return &p.DbleClickSpeed;
    case Setting::kTilt: return &p.TiltSpeed;
    case Setting::kMedia: return &p.MediaOption;
    default: return nullptr;
  }
}

template <typename Record>
auto ByteField(Record& p, Setting s) -> decltype(&p.DpiIndicationType) {
  switch (s) {
    case Setting::kIndicationType: return &p.DpiIndicationType;
    case Setting::kColor1Type: return &p.Color1Type;
    case Setting::kColor2Type: return &p.Color2Type;
    case Setting::kButtonConfig: return &p.BtnConfiguration;
    default: return nullptr;
  }
}

// The value a kValue line shows: the number, or (true) its other word.
std::pair<std::int32_t, bool> ShownValue(const ProfileRecord& p, Setting s) {
  switch (s) {
    case Setting::kLight: return {p.LightIntensity, p.LightIntensity == kLightOff};
    case Setting::kBreath: return {p.BreathSpeed, p.BreathSpeed == kLightOff};
    case Setting::kColor: return {p.ColorOptions1, p.ColorFlag == 0};
    case Setting::kAcceleration: return {p.Acceleration, p.AccelerationFlag != 1};
    case Setting::kWheel: return {p.ScrollWheelSpeed, p.ScrollWheelFlag != 0};
    case Setting::kSwap: return {p.Orientation != 0 ? 1 : 0, false};
    default: break;
  }
  if (const std::int32_t* i = IntField(p, s)) return {*i, false};
  if (const std::uint8_t* b = ByteField(p, s)) return {*b, false};
  return {0, false};
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

ParsedSetting ParseSetting(std::span<const std::string> words) {
  if (words.empty()) return {std::nullopt, 0, "a setting needs its name (" + Names() + ")"};
  const Row* row = RowNamed(words[0]);
  if (!row) return {std::nullopt, 0, "unknown setting '" + words[0] + "' (" + Names() + ")"};
  const std::string usage = std::string(row->name) + " takes " + std::string(row->words);
  const auto fail = [&](std::string why) { return ParsedSetting{std::nullopt, 0, std::move(why)}; };

  // How many words follow the name.
  std::size_t count = 0;
  switch (row->shape) {
    case Shape::kCurrent: count = 1; break;
    case Shape::kText:
    case Shape::kOnOff:
    case Shape::kLevel: count = 2; break;
    case Shape::kLevelValue:
    case Shape::kLevelOnOff:
    case Shape::kPair: count = 3; break;
    case Shape::kValue: count = 2; break;
    case Shape::kButton: {
      count = 3;
      if (words.size() > 3) {
        const std::string& function = words[3];
        if (sys::SameName(function, "key") || sys::SameName(function, "program") || sys::SameName(function, "mouse")) {
          count = 4;
        }
      }
      break;
    }
    case Shape::kMacro: {
      count = 3;
      while (count + 1 < words.size() && words[count + 1].find(':') != std::string::npos) ++count;
      break;
    }
  }
  // A function without its value says so itself.
  if (row->shape == Shape::kButton && count == 4 && words.size() == count) --count;
  if (words.size() < count + 1) return fail(usage);
  const std::span<const std::string> w = words.subspan(1, count);

  SettingChange c;
  c.setting = row->setting;
  if (row->shape == Shape::kCurrent) {
    const auto p = Position(w[0], kProfileIndexRange);
    if (!p) return fail("profile takes 1.." + std::to_string(kProfileCount) + ", not '" + w[0] + "'");
    c.profile = *p;
    return {c, count + 1, {}};
  }
  const auto p = Position(w[0], kProfileIndexRange);
  if (!p) return fail(usage + ": PROFILE is 1.." + std::to_string(kProfileCount) + ", not '" + w[0] + "'");
  c.profile = *p;

  const auto levelOf = [&](const std::string& word, const FieldRange& levels) -> std::optional<int> {
    return Position(word, levels);
  };
  const auto number = [&](const std::string& word, std::string_view what) -> Parsed<std::int32_t> {
    const auto n = sys::ParseNumber<std::int32_t>(word);
    if (!n || !row->range.Holds(*n)) {
      return Parsed<std::int32_t>::Fail(usage + ": " + std::string(what) + " is " + RangeText(row->range) +
                                        (row->otherWord.empty() ? "" : " or " + std::string(row->otherWord)) +
                                        ", not '" + word + "'");
    }
    return Parsed<std::int32_t>::Ok(*n);
  };
  const auto onOff = [&](const std::string& word) -> std::optional<bool> {
    if (sys::SameName(word, "on")) return true;
    if (sys::SameName(word, "off")) return false;
    return std::nullopt;
  };

  switch (row->shape) {
    case Shape::kText: c.text = w[1]; break;
    case Shape::kButton:
    case Shape::kMacro: {
      const auto b = Position(w[1], {0, kButtonCount - 1});
      if (!b) return fail(usage + ": BUTTON is 1.." + std::to_string(kButtonCount) + ", not '" + w[1] + "'");
      c.index = *b;
      if (row->shape == Shape::kButton) {
        auto function = ParseButtonFunction(w.subspan(2));
        if (!function) return fail(function.error);
        c.function = std::move(*function.value);
      } else {
        auto macro = ParseMacro(w[2], w.subspan(3));
        if (!macro) return fail(macro.error);
        c.macro = std::move(*macro.value);
      }
      break;
    }
    case Shape::kLevelValue:
    case Shape::kLevelOnOff:
    case Shape::kLevel: {
      const FieldRange levels = row->shape == Shape::kLevel ? row->range : kLevelRange;
      const auto l = levelOf(w[1], levels);
      if (!l) {
        return fail(usage + ": LEVEL is 1.." + std::to_string(levels.last + 1) + ", not '" + w[1] + "'");
      }
      c.index = *l;
      if (row->shape == Shape::kLevelOnOff) {
        const auto on = onOff(w[2]);
        if (!on) return fail(usage + ": on or off, not '" + w[2] + "'");
        c.number = *on ? 1 : 0;
      } else if (row->shape == Shape::kLevelValue) {
        const auto n = number(w[2], "N");
        if (!n) return fail(n.error);
        c.number = *n.value;
      }
      break;
    }
    case Shape::kPair: {
      const auto x = number(w[1], "X");
      if (!x) return fail(x.error);
      const auto y = number(w[2], "Y");
      if (!y) return fail(y.error);
      c.number = *x.value;
      c.second = *y.value;
      break;
    }
    case Shape::kOnOff: {
      const auto on = onOff(w[1]);
      if (!on) return fail(usage + ": on or off, not '" + w[1] + "'");
      c.number = *on ? 1 : 0;
      break;
    }
    case Shape::kValue: {
      if (!row->otherWord.empty() && sys::SameName(w[1], row->otherWord)) {
        c.off = true;
        break;
      }
      const auto n = number(w[1], "N");
      if (!n) return fail(n.error);
      c.number = *n.value;
      break;
    }
    case Shape::kCurrent: break;
  }
  if (auto problem = CheckSettingChange(c)) return fail(*problem);
  return {c, count + 1, {}};
}

std::optional<std::string> CheckSettingChange(const SettingChange& c) {
  const Row& row = RowOf(c.setting);
  if (!kProfileIndexRange.Holds(c.profile)) return "no profile " + std::to_string(c.profile + 1);
  const auto outside = [&](std::int32_t value) {
    return std::string(row.name) + ": " + std::to_string(value) + " is not " + RangeText(row.range);
  };
  switch (row.shape) {
    case Shape::kCurrent: return std::nullopt;
    case Shape::kText:
      return c.setting == Setting::kName ? TextProblem("a profile's name", c.text, sizeof(ProfileRecord::ProFileName))
                                         : TextProblem("a game file's path", c.text, sizeof(ProfileRecord::GameFile));
    case Shape::kButton:
    case Shape::kMacro: {
      if (c.index < 0 || c.index >= kButtonCount) return "no button " + std::to_string(c.index + 1);
      if (row.shape == Shape::kMacro) {
        // The macro's own rules are those of its words.
        std::vector<std::string> steps;
        ButtonRecord record{};
        SetMacro(record, c.macro);
        steps = MacroStepWords(record);
        const auto again = ParseMacro(c.macro.name, steps);
        if (!again) return again.error;
        if (!(*again.value == c.macro)) return "the macro cannot be held as its steps";
        return std::nullopt;
      }
      ButtonRecord record{};
      SetButtonFunction(record, c.function);
      const auto again = ParseButtonFunction(ButtonFunctionWords(record));
      if (!again) return again.error;
      if (!(*again.value == c.function)) return "the function cannot be held as its words";
      return std::nullopt;
    }
    case Shape::kLevel: return row.range.Holds(c.index) ? std::nullopt : std::optional(outside(c.index + 1));
    case Shape::kLevelValue:
    case Shape::kLevelOnOff:
      if (!kLevelRange.Holds(c.index)) return "no level " + std::to_string(c.index + 1);
      return row.range.Holds(c.number) ? std::nullopt : std::optional(outside(c.number));
    case Shape::kPair:
      if (!row.range.Holds(c.number)) return outside(c.number);
      return row.range.Holds(c.second) ? std::nullopt : std::optional(outside(c.second));
    case Shape::kOnOff:
    case Shape::kValue:
      if (c.off && row.otherWord.empty()) return std::string(row.name) + " has no other form";
      return c.off || row.range.Holds(c.number) ? std::nullopt : std::optional(outside(c.number));
  }
  return std::nullopt;
}

std::optional<std::string> ApplySettingChange(SettingsBlock& block, const SettingChange& c) {
  if (auto problem = CheckSettingChange(c)) return problem;
  if (c.setting == Setting::kProfile) {
    block.currentProfile = c.profile;
    return std::nullopt;
  }
  ProfileRecord& p = block.profiles[c.profile];
  switch (c.setting) {
    case Setting::kName: SetFieldText(p.ProFileName, c.text); break;
    case Setting::kGame: SetFieldText(p.GameFile, c.text); break;
    case Setting::kButton: SetButtonFunction(p.buttons[c.index], c.function); break;
    case Setting::kMacro: SetMacro(p.buttons[c.index], c.macro); break;
    case Setting::kCpi: p.CpiLevel_X[c.index] = c.number; break;
    case Setting::kCpiOn: p.dpiStepFlag[c.index] = static_cast<std::uint8_t>(c.number); break;
    case Setting::kIndicator: p.dpiIndicator[c.index] = static_cast<std::uint8_t>(c.number); break;
    case Setting::kSensitivity:
      p.Sensitivity_X = c.number;
      p.Sensitivity_Y = c.second;
      break;
    case Setting::kLight: p.LightIntensity = c.off ? kLightOff : c.number; break;
    case Setting::kBreath: p.BreathSpeed = c.off ? kLightOff : c.number; break;
    case Setting::kColor:
      // Off keeps the option for the next time the colour goes on.
      p.ColorFlag = c.off ? 0 : 1;
      if (!c.off) p.ColorOptions1 = static_cast<std::uint8_t>(c.number);
      break;
    case Setting::kAcceleration:
      p.AccelerationFlag = c.off ? 0 : 1;
      if (!c.off) p.Acceleration = c.number;
      break;
    case Setting::kWheel:
      p.ScrollWheelFlag = c.off ? 1 : 0;
      if (!c.off) p.ScrollWheelSpeed = c.number;
      break;
    case Setting::kSwap: p.Orientation = c.number; break;
    case Setting::kCpiCurrent: p.CpiStep = c.index; break;
    default:
      if (std::int32_t* i = IntField(p, c.setting)) {
        *i = c.number;
      } else if (std::uint8_t* b = ByteField(p, c.setting)) {
        *b = static_cast<std::uint8_t>(c.number);
      }
      break;
  }
  return std::nullopt;
}

void MarkChanges(const SettingsBlock& before, SettingsBlock& after) {
  const auto differ = [](const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) != 0; };
  if (before.currentProfile != after.currentProfile) after.currentProfileChanged = 1;
  for (int i = 0; i < kProfileCount; ++i) {
    const ProfileRecord& a = before.profiles[i];
    const ProfileRecord& b = after.profiles[i];
    // What the performance report carries (the mouse's CPI, rate, light and colour, the
    // buttons' orientation); the report's other bytes are fixed.
    const bool performance =
        a.Sensitivity_X != b.Sensitivity_X || a.Sensitivity_Y != b.Sensitivity_Y ||
        differ(a.CpiLevel_X, b.CpiLevel_X, sizeof a.CpiLevel_X) || a.CpiStep != b.CpiStep ||
        a.PollingRate != b.PollingRate || a.LightIntensity != b.LightIntensity || a.BreathSpeed != b.BreathSpeed ||
        a.ColorFlag != b.ColorFlag || a.Orientation != b.Orientation ||
        differ(a.dpiStepFlag, b.dpiStepFlag, sizeof a.dpiStepFlag) ||
        differ(a.dpiIndicator, b.dpiIndicator, sizeof a.dpiIndicator) || a.DpiIndicationType != b.DpiIndicationType ||
        a.BtnConfiguration != b.BtnConfiguration || a.Color1Type != b.Color1Type || a.Color2Type != b.Color2Type ||
        a.ColorOptions1 != b.ColorOptions1;
    if (performance) after.performanceChanged[i] = 1;
    if (a.OTGSpeed != b.OTGSpeed) after.reportChanged[i] = 1;
    for (int j = 0; j < kButtonCount; ++j) {
      if (differ(&a.buttons[j], &b.buttons[j], sizeof(ButtonRecord))) after.buttonChanged[i * kButtonCount + j] = 1;
    }
  }
}

std::string SettingLine::Text() const {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    const bool quote = word.empty() || word.find_first_of(" \t\"\\#") != std::string::npos;
    if (!quote) {
      text += word;
      continue;
    }
    text += '"';
    for (char c : word) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text;
}

Parsed<std::vector<std::string>> SplitSettingLine(std::string_view line) {
  using Result = Parsed<std::vector<std::string>>;
  std::vector<std::string> words;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) c = line[i++];
        word += c;
      }
      if (!closed) return Result::Fail("a quote is not closed");
      if (i < line.size() && !blank(line[i])) return Result::Fail("a blank must follow a closing quote");
    } else {
      while (i < line.size() && !blank(line[i])) word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return Result::Ok(std::move(words));
}

std::vector<SettingLine> ProfileSettingLines(const ProfileRecord& p, int index) {
  std::vector<SettingLine> lines;
  const std::string profile = Profile(index);
  const auto add = [&](std::string_view name, std::vector<std::string> rest) {
    std::vector<std::string> words{std::string(name), profile};
    words.insert(words.end(), rest.begin(), rest.end());
    lines.push_back({std::move(words)});
  };
  for (const Row& row : kRows) {
    switch (row.shape) {
      case Shape::kCurrent: break;
      case Shape::kText: add(row.name, {FieldText(row.setting == Setting::kName ? std::span<const char>(p.ProFileName)
                                                                               : std::span<const char>(p.GameFile))});
        break;
      case Shape::kLevelValue:
      case Shape::kLevelOnOff:
        for (int l = kLevelRange.first; l <= kLevelRange.last; ++l) {
          std::string value;
          if (row.setting == Setting::kCpi) value = std::to_string(p.CpiLevel_X[l]);
          if (row.setting == Setting::kCpiOn) value = OnOff(p.dpiStepFlag[l] != 0);
          if (row.setting == Setting::kIndicator) value = std::to_string(p.dpiIndicator[l]);
          add(row.name, {std::to_string(l + 1), value});
        }
        break;
      case Shape::kLevel: add(row.name, {std::to_string(p.CpiStep + 1)}); break;
      case Shape::kPair: add(row.name, {std::to_string(p.Sensitivity_X), std::to_string(p.Sensitivity_Y)}); break;
      case Shape::kOnOff: add(row.name, {OnOff(ShownValue(p, row.setting).first != 0)}); break;
      case Shape::kValue: {
        const auto [value, other] = ShownValue(p, row.setting);
        add(row.name, {other ? std::string(row.otherWord) : std::to_string(value)});
        break;
      }
      case Shape::kButton:
        for (int b = 0; b < kButtonCount; ++b) {
          const ButtonRecord& r = p.buttons[b];
          std::vector<std::string> words{std::to_string(b + 1)};
          // A macro button without steps (yet) is a button line: a macro line needs a step.
          if (r.type == kFunctionMacro && r.eventCount > 0) {
            words.push_back(MacroName(r));
            const std::vector<std::string> steps = MacroStepWords(r);
            words.insert(words.end(), steps.begin(), steps.end());
            add("macro", std::move(words));
          } else {
            const std::vector<std::string> function = ButtonFunctionWords(r);
            words.insert(words.end(), function.begin(), function.end());
            add(row.name, std::move(words));
          }
        }
        break;
      case Shape::kMacro: break;  // written with the buttons
    }
  }
  return lines;
}

std::vector<SettingLine> SettingLinesOf(const SettingsBlock& block) {
  std::vector<SettingLine> lines{{{"profile", Profile(block.currentProfile)}}};
  for (int p = 0; p < kProfileCount; ++p) {
    std::vector<SettingLine> profile = ProfileSettingLines(block.profiles[p], p);
    lines.insert(lines.end(), profile.begin(), profile.end());
  }
  return lines;
}

std::string SettingKey(const SettingLine& line) {
  if (line.words.empty()) return {};
  const Row* row = RowNamed(line.words[0]);
  if (!row) return sys::Lower(line.words[0]);
  std::size_t count = 2;  // the name and the profile
  switch (row->shape) {
    case Shape::kCurrent: count = 1; break;
    case Shape::kLevelValue:
    case Shape::kLevelOnOff:
    case Shape::kButton:
    case Shape::kMacro: count = 3; break;
    default: break;
  }
  // A button's line is a macro's when the button holds one.
  std::string key = row->shape == Shape::kMacro ? "button" : std::string(row->name);
  for (std::size_t i = 1; i < count && i < line.words.size(); ++i) key += ' ' + line.words[i];
  return key;
}

std::vector<SettingLine> LinesOfChanges(std::span<const SettingChange> changes) {
  std::vector<SettingLine> lines;
  const auto scratch = std::make_unique<SettingsBlock>();
  for (const SettingChange& change : changes) {
    ResetSettings(*scratch);
    for (int p = 0; p < kProfileCount; ++p) NewProfile(scratch->profiles[p], p);
    if (ApplySettingChange(*scratch, change)) continue;  // a change that does not pass has no line
    if (change.setting == Setting::kProfile) {
      lines.push_back({{"profile", Profile(change.profile)}});
      continue;
    }
    SettingLine probe{{std::string(RowOf(change.setting).name), Profile(change.profile)}};
    const Shape shape = RowOf(change.setting).shape;
    if (shape == Shape::kButton || shape == Shape::kMacro || shape == Shape::kLevelValue ||
        shape == Shape::kLevelOnOff) {
      probe.words.push_back(std::to_string(change.index + 1));
    }
    const std::string key = SettingKey(probe);
    for (SettingLine& line : ProfileSettingLines(scratch->profiles[change.profile], change.profile)) {
      if (SettingKey(line) == key) {
        lines.push_back(std::move(line));
        break;
      }
    }
  }
  return lines;
}

std::span<const SettingUsage> SettingUsages() {
  static const std::vector<SettingUsage> usages = [] {
    std::vector<SettingUsage> u;
    for (const Row& row : kRows) u.push_back({row.name, row.words});
    return u;
  }();
  return usages;
}

}  // namespace brennic
