/*
 * Launches a private Xvfb server and runs client programs against it, so that tests can start a
 * window manager or a tray and look at the resulting X state. The constructor learns the display
 * number through a pipe and builds the display name from it; Start then hands that name to each
 * client through its environment. Start also records the pid in a list that Stop and Run trim and
 * the destructor walks, so children are both ended and reaped. Readiness is found by polling:
 * WaitFor repeats a check such as RootHas until it holds or time runs out.
 */
#include "tests/platform/x11/XServer.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace xtest {

namespace {

// The pointers borrow the strings' own storage, so the vector passed in must outlive the result
// and stay unchanged. The closing null is the end marker that the spawn call needs.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> out;
  for (const std::string& a : args) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// This process's environment with DISPLAY replaced.
std::vector<std::string> EnvironmentWith(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // The equals sign is part of the comparison, so a variable whose name merely begins with
    // DISPLAY is kept.
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  }
  env.push_back("DISPLAY=" + display);
  return env;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd, int keepFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // The duplicates made by dup2 lose close-on-exec, so the child keeps its stdout and stderr while
  // the original descriptors vanish at exec.
  posix_spawn_file_actions_adddup2(&actions, outFd >= 0 ? outFd : devnull, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
  (void)keepFd;
  auto args = Argv(argv);
  auto envp = Argv(env);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(devnull);
  return rc == 0 ? pid : -1;
}

}  // namespace

bool XServer::Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The bound includes the size itself, so a trailing colon gives one last empty entry, which is
  // skipped. With "/a::/b" the entries are "/a", an empty one and "/b".
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

XServer::XServer(int width, int height) {
  if (!Installed("Xvfb")) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Xvfb writes the display number it took to the descriptor once it accepts clients.
  int childFd = fcntl(fds[1], F_DUPFD, 10);  // without close-on-exec, for the server
  // With -noreset the server keeps its state when the last client disconnects. RootHas and
  // SetResources open and close a connection per call, so root properties could otherwise be lost
  // between calls.
  std::vector<std::string> argv = {
      "Xvfb",      "-displayfd", std::to_string(childFd),
      "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
      "-nolisten", "tcp",        "-noreset"};
  server_ = Spawn(argv, EnvironmentWith(""), -1, childFd);
  close(childFd);
  // The parent's write end must go, or the read below would not see end of file if the server
  // exits without reporting a number.
  close(fds[1]);
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (server_ > 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // The short timeout brings control back to the deadline test every 200 ms.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty()) {
    if (server_ > 0) Stop(server_);
    server_ = -1;
    return;
  }
  // A reply of "3" and a newline becomes ":3".
  name_ = ":" + number;
}

XServer::~XServer() {
  // Clients go in reverse order of starting, and before the server they are connected to.
  for (auto it = started_.rbegin(); it != started_.rend(); ++it) {
    kill(*it, SIGTERM);
    waitpid(*it, nullptr, 0);
  }
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

// When output is given, it receives the non-blocking read end of a pipe on the child's stdout,
// which the caller must close.
pid_t XServer::Start(const std::vector<std::string>& argv, int* output) {
  int fds[2] = {-1, -1};
  if (output && pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = Spawn(argv, EnvironmentWith(name_), output ? fds[1] : -1, -1);
  if (output) {
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    *output = fds[0];
  }
  if (pid > 0) started_.push_back(pid);
  return pid;
}

void XServer::Stop(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  // Once reaped, the pid may be reused by the system, so it must leave the list before the
  // destructor signals what remains there.
  std::erase(started_, pid);
}

// Returns the exit code, or -1 if the program did not start or was ended by a signal. Output is
// drained before waiting, since a child blocked on a full pipe would never exit.
int XServer::Run(const std::vector<std::string>& argv, std::string* output) {
  int fd = -1;
  pid_t pid = Start(argv, output ? &fd : nullptr);
  if (pid < 0) return -1;
  int status = 0;
  if (output) {
    std::string all;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 1000);
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        all.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) break;
    }
    close(fd);
    *output = all;
  }
  waitpid(pid, &status, 0);
  std::erase(started_, pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The check runs at least once, even with a zero limit, and each call of it follows a call of
// each, if given. The limit is tested only between checks, so a slow check or the last sleep can
// overrun it.
bool XServer::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      const std::function<void()>& each, std::chrono::milliseconds every) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (each) each();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(every);
  }
}

// A non-null selection takes precedence and property is then ignored; otherwise property must be
// non-null.
bool XServer::RootHas(const char* property, const char* selection) {
  Display* dpy = XOpenDisplay(name_.c_str());
  if (!dpy) return false;
  bool has = false;
  if (selection) {
    has = XGetSelectionOwner(dpy, XInternAtom(dpy, selection, False)) != None;
  } else {
    Atom type = None;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, property, False), 0, 1, False, AnyPropertyType,
                       &type, &format, &items, &after, &data);
    if (data) XFree(data);
    // The server reports type None only when the property does not exist, so an existing but empty
    // property still counts.
    has = type != None;
  }
  XCloseDisplay(dpy);
  return has;
}

bool XServer::SetResources(const std::string& text) {
  Display* dpy = XOpenDisplay(name_.c_str());
  if (!dpy) return false;
  XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "RESOURCE_MANAGER", False),
                  XInternAtom(dpy, "STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return true;
}

bool XServer::StartWindowManager() {
  if (!Running() || !Installed("openbox")) return false;
  if (Start({"openbox", "--sm-disable"}) < 0) return false;
  if (!WaitFor([&] { return RootHas("_NET_SUPPORTING_WM_CHECK"); })) return false;
  // Ready once it manages a new window: it takes it into a frame of its own.
  Display* dpy = XOpenDisplay(name_.c_str());
  if (!dpy) return false;
  Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  bool managed = WaitFor([&] {
    Window root, parent, *kids = nullptr;
    unsigned n;
    XQueryTree(dpy, probe, &root, &parent, &kids, &n);
    if (kids) XFree(kids);
    // The probe starts as a child of the root, so a different parent means that the window manager
    // has reparented it.
    if (parent != root) return true;
    // Asked again until it is taken: a request made while it still starts up can be lost.
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    return false;
  });
  XDestroyWindow(dpy, probe);
  XCloseDisplay(dpy);
  return managed;
}

bool XServer::StartTray() {
  if (!Running() || !Installed("trayer")) return false;
  if (Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "32",
             "--SetDockType", "false", "--SetPartialStrut", "false"}) < 0)
    return false;
  return WaitFor([&] { return RootHas(nullptr, "_NET_SYSTEM_TRAY_S0"); });
}

// Expects a non-blocking descriptor such as the one from Start; a blocking one would hold the call
// until end of file. An empty result means either no data yet or a closed pipe.
std::string ReadAvailable(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

}  // namespace xtest
