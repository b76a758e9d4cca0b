// Dialogs from templates, modal loops, data exchange, dialog keys and the standard controls.

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PaintDC.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// Control ids shared by the templates and the tests. The default button is 1032 rather than IDOK,
// so TestDialog has to end a modal run on it itself.
constexpr int kCheck = 1028;
constexpr int kEdit = 1026;
constexpr int kApply = 1010;
constexpr int kDefault = 1032;

// Positions and sizes are in dialog units. The order of the items is the tab order, which the key
// tests rely on: default, cancel, edit, check box, apply; the static has no WS_TABSTOP and is
// passed over. EditWithoutAutoScrollStopsAtItsWidth also reaches the edit as items[2], so new
// items belong at the end.
ui::DialogTemplate SmallDialog() {
  ui::DialogTemplate t;
  t.id = 145;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 270;
  t.cy = 156;
  t.caption = "测试";
  t.items = {
      {kDefault, ui::kButtonClass, "确定", DWORD(BS_DEFPUSHBUTTON) | WS_TABSTOP, 172, 133, 48, 21},
      {IDCANCEL, ui::kButtonClass, "取消", DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 221, 132, 48, 22},
      {kEdit, ui::kEditClass, "", DWORD(ES_AUTOHSCROLL) | WS_BORDER | WS_TABSTOP, 157, 78, 95, 14},
      {kCheck, ui::kButtonClass, "Ctrl +", DWORD(BS_AUTOCHECKBOX) | WS_TABSTOP, 9, 80, 30, 10},
      {kApply, ui::kButtonClass, "应用", DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 100, 133, 48, 21},
      {1040, ui::kStaticClass, "说明", SS_LEFT, 9, 9, 100, 10},
  };
  return t;
}

// Records the commands it gets and what the controls looked like at that moment.
class TestDialog : public CDialogEx {
public:
  // The log is borrowed and may be null; a test passes one only when it compares the dialog's
  // commands with messages logged by other windows.
  TestDialog(MessageLog* log, CWnd* parent = nullptr) : CDialogEx(SmallDialog(), parent), log_(log) {}
  std::vector<std::pair<int, UINT>> commands;
  // Stays -1 until the check box sends a command, so 0 or 1 also proves that one arrived.
  int checkSeenOnClick = -1;
  std::function<void(TestDialog&)> onInit;
  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    if (onInit) onInit(*this);
    return TRUE;
  }
  // The command is recorded before the base class acts on it, so one that ends the dialog is kept
  // too. The low word of wParam is the control id and the high word the notification code.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    if (log_) log_->push_back({"dialog", WM_COMMAND});
    if (LOWORD(wParam) == kCheck) checkSeenOnClick = static_cast<int>(GetDlgItem(kCheck)->SendMessage(BM_GETCHECK));
    // Makes DoModal return kDefault. A modeless dialog falls through to the base class and stays
    // open, which lets a test go on sending keys after Enter.
    if (LOWORD(wParam) == kDefault && IsModal()) {
      EndDialog(kDefault);
      return TRUE;
    }
    return CDialogEx::OnCommand(wParam, lParam);
  }

private:
  MessageLog* log_;
};

