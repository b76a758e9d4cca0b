#pragma once
// The notification area of a session, whichever kind it has: while a StatusNotifierWatcher
// owns its name on the session bus and a host that shows items is registered with it, each
// icon is a StatusNotifierItem there; otherwise the icons go to `fallback`, the display's own
// tray (XEmbed on X11). The tray follows the watcher (NameOwnerChanged) and its hosts (the
// watcher's IsStatusNotifierHostRegistered and its host signals): when either goes away (a
// panel restarted) the icons move to the fallback, and back when both are there again. The
// programs see one TrayIconHost and never which kind is in use.
//
// Clicks come back as the X tray gives them, with one difference: an item's primary action
// (Activate) is a left click followed by NIN_SELECT, the icon's activation, for the host has
// already turned the user's gesture (a click, or a double click in some hosts) into "activate";
// the X tray leaves that to the owner's double-click rule. The secondary action is a middle
// click, the context menu a right click; a command of the exported menu is WM_COMMAND.
//
// An item whose connection the bus closes is put on the bus again on a new one, and a session
// bus that went away is joined again when it comes back (the icons wait in the fallback).
//
// The bus is served in an sd-event loop of the tray's own, which the backend's event thread
// runs: Fd() becomes readable when the loop has work, and Dispatch() does it without waiting.

#include <systemd/sd-event.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus/BusPtr.h"
#include "platform/dbus/StatusNotifierItem.h"
#include "platform/ui/DisplaySink.h"
#include "platform/ui/TrayIcon.h"

namespace dbus {

class SessionTray final : public ui::TrayIconHost {
public:
  // A tray made with kDisplayTrayOnly never looks for the bus (its owner cannot wait on Fd()).
  enum Mode { kFollowWatcher, kDisplayTrayOnly };
  // How often a tray whose session bus went away looks for it again; and how long an item
  // whose connection was closed waits, after the last such replacement, before the next one
  // (a bus that keeps closing it costs one new connection a second at most).
  static constexpr std::uint64_t kRejoinEveryUs = 2'000'000;
  static constexpr std::uint64_t kReplaceAfterUs = 1'000'000;

  explicit SessionTray(ui::TrayIconHost& fallback, Mode mode = kFollowWatcher);
  ~SessionTray() override;
  SessionTray(const SessionTray&) = delete;
  SessionTray& operator=(const SessionTray&) = delete;

  // Where clicks go; set by the backend when the desktop takes it.
  void Attach(ui::DisplaySink& sink) { sink_ = &sink; }

  bool Add(const ui::TrayIconDesc& desc) override;
  bool Modify(const ui::TrayIconDesc& desc) override;
  bool Remove(HWND owner, UINT id) override;
  std::optional<ui::TrayIconDesc> Find(HWND owner, UINT id) const override;
  // On the bus: the watcher took the item; otherwise whether the fallback shows it.
  bool Shown(HWND owner, UINT id) const override;

  // Readable when the bus has work for Dispatch(); -1 when there was no session bus to try.
  int Fd() const;
  // Does what the bus brought, without waiting; how many things it handled.
  int Dispatch();
  // A watcher is on the bus, counts as having a host, and the icons are items there.
  bool OnBus() const { return onBus_; }
  // The item's bus name of an icon shown on the bus ("" otherwise).
  std::string ItemName(HWND owner, UINT id) const;

private:
  struct Icon {
    ui::TrayIconDesc desc;
    std::unique_ptr<StatusNotifierItem> item;  // null while the icon is in the fallback
  };
  [[nodiscard]] bool Connect();
  // Forgets the connection (and what listened on it) without closing the loop.
  void DropConnection();
  void WatcherChanged(bool present);
  // Reads the watcher's IsStatusNotifierHostRegistered; the answer places the icons.
  void AskForHost();
  // What the watcher said of its hosts (`news`, for the trace): the icons go where it leads.
  void HostKnown(bool host, const std::string& news);
  // Puts every icon on the bus or in the fallback.
  void Place(bool onBus);
  [[nodiscard]] bool ToBus(Icon& icon);
  [[nodiscard]] bool ToFallback(Icon& icon);
  void Clicked(HWND owner, UINT id, ItemRequests::Click click);
  void Chosen(HWND owner, UINT command);
  void Notify(const Icon& icon, UINT mouseMessage);
  Icon* Locate(HWND owner, UINT id);
  const Icon* Locate(HWND owner, UINT id) const;
  void Disconnected();
  // Looks for the session bus again in a while.
  void RejoinLater();
  // An item's connection was closed: it is replaced (or its icon goes to the fallback) soon.
  void ItemLost();
  void ReplaceLostItems();

  static int OnNameOwnerChanged(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnDisconnected(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnHostSignal(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnHostAnswer(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnRejoin(sd_event_source* source, std::uint64_t usec, void* self);
  static int OnReplace(sd_event_source* source, std::uint64_t usec, void* self);

  ui::TrayIconHost& fallback_;
  ui::DisplaySink* sink_ = nullptr;
  EventPtr loop_;
  BusPtr bus_;  // watches the watcher's name
  SlotPtr ownerWatch_;
  SlotPtr disconnectWatch_;
  SlotPtr hostWatch_;  // the watcher's StatusNotifierHost(Un)Registered
  SlotPtr hostQuery_;  // the last IsStatusNotifierHostRegistered asked
  SourcePtr rejoin_;
  SourcePtr replace_;
  std::optional<std::chrono::steady_clock::time_point> lastReplaced_;
  bool lossSaid_ = false;
  bool watcher_ = false;
  bool onBus_ = false;  // where the icons are: a watcher with a host, or one not yet asked
  std::vector<std::unique_ptr<Icon>> icons_;
};

}  // namespace dbus
