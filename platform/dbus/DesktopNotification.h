#pragma once
// A desktop notification through the session's notification server
// (org.freedesktop.Notifications, the freedesktop.org protocol every desktop's shell or daemon
// serves), for a program that has something to tell the user and no window to tell it in.

#include <string>

namespace dbus {

struct DesktopNotification {
  std::string application;  // the program's name, as the server lists it
  std::string icon;         // an icon name of the icon theme ("" for none)
  std::string summary;
  std::string body;
};

// Hands `notification` to the server when one is on the session bus, and waits for no answer
// (the server shows it when it can). False, with why in `problem`, when there is no session
// bus, no server on it, or the call could not be sent; the bus daemon's answer to the one
// question asked takes at most 1 s.
[[nodiscard]] bool ShowDesktopNotification(const DesktopNotification& notification, std::string* problem);

}  // namespace dbus
