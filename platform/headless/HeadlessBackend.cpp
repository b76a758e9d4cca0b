#include "platform/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/gdi/ImageCodec.h"

namespace headless {

HeadlessBackend::HeadlessBackend(CSize screen) : screen_(screen) {}

std::unique_ptr<ui::Backend> MakeBackend() { return std::make_unique<HeadlessBackend>(); }

void HeadlessBackend::CreateTopLevel(HWND hwnd, const CRect& screenRect, DWORD, DWORD) {
  TopLevel& t = windows_[hwnd];
  t.rect = screenRect;
  t.pixels = gdi::Surface(std::max(1, screenRect.Width()), std::max(1, screenRect.Height()));
  order_.insert(order_.begin(), hwnd);
}

void HeadlessBackend::DestroyTopLevel(HWND hwnd) {
  windows_.erase(hwnd);
  std::erase(order_, hwnd);
}

void HeadlessBackend::MoveTopLevel(HWND hwnd, const CRect& screenRect) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  if (it->second.rect.Size() != screenRect.Size()) {
    it->second.pixels = gdi::Surface(std::max(1, screenRect.Width()), std::max(1, screenRect.Height()));
  }
  it->second.rect = screenRect;
}

void HeadlessBackend::ShowTopLevel(HWND hwnd, bool visible) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.visible = visible;
}

void HeadlessBackend::RaiseTopLevel(HWND hwnd) {
  if (!windows_.count(hwnd)) return;
  // Mirror the desktop's stacking, which knows about windows that stay on top.
  std::erase(order_, hwnd);
  order_.insert(order_.begin(), hwnd);
  if (desktop_) {
    std::vector<HWND> stack = desktop_->TopLevels();
    std::stable_sort(order_.begin(), order_.end(), [&](HWND a, HWND b) {
      auto ia = std::find(stack.begin(), stack.end(), a);
      auto ib = std::find(stack.begin(), stack.end(), b);
      return ia < ib;
    });
  }
}

void HeadlessBackend::SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.shape = shape;
}

void HeadlessBackend::SetTopLevelTitle(HWND hwnd, const std::string& title) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.title = title;
}

void HeadlessBackend::Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  TopLevel& t = it->second;
  if (t.pixels.Width() != surface.Width() || t.pixels.Height() != surface.Height()) {
    t.pixels = gdi::Surface(surface.Width(), surface.Height());
  }
  CRect r;
  if (!r.IntersectRect(dirty, surface.Bounds())) return;
  for (int y = r.top; y < r.bottom; ++y) {
    std::copy(surface.Row(y) + r.left, surface.Row(y) + r.right, t.pixels.Row(y) + r.left);
  }
  ++t.presents;
}

void HeadlessBackend::Pump() {
  if (pumpAfterInput_ && desktop_) desktop_->PumpPending();
}

void HeadlessBackend::MoveTo(CPoint screen) {
  desktop_->MouseMove(screen);
  Pump();
}

void HeadlessBackend::Press(CPoint screen, ui::MouseButtonId button) {
  if (desktop_->CursorPos() != screen) MoveTo(screen);
  desktop_->MouseButton(button, true, screen);
  Pump();
}

void HeadlessBackend::Release(CPoint screen, ui::MouseButtonId button) {
  if (desktop_->CursorPos() != screen) MoveTo(screen);
  desktop_->MouseButton(button, false, screen);
  Pump();
}

void HeadlessBackend::Click(CPoint screen, ui::MouseButtonId button) {
  Press(screen, button);
  Release(screen, button);
}

void HeadlessBackend::KeyDown(UINT vk) {
  desktop_->Key(vk, true);
  Pump();
}

void HeadlessBackend::KeyUp(UINT vk) {
  desktop_->Key(vk, false);
  Pump();
}

void HeadlessBackend::KeyPress(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void HeadlessBackend::Type(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    desktop_->Char(cp);
  }
  Pump();
}

std::optional<gdi::Surface> HeadlessBackend::Snapshot(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return std::nullopt;
  return it->second.pixels;
}

gdi::Surface HeadlessBackend::Screen(COLORREF background) const {
  gdi::Surface screen(screen_.cx, screen_.cy);
  screen.Fill(gdi::PixelFromColor(background, 255));
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const TopLevel& t = windows_.at(*it);
    if (!t.visible) continue;
    for (int y = 0; y < t.pixels.Height(); ++y) {
      int sy = t.rect.top + y;
      if (sy < 0 || sy >= screen_.cy) continue;
      for (int x = 0; x < t.pixels.Width(); ++x) {
        int sx = t.rect.left + x;
        if (sx < 0 || sx >= screen_.cx) continue;
        if (t.shape && !t.shape->Contains(x, y)) continue;
        screen.At(sx, sy) = t.pixels.At(x, y) | 0xFF000000u;
      }
    }
  }
  return screen;
}

bool HeadlessBackend::SaveWindowPng(HWND hwnd, const std::string& path) const {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return false;
  gdi::Surface copy = it->second.pixels;
  for (int y = 0; y < copy.Height(); ++y) {
    for (int x = 0; x < copy.Width(); ++x) {
      bool inside = !it->second.shape || it->second.shape->Contains(x, y);
      copy.At(x, y) = inside ? (copy.At(x, y) | 0xFF000000u) : 0;
    }
  }
  return gdi::SavePng(copy, path, true);
}

bool HeadlessBackend::SaveScreenPng(const std::string& path, const CRect& area) const {
  gdi::Surface screen = Screen();
  CRect r;
  if (!r.IntersectRect(area, screen.Bounds())) return false;
  gdi::Surface part(r.Width(), r.Height());
  for (int y = 0; y < r.Height(); ++y) {
    std::copy(screen.Row(r.top + y) + r.left, screen.Row(r.top + y) + r.right, part.Row(y));
  }
  return gdi::SavePng(part, path, false);
}

int HeadlessBackend::PresentCount(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? 0 : it->second.presents;
}

std::string HeadlessBackend::Title(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? std::string() : it->second.title;
}

}  // namespace headless
