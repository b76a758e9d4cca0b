// GNOME Shell with our extension installed but not yet enabled, as the package leaves it: the
// monitor says once how to enable it, and its tray tip says so too; once the user runs that
// command, the program in front chooses its profile and the tip no longer asks. The shell is
// started once for both cases, which run in order.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/desktops/Desktops.h"
#include "tests/platform/dbus/BusTestSupport.h"

namespace desktoptest {

namespace {

constexpr const char* kEnable = "gnome-extensions enable " GNOME_EXTENSION_43;

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// The tip of the tray item that process `pid` registered with the shell's watcher, as the
// notification area reads it (the text of its ToolTip); nothing when it has none registered.
std::optional<std::string> TipOfItemOf(pid_t pid) {
  bustest::BusPeer peer;
  bustest::BusPeer::Reply items =
      peer.GetProperty("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                       "RegisteredStatusNotifierItems", "as");
  // The strings read from a message belong to it, so the names are copied before further calls are
  // made.
  std::vector<std::string> ids;
  const char* id = nullptr;
  if (items.message && sd_bus_message_enter_container(items.message.get(), 'a', "s") > 0) {
    while (sd_bus_message_read(items.message.get(), "s", &id) > 0) ids.emplace_back(id);
  }
  // An item is a bus name with an optional object path. ":1.42@/org/a/Item" splits into ":1.42"
  // and "/org/a/Item"; a bare ":1.42" has no slash and gets the default path.
  for (const std::string& item : ids) {
    const std::string name = item.substr(0, item.find_first_of("@/"));
    const std::size_t slash = item.find('/');
    const std::string path = slash == std::string::npos ? "/StatusNotifierItem" : item.substr(slash);
    bustest::BusPeer::Reply owner =
        peer.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                  [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()); });
    std::uint32_t owned = 0;
    // An item whose owner cannot be asked, perhaps because it has just left the bus, is passed
    // over like one of another process.
    if (!owner.message || sd_bus_message_read(owner.message.get(), "u", &owned) < 0 || pid_t(owned) != pid) continue;
    bustest::BusPeer::Reply tip = peer.GetProperty(name, path, "org.kde.StatusNotifierItem", "ToolTip", "(sa(iiay)ss)");
    // The fields must be taken in the order of the signature: the icon name is read and the pixmap
    // array skipped only to reach the title and the text.
    const char *icon = nullptr, *title = nullptr, *text = nullptr;
    if (!tip.message || sd_bus_message_enter_container(tip.message.get(), 'r', "sa(iiay)ss") <= 0 ||
        sd_bus_message_read(tip.message.get(), "s", &icon) < 0 ||
        sd_bus_message_skip(tip.message.get(), "a(iiay)") < 0 ||
        sd_bus_message_read(tip.message.get(), "ss", &title, &text) < 0) {
      // The process's item was found but its tip was not readable; the callers poll, so they
      // simply ask again.
      return std::nullopt;
    }
    // Title and text are joined, so a search for the command finds it in either, and copied before
    // the reply that owns them goes.
    return std::string(title) + "\n" + text;
  }
  return std::nullopt;
}

// Both cases share one shell and one monitor through the static members. The first needs the
// extension still disabled and the second enables it, so their order matters.
class GnomeExtensionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new DesktopFolder;
    std::unique_ptr<Desktop> desktop = StartGnomeShell(*folder_, OurExtension::kInstalledOnly, &why_);
    if (!desktop) return;
    desktop_ = desktop.release();
    monitor_ = new MonitorFolder(folder_->Dir() / "monitor", desktop_->NativeGameFile());
    monitor_->Start(desktop_->MonitorEnvironment());
    if (!WaitFor([] { return monitor_->Said().find("the mouse's settings are read") != std::string::npos; },
                 std::chrono::seconds(90))) {
      // desktop_ is set by now, so a filled why_ is what makes SetUp fail the cases.
      why_ = "the monitor did not read the mouse; it said:\n" + monitor_->Said();
    }
  }
  static void TearDownTestSuite() {
    // Ended in reverse order of starting: the window and the monitor go before the compositor they
    // are connected to, and the folder last, since the others use files in it.
    delete front_;
    delete monitor_;
    delete desktop_;
    delete folder_;
    front_ = nullptr;
    monitor_ = nullptr;
    desktop_ = nullptr;
    folder_ = nullptr;
  }
  void SetUp() override {
    // Skipping is only for a shell that is not installed; any other reason fails the assertion.
    // Either way the case's body does not run, so it may use monitor_ without a null check.
    if (!desktop_ && why_.find("is not installed") != std::string::npos) GTEST_SKIP() << why_;
    ASSERT_TRUE(desktop_ && why_.empty()) << why_;
  }

  static inline DesktopFolder* folder_ = nullptr;
  static inline Desktop* desktop_ = nullptr;
  static inline MonitorFolder* monitor_ = nullptr;
  static inline Child* front_ = nullptr;
  static inline std::string why_;
};

TEST_F(GnomeExtensionTest, WithoutItTheMonitorSaysOnceHowToEnableIt) {
  const pid_t monitor = monitor_->Process().Pid();
  std::optional<std::string> tip;
  // The condition stores each answer in tip, so the last one is at hand for the check that
  // follows.
  ASSERT_TRUE(WaitFor([&] { return (tip = TipOfItemOf(monitor)).has_value(); })) << monitor_->Said();
  EXPECT_NE(tip->find(kEnable), std::string::npos) << *tip;
  EXPECT_EQ(Count(monitor_->Said(), kEnable), 1u) << monitor_->Said();
}

TEST_F(GnomeExtensionTest, OnceEnabledTheProgramInFrontChoosesItsProfileAndTheTipNoLongerAsks) {
  // Kept in a static member so that the window stays open until the suite ends, not just to the
  // end of this case.
  front_ = new Child("/usr/bin/weston-terminal", {"/usr/bin/weston-terminal"},
                     DesktopFolder::Environment(desktop_->ClientEnvironment()), folder_->Dir() / "front.out");
  Child enable("/usr/bin/gnome-extensions", {"gnome-extensions", "enable", GNOME_EXTENSION_43},
               DesktopFolder::Environment(desktop_->ClientEnvironment()), folder_->Dir() / "enable.out");
  // EndsWithin gives an empty optional on a timeout, which differs from 0 and so fails here as
  // well.
  ASSERT_EQ(enable.EndsWithin(std::chrono::seconds(10)), 0) << ReadFile(folder_->Dir() / "enable.out");
  // Index 2 is the profile whose configuration MonitorFolder filled with the desktop's native game
  // file.
  EXPECT_TRUE(WaitFor([] { return monitor_->MouseProfile() == 2; })) << monitor_->Said();
  const pid_t monitor = monitor_->Process().Pid();
  std::optional<std::string> tip;
  // A missing tip does not count as one that no longer asks: the item must be there and its text
  // free of the command.
  EXPECT_TRUE(WaitFor([&] { return (tip = TipOfItemOf(monitor)) && tip->find(kEnable) == std::string::npos; }))
      << tip.value_or("no tip");
  // The output is counted from the monitor's start, so the one line is that of the first case and
  // enabling added no second.
  EXPECT_EQ(Count(monitor_->Said(), kEnable), 1u) << monitor_->Said();
}

}  // namespace

}  // namespace desktoptest