// A button class of a program: takes over the template's control and logs what it gets.
class LoggingButton : public CButton {
public:
  explicit LoggingButton(MessageLog* log) : log_(log) {}
  bool subclassed = false;
  std::vector<UINT> drawStates;
  // Owner drawing is what routes painting to DrawItem. BS_PUSHBUTTON is 0, so adding the
  // BS_OWNERDRAW bits to the apply button gives exactly that button type.
  void PreSubclassWindow() override {
    subclassed = true;
    ModifyStyle(0, BS_OWNERDRAW);
  }
  void OnLButtonDown(UINT flags, CPoint p) override {
    log_->push_back({"button", WM_LBUTTONDOWN});
    CButton::OnLButtonDown(flags, p);
  }
  // Logged before the base handler runs, because the base handler is where the release turns into
  // a click; the other way round the dialog's WM_COMMAND would come first in the log.
  void OnLButtonUp(UINT flags, CPoint p) override {
    log_->push_back({"button", WM_LBUTTONUP});
    CButton::OnLButtonUp(flags, p);
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override { drawStates.push_back(dis->itemState); }

private:
  MessageLog* log_;
};

class BoundDialog : public TestDialog {
public:
  using TestDialog::TestDialog;
  // Must be set before CreateIndirect, during which the exchange binds the button to the
  // template's control. Left null, nothing is bound and the control stays a plain button.
  LoggingButton* apply = nullptr;
  void DoDataExchange(CDataExchange* dx) override {
    if (apply) DDX_Control(dx, kApply, *apply);
  }
};

using DialogTest = UiTest;

// The result is in screen coordinates, which the backend's mouse calls take.
CPoint CenterOf(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  return r.CenterPoint();
}

// A horizontal unit is 6/4 pixel and a vertical one 13/8, with fractions dropped: 270 * 6 / 4 =
// 405 and 156 * 13 / 8 = 253.5, so 253. The button starts at 172 * 6 / 4 = 258 and 133 * 13 / 8 =
// 216, and is 72 by 34 pixels.
TEST_F(DialogTest, TemplateSizesAreDialogUnitsOfSixByThirteen) {
  TestDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(405, 253));
  CRect ok;
  dlg.GetDlgItem(kDefault)->GetWindowRect(&ok);
  dlg.ScreenToClient(&ok);
  EXPECT_EQ(ok, CRect(258, 216, 330, 250));
  EXPECT_EQ(dlg.GetDlgItem(kEdit)->GetClassName(), ui::kEditClass);
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndReturnsItsResult) {
  CWnd owner;
  CreateTop(owner, {0, 0, 800, 600});
  TestDialog dlg(nullptr, &owner);
  bool ownerEnabledInside = true;
  int idleCalls = 0;
  // DoModal blocks, so the test acts from the idle hook, called while the modal loop has nothing
  // to do. Returning true says that there is new work. Only the first call clicks; later ones
  // return false.
  desktop_->SetIdleHook([&] {
    if (idleCalls++ > 0 || !dlg.m_hWnd) return false;
    ownerEnabledInside = owner.IsWindowEnabled();
    // Leaves the click queued for the modal loop instead of pumping messages from inside the hook.
    backend_->SetPumpAfterInput(false);
    backend_->Click(CenterOf(dlg.GetDlgItem(kDefault)));
    return true;
  });
  EXPECT_EQ(dlg.DoModal(), kDefault);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::GetActiveWindow(), &owner);
}

