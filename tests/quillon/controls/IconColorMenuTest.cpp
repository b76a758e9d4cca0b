/*
 * Checks how an owner-drawn menu flattens a nested menu template into a table of entries, and how
 * those entries are then measured and painted. The fixture loads and converts the function menu
 * afresh for each of its tests, which inspect the table or pass an entry's address in itemData to
 * MeasureItem and DrawItem, as a menu's owner window would receive it. Painting goes to an
 * off-screen bitmap and is judged by single pixels. The last test runs a popup on the headless
 * desktop, with its keys fed from an idle hook.
 */
#include <gtest/gtest.h>

#include <deque>

#include "platform/gdi/DC.h"
#include "quillon/controls/IconColorMenu.h"
#include "quillon/res/Menu144.h"
#include "quillon/settings/ButtonFunctions.h"
#include "tests/quillon/controls/ControlsFixture.h"

namespace {

using controls::CIconColorMenu;

// Loading comes first because the conversion walks items that already exist. EXPECT is used since
// gtest's ASSERT macros cannot return from a constructor, so a failed load does not stop the test
// body.
class FunctionMenuTest : public ::testing::Test {
protected:
  FunctionMenuTest() {
    EXPECT_TRUE(menu_.LoadMenuIndirect(res::FunctionMenu()));
    EXPECT_TRUE(menu_.MakeOwnerDrawn(&menu_, true));
  }
  CIconColorMenu menu_;
};

TEST_F(FunctionMenuTest, ConvertsDepthFirstIntoFiftyFiveEntries) {
  // Must stop on a wrong count, as the cases below reach index 54. The 55 entries are 46 commands
  // plus 9 popups: the top one and eight submenus.
  ASSERT_EQ(menu_.UsedEntries(), 55);
  EXPECT_EQ(menu_.CommandCount(), 46);

  struct Expected {
    int index;
    const char* text;
    int commandId;
    int imageIndex;
  };
  // A submenu's entry comes right before its children, and popups take no image. So a command's
  // image is its index less the popups before it: entry 42 follows eight popups, giving 42 - 8 =
  // 34.
  const Expected cases[] = {
      {0, "KeyMenu", -2, -1},     {1, "左键", 32867, 0},     {2, "中键", 32869, 1},     {3, "右键", 32868, 2},
      {4, "前进", 32870, 3},      {5, "后退", 32871, 4},     {6, "特殊按键", -1, -1},   {7, "火力键", 32825, 5},
      {11, "CPI", -1, -1},        {12, "CPI切换", 32829, 9}, {15, "左右摇摆", -1, -1},  {18, "电源键", -1, -1},
      {21, "办公功能键", -1, -1}, {30, "Windows键", -1, -1}, {37, "多媒体键", -1, -1},  {42, "音量加", 32856, 34},
      {43, "音量减", 32855, 35},  {45, "浏览器", -1, -1},    {53, "组合键", 32865, 44}, {54, "按键关", 32866, 45},
  };
  for (const auto& c : cases) {
    const auto& e = menu_.EntryAt(c.index);
    EXPECT_EQ(e.text, c.text) << c.index;
    EXPECT_EQ(e.commandId, c.commandId) << c.index;
    // In the popup rows -1 means the image is not compared, not that -1 is expected.
    if (c.imageIndex >= 0) EXPECT_EQ(e.imageIndex, c.imageIndex) << c.index;
  }
}

TEST_F(FunctionMenuTest, CommandsFollowTheFunctionTableWithImagesInOrder) {
  const auto functions = settings::MenuFunctions();
  std::vector<std::pair<int, std::string>> commands;
  for (int i = 0; i < menu_.UsedEntries(); ++i) {
    const auto& e = menu_.EntryAt(i);
    if (e.commandId <= 0) continue;
    // Taken before the append, the size is the number of commands seen so far, which is the image
    // index expected next.
    EXPECT_EQ(e.imageIndex, static_cast<int>(commands.size()));
    commands.emplace_back(e.commandId, e.text);
  }
  ASSERT_EQ(commands.size(), functions.size());
  for (size_t i = 0; i < functions.size(); ++i) {
    EXPECT_EQ(commands[i].first, functions[i].commandId) << i;
    EXPECT_EQ(commands[i].second, functions[i].text) << i;
  }
}

TEST_F(FunctionMenuTest, ItemsBecomeOwnerDrawnAndKeepTheirCaptions) {
  CMenu* top = menu_.GetSubMenu(0);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(menu_.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
  // Position 5 here is table entry 6, because entry 0 is the top popup itself.
  EXPECT_TRUE(top->GetMenuState(5, MF_BYPOSITION) & MF_OWNERDRAW);
  EXPECT_NE(top->GetSubMenu(5), nullptr) << "a submenu item keeps its submenu";
  std::string text;
  menu_.GetMenuString(32858, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "浏览器主页");
  EXPECT_EQ(menu_.TextOfCommand(32830), "CPI上切");
}

// The sizes start at 7, a value no menu item is expected to get, so a size left alone can be told
// from one that was set.
MEASUREITEMSTRUCT Measure(CIconColorMenu& menu, UINT type, const CIconColorMenu::Entry* e) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = type;
  mis.itemHeight = 7;
  mis.itemWidth = 7;
  mis.itemData = reinterpret_cast<ULONG_PTR>(e);
  menu.MeasureItem(&mis);
  return mis;
}

TEST_F(FunctionMenuTest, MeasuredSizes) {
  // Both numbers are zero: neither a positive command id nor one of the negative ids that popups
  // carry.
  CIconColorMenu::Entry separator{"", 0, 0};
  auto item = Measure(menu_, ODT_MENU, &menu_.EntryAt(1));
  // 24 gradient rows plus one frame line above and one below.
  EXPECT_EQ(item.itemHeight, 26u);
  EXPECT_EQ(item.itemWidth, 120u);
  EXPECT_EQ(Measure(menu_, ODT_MENU, &separator).itemHeight, 1u);
  auto button = Measure(menu_, ODT_BUTTON, &menu_.EntryAt(1));
  EXPECT_EQ(button.itemHeight, 7u) << "not a menu item: untouched";
}

// An item drawn onto its own surface.
class ItemCanvas {
public:
  ItemCanvas(int width, int height) {
    dc_.CreateCompatibleDC(nullptr);
    bitmap_.CreateBitmap(width, height, 1, 32, nullptr);
    dc_.SelectObject(&bitmap_);
    // Near-black rather than black, so that unpainted pixels differ from the RGB(0, 0, 0) frame.
    dc_.FillSolidRect(0, 0, width, height, RGB(1, 1, 1));
  }
  void Draw(CIconColorMenu& menu, const CIconColorMenu::Entry& e, UINT state, UINT type = ODT_MENU) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = type;
    dis.itemState = state;
    dis.pDC = &dc_;
    // The item fills the whole bitmap, so the canvas height decides the gradient steps.
    dis.rcItem = CRect(CPoint(0, 0), bitmap_.GetSize());
    dis.itemData = reinterpret_cast<ULONG_PTR>(&e);
    menu.DrawItem(&dis);
  }
  COLORREF At(int x, int y) const { return dc_.GetPixel(x, y); }

private:
  CDC dc_;
  CBitmap bitmap_;
};

