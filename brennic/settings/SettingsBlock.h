#pragma once
// The monitor's settings as one block of memory. The configuration tool maps the same block
// byte for byte, so every size and offset below is an interface: the layouts are packed,
// little-endian, and each offset is checked at compile time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brennic {

static_assert(std::endian::native == std::endian::little, "the block is shared little-endian");

inline constexpr int kProfileCount = 5;
inline constexpr int kButtonCount = 15;
inline constexpr int kMacroEventCount = 40;
inline constexpr int kLevelCount = 6;  // CPI levels, step flags and indicators; the last has no key

// Function types of a button record that the monitor carries out itself.
inline constexpr std::uint8_t kFunctionKey = 5;
inline constexpr std::uint8_t kFunctionMacro = 16;
inline constexpr std::uint8_t kFunctionRunProgram = 17;

#pragma pack(push, 1)

struct MacroEvent {
  std::uint8_t key;       // key code, or 240..244 for a mouse button
  std::uint8_t state;     // 1 press, 2 release
  std::uint16_t pauseMs;  // pause after this step; 0 counts as 1
};

struct ButtonRecord {
  std::uint8_t number;  // the button 0..14; a macro read from the mouse keeps its repeat count here
  std::uint8_t type;    // function type
  // The macro's name, NUL-terminated. It ends before the repeat count: a name holds at most
  // kMaxNameBytes bytes (SetMacroName cuts longer ones), so the two never share bytes.
  char name[22];
  std::int32_t repeatCount;  // 0 or less plays once
  std::uint16_t eventCount;  // 0..40 (1 for a key function)
  MacroEvent events[kMacroEventCount];
  char program[262];  // type 17: the program to open
};

struct ProfileRecord {
  char ProFileName[250];
  char GameFile[502];
  std::int32_t DbleClickSpeed;
  std::int32_t ScrollWheelSpeed;
  std::int32_t ScrollWheelFlag;
  std::int32_t MouseSpeed;
  std::int32_t Acceleration;
  std::int32_t AccelerationFlag;
  std::int32_t TiltSpeed;
  std::int32_t MediaOption;
  std::int32_t HDDKeyboard;
  std::int32_t Orientation;
  std::int32_t XYSynchronous;
  std::int32_t Sensitivity_X;
  std::int32_t Sensitivity_Y;
  std::int32_t Cpi_X;
  std::int32_t Cpi_Y;
  std::int32_t XYCpiFlag;
  std::int32_t CpiLevel_X[kLevelCount];
  std::int32_t CpiLevel_Y[kLevelCount];
  std::int32_t CpiStep;
  std::int32_t PollingRate;
  std::int32_t LiftSwitch;
  std::int32_t LiftLevel;
  std::int32_t LightSwitch;
  std::int32_t LightType;
  std::int32_t LightIntensity;
  std::int32_t BreathSpeed;
  std::int32_t ColorFlag;
  std::int32_t ColorOptions;
  std::int32_t ColorChangeMode;
  std::int32_t BTOption;
  std::int32_t OTGSpeed;
  std::uint8_t dpiStepFlag[kLevelCount];
  std::uint8_t dpiIndicator[kLevelCount];  // 255 = not set
  std::uint8_t DpiIndicationType;
  std::uint8_t reserved0[3];
  std::int32_t CpiXDefault;
  std::int32_t CpiYDefault;
  std::uint8_t BtnConfiguration;
  std::uint8_t Color1Type;
  std::uint8_t Color2Type;
  std::uint8_t LightEffectSwitch1;
  std::uint8_t LightEffectSwitch2;
  std::uint8_t LightEffectType1;
  std::uint8_t LightEffectType2;
  std::uint8_t ColorOptions1;
  std::uint8_t ColorOptions2;
  std::uint8_t ColorChangeModeOptions1;
  std::uint8_t ColorChangeModeOptions2;
  std::uint8_t FireOrOnToGoStatusIndicatorSetting;
  std::uint8_t ProfileSwitchIndictor;
  std::uint8_t reserved1[3];
  ButtonRecord buttons[kButtonCount];
};

struct SettingsBlock {
  std::int32_t currentProfile;  // 0..4; -1 after a reset
  ProfileRecord profiles[kProfileCount];
  std::int32_t mouseType;
  std::int32_t mouseColor;
  // A flag counts as set only when it is 1.
  std::uint32_t buttonChanged[kProfileCount * kButtonCount];  // profile * 15 + button
  std::uint32_t performanceChanged[kProfileCount];
  std::uint32_t reportChanged[kProfileCount];
  std::uint32_t currentProfileChanged;
};

#pragma pack(pop)

static_assert(sizeof(MacroEvent) == 4);
static_assert(offsetof(MacroEvent, key) == 0);
static_assert(offsetof(MacroEvent, state) == 1);
static_assert(offsetof(MacroEvent, pauseMs) == 2);

static_assert(sizeof(ButtonRecord) == 452);
static_assert(offsetof(ButtonRecord, number) == 0);
static_assert(offsetof(ButtonRecord, type) == 1);
static_assert(offsetof(ButtonRecord, name) == 2);
static_assert(offsetof(ButtonRecord, repeatCount) == 24);
static_assert(offsetof(ButtonRecord, eventCount) == 28);
static_assert(offsetof(ButtonRecord, events) == 30);
static_assert(offsetof(ButtonRecord, program) == 190);