TEST_F(DialogTest, ClickOnOwnerWhileModalIsIgnored) {
  RecordingWnd owner("owner", &log_, {WM_LBUTTONDOWN});
  CreateTop(owner, {0, 0, 800, 600});
  TestDialog dlg(nullptr, &owner);
  int step = 0;
  // One input per idle call: the click on the owner is dealt with before Escape ends the dialog.
  // Sent together, the click could be judged after the owner is enabled again. The third call
  // returns false.
  desktop_->SetIdleHook([&] {
    backend_->SetPumpAfterInput(false);
    if (step == 0) backend_->Click({5, 5});  // outside the centred dialog
    if (step == 1) backend_->KeyPress(VK_ESCAPE);
    return step++ < 2;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The dialog was given no log, so an entry here could only be a button press that reached the
  // owner.
  EXPECT_TRUE(log_.empty());
}

TEST_F(DialogTest, ButtonDownReachesTheControlBeforeTheOwnerSeesTheClick) {
  BoundDialog dlg(&log_);
  LoggingButton apply(&log_);
  dlg.apply = &apply;
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(apply.subclassed);
  backend_->Click(CenterOf(&apply));
  // Button and dialog write to the same log, so it shows one order across both windows: press,
  // release, then the command.
  const MessageLog expected = {{"button", WM_LBUTTONDOWN}, {"button", WM_LBUTTONUP}, {"dialog", WM_COMMAND}};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(dlg.commands.back(), (std::pair<int, UINT>{kApply, BN_CLICKED}));
}

TEST_F(DialogTest, OwnerDrawnButtonSeesSelectionFocusAndDisabledStates) {
  BoundDialog dlg(&log_);
  LoggingButton apply(&log_);
  dlg.apply = &apply;
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  dlg.ShowWindow(SW_SHOW);
  Pump();
  CPoint at = CenterOf(&apply);
  backend_->MoveTo(at);
  // Drops the draws made by showing the dialog and moving the pointer, so that what follows comes
  // from the press alone.
  apply.drawStates.clear();
  backend_->Press(at);
  ASSERT_FALSE(apply.drawStates.empty());
  // The pointer is over the button, yet no hot-light: skinned check boxes draw their
  // under-layer for any state bit, so a hover must not set one.
  EXPECT_EQ(apply.drawStates.back(), UINT(ODS_SELECTED | ODS_FOCUS));
  backend_->Release(at);
  EXPECT_EQ(apply.drawStates.back(), UINT(ODS_FOCUS));
  apply.EnableWindow(FALSE);
  Pump();
  // Masked, because only the disabled bit matters here; whether the focus bit is still set is left
  // open.
  EXPECT_EQ(apply.drawStates.back() & ODS_DISABLED, UINT(ODS_DISABLED));
}

TEST_F(DialogTest, AutoCheckBoxChangesBeforeTheOwnerHearsTheClick) {
  TestDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  dlg.ShowWindow(SW_SHOW);
  CPoint at = CenterOf(dlg.GetDlgItem(kCheck));
  backend_->Press(at);
  EXPECT_TRUE(dlg.commands.empty());  // nothing until the release
  backend_->Release(at);
  // The box starts unchecked, so the dialog must already read 1 during the first click's command
  // and 0 during the second's. Reading the old state would give 0 and then 1.
  EXPECT_EQ(dlg.checkSeenOnClick, 1);
  backend_->Click(at);
  EXPECT_EQ(dlg.checkSeenOnClick, 0);
}

// What a push button makes of a press: a click only when the press ends where it began, by
// the mouse or the space bar; a press that loses its capture or the focus ends without one.
TEST_F(DialogTest, APressClicksOnlyWhenItEndsOnTheButton) {
  // A release carries its own position: kRelease is over the button and kReleaseOut over the edit,
  // so a row can end a press on either side.
  enum class Step { kPress, kMoveOut, kMoveIn, kRelease, kReleaseOut, kStealCapture, kSpaceDown, kSpaceUp, kFocusAway };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int clicks;
  };
  using enum Step;
  // In the row with both inputs the mouse press and the space bar overlap, yet only one click may
  // come out. In the stolen capture row the release is over the button and still must not click,
  // since the press ended with the capture.
  const Case cases[] = {
      {"press and release", {kPress, kRelease}, 1},
      {"dragged off and released outside", {kPress, kMoveOut, kReleaseOut}, 0},
      {"dragged off and back", {kPress, kMoveOut, kMoveIn, kRelease}, 1},
      {"the capture taken away", {kPress, kStealCapture, kRelease}, 0},
      {"space", {kSpaceDown, kSpaceUp}, 1},
      {"space while the mouse holds it", {kPress, kSpaceDown, kSpaceUp, kRelease}, 1},
      {"the focus moves away under the space bar", {kSpaceDown, kFocusAway, kSpaceUp}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dlg(nullptr);
    ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
    dlg.ShowWindow(SW_SHOW);
    CWnd* apply = dlg.GetDlgItem(kApply);
    // The space bar goes to the window with the focus, so the button needs it before the steps
    // start.
    apply->SetFocus();
    const CPoint on = CenterOf(apply);
    const CPoint off = CenterOf(dlg.GetDlgItem(kEdit));
    CWnd thief;  // a window of our own that takes the capture
    for (Step step : c.steps) {
      switch (step) {
        case kPress: backend_->Press(on); break;
        case kMoveOut: backend_->MoveTo(off); break;
        case kMoveIn: backend_->MoveTo(on); break;
        case kRelease: backend_->Release(on); break;
        case kReleaseOut: backend_->Release(off); break;
        case kStealCapture:
          CreateTop(thief, {0, 0, 10, 10});
          thief.SetCapture();
          Pump();
          break;
        case kSpaceDown: backend_->KeyDown(VK_SPACE); break;
        case kSpaceUp: backend_->KeyUp(VK_SPACE); break;
        case kFocusAway:
          dlg.GetDlgItem(IDCANCEL)->SetFocus();
          Pump();
          break;
      }
    }
    int clicks = 0;
    // Filtered by id and code, since moving the focus or pressing other controls may add commands
    // that are not clicks of this button.
    for (auto& [id, code] : dlg.commands) clicks += id == kApply && code == BN_CLICKED;
    EXPECT_EQ(clicks, c.clicks);
    // Holds for each row, also those without a click: a press that was broken off must not leave
    // the button drawn as held down.
    EXPECT_EQ(apply->SendMessage(BM_GETSTATE) & BST_PUSHED, 0) << "the button still shows pushed";
  }
}

// One row of the key table. A focusAfter of 0 means that no window has the focus, as after Escape.
struct KeyCase {
  const char* name;
  int focus;  // control with the focus
  std::vector<UINT> keys;
  std::vector<int> commands;  // ids reaching the dialog as BN_CLICKED
  int focusAfter;
};

class DialogKeys : public UiTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, ReachTheRightButton) {
  const KeyCase& c = GetParam();
  TestDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  dlg.ShowWindow(SW_SHOW);
  dlg.GetDlgItem(c.focus)->SetFocus();
  for (UINT k : c.keys) backend_->KeyPress(k);
  std::vector<int> ids;
  // Drops edit notifications such as EN_CHANGE, which the typed space causes. BN_CLICKED is 0, so
  // the IDCANCEL command that Escape raises passes the filter as well.
  for (auto& [id, code] : dlg.commands) {
    if (code == BN_CLICKED) ids.push_back(id);
  }
  EXPECT_EQ(ids, c.commands);
  // A cancelled dialog has ended and holds no focus.
  EXPECT_EQ(CWnd::GetFocus(), c.focusAfter ? dlg.GetDlgItem(c.focusAfter) : nullptr);
}

// The names become test names, so they must be unique and hold only letters, digits and
// underscores. Two tabs from the edit go to the check box and then to apply; one more tab passes
// the static and wraps to the first item, kDefault.
INSTANTIATE_TEST_SUITE_P(All, DialogKeys,
                         ::testing::Values(KeyCase{"EnterInEditPressesDefault", kEdit, {VK_RETURN}, {kDefault}, kEdit},
                                           KeyCase{"EnterOnPushButtonPressesIt", kApply, {VK_RETURN}, {kApply}, kApply},
                                           KeyCase{"EscapeCancels", kEdit, {VK_ESCAPE}, {IDCANCEL}, 0},
                                           KeyCase{"SpaceClicksFocusedButton", kApply, {VK_SPACE}, {kApply}, kApply},
                                           KeyCase{"SpaceTogglesFocusedCheckBox", kCheck, {VK_SPACE}, {kCheck}, kCheck},
                                           KeyCase{"SpaceInEditTypes", kEdit, {VK_SPACE}, {}, kEdit},
                                           KeyCase{"TabFollowsTemplateOrder", kEdit, {VK_TAB, VK_TAB}, {}, kApply},
                                           KeyCase{"TabWrapsAround", kApply, {VK_TAB}, {}, kDefault}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, ControlAskingForAllKeysKeepsEnter) {
  class GreedyEdit : public CEdit {
    // The dialog asks the focused control which keys it wants before acting on them. Adding to the
    // base answer keeps what a plain edit asks for.
    UINT OnGetDlgCode() override { return CEdit::OnGetDlgCode() | DLGC_WANTALLKEYS; }
  } greedy;
  TestDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  ASSERT_TRUE(greedy.SubclassDlgItem(kEdit, &dlg));
  dlg.ShowWindow(SW_SHOW);
  greedy.SetFocus();
  backend_->KeyPress(VK_RETURN);
  // Other notifications from the edit are allowed; only a click, which would mean Enter had
  // pressed the default button, fails.
  for (auto& [id, code] : dlg.commands) EXPECT_NE(code, BN_CLICKED) << id;
}

TEST_F(DialogTest, PageInsideADialogLeavesDialogKeysToItsDialog) {
  TestDialog main(nullptr);
  ASSERT_TRUE(main.CreateIndirect(SmallDialog()));
  main.ShowWindow(SW_SHOW);
  ui::DialogTemplate page;
  // WS_CHILD makes this dialog a page inside its parent rather than a window of its own, so Enter
  // and Escape typed in its edit belong to the main dialog.
  page.style = WS_CHILD | WS_VISIBLE;
  page.x = 5;
  page.y = 20;
  page.cx = 100;
  page.cy = 40;
  page.items = {{2001, ui::kEditClass, "", DWORD(ES_AUTOHSCROLL) | WS_BORDER | WS_TABSTOP, 5, 5, 80, 14}};
  TestDialog child(nullptr, &main);
  ASSERT_TRUE(child.CreateIndirect(page, &main));
  EXPECT_EQ(child.GetParent(), &main);
  child.GetDlgItem(2001)->SetFocus();
  // Enter has to come first, because Escape ends the main dialog. The main dialog is modeless, so
  // its default button does not close it.
  backend_->KeyPress(VK_RETURN);
  backend_->KeyPress(VK_ESCAPE);
  std::vector<int> mainClicks, pageClicks;
  for (auto& [id, code] : main.commands)
    if (code == BN_CLICKED) mainClicks.push_back(id);
  for (auto& [id, code] : child.commands)
    if (code == BN_CLICKED) pageClicks.push_back(id);
  EXPECT_EQ(mainClicks, (std::vector<int>{kDefault, IDCANCEL}));
  EXPECT_TRUE(pageClicks.empty());
}

TEST_F(DialogTest, EditTypesWithinItsLimitAndTellsItsOwner) {
  TestDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  dlg.ShowWindow(SW_SHOW);
  CWnd* edit = dlg.GetDlgItem(kEdit);
  // The limit counts characters, not bytes: "ab测试" is 4 characters but 2 + 3 + 3 = 8 bytes in
  // UTF-8. Each accepted character sends one EN_CHANGE, hence four, and the refused "xy" leaves
  // EN_MAXTEXT as the last command.
  edit->SendMessage(EM_LIMITTEXT, 4);
  edit->SetFocus();
  backend_->Type("ab测试xy");
  EXPECT_EQ(edit->GetWindowText(), "ab测试");
  size_t changes = std::count(dlg.commands.begin(), dlg.commands.end(), std::pair<int, UINT>{kEdit, EN_CHANGE});
  EXPECT_EQ(changes, 4u);
  EXPECT_EQ(dlg.commands.back(), (std::pair<int, UINT>{kEdit, EN_MAXTEXT}));
  // Backspace must take away the whole three-byte character, not its last byte.
  backend_->KeyPress(VK_BACK);
  EXPECT_EQ(edit->GetWindowText(), "ab测");
}

TEST_F(DialogTest, ReadOnlyEditRefusesTypingButTakesText) {
  TestDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  dlg.ShowWindow(SW_SHOW);
  CWnd* edit = dlg.GetDlgItem(kEdit);
  // Read-only stops the user's typing, not the program: SetWindowText below still replaces the
  // text.
  edit->SendMessage(EM_SETREADONLY, TRUE);
  edit->SetFocus();
  backend_->Type("abc");
  EXPECT_EQ(edit->GetWindowText(), "");
  edit->SetWindowText("Shift+Ctrl+A");
  EXPECT_EQ(edit->GetWindowText(), "Shift+Ctrl+A");
}

TEST_F(DialogTest, EditWithoutAutoScrollStopsAtItsWidth) {
  ui::DialogTemplate t = SmallDialog();
  t.items[2].style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  // 20 units are 30 pixels, far too narrow for forty letters W. The other dialog keeps
  // ES_AUTOHSCROLL, so its edit scrolls and takes them all, which shows that the style bit decides
  // and not the typing.
  t.items[2].cx = 20;
  TestDialog narrow(nullptr), wide(nullptr);
  ASSERT_TRUE(narrow.CreateIndirect(t));
  ASSERT_TRUE(wide.CreateIndirect(SmallDialog()));
  std::string typed(40, 'W');
  for (TestDialog* d : {&narrow, &wide}) {
    d->GetDlgItem(kEdit)->SetFocus();
    backend_->Type(typed);
  }
  EXPECT_LT(narrow.GetDlgItem(kEdit)->GetWindowText().size(), typed.size());
  EXPECT_EQ(wide.GetDlgItem(kEdit)->GetWindowText(), typed);
}

// The parent colours its statics: the text colour it sets and its brush are used.
class ColouringDialog : public TestDialog {
public:
  using TestDialog::TestDialog;
  // A member, because OnCtlColor hands out its address and the brush must outlive the painting
  // that uses it.
  CBrush brush{RGB(255, 0, 255)};
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) override {
    if (ctlType == CTLCOLOR_STATIC) {
      dc->SetTextColor(RGB(0, 0, 255));
      // Without this the text background would be filled with the background colour and hide the
      // brush behind the letters.
      dc->SetBkMode(TRANSPARENT);
      return &brush;
    }
    return TestDialog::OnCtlColor(dc, control, ctlType);
  }
};

TEST_F(DialogTest, StaticTakesItsColoursFromItsParent) {
  ColouringDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(SmallDialog()));
  dlg.ShowWindow(SW_SHOW);
  Pump();
  CRect r;
  dlg.GetDlgItem(1040)->GetWindowRect(&r);
  CRect dr;
  dlg.GetWindowRect(&dr);
  // The far end of the static holds no text: the parent's brush shows there.
  EXPECT_EQ(PixelAt(*backend_, dlg.m_hWnd, r.right - 2 - dr.left, r.bottom - 2 - dr.top), 0xFF00FFu);
  auto snap = backend_->Snapshot(dlg.m_hWnd);
  bool blueText = false;
  // The snapshot starts at the dialog's corner, so the static's screen coordinates are shifted by
  // the dialog's own position.
  for (int y = r.top - dr.top; y < r.bottom - dr.top; ++y) {
    for (int x = r.left - dr.left; x < r.right - dr.left; ++x) {
      std::uint32_t p = snap->At(x, y) & 0xFFFFFF;
      // Pixels are 0xRRGGBB. The text, 0x0000FF, has blue 0xFF and red 0 and passes; the brush,
      // 0xFF00FF, is just as blue but fails on its red. The margins allow for blended glyph edges.
      if ((p & 0xFF) > 0x80 && (p >> 16) < 0x40) blueText = true;
    }
  }
  EXPECT_TRUE(blueText);
}

