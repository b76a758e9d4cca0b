// Menus: the tree by position and id, popup tracking with keys and mouse, owner drawing, and
// the system menu.

#include <deque>
#include <optional>

#include "platform/ui/Menu.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// Drives menus through whole rounds of tracking and checks what was chosen, sent or drawn.
// TrackPopupMenu runs its own message loop and returns only when the menu has closed, so a test
// hands its input to Script() beforehand. The desktop's idle hook then plays one step each time
// that loop has nothing left to do. Whatever can be seen only while the menu is open has to be
// captured inside a step. The tests load the same template by its id and most use the fixture's
// owner_ as the menu's owner.
constexpr UINT kCopy = 1, kPaste = 2, kGrayed = 3, kSubA = 11, kSubB = 12;

// The template has one outer entry, so tests reach the real items through GetSubMenu(0). There the
// positions are 0 and 1 for plain items, 2 for the submenu, 3 for the separator and 4 for the
// grayed item. Submenu and separator both have id 0 here, but GetMenuItemID gives UINT(-1) for the
// first and 0 for the second.
ui::MenuTemplate TestMenu() {
  ui::MenuTemplate t;
  t.id = 144;
  t.items = {{"KeyMenu",
              0,
              0,
              {{"复制", kCopy, 0, {}},
               {"粘贴", kPaste, 0, {}},
               {"多媒体键", 0, 0, {{"播放", kSubA, 0, {}}, {"停止", kSubB, 0, {}}}},
               {"", 0, 0, {}},
               {"不可用", kGrayed, MF_GRAYED, {}}}}};
  return t;
}

class CommandWnd : public CWnd {
public:
  std::vector<UINT> commands;
  std::vector<UINT> sysCommands;
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    // The low word holds the command id; the high word is not part of it.
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  void OnSysCommand(UINT id, LPARAM l) override {
    sysCommands.push_back(id);
    CWnd::OnSysCommand(id, l);
  }
};

class MenuTest : public UiTest {
protected:
  MenuTest() {
    desktop_->Resources().AddMenu(TestMenu());
    CreateTop(owner_, {100, 100, 600, 500});
  }
  // Feeds one input step each time the menu loop runs dry.
  void Script(std::deque<std::function<void()>> steps) {
    steps_ = std::move(steps);
    backend_->SetPumpAfterInput(false);
    // True tells the loop that new input was fed and it should go round again; false says the
    // script is used up.
    desktop_->SetIdleHook([this] {
      if (steps_.empty()) return false;
      // The step is taken off the queue before it runs, so if it leads back into this hook the
      // next step is played and not the same one again.
      auto step = steps_.front();
      steps_.pop_front();
      // Input inside the menu's loop is only queued; the loop itself handles it.
      backend_->SetPumpAfterInput(false);
      step();
      return true;
    });
  }
  CommandWnd owner_;
  std::deque<std::function<void()>> steps_;
};

struct KeyRoute {
  const char* name;
  std::vector<UINT> keys;
  UINT chosen;
};

class MenuKeys : public MenuTest, public ::testing::WithParamInterface<KeyRoute> {};

TEST_P(MenuKeys, ChooseWhatUsersExpect) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  std::deque<std::function<void()>> steps;
  for (UINT k : GetParam().keys) steps.push_back([this, k] { backend_->KeyPress(k); });
  Script(steps);
  // With TPM_RETURNCMD the chosen id is the result itself, and 0 means the menu was closed without
  // a choice.
  UINT id = static_cast<UINT>(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 200, 200, &owner_));
  EXPECT_EQ(id, GetParam().chosen);
  EXPECT_TRUE(steps_.empty()) << "the menu closed before its script ended";
}

// With nothing selected, Up goes to the grayed item at position 4. The next Up skips the separator
// to the submenu at 2, and a third reaches kPaste at 1. A grayed item can be selected, but Enter
// on it neither chooses nor closes, which is why that route needs Escape to end.
INSTANTIATE_TEST_SUITE_P(
    All, MenuKeys,
    ::testing::Values(
        KeyRoute{"FirstDownSelectsFirstItem", {VK_DOWN, VK_RETURN}, kCopy},
        KeyRoute{"DownMovesOn", {VK_DOWN, VK_DOWN, VK_RETURN}, kPaste},
        KeyRoute{"UpFromNothingWrapsToTheLast", {VK_UP, VK_UP, VK_UP, VK_RETURN}, kPaste},
        KeyRoute{"RightOpensSubmenuOnItsFirstItem", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, kSubA},
        KeyRoute{"EnterOpensSubmenuToo", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN}, kSubB},
        KeyRoute{"LeftClosesSubmenuKeepingParentSelection",
                 {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN},
                 kPaste},
        KeyRoute{"EscClosesSubmenuThenMenu", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, 0},
        KeyRoute{"SeparatorIsSkipped", {VK_UP, VK_UP, VK_RETURN, VK_RETURN}, kSubA},
        KeyRoute{"GrayedItemCannotBeChosen", {VK_UP, VK_RETURN, VK_ESCAPE}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ChoiceArrivesAsCommandToTheOwnerAfterTheCall) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  Script({[this] { backend_->KeyPress(VK_DOWN); }, [this] { backend_->KeyPress(VK_RETURN); }});
  // Without TPM_RETURNCMD the result only reports success and the command is posted, so the owner
  // has nothing until Pump() runs.
  EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, 200, 200, &owner_));
  EXPECT_TRUE(owner_.commands.empty());
  Pump();
  EXPECT_EQ(owner_.commands, std::vector<UINT>{kCopy});
}

