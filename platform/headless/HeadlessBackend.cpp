/*
 * Keeps each top-level window as a record with its description and an in-memory pixel surface,
 * found by handle. The desktop creates, moves, stacks and presents windows through it, while
 * synthetic input runs the other way into the attached sink and is then pumped. Attach therefore
 * has to come before the input calls. Pictures are composed on demand from the stored surfaces,
 * the stacking order and the window shapes. Rectangles and points are logical and are scaled only
 * where pixels are touched.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/gdi/ImageCodec.h"
#include "platform/sys/Utf8.h"

namespace headless {

namespace {

// Hands injected input to the backend's one record, so a test sees what every injector did.
class SharedRecorder final : public input::InputInjector {
public:
  explicit SharedRecorder(std::shared_ptr<input::RecordingInputInjector> record) : record_(std::move(record)) {}
  void Key(std::uint16_t key, bool down) override { record_->Key(key, down); }
  void Button(input::InjectedButton button, bool down) override { record_->Button(button, down); }
  void Wheel(int notches, bool horizontal) override { record_->Wheel(notches, horizontal); }
  void MoveCursor(int x, int y) override { record_->MoveCursor(x, y); }

private:
  // Shared ownership keeps the record alive for an injector that outlasts the backend or a later
  // Attach.
  std::shared_ptr<input::RecordingInputInjector> record_;
};

// Made in place: a zeroed surface takes memory only where it is painted, a copy of one all of it.
gdi::Surface Pixels(int logicalWidth, int logicalHeight, int scale) {
  gdi::Surface pixels(logicalWidth * scale, logicalHeight * scale);
  (void)pixels.SetScale(scale);  // a whole number of logical pixels by construction
  return pixels;
}

}  // namespace

HeadlessBackend::HeadlessBackend(CSize screen, int scale) : screen_(screen), scale_(ui::RequestedScale(scale)) {}

gdi::Surface HeadlessBackend::PixelsFor(const CRect& rect) const {
  // An empty rectangle still gets one logical pixel each way: 0 x 20 at scale 2 makes a surface of
  // 2 x 40.
  return Pixels(std::max(1, rect.Width()), std::max(1, rect.Height()), scale_.Factor());
}

std::unique_ptr<ui::Backend> MakeBackend() { return std::make_unique<HeadlessBackend>(); }

ui::TrayIconHost& HeadlessBackend::Tray() {
  if (sessionTray_) return *sessionTray_;
  return tray_;
}

dbus::SessionTray& HeadlessBackend::UseSessionBusTray() {
  sessionTray_ = std::make_unique<dbus::SessionTray>(tray_);
  // Works before or after Attach: a sink already there is passed on here, a later one by Attach
  // itself.
  if (sink_) sessionTray_->Attach(*sink_);
  return *sessionTray_;
}

void HeadlessBackend::Attach(ui::DisplaySink& sink) {
  Backend::Attach(sink);
  tray_.Attach(sink);
  if (sessionTray_) sessionTray_->Attach(sink);
  // Each attach starts a new record on the sink's clock. Injectors made earlier keep writing to
  // the old one, which Injected() no longer reads.
  injected_ = std::make_shared<input::RecordingInputInjector>(sink.Clock());
}

std::unique_ptr<input::InputInjector> HeadlessBackend::MakeInjector() {
  // Without a sink the record runs on the real clock; later injectors share it until an Attach
  // replaces it.
  if (!injected_) injected_ = std::make_shared<input::RecordingInputInjector>(sys::RealClock());
  return std::make_unique<SharedRecorder>(injected_);
}

void HeadlessBackend::CreateTopLevel(HWND hwnd, const ui::TopLevelDesc& desc) {
  // A new entry is invisible, unshaped and has no presents; it joins the stack only when Restack
  // names it.
  TopLevel& t = windows_[hwnd];
  t.desc = desc;
  t.pixels = PixelsFor(desc.rect);
}

void HeadlessBackend::DestroyTopLevel(HWND hwnd) {
  windows_.erase(hwnd);
  // The handle must leave the stack as well, because Screen looks up each stacked handle with
  // at(), which throws for an unknown one.
  std::erase(order_, hwnd);
}

void HeadlessBackend::MoveTopLevel(HWND hwnd, const CRect& screenRect) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  // A pure move keeps the pixels last presented. A new size gets a fresh surface, which stays
  // blank until the next Present.
  if (it->second.desc.rect.Size() != screenRect.Size()) {
    it->second.pixels = PixelsFor(screenRect);
  }
  it->second.desc.rect = screenRect;
}

void HeadlessBackend::ShowTopLevel(HWND hwnd, bool visible) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.visible = visible;
}

void HeadlessBackend::BeginMoveDrag(HWND hwnd, CPoint screen) {
  // No window manager here: the desktop moves the window with the pointer itself.
  sink_->StartMoveDrag(hwnd, screen);
}

// The sink gets a warp as an ordinary mouse move, pumped like other input.
void HeadlessBackend::WarpPointer(CPoint screen) { MoveTo(screen); }

void HeadlessBackend::SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.shape = shape;
}

void HeadlessBackend::SetTopLevelTitle(HWND hwnd, const std::string& title) {
  if (auto it = windows_.find(hwnd); it != windows_.end()) it->second.desc.title = title;
}

void HeadlessBackend::Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  TopLevel& t = it->second;
  // The surface can differ in size when the scale was changed after the window was made. The
  // replacement is blank, and only the dirty part is filled below.
  if (t.pixels.Width() != surface.Width() || t.pixels.Height() != surface.Height()) {
    t.pixels = Pixels(surface.LogicalWidth(), surface.LogicalHeight(), surface.Scale());
  }
  CRect r;
  // The dirty rectangle is logical, so it is scaled first, then clipped to keep the row copies
  // inside the surface. If nothing remains, the present is not counted.
  if (!r.IntersectRect(ui::DisplayScale(surface.Scale()).ToDevice(dirty), surface.Bounds())) return;
  for (int y = r.top; y < r.bottom; ++y) {
    std::copy(surface.Row(y) + r.left, surface.Row(y) + r.right, t.pixels.Row(y) + r.left);
  }
  ++t.presents;
}

void HeadlessBackend::Pump() {
  // With pumping off, what the input queued waits until the caller handles it.
  if (pumpAfterInput_ && sink_) sink_->PumpPending();
}

void HeadlessBackend::MoveTo(CPoint screen) {
  sink_->MouseMove(screen);
  Pump();
}

void HeadlessBackend::Press(CPoint screen, ui::MouseButtonId button) {
  // The pointer has to arrive before the button changes. With the cursor at (0,0), a press at
  // (50,50) gives a move, a pump, the button and a second pump.
  if (sink_->CursorPos() != screen) MoveTo(screen);
  sink_->MouseButton(button, true, screen);
  Pump();
}

void HeadlessBackend::Release(CPoint screen, ui::MouseButtonId button) {
  if (sink_->CursorPos() != screen) MoveTo(screen);
  sink_->MouseButton(button, false, screen);
  Pump();
}

// Minus three notches give three calls of -WHEEL_DELTA and one pump after them; zero gives no
// wheel call.
void HeadlessBackend::Wheel(CPoint screen, int notches, bool horizontal) {
  if (sink_->CursorPos() != screen) MoveTo(screen);
  // One message per notch, as a wheel gives them.
  for (int i = 0; i < std::abs(notches); ++i)
    sink_->Wheel(notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA, horizontal, screen);
  Pump();
}

void HeadlessBackend::KeyDown(UINT vk) {
  sink_->Key(vk, true);
  Pump();
}

void HeadlessBackend::KeyUp(UINT vk) {
  sink_->Key(vk, false);
  Pump();
}

// Sends characters only, with no Key calls around them, and pumps once after the whole text.
void HeadlessBackend::Type(const std::string& utf8) {
  for (char32_t c : sys::DecodeUtf8(utf8)) sink_->Char(c);
  Pump();
}

std::optional<gdi::Surface> HeadlessBackend::Snapshot(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return std::nullopt;
  return it->second.pixels;
}

gdi::Surface HeadlessBackend::Screen(COLORREF background) const {
  gdi::Surface screen = PixelsFor(CRect(CPoint(), screen_));
  screen.Fill(gdi::PixelFromColor(background, 255));
  const int s = scale_.Factor();
  // order_ has the top window first, so walking it backwards paints from the bottom up and upper
  // windows overwrite lower ones.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const TopLevel& t = windows_.at(*it);
    if (!t.visible) continue;
    const CRect rect = scale_.ToDevice(t.desc.rect);
    for (int y = 0; y < t.pixels.Height(); ++y) {
      int sy = rect.top + y;
      // Windows may hang over the screen's edge; pixels outside it are skipped here and in the
      // inner loop.
      if (sy < 0 || sy >= screen.Height()) continue;
      for (int x = 0; x < t.pixels.Width(); ++x) {
        int sx = rect.left + x;
        if (sx < 0 || sx >= screen.Width()) continue;
        // Shapes are in logical window coordinates: at scale 2, device columns 6 and 7 both test
        // logical column 3.
        if (t.shape && !t.shape->Contains(x / s, y / s)) continue;
        // Alpha is forced to opaque, since windows replace what lies below them without blending.
        screen.At(sx, sy) = t.pixels.At(x, y) | 0xFF000000u;
      }
    }
  }
  return screen;
}

bool HeadlessBackend::SaveWindowPng(HWND hwnd, const std::string& path) const {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return false;
  // Works on a copy, so the alpha changes below never reach the stored pixels.
  gdi::Surface copy = it->second.pixels;
  // The surface's own scale is used, which stays right if the backend's scale changed since the
  // last present.
  const int s = copy.Scale();
  for (int y = 0; y < copy.Height(); ++y) {
    for (int x = 0; x < copy.Width(); ++x) {
      bool inside = !it->second.shape || it->second.shape->Contains(x / s, y / s);
      copy.At(x, y) = inside ? (copy.At(x, y) | 0xFF000000u) : 0;
    }
  }
  return gdi::SavePng(copy, path, true);
}

bool HeadlessBackend::SaveScreenPng(const std::string& path, const CRect& area) const {
  gdi::Surface screen = Screen();
  CRect r;
  // The area is cut to the screen: on a 1920 wide screen at scale 1, columns 1900 to 2000 give a
  // picture 20 wide. An area wholly outside fails.
  if (!r.IntersectRect(scale_.ToDevice(area), screen.Bounds())) return false;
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
  return it == windows_.end() ? std::string() : it->second.desc.title;
}

// The pointer refers into the map, so it shows later moves and titles and is valid only until the
// window is destroyed.
const ui::TopLevelDesc* HeadlessBackend::Desc(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second.desc;
}

bool HeadlessBackend::Visible(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it != windows_.end() && it->second.visible;
}

// --- Other programs' windows ---

HWND HeadlessBackend::AddForeignWindow(const ui::ForeignWindowInfo& info) {
  HWND hwnd = ui::ForeignHandle(nextForeignId_++);
  // Appending puts each new window below the earlier ones, so add the topmost first.
  foreign_.push_back({hwnd, info});
  return hwnd;
}

void HeadlessBackend::RemoveForeignWindow(HWND hwnd) {
  std::erase_if(foreign_, [&](const Foreign& f) { return f.hwnd == hwnd || f.info.parent == hwnd; });
}

const HeadlessBackend::Foreign* HeadlessBackend::FindForeignRecord(HWND hwnd) const {
  for (const Foreign& f : foreign_) {
    if (f.hwnd == hwnd) return &f;
  }
  return nullptr;
}

std::vector<HWND> HeadlessBackend::FindForeign(const std::optional<std::string>& className,
                                               const std::optional<std::string>& title) {
  std::vector<HWND> found;
  for (const Foreign& f : foreign_) {
    // Only windows without a parent are searched. A filter left as nullopt accepts everything, a
    // given one must match exactly.
    if (f.info.parent) continue;
    if (className && f.info.className != *className) continue;
    if (title && f.info.title != *title) continue;
    found.push_back(f.hwnd);
  }
  return found;
}

std::optional<ui::ForeignWindowInfo> HeadlessBackend::DescribeForeign(HWND hwnd) {
  const Foreign* f = FindForeignRecord(hwnd);
  if (!f) return std::nullopt;
  return f->info;
}

// A null parent gives the top-level windows, which is where WindowAt starts its descent.
std::vector<HWND> HeadlessBackend::ForeignChildren(HWND parent) {
  std::vector<HWND> children;
  for (const Foreign& f : foreign_) {
    if (f.info.parent == parent) children.push_back(f.hwnd);
  }
  return children;
}

std::optional<HWND> HeadlessBackend::WindowAt(CPoint screen) {
  // Our windows stack above the stand-ins of other programs.
  for (HWND h : order_) {
    auto it = windows_.find(h);
    if (it == windows_.end() || !it->second.visible) continue;
    const CRect& r = it->second.desc.rect;
    if (!r.PtInRect(screen)) continue;
    // A point in a hole of the shape falls through to the next window. Both sides are logical, so
    // no scaling is needed.
    if (it->second.shape && !it->second.shape->Contains(screen.x - r.left, screen.y - r.top)) continue;
    return h;
  }
  // Stays null when nothing is hit, so the caller gets an optional holding null, not nullopt.
  HWND found = nullptr;
  std::function<void(HWND)> descend = [&](HWND parent) {
    for (HWND c : ForeignChildren(parent)) {
      const Foreign* f = FindForeignRecord(c);
      // A hidden or missed window is not entered, so its children cannot be hit either.
      if (!(f->info.style & WS_VISIBLE) || !f->info.rect.PtInRect(screen)) continue;
      found = c;
      descend(c);
      // The first sibling hit is the topmost; the search goes deeper into it and never returns to
      // those below.
      return;
    }
  };
  descend(nullptr);
  return found;
}

bool HeadlessBackend::PostForeign(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) {
  if (!FindForeignRecord(target)) return false;
  foreignPosts_.push_back({target, msg, wParam, lParam, sender});
  return true;
}

LRESULT HeadlessBackend::SendCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) {
  if (!FindForeignRecord(target) || !copyDataAnswer_) return 0;
  // Built from the length, so zero bytes inside the data survive.
  std::string bytes(static_cast<const char*>(data.lpData), data.cbData);
  return copyDataAnswer_(target, sender, data.dwData, bytes);
}

bool HeadlessBackend::ActivateForeign(HWND hwnd) {
  if (!FindForeignRecord(hwnd)) return false;
  // Set before the sink is told, so code reacting to the focus change already sees the new
  // foreground window.
  foreground_ = hwnd;
  sink_->FocusChanged(nullptr, false);
  return true;
}

}  // namespace headless