TEST_F(DialogTest, AutoRadioButtonsOfAGroupExcludeEachOther) {
  ui::DialogTemplate t = SmallDialog();
  t.items = {{11, ui::kButtonClass, "A", DWORD(BS_AUTORADIOBUTTON) | WS_GROUP, 0, 0, 40, 10},
             {12, ui::kButtonClass, "B", BS_AUTORADIOBUTTON, 0, 12, 40, 10},
             {13, ui::kButtonClass, "C", DWORD(BS_AUTORADIOBUTTON) | WS_GROUP, 0, 24, 40, 10}};
  TestDialog dlg(nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(t));
  dlg.ShowWindow(SW_SHOW);
  auto check = [&](int id) { return static_cast<int>(dlg.GetDlgItem(id)->SendMessage(BM_GETCHECK)); };
  // WS_GROUP starts a group, so A and B are one and C is another. C is clicked first: if the
  // groups leaked into each other, the later clicks would clear it. B then clears A, leaving 0, 1,
  // 1.
  for (int id : {13, 11, 12}) backend_->Click(CenterOf(dlg.GetDlgItem(id)));
  EXPECT_EQ(std::vector<int>({check(11), check(12), check(13)}), std::vector<int>({0, 1, 1}));
}

TEST_F(DialogTest, ProgressBarKeepsItsPositionInRange) {
  CWnd top;
  CreateTop(top, {0, 0, 700, 100});
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 602, 25), &top, 1096));
  bar.SetRange(0, 100);
  // SetPos returns the position before the call: 0, then 50. The 150 is cut to the range's upper
  // end, so GetPos gives 100.
  EXPECT_EQ(bar.SetPos(50), 0);
  EXPECT_EQ(bar.SetPos(150), 50);
  EXPECT_EQ(bar.GetPos(), 100);
  // A quarter of the 602 pixels is about 150, so x = 100 lies in the filled part and x = 300
  // beyond it.
  bar.SetPos(25);
  Pump();
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 100, 12), 0x06B025u);  // filled quarter
  EXPECT_NE(PixelAt(*backend_, top.m_hWnd, 300, 12), 0x06B025u);
}

