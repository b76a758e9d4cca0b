// The configuration window on a private X server, driven by xdotool as a user would: its page
// buttons switch the page, and a press on its skin drags the window along.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/ImageCodec.h"
#include "quillon/ctl/SimFirmware.h"
#include "sim/StateFile.h"
#include "tests/platform/x11/XServer.h"
// Xlib's macros after GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using xtest::XServer;

class QuillonWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    if (!XServer::Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    dpy_ = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(dpy_, nullptr);
    dir_ = std::filesystem::temp_directory_path() / ("quillon-x11-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (dpy_) XCloseDisplay(dpy_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Starts the program on simulated devices and waits for its window on the screen.
  void StartQuillon() {
    ASSERT_GT(pid_ = server_.Start({QUILLON_PROGRAM, "--simulate=" + (dir_ / "devices.state").string()}), 0);
    ASSERT_TRUE(XServer::WaitFor([&] { return (window_ = Find("Qiullon")) != 0 && Viewable(window_); }));
    // Ready once the devices are found: the status shows the receiver's plug in green.
    ASSERT_TRUE(XServer::WaitFor([&] {
      unsigned long p = Pixel(Origin() + Point{705, 197});
      return ((p >> 8) & 0xFF) > 0xA0 && (p >> 16) < 0x60;
    }));
  }

  struct Point {
    int x, y;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  };
  Window Find(const std::string& title) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n);
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(dpy_, kids[i], &name) && name && title == name) found = kids[i];
      if (name) XFree(name);
    }
    if (kids) XFree(kids);
    return found;
  }
  bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
  }
  Point Origin() {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return {x, y};
  }
  unsigned long Pixel(Point p) {
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    unsigned long v = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image) XDestroyImage(image);
    return v;
  }
  // A fingerprint of what the screen shows in an area (client coordinates of the window).
  std::uint64_t Look(int left, int top, int width, int height) {
    Point o = Origin();
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), o.x + left, o.y + top, width, height, AllPlanes, ZPixmap);
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; image && y < height; ++y) {
      for (int x = 0; x < width; ++x) h = (h ^ (XGetPixel(image, x, y) & 0xFFFFFF)) * 1099511628211ull;
    }
    if (image) XDestroyImage(image);
    return h;
  }
  // The four page buttons, in client pixels of the skin.
  static constexpr Point kPageButtons[] = {{310, 250}, {430, 250}, {550, 250}, {670, 250}};
  // The page of button i shows: the line under its button is lit, and only there.
  bool PageShown(int i) {
    unsigned long lines[4];
    for (int k = 0; k < 4; ++k) lines[k] = Pixel(Origin() + Point{kPageButtons[k].x - 10, 265});
    const unsigned long unlit = lines[(i + 1) % 4];
    for (int k = 0; k < 4; ++k) {
      if (k != i && (lines[k] == lines[i] || lines[k] != unlit)) return false;
    }
    return true;
  }
  // Clicks a point of the window (client coordinates) until `done` holds: the window takes
  // no clicks while it reads the devices after they appear.
  bool ClickUntil(Point at, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      Point p = Origin() + at;
      if (Xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}) != 0) return false;
      if (XServer::WaitFor(done, std::chrono::milliseconds(300), nullptr, std::chrono::milliseconds(25))) return true;
    }
    return false;
  }
  int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return server_.Run(args);
  }

  XServer server_;
  Display* dpy_ = nullptr;
  std::filesystem::path dir_;
  Window window_ = 0;
  pid_t pid_ = -1;
};

TEST_F(QuillonWindowTest, PageButtonsClickedByXdotoolSwitchThePage) {
  StartQuillon();
  // Each button brings its page: the line under it lights up and the page area looks like no
  // other page. The window takes clicks once it has read the devices, so the first is
  // repeated until it does.
  std::vector<std::uint64_t> looks;
  for (int i : {1, 2, 3, 0}) {
    ASSERT_TRUE(ClickUntil(kPageButtons[i], [&] { return PageShown(i); })) << i;
    looks.push_back(Look(200, 290, 600, 330));
  }
  for (size_t i = 0; i < looks.size(); ++i) {
    for (size_t j = i + 1; j < looks.size(); ++j) EXPECT_NE(looks[i], looks[j]) << i << " " << j;
  }
}

TEST_F(QuillonWindowTest, APressOnTheSkinDragsTheWindow) {
  StartQuillon();
  // Once it takes clicks (a page button switches the page), it can be dragged too.
  ASSERT_TRUE(ClickUntil(kPageButtons[1], [&] { return PageShown(1); }));
  Point start = Origin();
  Point grab = start + Point{80, 425};  // the vents on the skin's left side
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(grab.x), std::to_string(grab.y), "mousedown", "1"}), 0);
  for (int step = 1; step <= 5; ++step) {
    ASSERT_EQ(Xdotool({"mousemove", std::to_string(grab.x + 20 * step), std::to_string(grab.y + 10 * step)}), 0);
  }
  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(XServer::WaitFor([&] {
    Point now = Origin();
    return now.x == start.x + 100 && now.y == start.y + 50;
  }));
}

