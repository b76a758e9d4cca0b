#pragma once
// Small helpers around Xlib: trapping the errors of one call instead of ending the program,
// and reading window properties.

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace x11 {

// Installs the process's X error handlers once: errors outside a trap are written to stderr
// and the program goes on (Xlib's default would end it); a connection that breaks (the server
// ended) is quietly left to its owner's exit handler (WatchForLoss).
void InstallErrorHandler();

// Marks `*lost` when the connection breaks, instead of ending the program as Xlib would. Once
// broken, Xlib answers every call on the connection with a failure and sends nothing, so the
// owner only has to stop waiting on it. `lost` outlives the connection.
void WatchForLoss(Display* dpy, std::atomic<bool>* lost);

// Catches the X errors of the calls made while it lives on this thread; Finish() waits for
// the server to answer them and returns the first error code (0: none).
class ErrorTrap {
public:
  explicit ErrorTrap(Display* dpy);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  int Finish();

private:
  Display* dpy_;
  ErrorTrap* outer_;
  bool finished_ = false;

  friend int HandleError(Display*, XErrorEvent*);
  int error_ = 0;
};

struct Property {
  Atom type = None;
  int format = 0;
  std::vector<std::uint8_t> bytes;  // format 8: the bytes; 32: the items as Xlib's longs
  std::size_t Words() const { return format == 32 ? bytes.size() / sizeof(long) : 0; }
  // Item i of a format-32 property.
  std::uint32_t Word(std::size_t i) const;
};

// Reads at most maxBytes of a property; nothing when the window or property is not there
// or it is longer than maxBytes. With `remove`, the property is deleted once read.
std::optional<Property> ReadProperty(Display* dpy, Window w, Atom name, std::size_t maxBytes, bool remove = false);
// A window's title: _NET_WM_NAME (UTF-8), else WM_NAME; nothing when it has neither.
std::optional<std::string> ReadTitle(Display* dpy, Window w, Atom netWmName, Atom utf8String);
// A window's class: _PLATFORM_CLASS on the windows of our programs, else the class half of
// WM_CLASS; nothing when the window has neither.
std::optional<std::string> ReadClass(Display* dpy, Window w, Atom platformClass);

// The value of Xft.dpi in the text of a resource database (RESOURCE_MANAGER, "name:\tvalue"
// lines, as xrdb writes them); nothing when it is not there or not a number above 0.
std::optional<double> XftDpiOf(std::string_view resources);

}  // namespace x11
