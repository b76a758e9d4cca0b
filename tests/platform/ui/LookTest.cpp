// How a small dialog looks on the headless screen with a menu open over it. Saves the picture
// as ui-look.png beside the test programs, to be looked at, and checks a few of its pixels.

#include <cstdlib>
#include <filesystem>

#include "platform/gdi/ImageCodec.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

constexpr int kCheck = 1028, kEdit = 1026;

ui::DialogTemplate LookDialog() {
  ui::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 270;
  t.cy = 110;
  t.caption = "组合键";
  t.items = {
      {1040, ui::kStaticClass, "指派一组快捷方式", SS_LEFT, 9, 9, 150, 10},
      {kCheck, ui::kButtonClass, "Ctrl +", DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 9, 30, 40, 10},
      {kEdit, ui::kEditClass, "", DWORD(ES_AUTOHSCROLL) | DWORD(ES_READONLY) | WS_BORDER | WS_TABSTOP, 60, 28, 120, 14},
      {IDOK, ui::kButtonClass, "确定", DWORD(BS_DEFPUSHBUTTON) | WS_TABSTOP, 165, 88, 45, 15},
      {IDCANCEL, ui::kButtonClass, "清除", DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 215, 88, 45, 15},
  };
  return t;
}

ui::MenuTemplate LookMenu() {
  ui::MenuTemplate t;
  t.items = {{"KeyMenu",
              0,
              0,
              {{"左键", 32867, 0, {}},
               {"中键", 32869, 0, {}},
               {"多媒体键", 0, 0, {{"播放/暂停", 32850, 0, {}}, {"音量+", 32856, 0, {}}, {"音量-", 32855, 0, {}}}},
               {"", 0, 0, {}},
               {"组合键", 32865, 0, {}}}}};
  return t;
}

using LookTest = UiTest;

TEST_F(LookTest, SmallDialogWithCheckBoxEditAndOpenMenu) {
  CDialog dlg(LookDialog());
  ASSERT_TRUE(dlg.CreateIndirect(LookDialog()));
  dlg.ShowWindow(SW_SHOW);
  dlg.GetDlgItem(kCheck)->SendMessage(BM_SETCHECK, BST_CHECKED);
  dlg.GetDlgItem(kEdit)->SetWindowText("Ctrl+A");
  Pump();
  CRect box;
  dlg.GetDlgItem(kCheck)->GetWindowRect(&box);
  CRect area;
  dlg.GetWindowRect(&area);
  area.InflateRect(30, 30);
  area.bottom += 40;

  CMenu menu;
  ASSERT_TRUE(menu.LoadMenuIndirect(LookMenu()));
  std::vector<UINT> keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN};
  gdi::Surface screen;
  desktop_->SetIdleHook([&] {
    backend_->SetPumpAfterInput(false);
    if (!keys.empty()) {
      backend_->KeyPress(keys.front());
      keys.erase(keys.begin());
      return true;
    }
    if (screen.Empty()) {
      screen = backend_->Screen();
      backend_->KeyPress(VK_ESCAPE);
      backend_->KeyPress(VK_ESCAPE);
      return true;
    }
    return false;
  });
  // Opened under the check box, as a button's function menu opens under the button.
  menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, box.left, box.bottom + 4, &dlg);
  ASSERT_FALSE(screen.Empty());

  auto at = [&](int x, int y) { return screen.At(x, y) & 0xFFFFFF; };
  // The tick inside the check box is dark; the box around it is white.
  EXPECT_EQ(at(box.left + 6, box.top + (box.Height() - 13) / 2 + 8), 0x333333u);
  EXPECT_EQ(at(box.left + 2, box.top + (box.Height() - 13) / 2 + 2), 0xFFFFFFu);
  // The open menu shows the highlight of its selected item below the check box.
  bool highlight = false;
  for (int y = box.bottom; y < box.bottom + 200 && !highlight; ++y) {
    for (int x = box.left; x < box.left + 300; ++x) {
      if (at(x, y) == 0x91C9F7u) {
        highlight = true;
        break;
      }
    }
  }
  EXPECT_TRUE(highlight);

  const char* bin = std::getenv("QUILLON_BIN_DIR");
  std::filesystem::path out =
      std::filesystem::path(bin ? bin : std::filesystem::temp_directory_path().string()) / "ui-look.png";
  gdi::Surface part(area.Width(), area.Height());
  for (int y = 0; y < area.Height(); ++y) {
    std::copy(screen.Row(area.top + y) + area.left, screen.Row(area.top + y) + area.right, part.Row(y));
  }
  EXPECT_TRUE(gdi::SavePng(part, out.string(), false));
  std::printf("look saved to %s\n", out.string().c_str());
}

}  // namespace
