#include "platform/x11/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/shape.h>
#include <sys/epoll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dbus/SessionTray.h"
#include "platform/ui/Resources.h"
#include "platform/x11/Session.h"
#include "platform/x11/TrayHost.h"
#include "platform/x11/XSupport.h"
#include "platform/x11/XTestDriver.h"

namespace x11 {

namespace {

constexpr long kTopLevelEvents = ExposureMask | StructureNotifyMask | FocusChangeMask | PointerMotionMask |
                                 ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | EnterWindowMask |
                                 LeaveWindowMask | PropertyChangeMask;

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kMotifDecorations = 1ul << 1;

std::string ProgramName() {
  char path[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string name = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("program");
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

// What tells this program its scale (ui::ChooseScale): GDK_SCALE, and the Xft.dpi resource
// the desktop put in the display's resource database (read with the connection, no request).
ui::ScaleHints ReadScaleHints(Display* dpy) {
  ui::ScaleHints hints;
  if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) hints.gdkScale = gdk;
  if (const char* resources = XResourceManagerString(dpy)) hints.xftDpi = XftDpiOf(resources);
  return hints;
}

// The class of the program's windows in WM_CLASS: its file name with a capital first letter,
// the X convention ("quillon" -> "Quillon").
std::string ProgramClassOf(std::string program) {
  if (!program.empty() && program[0] >= 'a' && program[0] <= 'z') program[0] = static_cast<char>(program[0] - 'a' + 'A');
  return program;
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void RegisterBackend() {
  ui::RegisterDisplayBackend([]() -> std::unique_ptr<ui::Backend> { return X11Backend::Open(); });
}

std::unique_ptr<X11Backend> X11Backend::Open(const char* displayName) {
  InstallErrorHandler();
  Display* dpy = XOpenDisplay(displayName);
  if (!dpy) return nullptr;
  return std::unique_ptr<X11Backend>(new X11Backend(dpy));
}

X11Backend::X11Backend(Display* dpy)
    : dpy_(dpy),
      scaleHints_(ReadScaleHints(dpy)),
      scale_(ui::ChooseScale(scaleHints_)),
      screen_(DefaultScreen(dpy)),
      root_(RootWindow(dpy, screen_)),
      atoms_(Atoms::Intern(dpy, screen_)),
      visual_(DefaultVisual(dpy, screen_)),
      depth_(DefaultDepth(dpy, screen_)) {
  gc_ = XCreateGC(dpy_, root_, 0, nullptr);
  int major, minor;
  Bool pixmaps;
  // Shared memory only reaches a server on this machine; a remote one answers with an error
  // on attach, and the window falls back to plain puts.
  hasShm_ = XShmQueryVersion(dpy_, &major, &minor, &pixmaps) == True;
  int shapeEvent, shapeError;
  hasShape_ = XShapeQueryExtension(dpy_, &shapeEvent, &shapeError) == True;
  int resEvent, resError;
  hasResource_ = XResQueryExtension(dpy_, &resEvent, &resError) == True;
  WatchForLoss(dpy_, lost_.get());
  directPixels_ = (depth_ == 24 || depth_ == 32) && visual_->red_mask == 0xFF0000 && visual_->green_mask == 0xFF00 &&
                  visual_->blue_mask == 0xFF && ImageByteOrder(dpy_) == LSBFirst;
  // Held keys repeat as presses only, without a release before each.
  Bool supported;
  XkbSetDetectableAutoRepeat(dpy_, True, &supported);
  // The built-in input method turns keys into text (compose sequences included).
  XSetLocaleModifiers("@im=none");
  im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
  // A tray appearing later announces itself to the root; a window manager starting later
  // sets its properties there.
  XSelectInput(dpy_, root_, StructureNotifyMask | PropertyChangeMask);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.event_mask = StructureNotifyMask | PropertyChangeMask;
  utility_ = XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWOverrideRedirect | CWEventMask, &attrs);
  session_ = SessionDisplay::Open(DisplayString(dpy_));
  tray_ = std::make_unique<TrayHost>(*this);
  XFlush(dpy_);
}

void X11Backend::Attach(ui::DisplaySink& sink) {
  Backend::Attach(sink);
  if (sessionTray_) sessionTray_->Attach(sink);
}

void X11Backend::OpenSessionTray() {
  sessionTray_ = std::make_unique<dbus::SessionTray>(*tray_);
  if (int busFd = sessionTray_->Fd(); busFd >= 0) {
    events_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event display{.events = EPOLLIN, .data = {.fd = ConnectionNumber(dpy_)}};
    epoll_event bus{.events = EPOLLIN, .data = {.fd = busFd}};
    if (events_ >= 0 && (epoll_ctl(events_, EPOLL_CTL_ADD, ConnectionNumber(dpy_), &display) < 0 ||
                         epoll_ctl(events_, EPOLL_CTL_ADD, busFd, &bus) < 0)) {
      // Waiting on the display alone would leave the bus unheard: the icons stay X ones.
      close(events_);
      events_ = -1;
    }
    if (events_ < 0) sessionTray_ = std::make_unique<dbus::SessionTray>(*tray_, dbus::SessionTray::kDisplayTrayOnly);
  }
  if (sink_) sessionTray_->Attach(*sink_);
}

X11Backend::~X11Backend() {
  sessionTray_.reset();
  if (events_ >= 0) close(events_);
  tray_.reset();
  for (auto& [hwnd, t] : tops_) {
    FreeImage(t);
    if (auto ic = ics_.find(t.xwin); ic != ics_.end()) XDestroyIC(ic->second);
    XDestroyWindow(dpy_, t.xwin);
  }
  if (im_) XCloseIM(im_);
  XDestroyWindow(dpy_, utility_);
  XFreeGC(dpy_, gc_);
  XCloseDisplay(dpy_);
}

CSize X11Backend::ScreenSize() const {
  // Whole logical pixels only.
  const int s = scale_.Factor();
  return {DisplayWidth(dpy_, screen_) / s, DisplayHeight(dpy_, screen_) / s};
}

void X11Backend::RequestScale(int scale) {
  scaleHints_.requested = scale;
  scale_ = ui::DisplayScale(ui::ChooseScale(scaleHints_));
}

X11Backend::Top* X11Backend::FindTop(HWND hwnd) {
  auto it = tops_.find(hwnd);
  return it == tops_.end() ? nullptr : &it->second;
}

::Window X11Backend::XWindowOf(HWND hwnd) const {
  auto it = tops_.find(hwnd);
  return it == tops_.end() ? 0 : it->second.xwin;
}

HWND X11Backend::HandleOf(::Window xwin) const {
  auto it = byXWindow_.find(xwin);
  return it == byXWindow_.end() ? nullptr : it->second;
}

// --- Top-level windows ---

void X11Backend::CreateTopLevel(HWND hwnd, const ui::TopLevelDesc& desc) {
  Top t;
  t.desc = desc;
  XSetWindowAttributes attrs{};
  attrs.background_pixmap = None;  // our pixels cover it all: no clearing, no flicker
  attrs.border_pixel = 0;
  attrs.event_mask = kTopLevelEvents;
  attrs.override_redirect = desc.popup ? True : False;
  attrs.save_under = desc.popup ? True : False;
  attrs.bit_gravity = NorthWestGravity;
  CRect r = scale_.ToDevice(desc.rect);
  t.xwin = XCreateWindow(dpy_, root_, r.left, r.top, static_cast<unsigned>(std::max(1, r.Width())),
                         static_cast<unsigned>(std::max(1, r.Height())), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixmap | CWBorderPixel | CWEventMask | CWOverrideRedirect | CWSaveUnder | CWBitGravity,
                         &attrs);
  SetProperties(t);
  if (im_) {
    XIC ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, t.xwin, XNFocusWindow,
                       t.xwin, nullptr);
    if (ic) ics_[t.xwin] = ic;
  }
  byXWindow_[t.xwin] = hwnd;
  tops_[hwnd] = std::move(t);
}

void X11Backend::SetProperties(Top& t) {
  const ui::TopLevelDesc& desc = t.desc;
  SetTitleProperties(t.xwin, desc.title);
  // WM_CLASS names the program, as desktops expect of an application's windows: a dock groups
  // them under the launcher whose StartupWMClass is the class half. The window class, which
  // programs look windows up by, is a property of its own.
  static const std::string program = ProgramName();
  static const std::string programClass = ProgramClassOf(program);
  XClassHint hint;
  hint.res_name = const_cast<char*>(program.c_str());
  hint.res_class = const_cast<char*>(programClass.c_str());
  XSetClassHint(dpy_, t.xwin, &hint);
  XChangeProperty(dpy_, t.xwin, atoms_.platformClass, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(desc.className.data()), static_cast<int>(desc.className.size()));
  long pid = static_cast<long>(getpid());
  XChangeProperty(dpy_, t.xwin, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(dpy_, t.xwin, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(strlen(host)));
  }
  Atom protocols[] = {atoms_.wmDeleteWindow, atoms_.netWmPing};
  XSetWMProtocols(dpy_, t.xwin, protocols, 2);

  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = desc.popup ? False : True;
  wm.initial_state = NormalState;
  XSetWMHints(dpy_, t.xwin, &wm);

  // We draw every frame ourselves; the window manager draws none.
  MotifHints motif{kMotifDecorations, 0, 0, 0, 0};
  XChangeProperty(dpy_, t.xwin, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);
  XSizeHints size{};
  size.flags = USPosition | PPosition | USSize | PSize;
  const CRect r = scale_.ToDevice(desc.rect);
  size.x = r.left;
  size.y = r.top;
  size.width = r.Width();
  size.height = r.Height();
  if (!(desc.style & WS_THICKFRAME)) {
    size.flags |= PMinSize | PMaxSize;
    size.min_width = size.max_width = size.width;
    size.min_height = size.max_height = size.height;
  }
  XSetWMNormalHints(dpy_, t.xwin, &size);

  Atom type = atoms_.netWmWindowTypeNormal;
  if (desc.popup) {
    type = desc.className == ui::kToolTipClass ? atoms_.netWmWindowTypeTooltip : atoms_.netWmWindowTypePopupMenu;
  } else if (desc.owner) {
    type = atoms_.netWmWindowTypeDialog;
  }
  XChangeProperty(dpy_, t.xwin, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (desc.exStyle & WS_EX_TOOLWINDOW) {
    Atom states[] = {atoms_.netWmStateSkipTaskbar, atoms_.netWmStateSkipPager};
    XChangeProperty(dpy_, t.xwin, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), 2);
  }
  if (::Window owner = XWindowOf(desc.owner)) XSetTransientForHint(dpy_, t.xwin, owner);
}

void X11Backend::SetTitleProperties(::Window xwin, const std::string& title) {
  auto bytes = reinterpret_cast<const unsigned char*>(title.data());
  int n = static_cast<int>(title.size());
  XChangeProperty(dpy_, xwin, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace, bytes, n);
  // WM_NAME for the clients that read only it: Latin-1 text for plain ASCII, UTF-8 otherwise.
  XChangeProperty(dpy_, xwin, XA_WM_NAME, IsAscii(title) ? XA_STRING : atoms_.utf8String, 8, PropModeReplace, bytes, n);
}

void X11Backend::DestroyTopLevel(HWND hwnd) {
  Top* t = FindTop(hwnd);
  if (!t) return;
  if (auto ic = ics_.find(t->xwin); ic != ics_.end()) {
    XDestroyIC(ic->second);
    ics_.erase(ic);
  }
  FreeImage(*t);
  XDestroyWindow(dpy_, t->xwin);
  byXWindow_.erase(t->xwin);
  tops_.erase(hwnd);
  XFlush(dpy_);
}

void X11Backend::MoveTopLevel(HWND hwnd, const CRect& logical) {
  Top* t = FindTop(hwnd);
  if (!t) return;
  bool sized = t->desc.rect.Size() != logical.Size();
  t->desc.rect = logical;
  const CRect r = scale_.ToDevice(logical);
  if (sized && !(t->desc.style & WS_THICKFRAME)) {
    XSizeHints size{};
    size.flags = PMinSize | PMaxSize | USPosition | PPosition;
    size.x = r.left;
    size.y = r.top;
    size.min_width = size.max_width = r.Width();
    size.min_height = size.max_height = r.Height();
    XSetWMNormalHints(dpy_, t->xwin, &size);
  }
  XMoveResizeWindow(dpy_, t->xwin, r.left, r.top, static_cast<unsigned>(std::max(1, r.Width())),
                    static_cast<unsigned>(std::max(1, r.Height())));
  XFlush(dpy_);
}

void X11Backend::ShowTopLevel(HWND hwnd, bool visible) {
  Top* t = FindTop(hwnd);
  if (!t || t->mapped == visible) return;
  t->mapped = visible;
  if (visible) {
    // A managed window may have been withdrawn: its position is asked again as it comes back.
    if (!t->desc.popup) {
      const CPoint at = scale_.ToDevice(t->desc.rect.TopLeft());
      XMoveWindow(dpy_, t->xwin, at.x, at.y);
    }
    XMapRaised(dpy_, t->xwin);
  } else if (t->desc.popup) {
    XUnmapWindow(dpy_, t->xwin);
  } else {
    XWithdrawWindow(dpy_, t->xwin, screen_);
  }
  t->viewable = false;
  XFlush(dpy_);
}

void X11Backend::SetTopLevelShape(HWND hwnd, const std::optional<gdi::Region>& shape) {
  Top* t = FindTop(hwnd);
  if (!t || !hasShape_) return;
  if (!shape) {
    XShapeCombineMask(dpy_, t->xwin, ShapeBounding, 0, 0, None, ShapeSet);
  } else {
    const gdi::Region pixels = scale_.ToDevice(*shape);
    std::vector<XRectangle> rects;
    rects.reserve(pixels.Rects().size());
    for (const CRect& r : pixels.Rects()) {
      rects.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.Width()),
                       static_cast<unsigned short>(r.Height())});
    }
    // The pointer and the clicks follow the bounding shape, so a click outside it reaches
    // the window below.
    XShapeCombineRectangles(dpy_, t->xwin, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                            YXBanded);
  }
  XFlush(dpy_);
}

