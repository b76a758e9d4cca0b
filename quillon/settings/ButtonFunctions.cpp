/*
 * Holds the function menu's commands and turns stored 32-bit function codes into button captions.
 * DecodeFunction splits a code into four bytes, lets the top one choose the family, and takes the
 * caption from fixed text or from the name tables through ModifierName, KeyUsageName and
 * ConsumerUsageName. The menu table is not consulted when decoding, so a caption may be worded
 * differently from the menu item that wrote the code. The tables are constant, and a code they do
 * not know yields empty text.
 */
#include "quillon/settings/ButtonFunctions.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/input/VirtualKeys.h"
#include "platform/sys/MessageCatalog.h"

namespace settings {
namespace {

// Indexed by the modifier byte as a bit mask: 1 Ctrl, 2 Shift, 4 Alt, 8 Win. Index 5 is 4 + 1 and
// so reads Ctrl+Alt; the order of the entries must not change.
constexpr std::array<std::string_view, 16> kModifierNames{
    "",    "Ctrl",     "Shift",     "Ctrl+Shift",     "Alt",     "Ctrl+Alt",     "Alt+Shift",     "Ctrl+Shift+Alt",
    "Win", "Ctrl+Win", "Shift+Win", "Ctrl+Shift+Win", "Alt+Win", "Ctrl+Alt+Win", "Shift+Alt+Win", "Ctrl+Shift+Alt+Win",
};

// What the number means depends on the table: a keyboard usage, a consumer usage, or modifiers and
// first key packed into 16 bits.
struct UsageName {
  std::uint16_t usage;
  std::string_view name;
};

// Keyboard usages whose names are not a plain run (letters, digits, F-keys are generated).
constexpr UsageName kKeyNames[] = {
    {0x27, "+0"},
    {0x28, "+Enter"},
    {0x29, "+Esc"},
    {0x2A, "+Backspace"},
    {0x2B, "+Tab"},
    {0x2C, "+Space"},
    {0x2D, "-"},
    {0x2E, "="},
    {0x2F, "["},
    {0x30, "]"},
    {0x31, "\\"},
    {0x32, "`"},
    {0x33, ";"},
    {0x34, "'"},
    {0x35, "~"},
    {0x36, ","},
    {0x37, "."},
    {0x38, "/"},
    {0x39, "CapsLock"},
    {0x46, "+Print Screen"},
    {0x47, "+Scroll Lock"},
    {0x48, "+Pause"},
    {0x49, "+Insert"},
    {0x4A, "+Home"},
    {0x4B, "+Page Up"},
    {0x4C, "+Delete"},
    {0x4D, "+End"},
    {0x4E, "+Page Down"},
    {0x4F, "+Right"},
    {0x50, "+Left"},
    {0x51, "+Down"},
    {0x52, "+Up"},
    {0x53, "+Num Lock"},
    {0x54, "+/"},
    {0x55, "+*"},
    {0x56, "+-"},
    {0x57, "++"},
    {0x58, "+Enter"},
    {0x62, "+0"},
    {0x63, "+Decimal"},
    {0x64, "Key45"},
    {0x65, "+Applications"},
    {0x75, "+Help"},
    {0x77, "+Select"},
    {0x9C, "+Clear"},
};

// Picked by offset from usage 0x04, so the entries must stay in order. The leading plus is part of
// the name, because DecodeFunction appends names without a separator: modifiers 0x02 with key 0x04
// read Shift+A.
constexpr std::string_view kLetters[] = {"+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M",
                                         "+N", "+O", "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z"};
constexpr std::string_view kDigits[] = {"+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+9"};
// Two separate usage ranges share this array: F1 to F12 start at 0x3A, F13 to F24 at 0x68.
constexpr std::string_view kFunctionKeys[] = {"+F1",  "+F2",  "+F3",  "+F4",  "+F5",  "+F6",  "+F7",  "+F8",
                                              "+F9",  "+F10", "+F11", "+F12", "+F13", "+F14", "+F15", "+F16",
                                              "+F17", "+F18", "+F19", "+F20", "+F21", "+F22", "+F23", "+F24"};

constexpr UsageName kConsumerNames[] = {
    {0x00B5, N_("下一首")},   {0x00B6, N_("上一首")},     {0x00B7, N_("停止")},     {0x00CD, N_("播放/暂停")},
    {0x00E2, N_("静音")},     {0x00E5, N_("低音加强")},   {0x00E7, N_("响度")},     {0x00E9, N_("音量+")},
    {0x00EA, N_("音量-")},    {0x0152, N_("低音+")},      {0x0153, N_("低音-")},    {0x0154, N_("高音+")},
    {0x0155, N_("高音-")},    {0x0183, N_("多媒体选择")}, {0x018A, N_("邮件")},     {0x0192, N_("计算器")},
    {0x0194, N_("我的电脑")}, {0x0221, N_("网页搜索")},   {0x0223, N_("网页主页")}, {0x0224, N_("网页后退")},
    {0x0225, N_("网页前进")}, {0x0226, N_("网页停止")},   {0x0227, N_("网页刷新")}, {0x022A, N_("网页收藏夹")},
};

// Keyboard codes with a name of their own, by (modifiers << 8 | first key).
constexpr UsageName kNamedCombinations[] = {
    {0x0104, N_("全选")},     {0x0106, N_("复制")},     {0x0109, N_("查找")},     {0x0111, N_("新建")},
    {0x0113, N_("打印")},     {0x0116, N_("保存")},     {0x0119, N_("粘贴")},     {0x011B, N_("剪切")},
    {0x042B, N_("切换窗口")}, {0x043D, N_("关闭窗口")}, {0x0807, N_("显示桌面")}, {0x0808, N_("资源管理器")},
    {0x080F, N_("锁定电脑")},
};

// Linear search, first match wins. An empty view means not found, which DecodeFunction relies on
// to fall back from a named combination to a spelled-out one.
std::string_view Lookup(std::span<const UsageName> table, std::uint16_t usage) {
  for (const UsageName& entry : table) {
    if (entry.usage == usage) return entry.name;
  }
  return {};
}

// A submenu is named by the path of the menu's own texts to it.
constexpr MenuFunction kMenu[] = {
    {32867, "", N_("左键"), 0x01000100},
    {32869, "", N_("中键"), 0x01000400},
    {32868, "", N_("右键"), 0x01000200},
    {32870, "", N_("前进"), 0x01001000},
    {32871, "", N_("后退"), 0x01000800},
    {32825, N_("特殊按键"), N_("火力键"), 0x01000101},
    {32826, N_("特殊按键"), N_("一键上网"), 0x20000800},
    {32827, N_("特殊按键"), N_("瞄准键"), 0x20000100},
    {32828, N_("特殊按键"), N_("飞梭滚轮"), 0x20000400},
    {32829, N_("特殊按键") "/CPI", N_("CPI切换"), 0x10000000},
    {32830, N_("特殊按键") "/CPI", N_("CPI上切"), 0x10000100},
    {32831, N_("特殊按键") "/CPI", N_("CPI下切"), 0x10000200},
    {32832, N_("特殊按键") "/" N_("左右摇摆"), N_("左摇摆"), 0x01002000},
    {32833, N_("特殊按键") "/" N_("左右摇摆"), N_("右摇摆"), 0x01004000},
    {32834, N_("特殊按键") "/" N_("电源键"), N_("关机"), 0x80000100},
    {32835, N_("特殊按键") "/" N_("电源键"), N_("睡眠"), 0x80000200},
    {32836, N_("办公功能键"), N_("剪切"), 0x02011B00},
    {32837, N_("办公功能键"), N_("复制"), 0x02010600},
    {32838, N_("办公功能键"), N_("粘贴"), 0x02011900},
    {32839, N_("办公功能键"), N_("全选"), 0x02010400},
    {32840, N_("办公功能键"), N_("查找"), 0x02010900},
    {32841, N_("办公功能键"), N_("新建"), 0x02011100},
    {32842, N_("办公功能键"), N_("打印"), 0x02011300},
    {32843, N_("办公功能键"), N_("保存"), 0x02011600},
    {32844, N_("Windows键"), N_("切换窗口"), 0x02042B00},
    {32845, N_("Windows键"), N_("关闭窗口"), 0x02042C06},
    {32846, N_("Windows键"), N_("资源管理器"), 0x02080800},
    {32847, N_("Windows键"), N_("运行"), 0x02081500},
    {32848, N_("Windows键"), N_("显示桌面"), 0x02080700},
    {32849, N_("Windows键"), N_("锁定电脑"), 0x02080F00},
    {32850, N_("多媒体键"), N_("播放/暂停"), 0x0402CD00},
    {32851, N_("多媒体键"), N_("停止"), 0x0402B700},
    {32852, N_("多媒体键"), N_("上一首"), 0x0402B600},
    {32853, N_("多媒体键"), N_("下一首"), 0x0402B500},
    {32856, N_("多媒体键"), N_("音量加"), 0x0402E900},
    {32855, N_("多媒体键"), N_("音量减"), 0x0402EA00},
    {32857, N_("多媒体键"), N_("静音"), 0x0402E200},
    {32858, N_("浏览器"), N_("浏览器主页"), 0x04022302},
    {32859, N_("浏览器"), N_("浏览器搜寻"), 0x04022102},
    {32860, N_("浏览器"), N_("浏览器前进"), 0x04022502},
    {32861, N_("浏览器"), N_("浏览器后退"), 0x04022402},
    {32862, N_("浏览器"), N_("浏览器停止"), 0x04022602},
    {32863, N_("浏览器"), N_("浏览器刷新"), 0x04022702},
    {32864, N_("浏览器"), N_("浏览器收藏夹"), 0x04022A02},
    {kCombinationKeyCommand, "", N_("组合键"), 0, true},
    {kButtonOffCommand, "", N_("按键关"), kButtonOff},
};
// The rows follow the menu, not the numbers (32869 stands before 32868), so a command has to be
// found by its id, not by an offset.
static_assert(std::size(kMenu) == 46);

}  // namespace

std::string_view ModifierName(std::uint8_t modifiers) {
  // With one of the upper four bits set the byte lies past the table and gives an empty name,
  // whatever the lower bits say: 0x11 does not read Ctrl.
  return modifiers < kModifierNames.size() ? kModifierNames[modifiers] : std::string_view{};
}

std::string_view KeyUsageName(std::uint8_t usage) {
  if (usage >= 0x04 && usage <= 0x1D) return kLetters[usage - 0x04];
  // Only 1 to 9 are a run here; 0 follows 9 at usage 0x27 and is found in kKeyNames.
  if (usage >= 0x1E && usage <= 0x26) return kDigits[usage - 0x1E];
  // The keypad digits reuse the same names, so 0x59 and 0x1E both read +1.
  if (usage >= 0x59 && usage <= 0x61) return kDigits[usage - 0x59];
  if (usage >= 0x3A && usage <= 0x45) return kFunctionKeys[usage - 0x3A];
  // This run starts twelve entries in: 0x68 gives index 12, +F13, and 0x73 gives index 23, +F24.
  if (usage >= 0x68 && usage <= 0x73) return kFunctionKeys[12 + usage - 0x68];
  return Lookup(kKeyNames, usage);
}

std::string_view ConsumerUsageName(std::uint16_t usage) { return Lookup(kConsumerNames, usage); }

std::string DecodeFunction(std::uint32_t code) {
  // For 0x02081500 this gives kind 0x02, b1 0x08, b2 0x15 and b3 0x00; 0x0815 is no named
  // combination, so the caption is built as Win+R.
  const auto kind = static_cast<std::uint8_t>(code >> 24);
  const auto b1 = static_cast<std::uint8_t>(code >> 16);
  const auto b2 = static_cast<std::uint8_t>(code >> 8);
  const auto b3 = static_cast<std::uint8_t>(code);
  switch (kind) {
    case kKindMouse:
      switch (b2) {
        // The one mouse case where b3 counts: 0x01000100 and 0x01000101 differ in nothing else.
        case 0x01: return b3 == 0 ? N_("左键") : b3 == 1 ? N_("火力键") : "";
        case 0x02: return N_("右键");
        case 0x04: return N_("中键");
        case 0x08: return N_("后退");
        case 0x10: return N_("前进");
        case 0x20: return N_("左摇摆");
        case 0x40: return N_("右摇摆");
        default: return "";
      }
    case kKindKeyboard: {
      const std::string_view named = Lookup(kNamedCombinations, static_cast<std::uint16_t>(b1 << 8 | b2));
      if (!named.empty()) return std::string(named);
      std::string text(ModifierName(b1));
      text += KeyUsageName(b2);
      // An unused second key is 0, which has no name and so adds nothing.
      text += KeyUsageName(b3);
      return text;
    }
    // b3 is the high byte: 0x04022302 becomes usage 0x0223. b1 is not looked at.
    case kKindConsumer: return std::string(ConsumerUsageName(static_cast<std::uint16_t>(b3 << 8 | b2)));
    case kKindCpi:
      switch (b2) {
        case 0: return N_("CPI切换");
        case 1: return "CPI+";
        case 2: return "CPI-";
        default: return "";
      }
    case kKindSpecial:
      switch (b2) {
        case 0x01: return N_("瞄准键");
        case 0x04: return N_("飞梭滚轮");
        case 0x08: return N_("一键上网");
        default: return "";
      }
    case kKindPower:
      switch (b2) {
        case 0x01: return N_("关机");
        case 0x02: return N_("睡眠");
        default: return "";
      }
    // kButtonOff has kind 0 and ends here, so a switched-off button has an empty caption.
    default: return "";
  }
}

// The combination-key row carries code 0, the same value as kButtonOff, so a caller must test its
// combination flag before using the code.
std::span<const MenuFunction> MenuFunctions() { return kMenu; }

const MenuFunction* FindMenuFunction(int commandId) {
  const auto it =
      std::find_if(std::begin(kMenu), std::end(kMenu), [&](const MenuFunction& f) { return f.commandId == commandId; });
  // Null for an unknown id; otherwise a pointer into the static table, which stays valid and is
  // not the caller's to free.
  return it == std::end(kMenu) ? nullptr : &*it;
}

}  // namespace settings
