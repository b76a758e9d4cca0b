// What the display tells the desktop besides pointer and keys (the window manager's moves,
// focus, close requests, lost pixels, the pointer leaving), and the wheel and extra buttons.

#include "platform/ui/PaintDC.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

using Log = MessageLog;

// Plays the display's part by calling desktop_->Sink() and the headless backend, then checks what
// the windows received or what the backend shows. The recording windows share log_, each adding
// the messages it was asked to record. Creating a window can add entries too, so a test that
// records such messages clears the log after setting up. Where a test calls Pump(), the event may
// still lie in the queue until then.
TEST_F(UiTest, WindowManagerMovesAndFocusReachTheWindow) {
  RecordingWnd a("a", &log_, {WM_MOVE, WM_ACTIVATE});
  RecordingWnd b("b", &log_, {WM_MOVE, WM_ACTIVATE});
  CreateTop(a, {10, 10, 110, 110});
  CreateTop(b, {200, 10, 300, 110});
  Pump();
  log_.clear();

  desktop_->Sink().MovedByManager(a.m_hWnd, {40, 50, 140, 150});
  desktop_->Sink().FocusChanged(a.m_hWnd, true);   // the window manager focused a
  desktop_->Sink().FocusChanged(a.m_hWnd, false);  // and then another program
  desktop_->Sink().FocusChanged(b.m_hWnd, false);  // b is not active: nothing happens
  // b was created last and is active, so focusing a first deactivates b and then activates a. The
  // third call deactivates a and the fourth adds nothing. No Pump() comes between, so the sink
  // must deliver these during its own calls.
  EXPECT_EQ(log_, (Log{{"a", WM_MOVE}, {"b", WM_ACTIVATE}, {"a", WM_ACTIVATE}, {"a", WM_ACTIVATE}}));
  CRect r;
  a.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(40, 50, 140, 150));
  EXPECT_EQ(CWnd::GetActiveWindow(), nullptr);
  // The display's own focus change is not asked back of the display, and the stacking follows.
  EXPECT_EQ(desktop_->Tree().TopLevels().front(), a.m_hWnd);
}

TEST_F(UiTest, CloseRequestClosesTheWindowAsItsOwnCloseButtonWould) {
  RecordingWnd w("w", &log_, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
  CreateTop(w, {0, 0, 50, 50});
  desktop_->Sink().CloseRequested(w.m_hWnd);
  Pump();
  EXPECT_EQ(log_, (Log{{"w", WM_SYSCOMMAND}, {"w", WM_CLOSE}, {"w", WM_DESTROY}}));
}

class SolidWnd : public CWnd {
public:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(0, 200, 0));
    ++paints;
  }
  int paints = 0;
};

TEST_F(UiTest, ExposeShowsTheKeptPixelsAgainWithoutRepainting) {
  SolidWnd w;
  CreateTop(w, {0, 0, 40, 30});
  Pump();
  // Creating and first painting the window may present it already, so only the difference from
  // this count shows what the expose did.
  int presents = backend_->PresentCount(w.m_hWnd);
  desktop_->Sink().Exposed(w.m_hWnd, {5, 5, 20, 20});
  Pump();
  EXPECT_EQ(backend_->PresentCount(w.m_hWnd), presents + 1);
  EXPECT_EQ(w.paints, 1);
  // RGB(0, 200, 0) reads back as 0x00C800 because 200 is 0xC8 and the green byte lies in the
  // middle. The point is inside the exposed rectangle.
  EXPECT_EQ(PixelAt(*backend_, w.m_hWnd, 10, 10), 0x00C800u);
}

TEST_F(UiTest, PointerLeavingOurWindowsEndsTheTrackedHover) {
  RecordingWnd w("w", &log_, {WM_MOUSELEAVE});
  CreateTop(w, {0, 0, 50, 50});
  backend_->MoveTo({10, 10});
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = w.m_hWnd;
  ASSERT_TRUE(::TrackMouseEvent(&tme));
  desktop_->Sink().PointerLeft();
  Pump();
  EXPECT_EQ(log_, (Log{{"w", WM_MOUSELEAVE}}));
}

// Records the wheel and extra-button messages with their parameters.
class WheelWnd : public CWnd {
public:
  struct Got {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL || msg == WM_XBUTTONDOWN || msg == WM_XBUTTONUP)
      got.push_back({msg, wParam, lParam});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

TEST_F(UiTest, WheelGoesToTheFocusAndExtraButtonsNameThemselves) {
  WheelWnd w;
  CreateTop(w, {100, 100, 200, 200});
  w.SetFocus();
  // Two notches back arrive as two messages of -120 each, not as one of -240.
  backend_->Wheel({120, 130}, -2);
  backend_->Wheel({120, 130}, 1, true);
  // Wheel messages carry screen coordinates, button messages client ones: with the window at 100,
  // 100 the point 120, 130 becomes 20, 30. The up message has no button flag, as the button is no
  // longer held.
  backend_->Click({120, 130}, ui::MouseButtonId::X1);
  backend_->Press({121, 130}, ui::MouseButtonId::X2);
  using G = WheelWnd::Got;
  const std::vector<G> expected = {
      {WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(120, 130)},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(120, 130)},
      {WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(120, 130)},
      {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), MAKELPARAM(20, 30)},
      {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(20, 30)},
      {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), MAKELPARAM(21, 30)},
  };
  EXPECT_EQ(w.got, expected);
}

}  // namespace
