#pragma once
// Tray icons through the freedesktop system-tray protocol: each icon is a small window of
// ours that the session's tray embeds (XEmbed). The icon asks to be docked when it is added,
// and again whenever a tray appears (a tray started later, or a new one after the old one
// went away). Clicks on it reach its owner as the callback message.

// The window layer's headers come before Xlib's, whose macros would stand in for its names.
#include "platform/ui/DisplaySink.h"
#include "platform/ui/TrayIcon.h"
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <optional>
#include <vector>

namespace x11 {

class Connection;

class TrayHost final : public ui::TrayIconHost {
public:
  explicit TrayHost(Connection& backend);
  ~TrayHost() override;

  bool Add(const ui::TrayIconDesc& desc) override;
  bool Modify(const ui::TrayIconDesc& desc) override;
  bool Remove(HWND owner, UINT id) override;
  std::optional<ui::TrayIconDesc> Find(HWND owner, UINT id) const override;
  // Whether a tray holds the icon now.
  bool Shown(HWND owner, UINT id) const override;

  // The events of the icons' windows and of the tray's coming and going; true when taken.
  bool Handle(const XEvent& e);
  bool Owns(Window w) const;
  // The icon's window (0 when there is no such icon).
  Window IconWindow(HWND owner, UINT id) const;

private:
  struct Icon {
    ui::TrayIconDesc desc;
    Window xwin = 0;
    bool docked = false;
    int width = 24;
    int height = 24;
    Time lastLeftPress = 0;
  };
  Icon* Locate(HWND owner, UINT id);
  const Icon* Locate(HWND owner, UINT id) const;
  Icon* LocateWindow(Window w);
  void Dock(Icon& icon);
  void DockAll();
  void Paint(Icon& icon);
  void SetTip(Icon& icon);
  void Pressed(Icon& icon, ui::MouseButtonId button, bool down, Time time);
  void Notify(const Icon& icon, UINT mouseMessage);

  Connection& backend_;
  Display* dpy_;
  GC gc_;
  Window tray_ = 0;  // the tray we asked to dock with, watched for its end
  std::vector<Icon> icons_;
};

}  // namespace x11
