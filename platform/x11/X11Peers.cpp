// Other programs' windows and the messages between programs, as README.md describes them:
// windows found by title and class among the root's children and their client windows,
// posted messages as _PLATFORM_MESSAGE client messages, WM_COPYDATA through a property of the
// sender's window answered by _PLATFORM_COPYDATA_DONE.

#include "platform/x11/X11Backend.h"
// X11Backend.h first: the window layer's names come before Xlib's macros.

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>

#include <chrono>
#include <cstring>

#include "platform/ui/MessageQueue.h"
#include "platform/x11/CopyData.h"
#include "platform/x11/TrayHost.h"
#include "platform/x11/XSupport.h"

namespace x11 {

namespace {

constexpr auto kCopyDataWait = std::chrono::seconds(5);

std::vector<::Window> ChildrenTopFirst(Display* dpy, ::Window w, ::Window* parent = nullptr) {
  ::Window root, par;
  ::Window* kids = nullptr;
  unsigned n = 0;
  std::vector<::Window> out;
  ErrorTrap trap(dpy);
  if (XQueryTree(dpy, w, &root, &par, &kids, &n) && kids) {
    // XQueryTree lists bottom to top.
    for (unsigned i = n; i-- > 0;) out.push_back(kids[i]);
  }
  if (kids) XFree(kids);
  if (parent) *parent = par;
  if (trap.Finish()) out.clear();
  return out;
}

bool HasProperty(Display* dpy, ::Window w, Atom name) {
  Atom type = None;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  ErrorTrap trap(dpy);
  XGetWindowProperty(dpy, w, name, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
  if (data) XFree(data);
  return trap.Finish() == 0 && type != None;
}

}  // namespace

::Window X11Backend::ClientOf(::Window w) {
  if (!w || HandleOf(w) || HasProperty(dpy_, w, atoms_.wmState) || HasProperty(dpy_, w, XA_WM_CLASS) ||
      HasProperty(dpy_, w, XA_WM_NAME)) {
    return w;
  }
  // A window manager's frame: the client is the window inside that carries WM_STATE.
  std::vector<::Window> level = ChildrenTopFirst(dpy_, w);
  for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
    std::vector<::Window> next;
    for (::Window c : level) {
      if (HandleOf(c) || HasProperty(dpy_, c, atoms_.wmState)) return c;
      auto kids = ChildrenTopFirst(dpy_, c);
      next.insert(next.end(), kids.begin(), kids.end());
    }
    level = std::move(next);
  }
  return w;
}

HWND X11Backend::HandleForXWindow(::Window xwin) {
  if (!xwin || xwin == root_) return nullptr;
  if (HWND own = HandleOf(xwin)) return own;
  return ui::ForeignHandle(static_cast<std::uint32_t>(xwin));
}

std::vector<HWND> X11Backend::FindForeign(const std::optional<std::string>& className,
                                          const std::optional<std::string>& title) {
  std::vector<HWND> found;
  for (::Window top : ChildrenTopFirst(dpy_, root_)) {
    if (top == utility_) continue;
    ::Window client = ClientOf(top);
    if (HandleOf(client) || tray_->Owns(client)) continue;
    if (className) {
      auto cls = ReadClass(dpy_, client, atoms_.platformClass);
      if (!cls || *cls != *className) continue;
    }
    if (title) {
      auto name = ReadTitle(dpy_, client, atoms_.netWmName, atoms_.utf8String);
      if (!name || *name != *title) continue;
    }
    if (!className && !title && !HasProperty(dpy_, client, XA_WM_CLASS) && !HasProperty(dpy_, client, XA_WM_NAME))
      continue;  // windows nobody named are no program's windows to find
    found.push_back(ui::ForeignHandle(static_cast<std::uint32_t>(client)));
  }
  return found;
}

std::optional<ui::ForeignWindowInfo> X11Backend::DescribeForeign(HWND hwnd) {
  ::Window w = ui::ForeignId(hwnd);
  if (!w) return std::nullopt;
  XWindowAttributes attrs;
  {
    ErrorTrap trap(dpy_);
    Status ok = XGetWindowAttributes(dpy_, w, &attrs);
    if (trap.Finish() || !ok) return std::nullopt;
  }
  ui::ForeignWindowInfo info;
  info.className = ReadClass(dpy_, w, atoms_.platformClass).value_or("");
  info.title = ReadTitle(dpy_, w, atoms_.netWmName, atoms_.utf8String).value_or("");
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child);
  info.rect = scale_.ToLogical(CRect(CPoint(x, y), CSize(attrs.width, attrs.height)));
  if (attrs.map_state == IsViewable) info.style |= WS_VISIBLE;
  if (auto pid = ReadProperty(dpy_, w, atoms_.netWmPid, 4); pid && pid->format == 32 && pid->Words() == 1) {
    info.processId = pid->Word(0);
  } else if (hasResource_) {
    info.processId = ClientProcessOf(w);
  }
  ::Window parent = 0;
  ChildrenTopFirst(dpy_, w, &parent);
  // A program's top-level window sits on the root or in a window manager's frame.
  bool topLevel = parent == root_ || HasProperty(dpy_, w, atoms_.wmState);
  info.parent = topLevel ? nullptr : HandleForXWindow(parent);
  return info;
}

