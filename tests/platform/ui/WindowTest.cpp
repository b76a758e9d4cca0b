// Window tree, message orders, input routing, timers and painting on the headless backend.

#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

using Log = MessageLog;

TEST_F(UiTest, DestroyTellsParentFirstAndFreesChildrenFirst) {
  RecordingWnd parent("parent", &log_, {WM_DESTROY, WM_NCDESTROY});
  RecordingWnd child("child", &log_, {WM_DESTROY, WM_NCDESTROY});
  CreateTop(parent, {10, 10, 110, 110});
  CreateChild(child, parent, {0, 0, 10, 10});
  // Saved first, since destruction sets m_hWnd to null and the checks below need the old handle.
  HWND childHandle = child.m_hWnd;
  parent.DestroyWindow();
  // WM_DESTROY travels from the parent down, while WM_NCDESTROY comes back up, so a parent still
  // exists when its child gets its last message.
  const Log expected = {
      {"parent", WM_DESTROY}, {"child", WM_DESTROY}, {"child", WM_NCDESTROY}, {"parent", WM_NCDESTROY}};
  EXPECT_EQ(log_, expected);
  EXPECT_FALSE(IsWindow(childHandle));
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_FALSE(::PostMessage(childHandle, WM_USER, 0, 0));
}

TEST_F(UiTest, ChildGeometryFollowsParentClientArea) {
  CWnd top, child;
  CreateTop(top, {100, 50, 300, 250}, WS_POPUP | WS_VISIBLE | WS_CAPTION);
  CreateChild(child, top, {10, 20, 40, 60});
  CRect client;
  top.GetClientRect(&client);
  // The window is 200 by 200: 200 - 2 = 198 wide, and 200 - 2 - 22 = 176 high.
  EXPECT_EQ(client, CRect(0, 0, 198, 176));  // 1-pixel border, 22-pixel caption
  CRect r;
  child.GetWindowRect(&r);
  // The client area starts at (100 + 1, 50 + 1 + 22) = (101, 73). Adding the child's offset (10,
  // 20) gives (111, 93), and its 30 by 40 size gives the far corner (141, 133).
  EXPECT_EQ(r, CRect(111, 93, 141, 133));
  CPoint p(0, 0);
  child.ClientToScreen(&p);
  EXPECT_EQ(p, CPoint(111, 93));
  // CreateChild gives the id 0 unless told otherwise, so 0 finds this child.
  EXPECT_EQ(top.GetDlgItem(0), &child);
}

// A window whose default hit test answers HTCLIENT reports HTCAPTION, as a skinned window does
// so it can be dragged anywhere.
class SkinWnd : public RecordingWnd {
public:
  using RecordingWnd::RecordingWnd;
  LRESULT OnNcHitTest(CPoint p) override {
    LRESULT hit = CWnd::OnNcHitTest(p);
    return hit == HTCLIENT ? LRESULT(HTCAPTION) : hit;
  }
};

TEST_F(UiTest, CaptionHitLetsThePointerDragTheWindow) {
  SkinWnd skin("skin", &log_, {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN});
  CreateTop(skin, {100, 100, 300, 200});
  backend_->Press({150, 150});
  backend_->MoveTo({180, 170});
  backend_->Release({180, 170});
  CRect r;
  skin.GetWindowRect(&r);
  // The pointer moved by (30, 20) between press and release, so each edge moves by the same amount
  // and the size stays 200 by 100.
  EXPECT_EQ(r, CRect(130, 120, 330, 220));
  // The press is reported as a non-client one only; no WM_LBUTTONDOWN may follow it.
  EXPECT_EQ(log_, (Log{{"skin", WM_NCLBUTTONDOWN}}));
}

// A child answering HTTRANSPARENT lets the click through to its parent.
class TransparentWnd : public RecordingWnd {
public:
  using RecordingWnd::RecordingWnd;
  LRESULT OnNcHitTest(CPoint) override { return HTTRANSPARENT; }
};