static_assert(sizeof(ProfileRecord) == 7736);
static_assert(offsetof(ProfileRecord, ProFileName) == 0);
static_assert(offsetof(ProfileRecord, GameFile) == 250);
static_assert(offsetof(ProfileRecord, DbleClickSpeed) == 752);
static_assert(offsetof(ProfileRecord, ScrollWheelSpeed) == 756);
static_assert(offsetof(ProfileRecord, ScrollWheelFlag) == 760);
static_assert(offsetof(ProfileRecord, MouseSpeed) == 764);
static_assert(offsetof(ProfileRecord, Acceleration) == 768);
static_assert(offsetof(ProfileRecord, AccelerationFlag) == 772);
static_assert(offsetof(ProfileRecord, TiltSpeed) == 776);
static_assert(offsetof(ProfileRecord, MediaOption) == 780);
static_assert(offsetof(ProfileRecord, HDDKeyboard) == 784);
static_assert(offsetof(ProfileRecord, Orientation) == 788);
static_assert(offsetof(ProfileRecord, XYSynchronous) == 792);
static_assert(offsetof(ProfileRecord, Sensitivity_X) == 796);
static_assert(offsetof(ProfileRecord, Sensitivity_Y) == 800);
static_assert(offsetof(ProfileRecord, Cpi_X) == 804);
static_assert(offsetof(ProfileRecord, Cpi_Y) == 808);
static_assert(offsetof(ProfileRecord, XYCpiFlag) == 812);
static_assert(offsetof(ProfileRecord, CpiLevel_X) == 816);
static_assert(offsetof(ProfileRecord, CpiLevel_Y) == 840);
static_assert(offsetof(ProfileRecord, CpiStep) == 864);
static_assert(offsetof(ProfileRecord, PollingRate) == 868);
static_assert(offsetof(ProfileRecord, LiftSwitch) == 872);
static_assert(offsetof(ProfileRecord, LiftLevel) == 876);
static_assert(offsetof(ProfileRecord, LightSwitch) == 880);
static_assert(offsetof(ProfileRecord, LightType) == 884);
static_assert(offsetof(ProfileRecord, LightIntensity) == 888);
static_assert(offsetof(ProfileRecord, BreathSpeed) == 892);
static_assert(offsetof(ProfileRecord, ColorFlag) == 896);
static_assert(offsetof(ProfileRecord, ColorOptions) == 900);
static_assert(offsetof(ProfileRecord, ColorChangeMode) == 904);
static_assert(offsetof(ProfileRecord, BTOption) == 908);
static_assert(offsetof(ProfileRecord, OTGSpeed) == 912);
static_assert(offsetof(ProfileRecord, dpiStepFlag) == 916);
static_assert(offsetof(ProfileRecord, dpiIndicator) == 922);
static_assert(offsetof(ProfileRecord, DpiIndicationType) == 928);
static_assert(offsetof(ProfileRecord, CpiXDefault) == 932);
static_assert(offsetof(ProfileRecord, CpiYDefault) == 936);
static_assert(offsetof(ProfileRecord, BtnConfiguration) == 940);
static_assert(offsetof(ProfileRecord, Color1Type) == 941);
static_assert(offsetof(ProfileRecord, Color2Type) == 942);
static_assert(offsetof(ProfileRecord, LightEffectSwitch1) == 943);
static_assert(offsetof(ProfileRecord, LightEffectSwitch2) == 944);
static_assert(offsetof(ProfileRecord, LightEffectType1) == 945);
static_assert(offsetof(ProfileRecord, LightEffectType2) == 946);
static_assert(offsetof(ProfileRecord, ColorOptions1) == 947);
static_assert(offsetof(ProfileRecord, ColorOptions2) == 948);
static_assert(offsetof(ProfileRecord, ColorChangeModeOptions1) == 949);
static_assert(offsetof(ProfileRecord, ColorChangeModeOptions2) == 950);
static_assert(offsetof(ProfileRecord, FireOrOnToGoStatusIndicatorSetting) == 951);
static_assert(offsetof(ProfileRecord, ProfileSwitchIndictor) == 952);
static_assert(offsetof(ProfileRecord, buttons) == 956);

static_assert(sizeof(SettingsBlock) == 39036);
static_assert(offsetof(SettingsBlock, currentProfile) == 0);
static_assert(offsetof(SettingsBlock, profiles) == 4);
static_assert(offsetof(SettingsBlock, mouseType) == 38684);
static_assert(offsetof(SettingsBlock, mouseColor) == 38688);
static_assert(offsetof(SettingsBlock, buttonChanged) == 38692);
static_assert(offsetof(SettingsBlock, performanceChanged) == 38992);
static_assert(offsetof(SettingsBlock, reportChanged) == 39012);
static_assert(offsetof(SettingsBlock, currentProfileChanged) == 39032);

// Default function types of buttons 0..14 in a new profile.
inline constexpr std::uint8_t kDefaultButtonTypes[kButtonCount] = {1, 2, 3, 8, 7, 13, 4, 21, 54, 55, 0, 0, 0, 9, 10};

// Reset: current profile -1, everything else zero.
void ResetSettings(SettingsBlock& block);

// A new profile `index` (0..4) with the built-in defaults.
void NewProfile(ProfileRecord& profile, int index);

// The button record a new profile has for button `button`.
void NewButton(ButtonRecord& record, int button);

// The current profile when it is 0..4, else none: the index is never used unchecked.
ProfileRecord* CurrentProfile(SettingsBlock& block);
const ProfileRecord* CurrentProfile(const SettingsBlock& block);
bool IsProfileIndex(int index);

// Text in a fixed char field: read up to the first NUL or the end of the field; written cut
// to leave room for the NUL (on a UTF-8 character boundary), the rest of the field zeroed.
std::string FieldText(std::span<const char> field);
void SetFieldText(std::span<char> field, std::string_view text);

inline constexpr std::size_t kMaxNameBytes = sizeof(ButtonRecord::name) - 1;
std::string MacroName(const ButtonRecord& record);
void SetMacroName(ButtonRecord& record, std::string_view name);

}  // namespace brennic