void X11Backend::SetTopLevelTitle(HWND hwnd, const std::string& title) {
  Top* t = FindTop(hwnd);
  if (!t) return;
  t->desc.title = title;
  SetTitleProperties(t->xwin, title);
  XFlush(dpy_);
}

// --- Pixels ---

bool X11Backend::EnsureImage(Top& t, int width, int height) {
  if (t.image && t.image->width == width && t.image->height == height) return true;
  FreeImage(t);
  if (width <= 0 || height <= 0) return false;
  int bitmapDepth = directPixels_ ? depth_ : depth_;
  if (hasShm_) {
    t.image = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(bitmapDepth), ZPixmap, nullptr, &t.shm,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (t.image) {
      t.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(t.image->bytes_per_line) * height, IPC_CREAT | 0600);
      void* mem = t.shm.shmid >= 0 ? shmat(t.shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (mem != reinterpret_cast<void*>(-1)) {
        t.shm.shmaddr = t.image->data = static_cast<char*>(mem);
        t.shm.readOnly = True;
        ErrorTrap trap(dpy_);
        XShmAttach(dpy_, &t.shm);
        t.shmAttached = trap.Finish() == 0;
        // The segment goes when both sides have let go of it, even if we end abruptly.
        shmctl(t.shm.shmid, IPC_RMID, nullptr);
      } else if (t.shm.shmid >= 0) {
        shmctl(t.shm.shmid, IPC_RMID, nullptr);
      }
      if (!t.shmAttached) {
        // This server cannot share memory with us (a remote display): plain puts from now on.
        if (t.shm.shmaddr) shmdt(t.shm.shmaddr);
        t.image->data = nullptr;
        XDestroyImage(t.image);
        t.image = nullptr;
        t.shm = {};
        hasShm_ = false;
      }
    }
  }
  if (!t.image) {
    t.image = XCreateImage(dpy_, visual_, static_cast<unsigned>(bitmapDepth), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!t.image) return false;
    t.image->data = static_cast<char*>(std::calloc(static_cast<size_t>(t.image->bytes_per_line), height));
    if (!t.image->data) {
      XDestroyImage(t.image);
      t.image = nullptr;
      return false;
    }
  }
  return true;
}