DWORD X11Backend::ClientProcessOf(::Window w) {
  // Many plain X programs set no _NET_WM_PID; the server itself knows the process of the client
  // that made the window (its socket's peer), for local clients, Xwayland's included.
  XResClientIdSpec spec{.client = w, .mask = XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  ErrorTrap trap(dpy_);
  const Status status = XResQueryClientIds(dpy_, 1, &spec, &count, &ids);
  if (trap.Finish() || status != Success) return 0;
  DWORD pid = 0;
  for (long i = 0; i < count && pid == 0; ++i) {
    if (const pid_t p = XResGetClientPid(&ids[i]); p > 0) pid = static_cast<DWORD>(p);
  }
  XResClientIdsDestroy(count, ids);
  return pid;
}

std::vector<HWND> X11Backend::ForeignChildren(HWND parent) {
  if (!parent) return FindForeign(std::nullopt, std::nullopt);
  std::vector<HWND> children;
  for (::Window c : ChildrenTopFirst(dpy_, ui::ForeignId(parent))) children.push_back(HandleForXWindow(c));
  return children;
}

std::optional<HWND> X11Backend::WindowAt(CPoint logical) {
  const CPoint screen = scale_.ToDevice(logical);
  int x, y;
  ::Window top = 0;
  XTranslateCoordinates(dpy_, root_, root_, screen.x, screen.y, &x, &y, &top);
  if (!top) return HWND(nullptr);
  ::Window client = ClientOf(top);
  if (HWND own = HandleOf(client)) return own;
  // The deepest window of the program under the point; its window manager's frame counts as
  // the window itself.
  ::Window at = client;
  for (int depth = 0; depth < 64; ++depth) {
    ::Window child = 0;
    if (!XTranslateCoordinates(dpy_, root_, at, screen.x, screen.y, &x, &y, &child) || !child) break;
    at = child;
  }
  return HandleForXWindow(at);
}

bool X11Backend::PostForeign(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, HWND sender) {
  ::Window to = ui::ForeignId(target);
  if (!to) return false;
  ErrorTrap trap(dpy_);
  // Values travel as 32 bits each.
  SendClient(to, to, atoms_.platformMessage, static_cast<long>(static_cast<std::uint32_t>(msg)),
             static_cast<long>(static_cast<std::uint32_t>(wParam)),
             static_cast<long>(static_cast<std::int32_t>(lParam)), static_cast<long>(SenderWindow(sender)), 0);
  return trap.Finish() == 0;
}

::Window X11Backend::SenderWindow(HWND sender) {
  if (!sender || !sink_) return 0;
  return XWindowOf(sink_->TopLevelOf(sender));
}

LRESULT X11Backend::SendCopyData(HWND target, HWND sender, const COPYDATASTRUCT& data) {
  ::Window to = ui::ForeignId(target);
  if (!to || (data.cbData && !data.lpData)) return 0;
  auto payload = std::span(static_cast<const std::uint8_t*>(data.lpData), data.cbData);
  std::optional<std::vector<std::uint8_t>> bytes = EncodeCopyData(static_cast<std::uint32_t>(data.dwData), payload);
  if (!bytes) return 0;  // too long for the property
  // The property goes on the sender's own top-level window; one that already waits for an
  // answer (a send nested in a handler), or none, gets a window of its own for this send.
  ::Window from = SenderWindow(sender);
  ::Window temporary = 0;
  if (!from || copyDataAnswers_.count(from)) {
    temporary = XCreateSimpleWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, 0);
    from = temporary;
  }
  XChangeProperty(dpy_, from, atoms_.platformCopyData, atoms_.platformCopyData, 8, PropModeReplace, bytes->data(),
                  static_cast<int>(bytes->size()));
  copyDataAnswers_[from] = std::nullopt;
  bool sent;
  {
    ErrorTrap trap(dpy_);
    // To hear at once when the receiver goes away while we wait.
    XSelectInput(dpy_, to, StructureNotifyMask);
    SendClient(to, to, atoms_.platformCopyData, static_cast<long>(from), static_cast<long>(data.cbData), 0, 0, 0);
    sent = trap.Finish() == 0;
  }

  std::optional<long> answer;
  bool gone = !sent;
  auto deadline = std::chrono::steady_clock::now() + kCopyDataWait;
  auto queue = ui::CurrentQueue();
  while (!gone && !answer) {
    while (XPending(dpy_) > 0 && !gone) {
      XEvent e;
      XNextEvent(dpy_, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == to) {
        gone = true;
      } else {
        Handle(e);
      }
    }
    answer = copyDataAnswers_[from];
    if (gone || answer) break;
    // Calls sent to this thread are served while it waits, so two programs (or two
    // threads) sending to each other do not lock up.
    queue->ServeSent();
    if (std::chrono::steady_clock::now() >= deadline) break;
    Flush();
    if (EventsQueued()) continue;
    queue->WaitForSent(deadline, ConnectionNumber(dpy_));
  }
  copyDataAnswers_.erase(from);
  {
    ErrorTrap trap(dpy_);
    if (sent && !gone) XSelectInput(dpy_, to, NoEventMask);
    // Unread (no answer came): the property does not stay behind.
    XDeleteProperty(dpy_, from, atoms_.platformCopyData);
    if (temporary) XDestroyWindow(dpy_, temporary);
  }
  return answer ? static_cast<LRESULT>(static_cast<std::int32_t>(*answer)) : 0;
}

