// Both programs in a Wayland session: weston's headless backend with Xwayland, started by the
// test with a runtime folder and a socket of its own. The configuration window must be mapped
// with its shape under Xwayland, and the monitor must start there and say once that it falls
// back (no per-program profiles, tilt through the injector).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// After the others: Xlib's macros (None, Bool, Status) would clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr auto kStartLimit = std::chrono::seconds(20);

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kStartLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool Installed(const char* path) { return ::access(path, X_OK) == 0; }

// A child in a process group of its own, its output to a file; the group is ended (and the
// child waited for) when the object goes, so nothing it started stays behind.
class Child {
public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    // A bounded wait, then the hard way.
    if (!WaitFor([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(5))) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::kill(-pid_, SIGKILL);  // whatever of the group outlived its leader
  }
  bool Started() const { return pid_ > 0; }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
  pid_t pid_ = -1;
};

// The top-level window (or the client window inside a frame) whose name is `title`.
Window FindNamed(Display* dpy, Window under, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(dpy, under, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return under;
  }
  Window root, parent, *kids = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, under, &root, &parent, &kids, &count)) return None;
  Window found = None;
  for (unsigned i = 0; i < count && found == None; ++i) found = FindNamed(dpy, kids[i], title);
  if (kids) XFree(kids);
  return found;
}

class WaylandSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Installed("/usr/bin/weston") || !Installed("/usr/bin/Xwayland")) {
      GTEST_SKIP() << "weston or Xwayland is not installed";
    }
    char pattern[] = "/tmp/wayland-session.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    runtime_ = dir_ / "runtime";
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    socket_ = "quillon-test-" + std::to_string(::getpid());
    weston_.emplace(std::vector<std::string>{"/usr/bin/weston", "--backend=headless-backend.so", "--xwayland",
                                             "--socket=" + socket_, "--idle-time=0",
                                             "--log=" + (dir_ / "weston.log").string()},
                    Environment({}), dir_ / "weston.out");
    ASSERT_TRUE(weston_->Started());
    // Xwayland's display is in weston's log once its module listens for X clients.
    const std::regex listening("listening on display (:[0-9]+)");
    std::smatch found;
    std::string log;
    const bool ready = WaitFor([&] {
      log = ReadFile(dir_ / "weston.log");
      return std::regex_search(log, found, listening) || !weston_->Running();
    });
    if (!ready || found.empty()) {
      FAIL() << "weston gave no Xwayland display; its log:\n" << log << "\nits output:\n" << ReadFile(dir_ / "weston.out");
    }
    display_ = found[1];
  }

  void TearDown() override {
    programs_.clear();
    weston_.reset();
    if (!dir_.empty()) {
      std::error_code ignored;
      fs::remove_all(dir_, ignored);
    }
  }

  // This process's environment for a program of the Wayland session.
  std::vector<std::string> Environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      bool replaced = false;
      for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "XDG_SESSION_TYPE=",
                               "XDG_CURRENT_DESKTOP=", "BRENNIC_TRACE=", "HIDLINK_BACKEND=", "HIDLINK_SIM_STATE="}) {
        replaced |= v.starts_with(name);
      }
      if (!replaced) env.emplace_back(v);
    }
    env.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    if (!display_.empty()) {
      env.push_back("DISPLAY=" + display_);
      env.push_back("WAYLAND_DISPLAY=" + socket_);
      env.push_back("XDG_SESSION_TYPE=wayland");
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  Child& Run(const std::vector<std::string>& argv, const std::vector<std::string>& extra, const std::string& output) {
    return programs_.emplace_back(argv, Environment(extra), dir_ / output);
  }

  // The X connection to Xwayland; Xwayland starts when the first X client comes.
  Display* OpenDisplay() {
    Display* dpy = nullptr;
    WaitFor([&] { return (dpy = XOpenDisplay(display_.c_str())) != nullptr; });
    return dpy;
  }

  fs::path dir_, runtime_;
  std::string socket_, display_;
  std::optional<Child> weston_;
  std::list<Child> programs_;
};

TEST_F(WaylandSessionTest, TheConfigurationWindowIsMappedWithItsShapeUnderXwayland) {
  Run({QUILLON_PROGRAM, "--simulate=" + (dir_ / "mouse.txt").string()}, {}, "quillon.out");
  Display* dpy = OpenDisplay();
  ASSERT_NE(dpy, nullptr) << "cannot open Xwayland's display " << display_;
  Window window = None;
  const bool mapped = WaitFor([&] {
    window = FindNamed(dpy, DefaultRootWindow(dpy), "Qiullon");
    XWindowAttributes a;
    return window != None && XGetWindowAttributes(dpy, window, &a) && a.map_state == IsViewable;
  });
  ASSERT_TRUE(mapped) << "no mapped window; quillon said:\n" << ReadFile(dir_ / "quillon.out");
  // The skin's outline: the bounding shape is many rectangles, not the window's box.
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy, window, ShapeBounding, &count, &ordering);
  if (rects) XFree(rects);
  EXPECT_GT(count, 1);
  XCloseDisplay(dpy);
}

TEST_F(WaylandSessionTest, TheMonitorStartsAndSaysOnceThatItFallsBack) {
  // The monitor beside its libraries, in a folder of its own (it keeps its settings there).
  const fs::path folder = dir_ / "brennic";
  fs::create_directory(folder);
  for (const char* file : {BRENNIC_PROGRAM, HIDLINK_LIBRARY, LEXIPACK_LIBRARY}) {
    fs::copy_file(file, folder / fs::path(file).filename());
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  Run({(folder / "brennic").string()},
      {"BRENNIC_TRACE=1", "HIDLINK_BACKEND=sim", "HIDLINK_SIM_STATE=" + (dir_ / "five.txt").string()}, "brennic.out");
  Display* dpy = OpenDisplay();
  ASSERT_NE(dpy, nullptr) << "cannot open Xwayland's display " << display_;
  const bool exists = WaitFor([&] { return FindNamed(dpy, DefaultRootWindow(dpy), "VX-2741_Gaming_Mouse_Normal_Monitor"); });
  XCloseDisplay(dpy);
  const std::string said = ReadFile(dir_ / "brennic.out");
  ASSERT_TRUE(exists) << "no monitor window; brennic said:\n" << said;
  const std::string line = "brennic: Wayland session: native Wayland programs are not visible through Xwayland";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
}

}  // namespace
