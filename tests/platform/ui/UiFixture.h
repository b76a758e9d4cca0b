#pragma once
// A desktop on the headless backend and a manual clock, plus a window that records the
// messages it gets into a shared log, so tests can compare message orders with a table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Wnd.h"

struct LoggedMessage {
  std::string window;
  UINT message = 0;
  bool operator==(const LoggedMessage&) const = default;
};
void PrintTo(const LoggedMessage& m, std::ostream* os);

using MessageLog = std::vector<LoggedMessage>;

// Records the messages named in `watched` (all when empty), then handles them as CWnd does.
class RecordingWnd : public CWnd {
public:
  RecordingWnd(std::string name, MessageLog* log, std::vector<UINT> watched = {})
      : name_(std::move(name)), log_(log), watched_(std::move(watched)) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  const std::string& Name() const { return name_; }

private:
  std::string name_;
  MessageLog* log_;
  std::vector<UINT> watched_;
};

class UiTest : public ::testing::Test {
protected:
  UiTest();
  ~UiTest() override;

  // A visible popup window at screen rectangle `rect`.
  void CreateTop(CWnd& wnd, const CRect& rect, DWORD style = WS_POPUP | WS_VISIBLE);
  void CreateChild(CWnd& wnd, CWnd& parent, const CRect& rect, UINT id = 0, DWORD style = WS_CHILD | WS_VISIBLE);
  // Lets the window thread handle everything queued, paint included.
  void Pump() { desktop_->PumpPending(); }

  sys::ManualClock clock_;
  headless::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<ui::Desktop> desktop_;
  MessageLog log_;
};

// The pixel at (x, y) of a top-level window's last presented surface, as 0xRRGGBB.
std::uint32_t PixelAt(headless::HeadlessBackend& backend, HWND top, int x, int y);