void X11Backend::ReceiveCopyData(::Window target, const XClientMessageEvent& e) {
  ::Window from = static_cast<::Window>(static_cast<std::uint32_t>(e.data.l[0]));
  auto length = static_cast<std::uint32_t>(e.data.l[1]);
  HWND hwnd = HandleOf(target);
  if (!from || !hwnd) return;
  long result = 0;
  // Read and removed at once; a property over the limit or under the header is refused.
  auto p = ReadProperty(dpy_, from, atoms_.platformCopyData, kMaxCopyDataProperty, true);
  std::optional<CopyDataView> view;
  if (p && p->type == atoms_.platformCopyData && p->format == 8) view = DecodeCopyData(p->bytes, length);
  if (view) {
    COPYDATASTRUCT cds{view->dwData, static_cast<DWORD>(view->payload.size()),
                       view->payload.empty() ? nullptr : view->payload.data()};
    result = static_cast<long>(sink_->ForeignCopyData(hwnd, HandleForXWindow(from), cds));
  }
  ErrorTrap trap(dpy_);  // the sender may be gone already
  SendClient(from, from, atoms_.platformCopyDataDone, static_cast<long>(target),
             static_cast<long>(static_cast<std::int32_t>(result)), 0, 0, 0);
  trap.Finish();
}

std::optional<HWND> X11Backend::ForegroundWindow() {
  ::Window focus = 0;
  if (HasWindowManager()) {
    if (auto p = ReadProperty(dpy_, root_, atoms_.netActiveWindow, 4); p && p->format == 32 && p->Words() == 1)
      focus = p->Word(0);
  } else {
    int revert;
    XGetInputFocus(dpy_, &focus, &revert);
    if (focus == PointerRoot) focus = 0;
  }
  if (!focus || focus == root_) return HWND(nullptr);
  return HandleForXWindow(focus);
}

bool X11Backend::ActivateForeign(HWND hwnd) {
  ::Window w = ui::ForeignId(hwnd);
  if (!w) return false;
  ErrorTrap trap(dpy_);
  if (HasWindowManager()) {
    // Source 2: asked for by the user's tool, which window managers honour.
    SendClient(root_, w, atoms_.netActiveWindow, 2, static_cast<long>(lastUserTime_), 0, 0, 0,
               SubstructureRedirectMask | SubstructureNotifyMask);
  } else {
    XRaiseWindow(dpy_, w);
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
  }
  return trap.Finish() == 0;
}

}  // namespace x11
