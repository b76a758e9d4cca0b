/*
 * Describes the program's dialogs as data and hands them to a resource table. One builder function
 * per dialog fills a template in dialog units, and Templates() gathers the results in a map by id,
 * built once on first use. DialogTemplate() looks up that map directly, while RegisterResources()
 * copies from it and translates the copies, so the map itself keeps the source texts. The message
 * catalog has to be open before RegisterResources() runs, because the language is settled during
 * that call.
 */
#include "quillon/res/Dialogs.h"

#include <map>
#include <string>

#include "platform/sys/MessageCatalog.h"
#include "quillon/res/Menu144.h"

namespace res {

namespace {

using ui::DialogItem;

constexpr const char* kButtonCls = ui::kButtonClass;
constexpr const char* kStaticCls = ui::kStaticClass;
constexpr const char* kEditCls = ui::kEditClass;
constexpr const char* kTrackbarCls = ui::kTrackbarClass;
constexpr const char* kProgressCls = ui::kProgressClass;

// Without WS_VISIBLE a page made from its template stays hidden until something shows it; the main
// window's style does include it.
constexpr DWORD kChildPage = WS_CHILD;
// The skinned dialogs draw their own frame.
constexpr DWORD kBarePopup = WS_POPUP;

// Dialog units from pixels, rounded, for the controls whose place is given in pixels.
constexpr int DluX(int px) { return (px * 4 + 3) / 6; }
// A vertical unit is 13/8 pixel. Adding 6, just under half of 13, rounds to the nearest unit: 45
// px gives 366 / 13 = 28, where plain truncation of 360 / 13 would give 27.
constexpr int DluY(int px) { return (px * 8 + 6) / 13; }

// Takes dialog units as they are. Use Px for pixel values; mixing the two up shifts and scales the
// control without any error.
DialogItem Dlu(int id, const char* cls, const char* caption, DWORD style, int x, int y, int cx, int cy) {
  return DialogItem{id, cls, caption, style, x, y, cx, cy};
}
// Position and size are rounded separately, so a far edge can land one unit off its own
// conversion: y 160 with height 25 gives 98 + 15 = 113, while pixel 185 converts to 114.
DialogItem Px(int id, const char* cls, const char* caption, DWORD style, int x, int y, int w, int h) {
  return DialogItem{id, cls, caption, style, DluX(x), DluY(y), DluX(w), DluY(h)};
}

ui::DialogTemplate About() {
  ui::DialogTemplate t;
  // Both statics share 0xFFFF, the usual id for controls nobody looks up, so neither can be told
  // apart by id. A static that code must reach needs an id of its own.
  t.id = kAboutDialogId;
  t.style = DWORD(WS_POPUP) | DWORD(WS_CAPTION) | DWORD(WS_SYSMENU) | DS_MODALFRAME;
  t.cx = 170;
  t.cy = 62;
  t.caption = N_("关于 Quillon");
  t.items = {
      Dlu(0xFFFF, kStaticCls, "", SS_OWNERDRAW, 14, 14, 21, 20),  // the icon, drawn by the dialog
      Dlu(0xFFFF, kStaticCls, N_("Quillon，1.0 版"), SS_LEFT, 42, 18, 114, 8),
      Dlu(IDOK, kButtonCls, N_("确定"), DWORD(BS_DEFPUSHBUTTON) | DWORD(WS_TABSTOP) | WS_GROUP, 113, 41, 50, 14),
  };
  return t;
}

ui::DialogTemplate Main() {
  using namespace mainwnd;
  ui::DialogTemplate t;
  t.id = kMainDialogId;
  t.style = DWORD(WS_POPUP) | DWORD(WS_VISIBLE) | WS_SYSMENU;
  t.cx = 667;  // 1000 x 750 pixels
  t.cy = 462;
  t.caption = "Quillon";
  constexpr DWORD kPush = DWORD(BS_PUSHBUTTON) | WS_TABSTOP;
  // The eight battery pictures share one rectangle, and the grey and green pictures of USB and of
  // wireless share theirs. They are alternatives for one place, so showing two of a group at once
  // stacks them.
  t.items = {
      Px(kUsbGrey, kStaticCls, "", SS_LEFT, 690, 180, 32, 32),
      Px(kWirelessGrey, kStaticCls, "", SS_LEFT, 730, 180, 32, 32),
      Px(kBatteryEmpty, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kUsbGreen, kStaticCls, "", SS_LEFT, 690, 180, 32, 32),
      Px(kWirelessGreen, kStaticCls, "", SS_LEFT, 730, 180, 32, 32),
      Px(kBatteryUnknown, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kBatteryRed, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kBatteryYellow, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kBatteryGreen1, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kBatteryGreen2, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kBatteryGreen3, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kBatteryGreen4, kStaticCls, "", SS_LEFT, 770, 185, 54, 24),
      Px(kOkButton, kButtonCls, N_("确定"), DWORD(BS_DEFPUSHBUTTON) | WS_TABSTOP, 340, 660, 60, 45),
      Px(kCancelButton, kButtonCls, N_("取消"), kPush, 473, 660, 60, 45),
      Px(kApplyButton, kButtonCls, N_("应用"), kPush, 606, 660, 60, 45),
      Px(kKeyPageButton, kButtonCls, N_("按键设置"), kPush, 250, 230, 120, 40),
      Px(kSystemPageButton, kButtonCls, N_("系统设置"), kPush, 370, 230, 120, 40),
      Px(kAdvancedPageButton, kButtonCls, N_("高级设置"), kPush, 490, 230, 120, 40),
      Px(kSensitivityPageButton, kButtonCls, N_("灵敏度设置"), kPush, 610, 230, 120, 40),
      Px(kProfile1Button, kButtonCls, N_("配置文件1"), kPush, 405, 600, 93, 25),
      Px(kProfile2Button, kButtonCls, N_("配置文件2"), kPush, 505, 600, 93, 25),
      Px(kProgress, kProgressCls, "", 0, 200, 630, 600, 25),
  };
  return t;
}

ui::DialogTemplate KeyPage() {
  using namespace keypage;
  ui::DialogTemplate t;
  t.id = kKeyPageId;
  t.style = kChildPage;
  t.cx = 400;  // the page rectangle, 600 x 340 pixels
  t.cy = 209;
  constexpr DWORD kPush = DWORD(BS_PUSHBUTTON) | WS_TABSTOP;
  // captions, rows and the ids run in parallel, twelve entries each: entry i belongs to id
  // kFirstAssignButton + i. Inserting an entry in one array alone would put captions or places on
  // the wrong buttons.
  const char* captions[] = {N_("左键"),   N_("右键"),   N_("中键"),   N_("CPI切换"), N_("前进"), N_("后退"),
                            N_("火力键"), N_("回报率"), N_("瞄准键"), "Button3",     "Button3",  "Button3"};
  // Rows of the six visible buttons, by id; the other six sit below the page's rows.
  const int rows[] = {70, 100, 130, 220, 160, 190, 250, 250, 250, 250, 250, 250};
  for (int i = 0; i < 12; ++i) {
    // Ids do not follow the order on the page: i = 3 is id 1004 at y 220, below ids 1005 at 160
    // and 1006 at 190.
    t.items.push_back(Px(kFirstAssignButton + i, kButtonCls, captions[i], kPush, 290, rows[i], 130, 25));
  }
  t.items.push_back(Px(kSaveButton, kButtonCls, N_("保存配置"), kPush, 450, 240, 103, 25));
  t.items.push_back(Px(kModifyButton, kButtonCls, N_("修改配置"), kPush, 450, 180, 103, 25));
  t.items.push_back(Px(kOpenButton, kButtonCls, N_("打开配置"), kPush, 450, 210, 103, 25));
  t.items.push_back(Px(kNewButton, kButtonCls, N_("新建配置"), kPush, 450, 150, 103, 25));
  return t;
}

ui::DialogTemplate AdvancedPage() {
  using namespace advanced;
  ui::DialogTemplate t;
  // Control ids are unique only within one template: 1005 is the reset button here but a profile
  // button in the main window. The using directive picks the right set.
  t.id = kAdvancedPageId;
  t.style = kChildPage;
  t.cx = 358;
  t.cy = 183;
  // The hints state the length limits as plain text and the edit styles set none, so a limit
  // changed elsewhere has to be changed in its hint too.
  t.items = {
      Dlu(kResetButton, kButtonCls, N_("恢复出厂设置"), DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 114, 141, 60, 20),
      Dlu(kProductLabel, kStaticCls, N_("USB字串描述符:"), SS_LEFT, 44, 41, 56, 8),
      Dlu(kProductEdit, kEditCls, "", DWORD(ES_AUTOHSCROLL) | DWORD(WS_BORDER) | WS_TABSTOP, 105, 38, 202, 14),
      Dlu(kProductHint, kStaticCls, N_("最多可输入30个字符"), SS_LEFT, 231, 26, 73, 8),
      Dlu(kAddressLabel, kStaticCls, N_("一键上网网址:"), SS_LEFT, 38, 107, 52, 8),
      Dlu(kAddressEdit, kEditCls, "", DWORD(ES_AUTOHSCROLL) | DWORD(WS_BORDER) | WS_TABSTOP, 98, 103, 207, 14),
      Dlu(kAddressHint, kStaticCls, N_("最多可输入28个字符"), SS_LEFT, 230, 92, 73, 8),
      Dlu(kBreathingBox, kButtonCls, N_("呼吸灯开关"), DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 197, 147, 53, 10),
  };
  return t;
}

ui::DialogTemplate SystemPage() {
  using namespace systempage;
  ui::DialogTemplate t;
  t.id = kSystemPageId;
  t.style = kChildPage;
  t.cx = 361;
  t.cy = 197;
  // A template can give a trackbar its place and style but no range or position; those are set at
  // run time.
  t.items = {
      Dlu(kSpeedSlider, kTrackbarCls, "", WS_TABSTOP, 6, 33, 140, 15),
      Dlu(kDoubleClickSlider, kTrackbarCls, "", WS_TABSTOP, 213, 33, 140, 15),
      Dlu(kVerticalSlider, kTrackbarCls, "", WS_TABSTOP, 11, 137, 140, 15),
      Dlu(kHorizontalSlider, kTrackbarCls, "", WS_TABSTOP, 218, 136, 140, 15),
      Dlu(kPrecisionBox, kButtonCls, N_("提高指针精确度"), DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 15, 61, 72, 10),
      Dlu(kPageScrollBox, kButtonCls, N_("滚动一页"), DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 15, 165, 48, 10),
  };
  return t;
}

ui::DialogTemplate SensitivityPage() {
  using namespace sensitivity;
  ui::DialogTemplate t;
  t.id = kSensitivityPageId;
  t.style = kChildPage;
  t.cx = 400;
  t.cy = 226;
  const char* groups[] = {N_("DPI 设置#1"), N_("DPI 设置#2"), N_("DPI 设置#3"), N_("DPI 设置#4")};
  // The ids of a level are not consecutive (sliders are 1004, 1010, 1011, 1012), so they come from
  // the arrays and not from a base plus i as on the key page.
  for (int i = 0; i < 4; ++i) {
    // Each level is one block, 77 pixels below the previous: for i = 3, y is 231 and the slider
    // stands at 51 + 231 = 282.
    const int y = 77 * i;
    t.items.push_back(Px(kLevelGroups[i], kStaticCls, groups[i], SS_NOTIFY, 5, 20 + y, 310, 25));
    t.items.push_back(Px(kLevelBoxes[i], kButtonCls, "", DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 5, 50 + y, 18, 17));
    t.items.push_back(Px(kLevelSliders[i], kTrackbarCls, "", WS_TABSTOP, 30, 51 + y, 244, 15));
    t.items.push_back(Px(kLevelValues[i], kEditCls, "", DWORD(ES_READONLY) | ES_CENTER, 280, 53 + y, 35, 15));
  }
  // These are check boxes, not radio buttons, so the style alone does not make the three rates
  // exclusive.
  t.items.push_back(Px(kRate125, kButtonCls, "125HZ", DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 340, 120, 18, 17));
  t.items.push_back(Px(kRate500, kButtonCls, "500HZ", DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 420, 120, 18, 17));
  t.items.push_back(Px(kRate1000, kButtonCls, "1000HZ", DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 500, 120, 18, 17));
  return t;
}

ui::DialogTemplate AssembleKey() {
  using namespace assemble;
  ui::DialogTemplate t;
  t.id = kAssembleKeyDialogId;
  t.style = kBarePopup;
  t.cx = 270;
  t.cy = 156;
  // OK and Clear alone have WS_TABSTOP; Tab passes over the modifier boxes, the close button and
  // the text field. The field is read-only, so its text has to be set by code.
  t.items = {
      Dlu(kOkButton, kButtonCls, N_("确定"), DWORD(BS_DEFPUSHBUTTON) | WS_TABSTOP, 172, 133, 48, 21),
      Dlu(kClearButton, kButtonCls, N_("清除"), DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 221, 132, 48, 22),
      Dlu(kTextEdit, kEditCls, "", DWORD(ES_READONLY) | DWORD(ES_AUTOHSCROLL) | WS_BORDER, 157, 78, 95, 14),
      Dlu(kCtrlBox, kButtonCls, "Ctrl +", BS_AUTOCHECKBOX, 9, 80, 30, 10),
      Dlu(kShiftBox, kButtonCls, "Shift +", BS_AUTOCHECKBOX, 44, 80, 37, 10),
      Dlu(kAltBox, kButtonCls, "Alt +", BS_AUTOCHECKBOX, 84, 80, 30, 10),
      Dlu(kWinBox, kButtonCls, "Win +", BS_AUTOCHECKBOX, 119, 80, 30, 10),
      Dlu(kCloseButton, kButtonCls, "", BS_PUSHBUTTON, 247, 3, 16, 16),
  };
  return t;
}

ui::DialogTemplate Warn() {
  using namespace warn;
  ui::DialogTemplate t;
  t.id = kWarnDialogId;
  t.style = kBarePopup;
  t.cx = 271;
  t.cy = 155;
  // Neither button is BS_DEFPUSHBUTTON, unlike OK in the other dialogs, so Enter has no default
  // button to press here.
  t.items = {
      Dlu(kCancelButton, kButtonCls, N_("取消"), DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 221, 132, 50, 22),
      Dlu(kOkButton, kButtonCls, N_("确定"), DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 171, 132, 50, 22),
  };
  return t;
}

const std::map<int, ui::DialogTemplate>& Templates() {
  static const std::map<int, ui::DialogTemplate> all = [] {
    std::map<int, ui::DialogTemplate> m;
    // Elements of an initializer list are const, so the loop takes each by value and moves that
    // copy into the map.
    for (ui::DialogTemplate t :
         {About(), Main(), KeyPage(), AdvancedPage(), SystemPage(), SensitivityPage(), AssembleKey(), Warn()}) {
      // emplace keeps the first entry of an id; a second template with the same id would be
      // dropped silently.
      m.emplace(t.id, std::move(t));
    }
    return m;
  }();
  return all;
}

}  // namespace

const ui::DialogTemplate* DialogTemplate(int id) {
  auto it = Templates().find(id);
  // The pointer leads into the static map, so it stays valid while the program runs, and its texts
  // are untranslated even when a catalog is open.
  return it == Templates().end() ? nullptr : &it->second;
}

namespace {

// The resources in the language of the program's catalog: each text through its translation,
// as a program's resources come in the language of the system they run on.
void TranslateItems(std::vector<ui::MenuItemTemplate>& items) {
  for (ui::MenuItemTemplate& item : items) {
    item.text = sys::Translate(item.text);
    // Submenus are handled to any depth; an item without children ends the recursion.
    TranslateItems(item.children);
  }
}

}  // namespace

void RegisterResources(ui::ResourceTable& table) {
  const bool translated = sys::MessageCatalog::Program().IsOpen();
  for (const auto& [id, tpl] : Templates()) {
    if (!translated) {
      table.AddDialog(tpl);
      continue;
    }
    // Works on a copy, because the map is shared and const.
    ui::DialogTemplate t = tpl;
    t.caption = sys::Translate(t.caption);
    for (ui::DialogItem& item : t.items) item.caption = sys::Translate(item.caption);
    table.AddDialog(std::move(t));
  }
  // Copied for the same reason: translating the shared menu in place would feed translated texts
  // to Translate on a second registration.
  ui::MenuTemplate menu = FunctionMenu();
  if (translated) TranslateItems(menu.items);
  table.AddMenu(std::move(menu));
  table.AddString(kAboutMenuStringId, sys::Translate("关于 Quillon(&A)..."));
}

}  // namespace res