TEST_F(DialogTest, ToolTipShowsTheToolTextAfterTheDelay) {
  CWnd top;
  CreateTop(top, {0, 0, 300, 300});
  class RelayingButton : public CButton {
  public:
    CToolTipCtrl* tip = nullptr;
    // The tip learns of the mouse only through the messages relayed here. Returning FALSE lets
    // each message go on to the button as usual.
    BOOL PreTranslateMessage(MSG* msg) override {
      if (tip) tip->RelayEvent(msg);
      return FALSE;
    }
  } button;
  ASSERT_TRUE(button.Create("复制", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &top, 5));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&button, TTS_ALWAYSTIP));
  ASSERT_TRUE(tip.AddTool(&button, "复制"));
  button.tip = &tip;
  backend_->MoveTo({50, 20});
  EXPECT_FALSE(tip.IsWindowVisible());
  // Time comes from the test's clock, so the delay passes without waiting; Pump then delivers the
  // timer that has fallen due.
  clock_.Advance(std::chrono::milliseconds(kToolTipDelayMs));
  Pump();
  EXPECT_TRUE(tip.IsWindowVisible());
  tip.UpdateTipText("粘贴", &button);
  EXPECT_EQ(tip.GetText(&button), "粘贴");
  // This point is off the button, whose rectangle ends at (110, 40). The clock has to move on
  // again before the tip is expected to be gone.
  backend_->MoveTo({200, 200});
  clock_.Advance(std::chrono::milliseconds(100));
  Pump();
  EXPECT_FALSE(tip.IsWindowVisible());
}

}  // namespace
