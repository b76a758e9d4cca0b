#pragma once
// The backend without a display: top-level windows live in memory on a virtual screen of
// 1920 x 1080 pixels. Tests (and runs without a display) give it pointer and key input at
// screen coordinates (the InputDriver), which goes through the same routing as real input,
// and can save any top-level window, or the whole screen as windows stack on it, as a PNG.
// It draws at the scale it is made with or asked for (1 unless said): its screen, its input
// and every rectangle stay logical, its windows' pixels and pictures have that scale.
//
// There is no window manager: caption drags move the window here in the process. Other
// programs' windows are stand-ins a test adds; what is posted or sent to them is recorded.
// The notification area records its icons; injected input is recorded.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus/SessionTray.h"
#include "platform/gdi/Surface.h"
#include "platform/headless/RecordingTrayHost.h"
#include "platform/input/RecordingInputInjector.h"
#include "platform/pointer/RecordingPointerDevice.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/InputDriver.h"

namespace headless {

class HeadlessBackend final : public ui::Backend, public ui::InputDriver {
public:
  explicit HeadlessBackend(CSize screen = {1920, 1080}, int scale = 1);

  std::string Name() const override { return "headless"; }
  CSize ScreenSize() const override { return screen_; }
  int Scale() const override { return scale_.Factor(); }
  void RequestScale(int scale) override { scale_ = ui::DisplayScale(ui::RequestedScale(scale)); }
  void Attach(ui::DisplaySink& sink) override;

  void CreateTopLevel(HWND hwnd, const ui::TopLevelDesc& desc) override;
  void DestroyTopLevel(HWND hwnd) override;
  void MoveTopLevel(HWND hwnd, const CRect& screenRect) override;
  void ShowTopLevel(HWND hwnd, bool visible) override;
  void SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) override;
  void SetTopLevelTitle(HWND hwnd, const std::string& title) override;
  void Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) override;
  void Restack(const std::vector<HWND>& order) override { order_ = order; }
  void BeginMoveDrag(HWND hwnd, CPoint screen) override;
  void WarpPointer(CPoint screen) override;

  std::vector<HWND> FindForeign(const std::optional<std::string>& className,
                                const std::optional<std::string>& title) override;
  std::optional<ui::ForeignWindowInfo> DescribeForeign(HWND hwnd) override;
  std::vector<HWND> ForeignChildren(HWND parent) override;
  std::optional<HWND> WindowAt(CPoint screen) override;
  bool PostForeign(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) override;
  LRESULT SendCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) override;
  std::optional<HWND> ForegroundWindow() override { return foreground_; }
  bool ActivateForeign(HWND hwnd) override;

  ui::TrayIconHost& Tray() override;
  // With a session-bus tray (UseSessionBusTray): its descriptor, and its work done.
  int EventFd() const override { return sessionTray_ ? sessionTray_->Fd() : -1; }
  int DispatchPending() override { return sessionTray_ ? sessionTray_->Dispatch() : 0; }
  std::unique_ptr<input::InputInjector> MakeInjector() override;
  pointer::PointerDevice& Pointer() override { return pointer_; }
  // The backend is its own driver: input goes straight to the sink.
  ui::InputDriver* SyntheticInput() override { return this; }

  // --- Synthetic input (ui::InputDriver), screen coordinates; each call goes through the
  // desktop's routing and then lets the calling thread handle what it queued. ---
  void MoveTo(CPoint screen) override;
  void Press(CPoint screen, ui::MouseButtonId button = ui::MouseButtonId::Left) override;
  void Release(CPoint screen, ui::MouseButtonId button = ui::MouseButtonId::Left) override;
  void Wheel(CPoint screen, int notches, bool horizontal = false) override;
  void KeyDown(UINT vk) override;
  void KeyUp(UINT vk) override;
  // Types UTF-8 text as WM_CHAR messages, one per character.
  void Type(const std::string& utf8) override;
  void SetPumpAfterInput(bool pump) override { pumpAfterInput_ = pump; }

  // --- Other programs' windows, stand-ins ---
  // A window of another program; its parent (a foreign handle) makes it a child.
  HWND AddForeignWindow(const ui::ForeignWindowInfo& info);
  void RemoveForeignWindow(HWND hwnd);
  struct ForeignPost {
    HWND target = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    HWND sender = nullptr;
    bool operator==(const ForeignPost&) const = default;
  };
  const std::vector<ForeignPost>& ForeignPosts() const { return foreignPosts_; }
  // What a stand-in answers to WM_COPYDATA; it sees the bytes as they would travel.
  using CopyDataAnswer = std::function<LRESULT(HWND target, HWND sender, ULONG_PTR dwData, const std::string& bytes)>;
  void SetCopyDataAnswer(CopyDataAnswer answer) { copyDataAnswer_ = std::move(answer); }
  // The foreground window is another program's (nullopt: ours, as the desktop says).
  void SetForeground(std::optional<HWND> hwnd) { foreground_ = hwnd; }

  // --- Looking at the result ---
  // What was last presented of a top-level window (its whole surface, at the backend's scale).
  std::optional<gdi::Surface> Snapshot(HWND hwnd) const;
  // The visible top-level windows stacked as on a screen, over a plain background, at the
  // backend's scale; a window saved or the screen's `area` (logical) are too.
  gdi::Surface Screen(COLORREF background = RGB(58, 110, 165)) const;
  [[nodiscard]] bool SaveWindowPng(HWND hwnd, const std::string& path) const;
  [[nodiscard]] bool SaveScreenPng(const std::string& path, const CRect& area) const;
  int PresentCount(HWND hwnd) const;
  std::string Title(HWND hwnd) const;
  const ui::TopLevelDesc* Desc(HWND hwnd) const;
  bool Visible(HWND hwnd) const;
  RecordingTrayHost& TrayHost() { return tray_; }
  // From now on icons are StatusNotifierItems while the session bus has a watcher, and go to
  // the recording tray otherwise, as the X11 backend does with the X tray (call it before the
  // first icon is added).
  dbus::SessionTray& UseSessionBusTray();
  // Input injected through any injector this backend made.
  std::vector<input::InjectedInput> Injected() const {
    return injected_ ? injected_->Inputs() : std::vector<input::InjectedInput>{};
  }
  pointer::RecordingPointerDevice& PointerRecord() { return pointer_; }

private:
  struct TopLevel {
    ui::TopLevelDesc desc;
    bool visible = false;
    std::optional<gdi::Region> shape;
    gdi::Surface pixels;
    int presents = 0;
  };
  struct Foreign {
    HWND hwnd = nullptr;
    ui::ForeignWindowInfo info;
  };
  void Pump();
  const Foreign* FindForeignRecord(HWND hwnd) const;

  gdi::Surface PixelsFor(const CRect& rect) const;

  CSize screen_;
  ui::DisplayScale scale_;
  std::map<HWND, TopLevel> windows_;
  std::vector<HWND> order_;  // front() is on top
  bool pumpAfterInput_ = true;
  RecordingTrayHost tray_;
  std::unique_ptr<dbus::SessionTray> sessionTray_;
  std::shared_ptr<input::RecordingInputInjector> injected_;
  pointer::RecordingPointerDevice pointer_;
  std::vector<Foreign> foreign_;  // top first, children after their parents
  std::uint32_t nextForeignId_ = 0x00400001;
  std::vector<ForeignPost> foreignPosts_;
  CopyDataAnswer copyDataAnswer_;
  std::optional<HWND> foreground_;
};

// Registers nothing: the headless backend is made by ChooseBackend's fallback factory.
std::unique_ptr<ui::Backend> MakeBackend();

}  // namespace headless