void X11Backend::FreeImage(Top& t) {
  if (!t.image) return;
  if (t.shmAttached) {
    XShmDetach(dpy_, &t.shm);
    XSync(dpy_, False);
    shmdt(t.shm.shmaddr);
    t.image->data = nullptr;
  }
  XDestroyImage(t.image);  // frees the heap buffer of a plain image
  t.image = nullptr;
  t.shm = {};
  t.shmAttached = false;
  t.shmInFlight = false;
}

void X11Backend::Present(HWND hwnd, const gdi::Surface& surface, const CRect& dirty) {
  Top* t = FindTop(hwnd);
  if (!t) return;
  CRect r;
  if (!r.IntersectRect(ui::DisplayScale(surface.Scale()).ToDevice(dirty), surface.Bounds())) return;
  if (directPixels_) {
    PutDirect(*t, surface, r);
    return;
  }
  if (!EnsureImage(*t, surface.Width(), surface.Height())) return;
  if (t->shmInFlight) {
    // The server may still be reading the shared buffer: let it finish first.
    XSync(dpy_, False);
    for (auto& [h, other] : tops_) other.shmInFlight = false;
  }
  XImage* image = t->image;
  for (int y = r.top; y < r.bottom; ++y) {
    const gdi::Pixel* src = surface.Row(y) + r.left;
    char* row = image->data + static_cast<size_t>(y) * image->bytes_per_line;
    if (directPixels_) {
      std::memcpy(row + r.left * 4, src, static_cast<size_t>(r.Width()) * 4);
    } else {
      for (int x = r.left; x < r.right; ++x) {
        gdi::Pixel p = src[x - r.left];
        unsigned long rgb = (((p >> 16) & 0xFF) * visual_->red_mask / 0xFF & visual_->red_mask) |
                            (((p >> 8) & 0xFF) * visual_->green_mask / 0xFF & visual_->green_mask) |
                            ((p & 0xFF) * visual_->blue_mask / 0xFF & visual_->blue_mask);
        XPutPixel(image, x, y, rgb);
      }
    }
  }
  t->dirty.UnionRect(t->dirty, r);
}