TEST_F(FunctionMenuTest, SelectedCommandGradientRowsForHeight24) {
  ItemCanvas canvas(120, 26);
  canvas.Draw(menu_, menu_.EntryAt(1), ODS_SELECTED);
  EXPECT_EQ(canvas.At(5, 1), RGB(160, 250, 0));
  EXPECT_EQ(canvas.At(5, 2), RGB(163, 240, 0));
  // The frame takes y = 0, so y = 24 is gradient row 23: 160 + 3 * 23 = 229 and 250 - 10 * 23 =
  // 20.
  EXPECT_EQ(canvas.At(5, 24), RGB(229, 20, 0));
  EXPECT_EQ(canvas.At(118, 12), RGB(160 + 11 * 3, 250 - 110, 0));
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0)) << "frame";
  EXPECT_EQ(canvas.At(119, 25), RGB(0, 0, 0)) << "frame";
}

TEST_F(FunctionMenuTest, GradientStepsTruncateForOtherHeights) {
  ItemCanvas canvas(120, 12);  // inner height 10: steps 9, -25, 1
  canvas.Draw(menu_, menu_.EntryAt(1), ODS_SELECTED);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(canvas.At(5, 1 + i), RGB(160 + 9 * i, 250 - 25 * i, i)) << i;
  // Green falls by 250 / 24, cut to 10 a row, so the last row still has 20 left. The arguments are
  // the inner height and a row counted from 0.
  EXPECT_EQ(CIconColorMenu::GradientRow(24, 23), RGB(229, 20, 0));
}

struct LookCase {
  int entry;  // 1: a command, 6: a submenu item
  UINT state;
  COLORREF inside;
};