TEST_F(MenuTest, MouseOpensSubmenuOnHoverAndChoosesOnRelease) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  // Items are 22 pixels high below a 2-pixel frame; the submenu opens level with its item.
  CPoint sub(230, 200 + 2 + 2 * 22 + 11);
  // The point's height is 200 + 2 + 44 + 11 = 257, the middle of the third item, which opens the
  // submenu.
  Script({[=, this] { backend_->MoveTo(sub); },
          [=, this] {
            // The submenu exists only once the first step has been handled, so its rectangle is
            // read here, when it is the frontmost top-level window.
            CRect popup = desktop_->Tree().WindowRectOnScreen(desktop_->Tree().TopLevels().front());
            backend_->Click({popup.left + 20, popup.top + 2 + 22 + 11});  // second item of the submenu
          }});
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 200, 200, &owner_), BOOL(kSubB));
}

TEST_F(MenuTest, ClickOutsideClosesTheMenuAndIsUsedUp) {
  RecordingWnd beneath("beneath", &log_, {WM_LBUTTONDOWN, WM_LBUTTONUP});
  CreateChild(beneath, owner_, {0, 0, 50, 50});
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  // The child covers 100 to 150 on the screen in both directions, so this press would land on it
  // if the menu did not swallow it.
  Script({[this] { backend_->KeyPress(VK_DOWN); }, [this] { backend_->Press({110, 110}); }});
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 300, 300, &owner_), 0);
  Pump();
  EXPECT_TRUE(log_.empty());
}

TEST_F(MenuTest, ItemsByPositionAndByCommand) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  CMenu* top = menu.GetSubMenu(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(menu.GetMenuItemID(0), UINT(-1));
  EXPECT_EQ(top->GetMenuItemCount(), 5u);
  EXPECT_EQ(top->GetMenuItemID(1), kPaste);
  EXPECT_EQ(top->GetMenuItemID(2), UINT(-1));
  EXPECT_EQ(top->GetMenuItemID(3), 0u);
  std::string text;
  menu.GetMenuString(kSubB, text, MF_BYCOMMAND);  // found through the submenus
  EXPECT_EQ(text, "停止");
  // Turning an item that opens a submenu into an owner-drawn one keeps the submenu.
  int data = 0;
  // The call passes no text, yet the item must keep its old one as well as its submenu.
  ASSERT_TRUE(top->ModifyMenu(2, MF_BYPOSITION | MF_OWNERDRAW, UINT_PTR(-1), &data));
  EXPECT_EQ(top->GetMenuItemID(2), UINT(-1));
  ASSERT_NE(top->GetSubMenu(2), nullptr);
  EXPECT_EQ(top->GetSubMenu(2)->GetMenuItemID(0), kSubA);
  top->GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(text, "多媒体键");
}

// Owner-drawn items are measured and drawn by the menu object the owner finds for them.
class DrawnMenu : public CMenu {
public:
  std::vector<std::pair<ULONG_PTR, UINT>> drawn;  // item data, state
  int measured = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measured;
    mis->itemWidth = 120;
    // Item data 0 marks the separator, which is one pixel high; other items get 26.
    mis->itemHeight = mis->itemData == 0 ? 1 : 26;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn.emplace_back(dis->itemData, dis->itemState);
    dis->pDC->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 170, 170));
  }
};

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnWithTheirState) {
  DrawnMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  CMenu* top = menu.GetSubMenu(0);
  for (UINT i = 0; i < top->GetMenuItemCount(); ++i) {
    UINT id = top->GetMenuItemID(static_cast<int>(i));
    // Only the separator has id 0, as the submenu item reports UINT(-1). So position 3 gets data 0
    // and the others get 100 plus their position.
    top->ModifyMenu(i, MF_BYPOSITION | MF_OWNERDRAW, id,
                    reinterpret_cast<const void*>(static_cast<ULONG_PTR>(id == 0 ? 0 : 100 + i)));
  }
  CRect popup;
  Script({[&] {
            popup = desktop_->Tree().WindowRectOnScreen(desktop_->Tree().TopLevels().front());
            // Forgets the first drawing of the open menu, so what is recorded from here on comes
            // from the key press.
            menu.drawn.clear();
            backend_->KeyPress(VK_DOWN);
          },
          [this] { backend_->KeyPress(VK_ESCAPE); }});
  top->TrackPopupMenu(TPM_RETURNCMD, 200, 200, &owner_);
  EXPECT_EQ(menu.measured, 5);
  // Four items of 26, a separator of 1 and a frame of 2 above and below make 109.
  EXPECT_EQ(popup.Height(), 4 * 26 + 1 + 4);
  EXPECT_EQ(popup.Width(), 120 + 4);
  ASSERT_FALSE(menu.drawn.empty());
  auto selected = std::find_if(menu.drawn.begin(), menu.drawn.end(), [](auto& d) { return d.second & ODS_SELECTED; });
  ASSERT_NE(selected, menu.drawn.end());
  EXPECT_EQ(selected->first, 100u);
}

