#pragma once
// The desktop: every window of the process, the screen they live on and the input state
// (capture, focus, active window, mouse tracking). One Desktop serves a run of a program or
// one test; it is the current desktop from its construction to its destruction, and the
// framework classes reach it through Desktop::Current().
//
// Input from any backend enters through MouseMove / MouseButton / Key / Char, given in screen
// coordinates; the desktop routes it as a user's input would go (to an open menu, to the
// captured window, to the window under the pointer after asking it with WM_NCHITTEST, to the
// focus) and posts it to the owning thread's queue.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Defs.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Window.h"

class CWnd;
class CDC;

namespace ui {

enum class MouseButtonId { Left, Right, Middle };

// Answers for the standard dialogs, so a test (or a scripted run) needs no input. Returning
// nothing lets the dialog show itself.
struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = 0;
};
struct FileDialogRequest {
  bool open = true;
  std::string filter;
  std::string defaultExt;
  std::string fileName;
  std::string folder;
};
struct FileDialogAnswer {
  bool ok = false;
  std::string path;
};

class Desktop {
public:
  explicit Desktop(std::unique_ptr<Backend> backend, sys::Clock& clock = sys::RealClock());
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The desktop in use, or null when none was made.
  static Desktop* Current();

  Backend& GetBackend() { return *backend_; }
  sys::Clock& Clock() { return clock_; }
  ResourceTable& Resources() { return resources_; }
  CSize ScreenSize() const { return backend_->ScreenSize(); }

  // --- Windows ---
  // Makes a window for `object` (or for a plain object the desktop owns when null) and sends
  // WM_NCCREATE and WM_CREATE. Null when the parent is not a live window or creation was
  // refused by a handler.
  HWND CreateWindowFor(CWnd* object, const CREATESTRUCT& cs, std::unique_ptr<ClassProc> classProc = nullptr);
  bool DestroyWindow(HWND hwnd);
  // The record of a live window, or null. Owning thread only for anything but the lookup.
  Window* Find(HWND hwnd) const;
  CWnd* ObjectOf(HWND hwnd) const;
  bool IsWindow(HWND hwnd) const { return Find(hwnd) != nullptr; }
  // Hands the window to another object (subclassing); the previous object is dropped if the
  // desktop owned it.
  bool Rebind(HWND hwnd, CWnd* object);
  std::vector<HWND> TopLevels() const;  // front() is the top of the z-order
  HWND TopLevelOf(HWND hwnd) const;
  bool IsOwnerThread(HWND hwnd) const;

  // --- Messages ---
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Calls the window's object on this thread.
  LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  [[nodiscard]] bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Runs `fn` on the window's thread and returns its result (at once on that thread).
  LRESULT RunOnOwner(HWND hwnd, const std::function<LRESULT()>& fn);
  // The message loop's parts for the calling thread.
  bool PeekMessage(MSG* out, HWND filter, bool remove);
  // False on WM_QUIT.
  bool GetMessage(MSG* out, HWND filter);
  LRESULT DispatchMessage(const MSG& msg);
  // Walks the target's parents asking PreTranslateMessage; true when one took the message.
  bool PreTranslate(MSG& msg);
  // Posts WM_CHAR after a key-down that types a character.
  bool TranslateMessage(const MSG& msg);
  // Takes, translates and dispatches every message that is ready now, paint and due timers
  // included; returns how many it handled. Tests use it to let the window thread catch up.
  int PumpPending();
  // Runs messages until `done` holds (checked after each message) or WM_QUIT arrives, which
  // is posted again for the outer loop. False on WM_QUIT.
  bool RunLoopUntil(const std::function<bool()>& done);
  // Called when the calling thread's loop runs out of messages, before it waits. Tests use it
  // to give input to a modal dialog or menu; it returns true when it did something.
  void SetIdleHook(std::function<bool()> hook);

  // --- Timers ---
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
  bool KillTimer(HWND hwnd, UINT_PTR id);

  // --- Geometry ---
  CRect WindowRectOnScreen(HWND hwnd) const;
  CRect ClientRectOnScreen(HWND hwnd) const;
  // Where the window's client area lies on its top-level surface.
  CPoint ClientOriginOnSurface(HWND hwnd) const;
  bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  bool ShowWindow(HWND hwnd, int cmd);
  bool EnableWindow(HWND hwnd, bool enable);
  bool IsWindowVisible(HWND hwnd) const;  // the window and all its parents
  bool SetWindowText(HWND hwnd, const std::string& text);
  bool SetWindowShape(HWND hwnd, std::optional<gdi::Region> shape, bool redraw);
  // Deepest visible window under a screen point, not asking the windows.
  HWND WindowFromPoint(CPoint screen) const;

