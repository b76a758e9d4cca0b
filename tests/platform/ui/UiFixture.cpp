/*
 * Builds one desktop per test, keeping a raw pointer to the headless backend it hands over, and
 * drains that desktop before tearing it down. Recording windows append to a log the caller owns
 * before CWnd handles the message.
 */
#include "tests/platform/ui/UiFixture.h"

void PrintTo(const LoggedMessage& m, std::ostream* os) {
  *os << "{" << m.window << ", 0x" << std::hex << m.message << std::dec << "}";
}

LRESULT RecordingWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (watched_.empty() || std::find(watched_.begin(), watched_.end(), msg) != watched_.end()) {
    log_->push_back({name_, msg});
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

UiTest::UiTest() {
  auto backend = std::make_unique<headless::HeadlessBackend>();
  backend_ = backend.get();
  desktop_ = std::make_unique<ui::Desktop>(std::move(backend), clock_);
}

UiTest::~UiTest() {
  desktop_->PumpPending();
  desktop_.reset();
}

void UiTest::CreateTop(CWnd& wnd, const CRect& rect, DWORD style) {
  ASSERT_TRUE(wnd.CreateEx(0, "", "", style, rect, nullptr, 0));
}

void UiTest::CreateChild(CWnd& wnd, CWnd& parent, const CRect& rect, UINT id, DWORD style) {
  ASSERT_TRUE(wnd.Create("", "", style, rect, &parent, id));
}

std::uint32_t PixelAt(headless::HeadlessBackend& backend, HWND top, int x, int y) {
  auto s = backend.Snapshot(top);
  // A missing snapshot or a point outside gives 0xFFFFFFFF, which can't equal a real pixel because
  // the top byte is masked off below.
  if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return 0xFFFFFFFF;
  return s->At(x, y) & 0xFFFFFF;
}