void X11Backend::PutDirect(Top& t, const gdi::Surface& surface, const CRect& r) {
  // An unmapped window is shown when it is mapped: the server then asks for the pixels with
  // an Expose, and the desktop presents them again.
  if (!t.mapped) return;
  XImage image{};
  image.width = surface.Width();
  image.height = surface.Height();
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(surface.Bits()));
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = depth_;
  image.bytes_per_line = surface.Pitch();
  image.bits_per_pixel = 32;
  image.red_mask = visual_->red_mask;
  image.green_mask = visual_->green_mask;
  image.blue_mask = visual_->blue_mask;
  if (!XInitImage(&image)) return;
  // XPutImage has taken the bytes when it returns; the surface may change right after.
  XPutImage(dpy_, t.xwin, gc_, &image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
            static_cast<unsigned>(r.Height()));
}

void X11Backend::Flush() {
  for (auto& [hwnd, t] : tops_) {
    if (t.dirty.IsRectEmpty() || !t.image) continue;
    CRect r = t.dirty;
    t.dirty.SetRectEmpty();
    if (!t.mapped) continue;  // shown from the buffer when it is mapped and exposed
    if (t.shmAttached) {
      XShmPutImage(dpy_, t.xwin, gc_, t.image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
                   static_cast<unsigned>(r.Height()), False);
      t.shmInFlight = true;
    } else {
      XPutImage(dpy_, t.xwin, gc_, t.image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
                static_cast<unsigned>(r.Height()));
    }
  }
  XFlush(dpy_);
}