TEST_F(FunctionMenuTest, HighlightRules) {
  const LookCase cases[] = {
      {1, 0, RGB(0, 170, 170)},
      {1, ODS_HOTLIGHT, RGB(0, 170, 170)},  // a command lights up only when selected
      {6, 0, RGB(0, 170, 170)},
      {6, ODS_SELECTED, RGB(150, 185, 255)},
      {6, ODS_HOTLIGHT, RGB(150, 185, 255)},
      {0, ODS_HOTLIGHT, RGB(150, 185, 255)},  // the top popup item
  };
  for (const auto& c : cases) {
    // A fresh canvas for each case keeps one look's pixels from passing for the next one's.
    ItemCanvas canvas(120, 26);
    canvas.Draw(menu_, menu_.EntryAt(c.entry), c.state);
    EXPECT_EQ(canvas.At(5, 5), c.inside) << c.entry << " " << c.state;
    if (c.inside == RGB(150, 185, 255)) EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
  }
}

TEST_F(FunctionMenuTest, SeparatorAndForeignItems) {
  CIconColorMenu::Entry separator{"", 0, 0};
  ItemCanvas canvas(120, 3);
  canvas.Draw(menu_, separator, ODS_SELECTED);
  EXPECT_EQ(canvas.At(5, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(5, 2), RGB(0, 0, 255));
  // Three rows leave one between the red and blue lines, which must stay unpainted even though the
  // separator is drawn as selected.
  EXPECT_EQ(canvas.At(5, 1), RGB(1, 1, 1));

  ItemCanvas untouched(120, 26);
  untouched.Draw(menu_, menu_.EntryAt(1), ODS_SELECTED, ODT_BUTTON);
  EXPECT_EQ(untouched.At(5, 5), RGB(1, 1, 1));
}

TEST(IconColorMenu, TreeLargerThanTheTableStopsAtItsEnd) {
  CIconColorMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  for (UINT id = 1; id <= 61; ++id) menu.AppendMenu(MF_STRING, id, "x");
  // One item more than the table holds: the first 60 are converted, the last stays a plain string
  // item, and the result turns false.
  EXPECT_FALSE(menu.MakeOwnerDrawn(&menu, true));
  EXPECT_EQ(menu.UsedEntries(), CIconColorMenu::kMaxEntries);
  EXPECT_TRUE(menu.GetMenuState(59, MF_BYPOSITION) & MF_OWNERDRAW);
  EXPECT_FALSE(menu.GetMenuState(60, MF_BYPOSITION) & MF_OWNERDRAW);
  // A null menu has nothing to convert, so it succeeds even with the table full.
  EXPECT_TRUE(menu.MakeOwnerDrawn(nullptr, true));
}

}  // namespace

namespace {

// The window that owns the popup hands every measure and draw message to the menu.
class MenuOwner : public CWnd {
public:
  // Not owned. Must be set before the popup opens, as both handlers use it without a null check.
  CIconColorMenu* menu = nullptr;
  int draws = 0;
  int measures = 0;

protected:
  void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
    if (dis->CtlType == ODT_MENU) ++draws;
    menu->DrawItem(dis);
  }
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) override {
    if (mis->CtlType == ODT_MENU) ++measures;
    menu->MeasureItem(mis);
  }
};

using FunctionMenuPopupTest = controls_test::ControlsTest;

TEST_F(FunctionMenuPopupTest, PopupIsMeasuredAndDrawnThroughItsOwnerAndReturnsTheChoice) {
  CIconColorMenu menu;
  ASSERT_TRUE(menu.LoadMenuIndirect(res::FunctionMenu()));
  menu.MakeOwnerDrawn(&menu, true);
  MenuOwner owner;
  owner.menu = &menu;
  ASSERT_TRUE(owner.CreateEx(0, "", "owner", WS_POPUP | WS_VISIBLE, CRect(600, 100, 900, 400), nullptr, 0));

  // Down six times reaches "特殊按键", Right opens it on "火力键".
  std::deque<UINT> keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN};
  backend_->SetPumpAfterInput(false);
  // TrackPopupMenu does not return until the popup closes, so the keys have to come from inside
  // its loop, one per idle call.
  desktop_->SetIdleHook([&] {
    if (keys.empty()) return false;
    backend_->KeyPress(keys.front());
    keys.pop_front();
    return true;
  });
  const UINT chosen = static_cast<UINT>(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 610, 110, &owner));
  // The hook holds a reference to the local key queue and must be gone before this test returns.
  desktop_->SetIdleHook(nullptr);
  backend_->SetPumpAfterInput(true);
  EXPECT_EQ(chosen, 32825u);
  EXPECT_GT(owner.measures, 0);
  EXPECT_GT(owner.draws, 0);
  owner.DestroyWindow();
}

}  // namespace