TEST_F(UiTest, ClickGoesToTheDeepestWindowThatDoesNotLetItThrough) {
  RecordingWnd top("top", &log_, {WM_LBUTTONDOWN});
  RecordingWnd solid("solid", &log_, {WM_LBUTTONDOWN});
  TransparentWnd glass("glass", &log_, {WM_LBUTTONDOWN});
  CreateTop(top, {0, 0, 200, 200});
  CreateChild(solid, top, {10, 10, 50, 50});
  CreateChild(glass, top, {100, 100, 150, 150});
  // A disabled child takes no mouse input, so the third click, at (70, 70), is expected at the
  // parent just like the one on the transparent child.
  CWnd disabled;
  CreateChild(disabled, top, {60, 60, 90, 90}, 0, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  backend_->Click({20, 20});
  backend_->Click({120, 120});
  backend_->Click({70, 70});
  EXPECT_EQ(log_, (Log{{"solid", WM_LBUTTONDOWN}, {"top", WM_LBUTTONDOWN}, {"top", WM_LBUTTONDOWN}}));
}

TEST_F(UiTest, WindowRegionLimitsHitTesting) {
  RecordingWnd top("top", &log_, {WM_LBUTTONDOWN});
  RecordingWnd round("round", &log_, {WM_LBUTTONDOWN});
  CreateTop(top, {0, 0, 200, 200});
  CreateChild(round, top, {0, 0, 100, 100});
  CRgn rgn;
  // Centre (50, 50), radius 50. The point (2, 2) is about 68 away from the centre, so it lies in
  // the child's rectangle but outside its region.
  ASSERT_TRUE(rgn.CreateEllipticRgn(0, 0, 100, 100));
  round.SetWindowRgn(&rgn, TRUE);
  backend_->Click({2, 2});    // outside the ellipse: the parent's
  backend_->Click({50, 50});  // inside
  EXPECT_EQ(log_, (Log{{"top", WM_LBUTTONDOWN}, {"round", WM_LBUTTONDOWN}}));
}

class PointLog : public CWnd {
public:
  std::vector<CPoint> points;
  void OnMouseMove(UINT, CPoint p) override { points.push_back(p); }
};

TEST_F(UiTest, CapturedWindowGetsMovesOutsideInItsOwnCoordinates) {
  CWnd top;
  PointLog target;
  CreateTop(top, {0, 0, 300, 300});
  CreateChild(target, top, {100, 100, 150, 150});
  target.SetCapture();
  backend_->MoveTo({10, 20});
  desktop_->Input().ReleaseCapture();
  backend_->MoveTo({12, 22});
  // With the capture held, (10, 20) is reported relative to the child's origin at (100, 100),
  // giving (-90, -80). After the release the pointer is not over the child, so the second move
  // adds nothing.
  EXPECT_EQ(target.points, (std::vector<CPoint>{{-90, -80}}));
}

// Asks for a leave notification on every move, as skinned buttons do.
class HoverWnd : public RecordingWnd {
public:
  using RecordingWnd::RecordingWnd;
  // A request is used up by the leave it produces, so it has to be made again on a later move.
  // Repeating it while the pointer is still inside must not add further leaves.
  void OnMouseMove(UINT, CPoint) override {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
  }
};

TEST_F(UiTest, LeaveNotificationComesOnceWhenThePointerLeaves) {
  CWnd top;
  HoverWnd a("a", &log_, {WM_MOUSEMOVE, WM_MOUSELEAVE});
  HoverWnd b("b", &log_, {WM_MOUSEMOVE, WM_MOUSELEAVE});
  CreateTop(top, {0, 0, 300, 100});
  CreateChild(a, top, {0, 0, 100, 100});
  CreateChild(b, top, {100, 0, 200, 100});
  backend_->MoveTo({10, 10});
  backend_->MoveTo({20, 10});
  backend_->MoveTo({150, 10});  // straight from a to b
  backend_->MoveTo({250, 10});
  // A second move outside both children: with no request outstanding, it must not bring another
  // leave.
  backend_->MoveTo({260, 10});
  const Log expected = {
      {"a", WM_MOUSEMOVE}, {"a", WM_MOUSEMOVE}, {"a", WM_MOUSELEAVE}, {"b", WM_MOUSEMOVE}, {"b", WM_MOUSELEAVE}};
  EXPECT_EQ(log_, expected);
}

TEST_F(UiTest, LeaveRequestedAwayFromTheWindowArrivesAtOnce) {
  CWnd top;
  RecordingWnd w("w", &log_, {WM_MOUSELEAVE});
  CreateTop(top, {0, 0, 300, 100});
  CreateChild(w, top, {0, 0, 100, 100});
  // Puts the pointer outside w, whose right edge is at 100, before tracking is asked for, so no
  // later move could trigger the leave.
  backend_->MoveTo({200, 10});
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = w.m_hWnd;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  Pump();
  EXPECT_EQ(log_, (Log{{"w", WM_MOUSELEAVE}}));
}

TEST_F(UiTest, KeysReachTheFocusAsKeyOrSystemKeyMessages) {
  CWnd top;
  RecordingWnd edit("edit", &log_, {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP});
  CreateTop(top, {0, 0, 100, 100});
  CreateChild(edit, top, {0, 0, 50, 20});
  edit.SetFocus();
  backend_->KeyPress('A');
  // The Alt key alone arrives as a system key pair and brings no WM_CHAR, unlike the letter before
  // it.
  backend_->KeyPress(VK_MENU);
  const Log expected = {
      {"edit", WM_KEYDOWN}, {"edit", WM_CHAR}, {"edit", WM_KEYUP}, {"edit", WM_SYSKEYDOWN}, {"edit", WM_SYSKEYUP}};
  EXPECT_EQ(log_, expected);
}

class SiftingWnd : public RecordingWnd {
public:
  using RecordingWnd::RecordingWnd;
  // TRUE means the message is taken and must not be dispatched. Other keys return FALSE and go on
  // to the focus window.
  BOOL PreTranslateMessage(MSG* msg) override { return msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE; }
};

TEST_F(UiTest, PreTranslateRunsDownTheParentChainBeforeDispatch) {
  // The filter sits two levels above the focus, with a plain window between, so checking only the
  // focus window or its direct parent would let Escape reach the leaf.
  SiftingWnd top("top", &log_, {WM_KEYDOWN});
  CWnd middle;
  RecordingWnd leaf("leaf", &log_, {WM_KEYDOWN});
  CreateTop(top, {0, 0, 100, 100});
  CreateChild(middle, top, {0, 0, 80, 80});
  CreateChild(leaf, middle, {0, 0, 20, 20});
  leaf.SetFocus();
  backend_->KeyPress(VK_ESCAPE);  // taken by the top window on the way
  backend_->KeyPress(VK_LEFT);
  EXPECT_EQ(log_, (Log{{"leaf", WM_KEYDOWN}}));
}

TEST_F(UiTest, FocusChangeTellsTheOldWindowFirst) {
  CWnd top;
  RecordingWnd a("a", &log_, {WM_SETFOCUS, WM_KILLFOCUS});
  RecordingWnd b("b", &log_, {WM_SETFOCUS, WM_KILLFOCUS});
  CreateTop(top, {0, 0, 100, 100});
  CreateChild(a, top, {0, 0, 10, 10});
  CreateChild(b, top, {10, 0, 20, 10});
  a.SetFocus();
  b.SetFocus();
  // The focus has already moved to b, so hiding a must not send it a second WM_KILLFOCUS.
  a.ShowWindow(SW_HIDE);
  b.ShowWindow(SW_HIDE);  // hiding the focus takes the focus away
  EXPECT_EQ(log_, (Log{{"a", WM_SETFOCUS}, {"a", WM_KILLFOCUS}, {"b", WM_SETFOCUS}, {"b", WM_KILLFOCUS}}));
  EXPECT_EQ(CWnd::GetFocus(), nullptr);
}

class TimerWnd : public CWnd {
public:
  std::vector<std::pair<UINT_PTR, std::int64_t>> fired;
  sys::Clock* clock = nullptr;
  // The clock pointer has to be set before a timer can fire, as it is used without a check.
  void OnTimer(UINT_PTR id) override { fired.emplace_back(id, clock->NowMs()); }
};

TEST_F(UiTest, TimersFireThroughTheLoopOnTheClock) {
  TimerWnd w;
  w.clock = &clock_;
  CreateTop(w, {0, 0, 10, 10});
  w.SetTimer(3, 200);
  w.SetTimer(2, 1000);
  // Timer 3 fires every 200 ms and timer 2 after 1000 ms. Both are due at 1000, where 3 is
  // expected first, and that sixth entry ends the loop. The manual clock is what allows exact
  // times to be compared.
  desktop_->RunLoopUntil([&] { return w.fired.size() >= 6; });
  using F = std::vector<std::pair<UINT_PTR, std::int64_t>>;
  EXPECT_EQ(w.fired, (F{{3, 200}, {3, 400}, {3, 600}, {3, 800}, {3, 1000}, {2, 1000}}));
  ASSERT_TRUE(w.KillTimer(3));
  // The first call removed the timer, so a second one finds nothing to stop and reports it.
  EXPECT_FALSE(w.KillTimer(3));
}

TEST_F(UiTest, QuitEndsTheLoopAndReachesTheOuterOne) {
  CWnd w;
  CreateTop(w, {0, 0, 10, 10});
  PostQuitMessage(7);
  // The predicate never holds, so only the quit can end this loop, which FALSE reports. The quit
  // must still be there for the GetMessage below, with its exit code 7 intact; otherwise an outer
  // loop would go on running.
  EXPECT_FALSE(desktop_->RunLoopUntil([] { return false; }));
  MSG m;
  EXPECT_FALSE(desktop_->GetMessage(&m, nullptr));
  EXPECT_EQ(m.wParam, 7u);
}

// --- Painting ---

class FillWnd : public RecordingWnd {
public:
  // A colour of CLR_INVALID makes the window paint nothing, and eraseDone is what its erase
  // handler reports. Together they give a window that leaves the surface as it found it.
  FillWnd(std::string name, MessageLog* log, COLORREF color, bool eraseDone = false)
      : RecordingWnd(std::move(name), log, {WM_ERASEBKGND, WM_PAINT}), color_(color), eraseDone_(eraseDone) {}
  BOOL OnEraseBkgnd(CDC* dc) override { return eraseDone_; }
  void OnPaint() override {
    // Needed even when nothing is filled: painting starts with this object, and the erase message
    // is sent in the course of it.
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(inset, inset);
    if (color_ != CLR_INVALID) dc.FillSolidRect(&r, color_);
  }
  int inset = 0;

private:
  COLORREF color_;
  bool eraseDone_;
};

TEST_F(UiTest, ParentPaintsBeforeItsChildrenEachAfterErasing) {
  FillWnd top("top", &log_, RGB(255, 0, 0));
  FillWnd child("child", &log_, RGB(0, 0, 255));
  CreateTop(top, {0, 0, 100, 100});
  CreateChild(child, top, {10, 10, 30, 30});
  Pump();
  // A window logs a message before handling it, and the erase comes from inside the paint handler,
  // so WM_PAINT stands ahead of WM_ERASEBKGND.
  const Log expected = {{"top", WM_PAINT}, {"top", WM_ERASEBKGND}, {"child", WM_PAINT}, {"child", WM_ERASEBKGND}};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 5, 5), 0xFF0000u);
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 15, 15), 0x0000FFu);
}

