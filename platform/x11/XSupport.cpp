#include "platform/x11/XSupport.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace x11 {

namespace {

// The innermost trap of the thread whose Xlib call met the error (Xlib reports an error on
// the thread that reads the reply or event stream where it came).
thread_local ErrorTrap* currentTrap = nullptr;

}  // namespace

int HandleError(Display* dpy, XErrorEvent* e) {
  if (currentTrap) {
    if (!currentTrap->error_) currentTrap->error_ = e->error_code;
    return 0;
  }
  char text[128] = {};
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code, e->minor_code,
               e->resourceid);
  return 0;
}

void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    XSetErrorHandler(HandleError);
    // Xlib's own prints a line about the broken connection; the owner says what it means.
    XSetIOErrorHandler([](Display*) { return 0; });
  });
}

void WatchForLoss(Display* dpy, std::atomic<bool>* lost) {
  XSetIOErrorExitHandler(
      dpy, [](Display*, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, lost);
}

ErrorTrap::ErrorTrap(Display* dpy) : dpy_(dpy), outer_(currentTrap) {
  // Errors of earlier calls belong to whoever made them.
  XSync(dpy_, False);
  currentTrap = this;
}

ErrorTrap::~ErrorTrap() {
  if (!finished_) Finish();
}

int ErrorTrap::Finish() {
  if (!finished_) {
    XSync(dpy_, False);
    currentTrap = outer_;
    finished_ = true;
  }
  return error_;
}

std::uint32_t Property::Word(std::size_t i) const {
  // Xlib hands format-32 items back as longs.
  long v = 0;
  std::memcpy(&v, bytes.data() + i * sizeof(long), sizeof v);
  return static_cast<std::uint32_t>(v);
}

std::optional<Property> ReadProperty(Display* dpy, Window w, Atom name, std::size_t maxBytes, bool remove) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ErrorTrap trap(dpy);
  long longs = static_cast<long>((maxBytes + 3) / 4);
  int status = XGetWindowProperty(dpy, w, name, 0, longs, remove ? True : False, AnyPropertyType, &type, &format,
                                  &items, &after, &data);
  bool failed = trap.Finish() != 0 || status != Success || type == None;
  if (failed || after > 0) {
    if (data) XFree(data);
    // A property that is too long is deleted all the same when asked, so it cannot linger.
    if (!failed && remove) XDeleteProperty(dpy, w, name);
    return std::nullopt;
  }
  Property p;
  p.type = type;
  p.format = format;
  // Format-32 items come back as longs; Word() reads them so.
  std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  p.bytes.assign(data, data + items * unit);
  XFree(data);
  if (format == 8 && p.bytes.size() > maxBytes) return std::nullopt;
  return p;
}

std::optional<std::string> ReadTitle(Display* dpy, Window w, Atom netWmName, Atom utf8String) {
  if (auto p = ReadProperty(dpy, w, netWmName, 4096); p && p->format == 8 && p->type == utf8String) {
    return std::string(p->bytes.begin(), p->bytes.end());
  }
  if (auto p = ReadProperty(dpy, w, XA_WM_NAME, 4096); p && p->format == 8) {
    return std::string(p->bytes.begin(), p->bytes.end());
  }
  return std::nullopt;
}

std::optional<std::string> ReadClass(Display* dpy, Window w, Atom platformClass) {
  if (auto own = ReadProperty(dpy, w, platformClass, 1024); own && own->format == 8) {
    return std::string(own->bytes.begin(), own->bytes.end());
  }
  auto p = ReadProperty(dpy, w, XA_WM_CLASS, 1024);
  if (!p || p->format != 8) return std::nullopt;
  // "name\0class\0"
  std::string all(p->bytes.begin(), p->bytes.end());
  std::size_t nul = all.find('\0');
  if (nul == std::string::npos) return std::string();
  std::string cls = all.substr(nul + 1);
  if (std::size_t end = cls.find('\0'); end != std::string::npos) cls.resize(end);
  return cls;
}

std::optional<double> XftDpiOf(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi";
  constexpr std::string_view kBlank = " \t";
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(kBlank)));
    if (!line.starts_with(kName)) continue;
    line.remove_prefix(kName.size());
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(kBlank)));
    if (!line.starts_with(':')) continue;
    line.remove_prefix(1);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(kBlank)));
    line = line.substr(0, line.find_last_not_of(kBlank) + 1);
    double dpi = 0;
    auto [at, ec] = std::from_chars(line.data(), line.data() + line.size(), dpi);
    if (ec != std::errc() || at != line.data() + line.size() || !(dpi > 0)) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

}  // namespace x11
