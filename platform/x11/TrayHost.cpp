/*
 * Keeps one small X window per tray icon and gets the session's tray to embed it. Add builds the
 * window and asks for docking; whether that worked shows up later, as a ReparentNotify reaching
 * Handle, and painting follows from the Expose and ConfigureNotify events of the window. Handle
 * also follows trays coming and going and passes clicks through Pressed and Notify to the display
 * sink. The icons sit by value in icons_, so a pointer from a lookup holds only until the list
 * next grows or shrinks.
 */
#include "platform/x11/TrayHost.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11/Buttons.h"
#include "platform/x11/Connection.h"
#include "platform/x11/XSupport.h"

namespace x11 {

namespace {

constexpr long kRequestDock = 0;
constexpr long kXEmbedMapped = 1;

}  // namespace

TrayHost::TrayHost(Connection& backend) : backend_(backend), dpy_(backend.display()) {
  // Made for the root, yet good for each icon window, because those take the root's depth
  // (CopyFromParent).
  gc_ = XCreateGC(dpy_, backend_.root(), 0, nullptr);
}

// Needs a live connection, so the host has to go before the display is closed; X11Backend's
// destructor resets it first.
TrayHost::~TrayHost() {
  for (Icon& icon : icons_) XDestroyWindow(dpy_, icon.xwin);
  XFreeGC(dpy_, gc_);
}

TrayHost::Icon* TrayHost::Locate(HWND owner, UINT id) {
  for (Icon& icon : icons_) {
    if (icon.desc.owner == owner && icon.desc.id == id) return &icon;
  }
  return nullptr;
}

const TrayHost::Icon* TrayHost::Locate(HWND owner, UINT id) const {
  return const_cast<TrayHost*>(this)->Locate(owner, id);
}

TrayHost::Icon* TrayHost::LocateWindow(Window w) {
  for (Icon& icon : icons_) {
    if (icon.xwin == w) return &icon;
  }
  return nullptr;
}

bool TrayHost::Owns(Window w) const {
  return std::any_of(icons_.begin(), icons_.end(), [&](const Icon& i) { return i.xwin == w; });
}

Window TrayHost::IconWindow(HWND owner, UINT id) const {
  const Icon* icon = Locate(owner, id);
  return icon ? icon->xwin : 0;
}

// True only once the tray's reparenting has been handled; a sent dock request alone does not
// count.
bool TrayHost::Shown(HWND owner, UINT id) const {
  const Icon* icon = Locate(owner, id);
  return icon && icon->docked;
}

// An icon is known by owner and id together, and a second one with the same pair is refused. With
// no tray running this still returns true, and the icon waits in the list.
bool TrayHost::Add(const ui::TrayIconDesc& desc) {
  if (Locate(desc.owner, desc.id)) return false;
  Icon icon;
  icon.desc = desc;
  XSetWindowAttributes attrs{};
  // The tray's own background shows around and through the icon.
  attrs.background_pixmap = ParentRelative;
  attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  // Not mapped here, so it never shows as a stray window on the root; the mapped flag below asks
  // the tray to map it.
  icon.xwin =
      XCreateWindow(dpy_, backend_.root(), 0, 0, static_cast<unsigned>(icon.width), static_cast<unsigned>(icon.height),
                    0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attrs);
  long info[2] = {0, kXEmbedMapped};  // XEmbed version 0; map it once embedded
  // Xlib takes format 32 data as an array of long, even where a long has 64 bits.
  XChangeProperty(dpy_, icon.xwin, backend_.atoms().xembedInfo, backend_.atoms().xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(info), 2);
  // The size trays give the icon: they read it from the size hints.
  XSizeHints size{};
  size.flags = PMinSize | PBaseSize;
  size.min_width = size.base_width = icon.width;
  size.min_height = size.base_height = icon.height;
  XSetWMNormalHints(dpy_, icon.xwin, &size);
  XClassHint hint;
  std::string name = "tray-icon";
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(dpy_, icon.xwin, &hint);
  SetTip(icon);
  icons_.push_back(icon);
  // Docks last, when the properties a tray reads are already set, and on the stored copy rather
  // than the local one.
  Dock(icons_.back());
  return true;
}

bool TrayHost::Modify(const ui::TrayIconDesc& desc) {
  Icon* icon = Locate(desc.owner, desc.id);
  if (!icon) return false;
  // Replaces the whole description, so fields the caller leaves empty are lost, not kept from
  // before.
  icon->desc = desc;
  SetTip(*icon);
  // An undocked icon needs no painting now: the Expose after it is docked draws the new picture.
  if (icon->docked) Paint(*icon);
  XFlush(dpy_);
  return true;
}

bool TrayHost::Remove(HWND owner, UINT id) {
  Icon* icon = Locate(owner, id);
  if (!icon) return false;
  XDestroyWindow(dpy_, icon->xwin);
  XFlush(dpy_);
  // The pointer's distance from the start of the vector is the index to erase; icon is not valid
  // afterwards.
  icons_.erase(icons_.begin() + (icon - icons_.data()));
  return true;
}

std::optional<ui::TrayIconDesc> TrayHost::Find(HWND owner, UINT id) const {
  const Icon* icon = Locate(owner, id);
  if (!icon) return std::nullopt;
  return icon->desc;
}

void TrayHost::SetTip(Icon& icon) {
  // Trays show the window's name as the icon's tip.
  const std::string& tip = icon.desc.tip;
  auto bytes = reinterpret_cast<const unsigned char*>(tip.data());
  XChangeProperty(dpy_, icon.xwin, backend_.atoms().netWmName, backend_.atoms().utf8String, 8, PropModeReplace, bytes,
                  static_cast<int>(tip.size()));
  XChangeProperty(dpy_, icon.xwin, XA_WM_NAME, backend_.atoms().utf8String, 8, PropModeReplace, bytes,
                  static_cast<int>(tip.size()));
}

void TrayHost::Dock(Icon& icon) {
  Window owner = XGetSelectionOwner(dpy_, backend_.atoms().systemTray);
  if (!owner) return;  // no tray yet: the icon docks when one announces itself
  // The tray may end between the owner query and the requests below; the trap catches that error,
  // and tray_ is cleared so that a later try starts afresh.
  ErrorTrap trap(dpy_);
  // Events are selected once per tray, for the DestroyNotify that Handle waits for.
  if (owner != tray_) {
    tray_ = owner;
    XSelectInput(dpy_, tray_, StructureNotifyMask);
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = owner;
  e.xclient.message_type = backend_.atoms().systemTrayOpcode;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(backend_.LastUserTime());
  e.xclient.data.l[1] = kRequestDock;
  e.xclient.data.l[2] = static_cast<long>(icon.xwin);
  XSendEvent(dpy_, owner, False, NoEventMask, &e);
  if (trap.Finish()) tray_ = 0;
}

void TrayHost::DockAll() {
  for (Icon& icon : icons_) {
    if (!icon.docked) Dock(icon);
  }
  XFlush(dpy_);
}

bool TrayHost::Handle(const XEvent& e) {
  // A tray announces itself to the root.
  if (e.type == ClientMessage && e.xclient.message_type == backend_.atoms().manager &&
      static_cast<Atom>(e.xclient.data.l[1]) == backend_.atoms().systemTray) {
    DockAll();
    return true;
  }
  if (e.type == DestroyNotify && tray_ && e.xdestroywindow.window == tray_) {
    tray_ = 0;
    return true;
  }
  Icon* icon = LocateWindow(e.xany.window);
  if (!icon) return false;
  switch (e.type) {
    case ReparentNotify:
      // Under any parent but the root, the icon counts as embedded.
      icon->docked = e.xreparent.parent != backend_.root();
      // Back on the root after its tray went away: hidden until the next tray takes it.
      if (!icon->docked) XUnmapWindow(dpy_, icon->xwin);
      break;
    case ConfigureNotify:
      // The tray may also just move the icon, which needs no repaint. The size is stored first
      // because Paint scales to it.
      if (e.xconfigure.width != icon->width || e.xconfigure.height != icon->height) {
        icon->width = e.xconfigure.width;
        icon->height = e.xconfigure.height;
        Paint(*icon);
      }
      break;
    case Expose:
      // Paint redraws the whole window, so only the last Expose of a run matters.
      if (e.xexpose.count == 0) Paint(*icon);
      break;
    case ButtonPress:
    case ButtonRelease:
      if (std::optional<ButtonRole> role = RoleOfXButton(e.xbutton.button); role && role->button) {
        Pressed(*icon, *role->button, e.type == ButtonPress, e.xbutton.time);
      }
      break;
    default: break;
  }
  // Any event of an icon's window counts as taken, even one not acted on here, so X11Backend does
  // not route it further.
  return true;
}

void TrayHost::Pressed(Icon& icon, ui::MouseButtonId button, bool down, Time time) {
  switch (button) {
    case ui::MouseButtonId::Left:
      if (!down) {
        Notify(icon, WM_LBUTTONUP);
      } else {
        // Zero means no earlier press to pair with. With a limit of 500 ms, presses at 1000, 1300
        // and 1500 give down, double-click, down: the second resets the time, so the third starts
        // anew.
        bool twice = icon.lastLeftPress && time - icon.lastLeftPress <= static_cast<Time>(backend_.DoubleClickTime());
        Notify(icon, twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
        icon.lastLeftPress = twice ? 0 : time;
      }
      break;
    case ui::MouseButtonId::Right: Notify(icon, down ? WM_RBUTTONDOWN : WM_RBUTTONUP); break;
    case ui::MouseButtonId::Middle: Notify(icon, down ? WM_MBUTTONDOWN : WM_MBUTTONUP); break;
    default: break;  // the extra buttons mean nothing on an icon
  }
}

void TrayHost::Notify(const Icon& icon, UINT mouseMessage) {
  ui::DisplaySink* sink = backend_.sink();
  if (sink && icon.desc.callbackMessage) {
    // An owner gone meanwhile has no one to tell.
    (void)sink->TrayIconEvent(icon.desc.owner, icon.desc.callbackMessage, icon.desc.id, mouseMessage);
  }
}

void TrayHost::Paint(Icon& icon) {
  // Cleared first, since transparent pixels are never drawn and the old picture would show through
  // them.
  XClearWindow(dpy_, icon.xwin);
  // The picture drawn nearest the size the tray gave the icon, scaled to fit, kept
  // square-ish, centred; pixels at least half opaque are drawn, the rest leaves the tray's
  // background.
  int side = std::min(icon.width, icon.height);
  const std::shared_ptr<const gdi::Surface> picture = ui::NearestIcon(icon.desc, side);
  const gdi::Surface* src = picture.get();
  if (!src || src->Width() <= 0 || src->Height() <= 0 || icon.width <= 0 || icon.height <= 0) return;
  // The longer side fills the square, the other keeps the proportion. A 32x16 picture in a 24x30
  // window gives side 24, w 24, h 12, and offsets 0 and 9. The floor of 1 keeps a very thin
  // picture from vanishing.
  int w = std::max(1, side * src->Width() / std::max(src->Width(), src->Height()));
  int h = std::max(1, side * src->Height() / std::max(src->Width(), src->Height()));
  int ox = (icon.width - w) / 2, oy = (icon.height - h) / 2;
  XImage* image = XCreateImage(dpy_, DefaultVisual(dpy_, DefaultScreen(dpy_)),
                               static_cast<unsigned>(DefaultDepth(dpy_, DefaultScreen(dpy_))), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
  if (!image) return;
  // Allocated after XCreateImage, which works out bytes_per_line, and from the C heap because
  // XDestroyImage frees it.
  image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(h)));
  // One bit per pixel, rows padded to whole bytes, lowest bit leftmost, as XCreateBitmapFromData
  // expects. A width of 20 takes 3 bytes a row, and x = 10 is bit 2 of byte 1.
  int maskStride = (w + 7) / 8;
  std::vector<char> mask(static_cast<size_t>(maskStride * h), 0);
  Visual* v = DefaultVisual(dpy_, DefaultScreen(dpy_));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      gdi::Pixel p = src->At(x * src->Width() / w, y * src->Height() / h);
      unsigned a = p >> 24;
      if (a < 128) continue;
      // Premultiplied: back to the colour itself.
      auto un = [a](unsigned c) { return std::min(255u, c * 255u / a); };
      // At alpha 128 a stored 64 becomes 64 * 255 / 128 = 127; the cap holds a channel larger than
      // its alpha at 255.
      unsigned r = un((p >> 16) & 0xFF), g = un((p >> 8) & 0xFF), b = un(p & 0xFF);
      // Scales each channel to its mask in place, whatever the visual's layout: with a red mask of
      // 0xF800, r = 128 gives 0x7C7C, cut to 0x7800.
      unsigned long pixel = (r * v->red_mask / 0xFF & v->red_mask) | (g * v->green_mask / 0xFF & v->green_mask) |
                            (b * v->blue_mask / 0xFF & v->blue_mask);
      XPutPixel(image, x, y, pixel);
      mask[static_cast<size_t>(y * maskStride + x / 8)] |= static_cast<char>(1 << (x % 8));
    }
  }
  Pixmap clip = XCreateBitmapFromData(dpy_, icon.xwin, mask.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  XSetClipMask(dpy_, gc_, clip);
  // The mask must start where the image does, or it would cut out the wrong pixels.
  XSetClipOrigin(dpy_, gc_, ox, oy);
  XPutImage(dpy_, icon.xwin, gc_, image, 0, 0, ox, oy, static_cast<unsigned>(w), static_cast<unsigned>(h));
  // The GC is shared by all icons, so this one's mask must not stay on for the next.
  XSetClipMask(dpy_, gc_, None);
  XFreePixmap(dpy_, clip);
  XDestroyImage(image);
  XFlush(dpy_);
}

}  // namespace x11