TEST_F(UiTest, ChildDrawingNothingKeepsTheParentPixels) {
  FillWnd top("top", &log_, RGB(0, 200, 0));
  FillWnd child("child", &log_, RGB(0, 0, 255));
  // The child covers 10 to 40, so an inset of 5 fills 15 to 35. The point (11, 11) lies in the
  // unpainted rim and (25, 25) in the filled middle.
  child.inset = 5;  // paints only its middle, erases nothing
  CreateTop(top, {0, 0, 100, 100});
  CreateChild(child, top, {10, 10, 40, 40});
  Pump();
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 11, 11), 0x00C800u);
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 25, 25), 0x0000FFu);
  // Repainting only the child blends over what is there and never clears it.
  child.Invalidate();
  child.UpdateWindow();
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 11, 11), 0x00C800u);
}

TEST_F(UiTest, EraseHandlerThatReportsDoneLeavesTheSurfaceAlone) {
  FillWnd top("top", &log_, RGB(10, 20, 30));
  CreateTop(top, {0, 0, 50, 50});
  Pump();
  FillWnd blank("blank", &log_, CLR_INVALID, /*eraseDone=*/true);
  CreateChild(blank, top, {0, 0, 50, 50});
  // Taken after the child exists but before it has painted, so any difference from the later
  // snapshot would come from that paint.
  auto before = backend_->Snapshot(top.m_hWnd);
  Pump();
  auto after = backend_->Snapshot(top.m_hWnd);
  ASSERT_TRUE(before && after);
  // Compares all 2500 pixels as one run from row 0, which relies on the rows lying one after
  // another without gaps.
  EXPECT_TRUE(std::equal(before->Row(0), before->Row(0) + 50 * 50, after->Row(0)));
}