  // --- Painting ---
  // rect in client coordinates; null means the whole client area.
  void Invalidate(HWND hwnd, const CRect* rect, bool erase);
  void Validate(HWND hwnd, const CRect* rect);
  bool UpdateWindow(HWND hwnd);
  bool RedrawWindow(HWND hwnd, const CRect* rect, UINT flags);
  // The area a window may draw on, in its client coordinates (its rectangle, its shape, its
  // parents' areas, and siblings or children left out as the clip styles ask).
  gdi::Region VisibleClientRegion(HWND hwnd) const;
  gdi::Region VisibleWindowRegion(HWND hwnd) const;  // window coordinates, frame included
  // Binds dc to the window's surface: client coordinates, or window coordinates when
  // `wholeWindow`; the device clip is the visible area.
  bool BindDC(HWND hwnd, CDC& dc, bool wholeWindow) const;
  // BeginPaint's work: frame and background messages, the validated area as the clip. Returns
  // the area being painted (client coordinates).
  CRect BeginPaint(HWND hwnd, CDC& dc, bool* erased);
  void EndPaint(HWND hwnd, const CRect& painted);
  void PresentWindow(HWND hwnd, const CRect& clientRect);

  // --- Input state ---
  HWND SetCapture(HWND hwnd);
  bool ReleaseCapture();
  HWND GetCapture() const { return capture_; }
  HWND SetFocus(HWND hwnd);
  HWND GetFocus() const { return focus_; }
  HWND SetActiveWindow(HWND hwnd);
  HWND GetActiveWindow() const { return active_; }
  bool TrackMouseEvent(const TRACKMOUSEEVENT& tme);
  // Read from any thread (posted messages carry it).
  CPoint CursorPos() const {
    std::uint64_t v = cursor_.load();
    return {static_cast<std::int32_t>(v >> 32), static_cast<std::int32_t>(v & 0xFFFFFFFFu)};
  }
  bool KeyDown(UINT vk) const;

  // --- Input entry points (screen coordinates) ---
  void MouseMove(CPoint screen);
  void MouseButton(MouseButtonId button, bool down, CPoint screen);
  void Key(UINT vk, bool down);
  void Char(char32_t character);
  // Moves the top-level window with the pointer until the left button goes up (a press on
  // its caption, HTCAPTION).
  void BeginDrag(HWND topLevel, CPoint screen);

  // A popup menu or similar modal tracker takes all input while it runs.
  using InputGrab = std::function<bool(const MSG& input)>;
  void SetInputGrab(InputGrab grab) { grab_ = std::move(grab); }

  // --- Standard dialogs' answers ---
  void SetMessageBoxHook(std::function<std::optional<int>(const MessageBoxRequest&)> hook) {
    messageBoxHook_ = std::move(hook);
  }
  void SetFileDialogHook(std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)> hook) {
    fileDialogHook_ = std::move(hook);
  }
  std::optional<int> AskMessageBoxHook(const MessageBoxRequest& r) const {
    return messageBoxHook_ ? messageBoxHook_(r) : std::nullopt;
  }
  std::optional<FileDialogAnswer> AskFileDialogHook(const FileDialogRequest& r) const {
    return fileDialogHook_ ? fileDialogHook_(r) : std::nullopt;
  }

private:
  HWND NewHandle();
  void DestroyTree(HWND hwnd);
  void ForgetTree(HWND hwnd);
  // Takes the window out of its parent, the backend and the handle table; returns its record.
  std::unique_ptr<Window> Unlink(Window& w);
  bool NextPaint(MSG* out);
  bool NextTimer(MSG* out);
  HWND FindPaintTarget(HWND hwnd) const;
  void InvalidateTree(HWND hwnd, const gdi::Region& clientArea, bool erase, bool children);
  // The visible children under `clientArea` (the parent's client coordinates), each in its own.
  void InvalidateChildren(const Window& parent, const gdi::Region& clientArea, bool erase);
  void ClipRegion(HWND hwnd, gdi::Region& surfaceArea) const;
  HWND HitTest(CPoint screen, int* hit);
  void RouteMouse(UINT clientMsg, UINT ncMsg, CPoint screen, WPARAM keys, HWND under, int hit);
  void UpdateHover(HWND under, int hit);
  void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  WPARAM MouseKeys() const;
  bool IsInputBlocked(HWND hwnd) const;
  void Activate(HWND topLevel, bool byClick);

  std::unique_ptr<Backend> backend_;
  sys::Clock& clock_;
  ResourceTable resources_;

  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows_;
  std::uintptr_t nextHandle_ = 0x10;
  std::vector<HWND> topLevels_;  // front() is the top of the z-order

  HWND capture_ = nullptr;
  HWND focus_ = nullptr;
  HWND active_ = nullptr;
  HWND hover_ = nullptr;         // the window the pointer was last over
  HWND leaveTracked_ = nullptr;  // the window that asked for a leave notification
  std::atomic<std::uint64_t> cursor_{0};
  void SetCursorPos(CPoint p) {
    cursor_.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
                  static_cast<std::uint32_t>(p.y));
  }
  bool keys_[256] = {};
  struct Drag {
    HWND hwnd = nullptr;
    CPoint grab;  // pointer position relative to the window's top-left corner
  } drag_;
  InputGrab grab_;

  std::vector<std::unique_ptr<Window>> graveyard_;
  std::function<bool()> idleHook_;
  DWORD idleThread_ = 0;
  // The thread that made the desktop reads the display's events; other threads only wait
  // on their own queues, so display events are never handled on a worker.
  DWORD eventThread_ = 0;
  std::function<std::optional<int>(const MessageBoxRequest&)> messageBoxHook_;
  std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)> fileDialogHook_;
};

// Private message that runs a function on the window's thread (lParam: the function).
constexpr UINT kMsgRunOnOwner = 0x03FF;

}  // namespace ui
