#pragma once
// A private X server for one test: Xvfb started by the test itself on a free display number,
// and the real programs a test needs beside our windows (a window manager, a tray, xdotool),
// each ended when the server object goes. Waits are for conditions, never fixed sleeps.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xtest {

class XServer {
public:
  // Starts Xvfb with one screen of the given size; Running() is false when it cannot.
  explicit XServer(int width = 1280, int height = 800);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return !name_.empty(); }
  // ":N", for DISPLAY and XOpenDisplay.
  const std::string& Name() const { return name_; }

  // Starts a program with DISPLAY set to this server; its standard output goes to `output`
  // when given (read it with ReadOutput). -1 when it cannot start.
  pid_t Start(const std::vector<std::string>& argv, int* output = nullptr);
  // Ends a program started here (and waits for it).
  void Stop(pid_t pid);
  // Runs a program to its end; its exit status, or -1.
  int Run(const std::vector<std::string>& argv, std::string* output = nullptr);

  // Polls `done` until it holds or the time is up; true when it held. `each` runs between
  // looks (a test pumps its window loop there); `every` spaces looks that cost the server
  // much (reading the screen).
  static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                      const std::function<void()>& each = nullptr,
                      std::chrono::milliseconds every = std::chrono::milliseconds(2));

  // The display's resource database (RESOURCE_MANAGER on the root, as xrdb sets it), which
  // clients read when they connect: "Xft.dpi:\t192\n" tells them the desktop scales by 2.
  bool SetResources(const std::string& text);

  // openbox, running once it has set its check window on the root.
  bool StartWindowManager();
  // trayer, running once it owns the system-tray selection.
  bool StartTray();

  // Whether a program is installed (on PATH).
  static bool Installed(const std::string& program);

private:
  bool RootHas(const char* property, const char* selection = nullptr);

  std::string name_;
  pid_t server_ = -1;
  std::vector<pid_t> started_;
};

// Reads what is there from a descriptor without waiting.
std::string ReadAvailable(int fd);

}  // namespace xtest