TEST_F(UiTest, ChildPaintingIsClippedToItsRegionAndItsParent) {
  FillWnd top("top", &log_, RGB(0, 0, 0));
  FillWnd panel("panel", &log_, CLR_INVALID, true);
  FillWnd child("child", &log_, RGB(255, 255, 255));
  CreateTop(top, {0, 0, 100, 100});
  CreateChild(panel, top, {20, 20, 60, 60});
  // In top-level coordinates this is (10, 10) to (50, 50). The region cuts it to x 10 to 30 and
  // the panel to 20 and up, which leaves x 20 to 30 and y 20 to 50 to be painted white.
  CreateChild(child, panel, {-10, -10, 30, 30});  // sticks out of the panel
  CRgn rgn;
  ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 20, 40));  // left half only
  child.SetWindowRgn(&rgn, FALSE);
  Pump();
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 15, 15), 0x000000u);  // outside the panel
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 25, 25), 0xFFFFFFu);  // inside both
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 45, 25), 0x000000u);  // outside the region
}

TEST_F(UiTest, HidingAChildRepaintsWhatWasUnderIt) {
  FillWnd top("top", &log_, RGB(0, 100, 0));
  FillWnd child("child", &log_, RGB(0, 0, 255));
  CreateTop(top, {0, 0, 100, 100});
  CreateChild(child, top, {10, 10, 30, 30});
  Pump();
  // The parent is not invalidated by the test, so the hide itself has to mark the uncovered area
  // for the green to return.
  child.ShowWindow(SW_HIDE);
  Pump();
  EXPECT_EQ(PixelAt(*backend_, top.m_hWnd, 15, 15), 0x006400u);
}

}  // namespace