// What the open menu looks like: a snapshot of its first level, taken while it is up.
class MenuLookTest : public MenuTest {
protected:
  gdi::Surface Shot(CMenu& top) {
    std::optional<gdi::Surface> shot;
    // The picture must be taken in a step, because the popup is gone once TrackPopupMenu returns.
    // If the step never ran, the caller gets an empty surface.
    Script({[&] { shot = backend_->Snapshot(desktop_->Tree().TopLevels().front()); },
            [this] { backend_->KeyPress(VK_ESCAPE); }});
    top.TrackPopupMenu(TPM_RETURNCMD, 200, 200, &owner_);
    return shot.value_or(gdi::Surface());
  }
  // Dark pixels in a band of rows (text is black on the light menu face).
  static int Ink(const gdi::Surface& s, int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom && y < s.Height(); ++y) {
      // Only the lowest byte, blue, is tested. Black text counts, while the unselected owner-drawn
      // fill with its blue of 170 does not.
      for (int x = 0; x < s.Width(); ++x) ink += (s.At(x, y) & 0xFF) < 0x80;
    }
    return ink;
  }
};

TEST_F(MenuLookTest, TheDefaultItemIsBold) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  CMenu* top = menu.GetSubMenu(0);
  const int pasteTop = 2 + 22, pasteBottom = pasteTop + 22;  // the second item
  const int plain = Ink(Shot(*top), pasteTop, pasteBottom);
  top->SetDefaultItem(kPaste);
  const int bold = Ink(Shot(*top), pasteTop, pasteBottom);
  EXPECT_GT(plain, 0);
  // Bold must add more than a fifth: with 100 dark pixels in the plain text, at least 121 are
  // needed.
  EXPECT_GT(bold, plain + plain / 5);
}

TEST_F(MenuLookTest, AnOwnerDrawnItemWithASubmenuShowsItsArrow) {
  DrawnMenu menu;
  ASSERT_TRUE(menu.LoadMenu(144));
  CMenu* top = menu.GetSubMenu(0);
  for (UINT i = 0; i < top->GetMenuItemCount(); ++i) {
    const UINT id = top->GetMenuItemID(static_cast<int>(i));
    // Here the separator gets data 103, not 0, so all rows are 26 high and row n starts at 2 + n *
    // 26.
    top->ModifyMenu(i, MF_BYPOSITION | MF_OWNERDRAW, id, reinterpret_cast<const void*>(ULONG_PTR{100 + i}));
  }
  const gdi::Surface shot = Shot(*top);
  const int right = 2 + 120;
  auto arrowInk = [&](int item) { return Ink(shot, 2 + item * 26, 2 + (item + 1) * 26) > 0; };
  EXPECT_TRUE(arrowInk(2));   // 多媒体键 opens a submenu
  EXPECT_FALSE(arrowInk(1));  // 粘贴 does not
  // Looks 12 pixels in from the right edge of the items, at 110, and halfway down the third row,
  // at 67, where the arrow must be black.
  EXPECT_EQ(shot.At(right - 12, 2 + 2 * 26 + 13) & 0xFFFFFF, 0u);
}

TEST_F(MenuTest, SystemMenuWithAppendedEntrySendsSysCommand) {
  CommandWnd wnd;
  CreateTop(wnd, {50, 50, 300, 300}, WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  CMenu* sys = wnd.GetSystemMenu(FALSE);
  ASSERT_NE(sys, nullptr);
  sys->AppendMenu(MF_SEPARATOR);
  sys->AppendMenu(MF_STRING, 16, "关于 Quillon(&A)...");
  wnd.SetFocus();
  // Up with nothing selected goes to the last item, which is the entry just appended.
  Script({[this] { backend_->KeyPress(VK_UP); }, [this] { backend_->KeyPress(VK_RETURN); }});
  // Script() has turned pumping off, but Alt+Space must be handled as it arrives to open the menu.
  // The first step turns it off again for the menu's own loop.
  backend_->SetPumpAfterInput(true);
  backend_->KeyDown(VK_MENU);
  backend_->KeyPress(VK_SPACE);
  backend_->KeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(wnd.sysCommands, std::vector<UINT>{16});
}

}  // namespace