// --- Window manager requests ---

bool X11Backend::HasWindowManager() {
  if (wmMoves_) return *wmMoves_;
  wmMoves_ = false;
  auto check = ReadProperty(dpy_, root_, atoms_.netSupportingWmCheck, 4);
  if (!check || check->type != XA_WINDOW || check->Words() < 1) return false;
  auto supported = ReadProperty(dpy_, root_, atoms_.netSupported, 64 * 1024);
  if (!supported) return false;
  for (std::size_t i = 0; i < supported->Words(); ++i) {
    if (supported->Word(i) == atoms_.netWmMoveResize) wmMoves_ = true;
  }
  return *wmMoves_;
}

void X11Backend::Restack(const std::vector<HWND>& order) {
  // The window manager stacks the windows it manages (an owned window stays above its owner
  // by its transient-for); what we place ourselves goes on top, the topmost last.
  bool managedToo = !HasWindowManager();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Top* t = FindTop(*it);
    if (t && t->mapped && (t->desc.popup || managedToo)) XRaiseWindow(dpy_, t->xwin);
  }
  XFlush(dpy_);
}

void X11Backend::RequestActivation(HWND hwnd) {
  Top* t = FindTop(hwnd);
  if (!t || !t->mapped || t->desc.popup) return;
  if (HasWindowManager()) {
    // Source 1: an application asking for its own window.
    SendClient(root_, t->xwin, atoms_.netActiveWindow, 1, static_cast<long>(lastUserTime_), 0, 0, 0,
               SubstructureRedirectMask | SubstructureNotifyMask);
  } else {
    ErrorTrap trap(dpy_);  // not viewable yet: nothing to focus
    XRaiseWindow(dpy_, t->xwin);
    XSetInputFocus(dpy_, t->xwin, RevertToParent, CurrentTime);
  }
  XFlush(dpy_);
}

