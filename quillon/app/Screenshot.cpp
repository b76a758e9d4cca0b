/*
 * Builds a picture of one window in memory and writes it as a PNG. SaveWindowShot starts from a
 * clear surface the size of the window's own, paints the window at its origin, then lays the
 * visible top-level windows above it over that. Paint clips to the picture, so a menu hanging past
 * the window's edge is cut off there.
 */
#include "quillon/app/Screenshot.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/ImageCodec.h"
#include "platform/ui/Desktop.h"

namespace app {

namespace {

// Copies the visible part of `from` (at `offset` in the picture, logical) into `to`, opaque,
// pixel for pixel at the windows' scale.
void Paint(gdi::Surface& to, const ui::Window& from, CPoint offset) {
  const gdi::Surface& pixels = *from.surface;
  const int s = pixels.Scale();
  offset = {offset.x * s, offset.y * s};
  for (int y = 0; y < pixels.Height(); ++y) {
    const int ty = y + offset.y;
    if (ty < 0 || ty >= to.Height()) continue;
    for (int x = 0; x < pixels.Width(); ++x) {
      const int tx = x + offset.x;
      if (tx < 0 || tx >= to.Width()) continue;
      // The shape is tested in logical units: at scale 2, pixel (7, 5) tests point (3, 2). A
      // skipped pixel keeps what lies below.
      if (from.shape && !from.shape->Contains(x / s, y / s)) continue;
      to.At(tx, ty) = pixels.At(x, y) | 0xFF000000u;
    }
  }
}

}  // namespace

bool SaveWindowShot(ui::Desktop& desktop, HWND window, const std::string& path, std::string* error) {
  const ui::Window* main = desktop.Tree().Find(window);
  if (!main || !main->surface) {
    if (error) *error = "no window to take a picture of";
    return false;
  }
  gdi::Surface shot(main->surface->Width(), main->surface->Height());
  for (int y = 0; y < shot.Height(); ++y) std::fill(shot.Row(y), shot.Row(y) + shot.Width(), 0u);
  Paint(shot, *main, CPoint(0, 0));

  // The windows above it, bottom first.
  const std::vector<HWND> order = desktop.Tree().TopLevels();
  auto at = std::find(order.begin(), order.end(), window);
  // Walks from just above `window` back to the front of the list: with {menu, box, main}, the box
  // is painted first and the menu over it.
  for (auto it = std::make_reverse_iterator(at); it != order.rend(); ++it) {
    const ui::Window* w = desktop.Tree().Find(*it);
    if (!w || !w->Visible() || !w->surface) continue;
    Paint(shot, *w, CPoint(w->rect.left - main->rect.left, w->rect.top - main->rect.top));
  }
  if (!gdi::SavePng(shot, path, true)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace app
