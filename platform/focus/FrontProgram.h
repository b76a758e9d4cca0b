#pragma once
// Which program is in front: the one question the monitor asks of the desktop, whatever the
// desktop is. One source answers it per run, chosen once at start from the session
// (FrontSourceChoice.h): the X server on X11, a script of ours inside KWin, an extension of
// ours inside GNOME Shell, sway's IPC, or none with the reason.
//
// A source never waits for the desktop when asked: the event-driven ones keep what the desktop
// told them last, on a thread of their own, and say when it changed; the X11 one reads the
// server's answer (one round trip).

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace focus {

// The window in front as the desktop describes it.
struct FrontWindow {
  int pid = 0;                // its process; 0 when the desktop did not say
  std::string appId;          // the Wayland application id, or the X window's class
  std::string title;
  std::uint32_t xWindow = 0;  // an X program's window (Xwayland's too); 0 for a native Wayland one
  // The desktop tells no process, only the application id, which then stands for the
  // program's name: a weaker match (an id is often, not always, the executable's name).
  bool appIdNamesProgram = false;
  bool operator==(const FrontWindow&) const = default;
};

struct FrontAnswer {
  std::optional<FrontWindow> window;  // nothing: no window is in front, or it cannot be told
  std::string unknown;                // why it cannot be told; "" when the answer holds
};

class FrontProgramSource {
public:
  virtual ~FrontProgramSource() = default;

  // The desktop's name, for the trace ("X11", "KWin", "GNOME Shell", "sway", "none").
  virtual std::string Desktop() const = 0;
  // Who is in front now, as last heard. On the window's thread: an X window's process is asked
  // of the display there (ResolveXClient).
  virtual FrontAnswer Front() = 0;
  // True where the window under the pointer is one the display lets us look into (every
  // window on X11); on Wayland the pointer's window is the compositor's secret.
  virtual bool SeesWindowUnderPointer() const { return false; }
  // What the user has to do before the source can tell anything (enable our extension), ""
  // when nothing. The tray's tip shows it.
  virtual std::string Problem() const { return {}; }

  // `changed` runs, on the source's own thread, each time the desktop says another window came
  // to the front or the source lost the desktop. Set once, before the source has started
  // listening (sources are made listening by their Make functions, which take it).
  using Changed = std::function<void()>;
};

// Fills in the process of an X window from the display (the X server knows the client behind
// every window: _NET_WM_PID, else X-Resource) when the desktop told the window but no process,
// as KWin does for X programs that set no _NET_WM_PID. Window thread.
void ResolveXClient(FrontWindow& window);

// A source that never knows: the desktop tells no program in front. `reason` says why.
class NoFrontSource final : public FrontProgramSource {
public:
  explicit NoFrontSource(std::string reason) : reason_(std::move(reason)) {}
  std::string Desktop() const override { return "none"; }
  FrontAnswer Front() override { return {std::nullopt, reason_}; }

private:
  std::string reason_;
};

// What an event-driven source last heard, shared between its listening thread and the window's.
class LastHeard {
public:
  void Set(std::optional<FrontWindow> window) {
    std::lock_guard lock(mutex_);
    answer_ = {std::move(window), ""};
  }
  // The desktop can no longer be heard: the answer is unknown from now on.
  void Lose(std::string why) {
    std::lock_guard lock(mutex_);
    answer_ = {std::nullopt, std::move(why)};
  }
  FrontAnswer Get() const {
    std::lock_guard lock(mutex_);
    return answer_;
  }

private:
  mutable std::mutex mutex_;
  FrontAnswer answer_{std::nullopt, "the desktop has not told yet"};
};

}  // namespace focus
