#pragma once
// A private session bus for one test and the bus peers a test plays: a dbus-daemon started by
// the test with a configuration of its own (DBUS_SESSION_BUS_ADDRESS points at it while it
// runs), a plain connection whose calls the test waits for while its window loop runs, and a
// StatusNotifierWatcher stand-in that records the items registered with it.

#include <systemd/sd-bus.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dbus/BusPtr.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace bustest {

class PrivateSessionBus {
public:
  // Starts the daemon and waits (5 s at most) for its address; Running() is false when it
  // could not (Why() says so). With `activation` it starts the services installed for session
  // buses when they are asked for (a panel's settings store), with the environment of the test.
  enum Activation { kNoActivation, kInstalledServices };
  explicit PrivateSessionBus(Activation activation = kNoActivation, std::optional<int> maxMessageBytes = std::nullopt);
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  static bool Installed();
  bool Running() const { return !address_.empty(); }
  const std::string& Address() const { return address_; }
  const std::string& Why() const { return why_; }
  // Ends the daemon now (the bus goes away under its clients).
  void Stop();
  // Starts the daemon again at the same address, as a session whose bus was restarted.
  bool Restart();

private:
  bool Launch();

  testing_files::TempDir dir_;
  std::string config_;
  pid_t pid_ = -1;
  std::string address_;
  std::string why_;
  std::optional<std::string> oldAddress_;
};

// One connection to the session bus. Nothing of it runs by itself: Process() handles what came,
// and a test that waits for an answer pumps its own loop and this one (`pump`).
class BusPeer {
public:
  explicit BusPeer(std::function<void()> pump = nullptr);
  virtual ~BusPeer() = default;

  bool Connected() const { return bus_ != nullptr; }
  sd_bus* Bus() const { return bus_.get(); }
  void Process();
  // Waits (pumping, 5 s at most) until `done` holds.
  bool WaitUntil(const std::function<bool()>& done);

  struct Reply {
    dbus::MessagePtr message;  // null when the call failed
    std::string error;
  };
  // Calls a method; `append` adds the arguments. Waits for the answer while pumping.
  Reply Call(const std::string& destination, const std::string& path, const std::string& interface,
             const std::string& member, const std::function<int(sd_bus_message*)>& append = nullptr);
  // A property, read through org.freedesktop.DBus.Properties.Get; the reply is positioned at
  // the variant's contents (of type `type`).
  Reply GetProperty(const std::string& destination, const std::string& path, const std::string& interface,
                    const std::string& property, const char* type);
  // Who owns `name` now ("" when nobody does).
  std::string Owner(const std::string& name);
  // The processes whose items the session's watcher holds now. A watcher's ids name the item's
  // connection first ("NAME", "NAME/PATH" or "NAME@PATH"), whichever name it registered.
  std::set<pid_t> ProcessesWithRegisteredItems();

protected:
  dbus::BusPtr bus_;
  std::function<void()> pump_;
};

// Owns org.kde.StatusNotifierWatcher and serves /StatusNotifierWatcher: it takes every
// RegisterStatusNotifierItem (the argument as given, with its sender) and says the items are
// there, and whether a host is (IsStatusNotifierHostRegistered: `hosts` > 0).
class WatcherStandIn : public BusPeer {
public:
  // An older watcher serves no IsStatusNotifierHostRegistered (a Get of it is an error).
  enum Kind { kWithHostProperty, kWithoutHostProperty };
  explicit WatcherStandIn(std::function<void()> pump, Kind kind = kWithHostProperty);
  ~WatcherStandIn() override;
  // Takes the name, letting another take it over later; with `takeOver`, takes it from the
  // watcher that has it. False when it could not.
  bool Start(bool takeOver = false);
  // Lets go of the name and the connection, as a panel that ends.
  void Leave();
  // A host registers with the watcher, or one leaves: `hosts` changes and the watcher sends
  // StatusNotifierHostRegistered or StatusNotifierHostUnregistered.
  void HostRegistered();
  void HostUnregistered();
  // The watcher drops an item it holds (as one that failed to read it): it sends
  // StatusNotifierItemUnregistered for `service`. `registered` keeps every call made.
  void Drop(const std::string& service);

  int hosts = 1;

  struct Registration {
    std::string service;
    std::string sender;
  };
  std::vector<Registration> registered;

private:
  static int OnRegister(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnGet(sd_bus* bus, const char* path, const char* interface, const char* property, sd_bus_message* reply,
                   void* self, sd_bus_error* error);
  void EmitHostSignal(const char* member);
  static const sd_bus_vtable kVTable[];
  static const sd_bus_vtable kVTableWithoutHost[];
  Kind kind_;
  dbus::SlotPtr slot_;
};

// Owns org.freedesktop.Notifications and records every Notify it gets, as a desktop's
// notification server would show them.
class NotificationServer : public BusPeer {
public:
  explicit NotificationServer(std::function<void()> pump);
  // Takes the name; false when it could not.
  bool Start();

  struct Notification {
    std::string application, icon, summary, body;
  };
  std::vector<Notification> shown;

private:
  static int OnNotify(sd_bus_message* m, void* self, sd_bus_error* error);
  static const sd_bus_vtable kVTable[];
  dbus::SlotPtr slot_;
};

// One node of a dbusmenu layout as GetLayout gives it: its id, its properties (texts as they
// are, booleans as "true"/"false") and its children.
struct MenuNode {
  int id = 0;
  std::map<std::string, std::string> props;
  std::vector<MenuNode> children;
};
// Reads the node (ia{sv}av) at the message's position; a negative errno when it is not one.
int ReadMenuNode(sd_bus_message* m, MenuNode* node);

}  // namespace bustest
