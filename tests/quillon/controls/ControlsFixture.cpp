/*
 * Builds and tears down the headless desktop the control tests share, with one page window that
 * paints a flat colour and records messages. Attach places controls on that page, Pump lets them
 * handle their messages, and PagePixel reads back what the screen shows.
 */
#include "tests/quillon/controls/ControlsFixture.h"

#include "platform/ui/PaintDC.h"
#include "quillon/controls/LeaveFlags.h"

namespace controls_test {

// GoogleTest finds this by argument lookup and uses it to print a notification when a comparison
// fails.
void PrintTo(const Notification& n, std::ostream* os) {
  *os << "{" << n.message << ", " << n.wParam << ", " << n.lParam << "}";
}

// Recording does not consume the message: it still goes on to CWnd. Messages from WM_APP upwards
// are not recorded.
LRESULT Page::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && onClick) onClick(LOWORD(wParam));
  if (msg == WM_COMMAND || (msg >= WM_USER && msg < WM_APP)) received.push_back({msg, wParam, lParam});
  return CWnd::WindowProc(msg, wParam, lParam);
}

void Page::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  dc.FillSolidRect(&r, kPageColor);
}

ControlsTest::ControlsTest() {
  // The flags are shared by the whole process, so a leave request left by an earlier test would
  // otherwise carry over.
  controls::SharedLeaveFlags::Instance().Reset();
  auto backend = std::make_unique<headless::HeadlessBackend>();
  // The desktop takes ownership in the next step; this plain pointer is valid only until desktop_
  // is reset.
  backend_ = backend.get();
  desktop_ = std::make_unique<ui::Desktop>(std::move(backend), clock_);
  desktop_->Dialogs().SetMessageBoxHook([this](const ui::MessageBoxRequest& r) -> std::optional<int> {
    ++messageBoxes_;
    lastMessageBoxText_ = r.text;
    return IDOK;
  });
  EXPECT_TRUE(page_.CreateEx(0, "", "page", WS_POPUP | WS_VISIBLE,
                             CRect(kPageOrigin.x, kPageOrigin.y, kPageOrigin.x + 400, kPageOrigin.y + 200), nullptr,
                             0));
  Pump();
}

// The page window must go while the desktop still exists. Controls held by a derived fixture are
// already destroyed by now.
ControlsTest::~ControlsTest() {
  Pump();
  page_.DestroyWindow();
  desktop_->PumpPending();
  desktop_.reset();
}

// The window is created first and taken over afterwards, as with dialog template controls. A
// failed ASSERT leaves only this helper, not the calling test.
void ControlsTest::Attach(CWnd& control, const char* windowClass, const std::string& text, DWORD style,
                          const CRect& rect, UINT id) {
  CREATESTRUCT cs;
  cs.hwndParent = page_.m_hWnd;
  cs.style = WS_CHILD | WS_VISIBLE | style;
  cs.rect = rect;
  cs.name = text;
  cs.className = windowClass;
  cs.id = id;
  HWND hwnd = desktop_->CreateWindowFor(nullptr, cs);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(control.SubclassWindow(hwnd));
}

// Outside the page the result is CLR_INVALID, which equals no RGB colour, so a test that counts
// differing pixels must stay inside.
COLORREF ControlsTest::PagePixel(int x, int y) const {
  auto s = backend_->Snapshot(page_.m_hWnd);
  if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return CLR_INVALID;
  return gdi::ColorFromPixel(s->At(x, y));
}

}  // namespace controls_test