// The window puts up no tray icon, so it has no use for the session bus: with one named in its
// environment, it neither connects to it nor maps the bus library, which with the libraries
// it pulls in would cost the window about 1.2 MiB.
// A dock groups a window under the launcher whose StartupWMClass is the class half of its
// WM_CLASS; the dialog class stays where programs look windows up by it.
TEST_F(QuillonWindowTest, TheLaunchersStartupWMClassIsTheClassOfTheWindow) {
  StartQuillon();
  ASSERT_FALSE(HasFailure());
  XClassHint hint;
  ASSERT_TRUE(XGetClassHint(dpy_, window_, &hint));
  const std::string name = hint.res_name, cls = hint.res_class;
  XFree(hint.res_name);
  XFree(hint.res_class);
  EXPECT_EQ(name, "quillon");
  const char* source = std::getenv("QUILLON_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream launcher(std::filesystem::path(source) / "packaging" / "quillon.desktop");
  std::string line, startupClass;
  while (std::getline(launcher, line)) {
    if (line.starts_with("StartupWMClass=")) startupClass = line.substr(line.find('=') + 1);
  }
  EXPECT_EQ(startupClass, cls);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(dpy_, window_, XInternAtom(dpy_, "_PLATFORM_CLASS", False), 0, 64, False,
                               AnyPropertyType, &type, &format, &count, &after, &data),
            Success);
  const std::string dialogClass = data ? std::string(reinterpret_cast<char*>(data), count) : "";
  if (data) XFree(data);
  EXPECT_EQ(dialogClass, "#32770");
}

TEST_F(QuillonWindowTest, TheWindowLeavesTheSessionBusAndItsLibraryAlone) {
  // Named but not served: a program that reached for the bus would load the library to try.
  const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  ASSERT_EQ(::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "bus").string()).c_str(), 1), 0);
  StartQuillon();
  if (saved) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  ASSERT_FALSE(HasFailure());
  // The system page too, which reads the desktop's pointer settings.
  ASSERT_TRUE(ClickUntil(kPageButtons[1], [&] { return PageShown(1); }));
  std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(mapped.empty());
  EXPECT_EQ(mapped.find("libsystemd"), std::string::npos) << "the bus library is mapped";
}

// On a screen the desktop scales by 2 (its resources say Xft.dpi 192), the window is drawn at
// twice its size, and a script's clicks at the window's own positions land on the controls
// they land on at its own size: the road of one change ends in the same words on the mouse.
class QuillonHiDpiTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.SetResources("Xft.dpi:\t192\n"));
    dpy_ = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(dpy_, nullptr);
    dir_ = std::filesystem::temp_directory_path() / ("quillon-hidpi-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (dpy_) XCloseDisplay(dpy_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The window's place and size on the screen, once it is shown.
  std::optional<XWindowAttributes> Shown(const char* title) {
    std::optional<XWindowAttributes> shown;
    XServer::WaitFor([&] {
      Window root, parent, *kids = nullptr;
      unsigned n = 0;
      XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n);
      for (unsigned i = 0; i < n && !shown; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(dpy_, kids[i], &name) && name && std::string(title) == name &&
            XGetWindowAttributes(dpy_, kids[i], &a) && a.map_state == IsViewable) {
          shown = a;
        }
        if (name) XFree(name);
      }
      if (kids) XFree(kids);
      return shown.has_value();
    });
    return shown;
  }

  // 1920 x 1080 at scale 1, as the headless screen the same script is known to work on: the
  // function menu and its submenus open where they do there.
  XServer server_{3840, 2160};
  Display* dpy_ = nullptr;
  std::filesystem::path dir_;
};

TEST_F(QuillonHiDpiTest, TheWindowIsDrawnAtTwiceItsSizeAndAScriptsClicksLandWhereTheyDoAtItsOwn) {
  // Where the window goes on this screen (the same for every run of it).
  pid_t first = server_.Start({QUILLON_PROGRAM, "--simulate"});
  ASSERT_GT(first, 0);
  const std::optional<XWindowAttributes> window = Shown("Qiullon");
  server_.Stop(first);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->width, 2000);
  EXPECT_EQ(window->height, 1500);

  // The road of one change, at the window's own positions on a screen counted at scale 1.
  const int x = window->x / 2, y = window->y / 2;
  auto at = [&](int px, int py) { return std::to_string(x + px) + " " + std::to_string(y + py); };
  {
    std::ofstream script(Path("script.txt"));
    script << "wait 3500\n"                     // both devices found and read
           << "click " << at(555, 437) << "\n"  // the fourth button's function
           << "wait 300\n"                      // the menu up on the display
           << "move " << at(550, 621) << "\n"   // "办公功能键"
           << "click " << at(670, 647) << "\n"  // "复制"
           << "click " << at(636, 682) << "\n"  // "应用"
           << "wait 6000\n"                     // the write, then the message
           << "screenshot " << Path("written.png") << "\n"
           << "key Enter\nwait 300\nquit\n";
  }
  pid_t run = server_.Start({QUILLON_PROGRAM, "--simulate=" + Path("devices.state"), "--script=" + Path("script.txt")});
  ASSERT_GT(run, 0);
  int status = -1;
  ASSERT_TRUE(XServer::WaitFor([&] { return waitpid(run, &status, WNOHANG) == run; }, std::chrono::seconds(40)));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string error;
  const auto devices = sim::LoadTxRxState(Path("devices.state"), device::SimulatedFirmware().defaults, &error);
  ASSERT_TRUE(devices) << error;
  // Ctrl+C in the mouse's words 20 and 21, the write verified and marked, as the same script
  // leaves them at scale 1.
  EXPECT_EQ(devices->tx.words[20], 0x0201);
  EXPECT_EQ(devices->tx.words[21], 0x0600);
  EXPECT_EQ(devices->tx.words[10], 0x5A3C);
  // The picture it took is of the window at twice its size.
  auto bytes = gdi::ReadFileBytes(Path("written.png"));
  ASSERT_TRUE(bytes);
  auto picture = gdi::DecodeImage(*bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->surface->Width(), 2000);
  EXPECT_EQ(picture->surface->Height(), 1500);
}

}  // namespace
