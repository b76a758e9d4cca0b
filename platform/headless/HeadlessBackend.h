#pragma once
// The backend without a display: top-level windows live in memory on a virtual screen of
// 1920 x 1080 pixels. Tests (and runs without a display) give it pointer and key input at
// screen coordinates, which goes through the same routing as real input, and can save any
// top-level window, or the whole screen as windows stack on it, as a PNG.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Desktop.h"

namespace headless {

class HeadlessBackend final : public ui::Backend {
public:
  explicit HeadlessBackend(CSize screen = {1920, 1080});

  std::string Name() const override { return "headless"; }
  CSize ScreenSize() const override { return screen_; }

  void CreateTopLevel(HWND hwnd, const CRect& screenRect, DWORD style, DWORD exStyle) override;
  void DestroyTopLevel(HWND hwnd) override;
  void MoveTopLevel(HWND hwnd, const CRect& screenRect) override;
  void ShowTopLevel(HWND hwnd, bool visible) override;
  void RaiseTopLevel(HWND hwnd) override;
  void SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) override;
  void SetTopLevelTitle(HWND hwnd, const std::string& title) override;
  void Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) override;

  // --- Synthetic input, screen coordinates; each call goes through the desktop's routing and
  // then lets the calling thread handle what it queued. ---
  void MoveTo(CPoint screen);
  void Press(CPoint screen, ui::MouseButtonId button = ui::MouseButtonId::Left);
  void Release(CPoint screen, ui::MouseButtonId button = ui::MouseButtonId::Left);
  void Click(CPoint screen, ui::MouseButtonId button = ui::MouseButtonId::Left);
  void KeyDown(UINT vk);
  void KeyUp(UINT vk);
  void KeyPress(UINT vk);
  // Types UTF-8 text as WM_CHAR messages, one per character.
  void Type(const std::string& utf8);
  // When false, input is only queued; the test pumps itself (e.g. inside a modal loop).
  void SetPumpAfterInput(bool pump) { pumpAfterInput_ = pump; }

  // --- Looking at the result ---
  // What was last presented of a top-level window (its whole surface).
  std::optional<gdi::Surface> Snapshot(HWND hwnd) const;
  // The visible top-level windows stacked as on a screen, over a plain background.
  gdi::Surface Screen(COLORREF background = RGB(58, 110, 165)) const;
  [[nodiscard]] bool SaveWindowPng(HWND hwnd, const std::string& path) const;
  [[nodiscard]] bool SaveScreenPng(const std::string& path, const CRect& area) const;
  int PresentCount(HWND hwnd) const;
  std::string Title(HWND hwnd) const;

private:
  struct TopLevel {
    CRect rect;
    bool visible = false;
    std::optional<gdi::Region> shape;
    std::string title;
    gdi::Surface pixels;
    int presents = 0;
  };
  void Pump();

  CSize screen_;
  std::map<HWND, TopLevel> windows_;
  std::vector<HWND> order_;  // front() is on top
  bool pumpAfterInput_ = true;
};

// Registers nothing: the headless backend is made by ChooseBackend's fallback factory.
std::unique_ptr<ui::Backend> MakeBackend();

}  // namespace headless