void X11Backend::BeginMoveDrag(HWND hwnd, CPoint screen) {
  Top* t = FindTop(hwnd);
  if (!t) return;
  if (!HasWindowManager() || t->desc.popup) {
    sink_->StartMoveDrag(hwnd, screen);
    return;
  }
  // The window manager moves it from here; the button's release goes to it, not to us.
  XUngrabPointer(dpy_, CurrentTime);
  pointerGrabbed_ = false;
  constexpr long kMove = 8, kButton1 = 1, kSourceApplication = 1;
  const CPoint at = scale_.ToDevice(screen);
  SendClient(root_, t->xwin, atoms_.netWmMoveResize, at.x, at.y, kMove, kButton1, kSourceApplication,
             SubstructureRedirectMask | SubstructureNotifyMask);
  XFlush(dpy_);
  sink_->ButtonTakenByManager(ui::MouseButtonId::Left);
}

void X11Backend::GrabPointer(HWND hwnd, bool keyboard) {
  Top* t = FindTop(hwnd);
  if (!t) {
    if (pointerGrabbed_) XUngrabPointer(dpy_, CurrentTime);
    if (keyboardGrabbed_) XUngrabKeyboard(dpy_, CurrentTime);
    pointerGrabbed_ = keyboardGrabbed_ = false;
    XFlush(dpy_);
    return;
  }
  // Events over our other windows still go to them; elsewhere they come to this one.
  constexpr unsigned kMask =
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  pointerGrabbed_ =
      XGrabPointer(dpy_, t->xwin, True, kMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  if (keyboard) {
    keyboardGrabbed_ = XGrabKeyboard(dpy_, t->xwin, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  }
  XFlush(dpy_);
}

void X11Backend::SendClient(::Window to, ::Window about, Atom type, long l0, long l1, long l2, long l3, long l4,
                            long mask) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(dpy_, to, False, mask, &e);
}

// --- Events ---

int X11Backend::EventFd() const { return events_ >= 0 ? events_ : ConnectionNumber(dpy_); }

int X11Backend::DispatchPending() {
  if (*lost_) return -1;
  Flush();
  int handled = sessionTray_ ? sessionTray_->Dispatch() : 0;
  while (XPending(dpy_) > 0) {
    XEvent e;
    XNextEvent(dpy_, &e);
    Handle(e);
    ++handled;
    // One piece of input at a time: what it causes (a capture, a drag, a menu) is in place
    // before the next one is routed, as the message loop runs in between.
    if (e.type == MotionNotify || e.type == ButtonPress || e.type == ButtonRelease || e.type == KeyPress ||
        e.type == KeyRelease)
      break;
  }
  Flush();
  return *lost_ ? -1 : handled;
}

// Any request written to the connection may read the events that came meanwhile into the
// client's queue (the transport takes in what it can read whenever it waits to write), where
// poll() on the descriptor no longer sees them.
bool X11Backend::EventsQueued() { return XEventsQueued(dpy_, QueuedAfterReading) > 0; }

void X11Backend::Sync() {
  Flush();
  XSync(dpy_, False);
  DispatchPending();
}

void X11Backend::Handle(XEvent& e) {
  if (XFilterEvent(&e, None)) return;
  if (tray_->Handle(e)) return;
  HWND hwnd = HandleOf(e.xany.window);
  switch (e.type) {
    case Expose:
      if (hwnd) {
        sink_->Exposed(hwnd, scale_.ToLogical(CRect(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                                    e.xexpose.y + e.xexpose.height)));
      }
      break;
    case ConfigureNotify: HandleConfigure(e.xconfigure); break;
    case MapNotify:
      if (Top* t = FindTop(hwnd)) t->viewable = true;
      break;
    case UnmapNotify:
      if (Top* t = FindTop(hwnd)) t->viewable = false;
      break;
    case FocusIn:
      if (hwnd && e.xfocus.mode != NotifyGrab && e.xfocus.mode != NotifyUngrab && e.xfocus.detail != NotifyPointer) {
        if (auto ic = ics_.find(e.xfocus.window); ic != ics_.end()) XSetICFocus(ic->second);
        sink_->FocusChanged(hwnd, true);
      }
      break;
    case FocusOut:
      if (hwnd && e.xfocus.mode != NotifyGrab && e.xfocus.mode != NotifyUngrab && e.xfocus.detail != NotifyInferior &&
          e.xfocus.detail != NotifyPointer) {
        if (auto ic = ics_.find(e.xfocus.window); ic != ics_.end()) XUnsetICFocus(ic->second);
        sink_->FocusChanged(hwnd, false);
      }
      break;
    case MotionNotify: {
      // Only the latest position of a burst matters.
      while (XCheckTypedEvent(dpy_, MotionNotify, &e)) {}
      lastUserTime_ = e.xmotion.time;
      sink_->MouseMove(scale_.ToLogical(CPoint(e.xmotion.x_root, e.xmotion.y_root)));
      break;
    }
    case ButtonPress: HandleButton(e.xbutton, true); break;
    case ButtonRelease: HandleButton(e.xbutton, false); break;
    case KeyPress: HandleKey(e.xkey, true); break;
    case KeyRelease: HandleKey(e.xkey, false); break;
    case LeaveNotify:
      // Left for another program's window or the root (not for one of our windows, which
      // reports the pointer itself, nor into a child of ours).
      if (hwnd && e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior) {
        ::Window rootReturn, child;
        int rx, ry, wx, wy;
        unsigned mask;
        XQueryPointer(dpy_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
        if (!HandleOf(ClientOf(child))) sink_->PointerLeft();
      }
      break;
    case ClientMessage: HandleClientMessage(e.xclient); break;
    case PropertyNotify:
      if (e.xproperty.window == root_ &&
          (e.xproperty.atom == atoms_.netSupported || e.xproperty.atom == atoms_.netSupportingWmCheck))
        wmMoves_.reset();  // a window manager came or went: ask again
      break;
    case MappingNotify:
      if (e.xmapping.request == MappingKeyboard || e.xmapping.request == MappingModifier)
        XRefreshKeyboardMapping(&e.xmapping);
      break;
    default: break;
  }
}

void X11Backend::HandleConfigure(const XConfigureEvent& e) {
  HWND hwnd = HandleOf(e.window);
  Top* t = FindTop(hwnd);
  if (!t) return;
  int x = e.x, y = e.y;
  if (!e.send_event) {
    // A real event is relative to the parent, which is the window manager's frame once it
    // manages the window; where the window lies on the root is what counts.
    ::Window child;
    XTranslateCoordinates(dpy_, e.window, root_, 0, 0, &x, &y, &child);
  }
  const CRect now(scale_.ToLogical(CPoint(x, y)), scale_.ToLogical(CSize(e.width, e.height)));
  if (now == t->desc.rect) return;
  t->desc.rect = now;
  sink_->MovedByManager(hwnd, now);
}

void X11Backend::HandleClientMessage(const XClientMessageEvent& e) {
  if (e.message_type == atoms_.wmProtocols && e.format == 32) {
    Atom protocol = static_cast<Atom>(e.data.l[0]);
    if (protocol == atoms_.wmDeleteWindow) {
      if (HWND hwnd = HandleOf(e.window)) sink_->CloseRequested(hwnd);
    } else if (protocol == atoms_.netWmPing) {
      XEvent reply;
      reply.xclient = e;
      reply.xclient.window = root_;
      XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
    }
    return;
  }
  if (e.message_type == atoms_.platformMessage && e.format == 32) {
    HWND target = HandleOf(e.window);
    if (!target) return;
    // 32-bit values on the wire: wParam unsigned, lParam signed.
    auto msg = static_cast<UINT>(static_cast<std::uint32_t>(e.data.l[0]));
    auto wParam = static_cast<WPARAM>(static_cast<std::uint32_t>(e.data.l[1]));
    auto lParam = static_cast<LPARAM>(static_cast<std::int32_t>(e.data.l[2]));
    // The sender's window as the message names it (0: none); the window decides what it
    // takes from whom.
    HWND sender = HandleForXWindow(static_cast<::Window>(static_cast<std::uint32_t>(e.data.l[3])));
    (void)sink_->ForeignPosted(target, msg, wParam, lParam, sender);  // a post has no answer: a refused one is dropped
    return;
  }
  if (e.message_type == atoms_.platformCopyData && e.format == 32) {
    ReceiveCopyData(e.window, e);
    return;
  }
  if (e.message_type == atoms_.platformCopyDataDone && e.format == 32) {
    auto it = copyDataAnswers_.find(e.window);
    if (it != copyDataAnswers_.end()) it->second = e.data.l[1];
    return;
  }
}

// --- Pointer ---

std::optional<CPoint> X11Backend::QueryPointer() {
  ::Window rootReturn, child;
  int rx, ry, wx, wy;
  unsigned mask;
  if (!XQueryPointer(dpy_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask)) return std::nullopt;
  return scale_.ToLogical(CPoint(rx, ry));
}

void X11Backend::WarpPointer(CPoint screen) {
  const CPoint at = scale_.ToDevice(screen);
  XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, at.x, at.y);
  XFlush(dpy_);
}

// --- Beside the windows ---

ui::TrayIconHost& X11Backend::Tray() {
  // Made when a program first puts up an icon, not at start: one that never shows an icon
  // (the configuration window) neither loads the bus library nor connects to the session bus.
  // On the event thread (Desktop::WithBackend), so the next wait takes the new EventFd().
  if (!sessionTray_) OpenSessionTray();
  return *sessionTray_;
}

ui::InputDriver* X11Backend::SyntheticInput() {
  if (!input_ && sink_) input_ = std::make_unique<XTestDriver>(*this, *sink_);
  return input_.get();
}

std::unique_ptr<input::InputInjector> X11Backend::MakeInjector() { return MakeXTestInjector(session_, scale_); }

pointer::PointerDevice& X11Backend::Pointer() {
  if (!pointer_) pointer_ = MakePointerDevice(session_, doubleClickMs_);
  return *pointer_;
}

}  // namespace x11