namespace {

// Posts its own close during start-up. Because it is posted and not sent, the window survives
// InitInstance and is closed by the message loop, which must then end.
class ClosingApp : public CWinApp {
public:
  CWnd main;
  BOOL InitInstance() override {
    if (!main.CreateEx(0, "", "Qiullon", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0)) return FALSE;
    m_pMainWnd = &main;
    main.PostMessage(WM_CLOSE);
    return TRUE;
  }
};

TEST_F(UiTest, ApplicationLoopEndsWithItsMainWindow) {
  ClosingApp app;
  EXPECT_EQ(AfxWinMain(app), 0);
  EXPECT_EQ(app.main.m_hWnd, nullptr);
}

TEST(BackendChoice, HeadlessWhenAskedOrWithoutDisplay) {
  int displayOpened = 0;
  ui::RegisterDisplayBackend([&]() -> std::unique_ptr<ui::Backend> {
    ++displayOpened;
    return nullptr;  // as when the display cannot be opened
  });
  EXPECT_EQ(ui::ChooseBackend(true, headless::MakeBackend)->Name(), "headless");
  EXPECT_EQ(displayOpened, 0);
  const char* display = std::getenv("DISPLAY");
  // Copied before setenv runs, since changing the variable may invalidate the text getenv
  // returned. After that, display only tells whether the variable was set at all.
  std::string saved = display ? display : "";
  setenv("DISPLAY", ":99", 1);
  EXPECT_EQ(ui::ChooseBackend(false, headless::MakeBackend)->Name(), "headless");
  // The variable is set, so the display factory is tried once; its null result must lead to the
  // headless backend and not to a null one.
  EXPECT_EQ(displayOpened, 1);
  if (display) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  // The registered lambda refers to the local counter, so it has to be removed before this
  // function returns.
  ui::RegisterDisplayBackend(nullptr);
}

}  // namespace
