/*
 * Runs the KDE pointer store on temporary folders, comparing the exact text it leaves in
 * kcminputrc and kdeglobals and the values it reads back from them. Symbolic links, missing files
 * and unusable values are covered as well. The last test checks the reload signal: it starts a
 * private session bus, points DBUS_SESSION_BUS_ADDRESS at it, and has a listener subscribe before
 * the write is made, because a signal sent earlier would be lost.
 */
#include "platform/pointer/KdePointerStore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/pointer/PointerSettings.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using pointer::KdePointerStore;
using pointer::PointerSetting;
using pointer::PointerValues;
using testing_files::ReadAll;
using testing_files::TempDir;
using testing_files::WriteAll;

sys::TraceChannel quiet{"test", nullptr};

TEST(KdePointerStoreTest, WritesTheKeysOfKdesSettingsAndKeepsEveryOtherLine) {
  TempDir home;
  WriteAll(home / "kcminputrc", "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorTheme=breeze_cursors\n");
  KdePointerStore store(home.Path(), quiet);
  ASSERT_TRUE(store.Write({.speed = 2, .accelerated = false, .doubleClickMs = 480, .wheelLines = 5, .swapped = true}));
  // Speed 2 is stored as (2 - 10) / 10 = -0.8, and `accelerated = false` turns into a flat profile
  // flag of true. New keys go behind the existing lines of their section, and kdeglobals, which
  // did not exist, is created with its section.
  EXPECT_EQ(ReadAll(home / "kcminputrc"),
            "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorTheme=breeze_cursors\nXLbInptPointerAcceleration=-0.8\n"
            "XLbInptAccelProfileFlat=true\nXLbInptLeftHanded=true\n");
  EXPECT_EQ(ReadAll(home / "kdeglobals"), "[KDE]\nDoubleClickInterval=480\nWheelScrollLines=5\n");
  // KDE's own lock files sit beside its files; none of ours may.
  EXPECT_FALSE(std::filesystem::exists(home / "kcminputrc.lock"));
  EXPECT_EQ(store.Read(),
            (PointerValues{.speed = 2, .accelerated = false, .doubleClickMs = 480, .wheelLines = 5, .swapped = true}));

  // Only what is given is written; values KDE has no form for are not written at all.
  ASSERT_TRUE(store.Write({.speed = 20, .accelerated = true, .wheelLines = pointer::kWheelPage}));
  // Double-click time and swapped buttons were not given and keep 480 and true. The wheel keeps
  // its 5 lines because the page value was left out, which does not make Write fail.
  EXPECT_EQ(store.Read(),
            (PointerValues{.speed = 20, .accelerated = true, .doubleClickMs = 480, .wheelLines = 5, .swapped = true}));
}

// Dotfiles kept in a folder of their own and linked into the configuration folder stay linked:
// the files the links name are the ones that change.
TEST(KdePointerStoreTest, LinkedDotfilesStayLinksAndTheFilesTheyNameChange) {
  TempDir home;
  std::filesystem::create_directories(home / "config");
  std::filesystem::create_directories(home / "dotfiles");
  WriteAll(home / "dotfiles/kcminputrc", "[Keyboard]\nNumLock=0\n");
  // A relative target is resolved from the folder of the link, here config, while the link below
  // is absolute and names a file that does not exist yet. The store has to follow both forms.
  std::filesystem::create_symlink("../dotfiles/kcminputrc", home / "config/kcminputrc");
  std::filesystem::create_symlink(home / "dotfiles/kdeglobals", home / "config/kdeglobals");  // not made yet
  KdePointerStore store(home / "config", quiet);
  ASSERT_TRUE(store.Write({.doubleClickMs = 480, .swapped = true}));
  for (const char* name : {"kcminputrc", "kdeglobals"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::filesystem::is_symlink(home / "config" / name));
  }
  EXPECT_EQ(ReadAll(home / "dotfiles/kcminputrc"), "[Keyboard]\nNumLock=0\n[Mouse]\nXLbInptLeftHanded=true\n");
  EXPECT_EQ(ReadAll(home / "dotfiles/kdeglobals"), "[KDE]\nDoubleClickInterval=480\n");
}

TEST(KdePointerStoreTest, ReadsWhatItCanAndTheDefaultsOfWhatIsMissing) {
  // A null `input` or `globals` means that the file is not created at all.
  struct Case {
    const char* name;
    const char* input;
    const char* globals;
    PointerValues read;
  };
  // An acceleration of -1 works out as -1 * 10 + 10 = 0 and is raised to the lowest speed, 1. Zero
  // wheel lines and a negative interval count as not set. A missing profile key gives the default,
  // true, but an unreadable one such as "maybe" gives no value; "1" is accepted as a true flag.
  const Case cases[] = {
      // No files: only KDE's default acceleration profile, adaptive, is known.
      {"nothing", nullptr, nullptr, {.accelerated = true}},
      {"speeds at the ends",
       "[Mouse]\nXLbInptPointerAcceleration=-1\nXLbInptAccelProfileFlat=false\n",
       "[KDE]\nWheelScrollLines=0\nDoubleClickInterval=-5\n",
       {.speed = 1, .accelerated = true}},
      {"text that is no number or flag",
       "[Mouse]\nXLbInptPointerAcceleration=fast\nXLbInptAccelProfileFlat=maybe\nXLbInptLeftHanded=1\n",
       "[KDE]\nDoubleClickInterval=400\n",
       {.doubleClickMs = 400, .swapped = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    if (c.input) WriteAll(home / "kcminputrc", c.input);
    if (c.globals) WriteAll(home / "kdeglobals", c.globals);
    EXPECT_EQ(KdePointerStore(home.Path(), quiet).Read(), c.read);
  }
}

TEST(KdePointerStoreTest, HoldsNoPageWiseScrollingAndNoWheelCharacters) {
  // The folder does not exist: what the store can hold is answered without any file.
  KdePointerStore store("/nonexistent", quiet);
  EXPECT_TRUE(store.CanHold(PointerSetting::kWheelScrollLines, 1));
  EXPECT_FALSE(store.CanHold(PointerSetting::kWheelScrollLines, pointer::kWheelPage));
  EXPECT_FALSE(store.CanHold(PointerSetting::kWheelScrollLines, 0));
  EXPECT_FALSE(store.CanHold(PointerSetting::kWheelScrollChars, 3));
  EXPECT_TRUE(store.CanHold(PointerSetting::kSpeed, 1));
  EXPECT_FALSE(store.AppliedBySession());
}

// A session bus of the test's own: dbus-daemon started with its address on a pipe, ended (and
// waited for) when the test ends.
class PrivateBus {
public:
  // When the daemon cannot be started or prints no full line within five seconds, the address
  // stays empty, and the test takes that as its cue to skip.
  PrivateBus() {
    int out[2];
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    // The child leaves by _exit when the exec fails, so it never runs on as a second copy of the
    // test program. Its end of the pipe closes with it, and the parent, having closed its own
    // write end, reads end of file and stops waiting at once.
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The address is one line, printed once the bus listens.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      // Waits in slices of 100 ms so that the deadline is looked at again even if the daemon stays
      // silent.
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (auto end = line.find('\n'); end != std::string::npos) address_ = line.substr(0, end);
  }
  ~PrivateBus() {
    // The check matters: kill with a pid of -1 would signal every process the user may signal.
    // Waiting afterwards reaps the child, so no zombie is left.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Address() const { return address_; }

private:
  pid_t pid_ = -1;
  std::string address_;
};

// Everything the listener heard of KDE's reload signal, as "type,arg" texts.
std::vector<std::string> ListenForReload(const std::string& address, const std::function<void()>& during) {
  std::vector<std::string> heard;
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return {"no bus object"};
  sd_bus_set_address(bus, address.c_str());
  // Makes the connection register with the bus daemon when it starts; without that the daemon
  // would not serve its match and method calls.
  sd_bus_set_bus_client(bus, 1);
  if (sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return {"cannot connect"};
  }
  // Captures nothing, as sd-bus takes a plain function pointer; the list arrives through `user`. A
  // message that does not carry two integers is not recorded.
  const auto handler = [](sd_bus_message* m, void* user, sd_bus_error*) {
    int type = -1, arg = -1;
    if (sd_bus_message_read(m, "ii", &type, &arg) >= 0) {
      static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(type) + "," + std::to_string(arg));
    }
    return 0;
  };
  sd_bus_match_signal(bus, nullptr, nullptr, KdePointerStore::kSignalPath, KdePointerStore::kSignalInterface,
                      KdePointerStore::kSignalMember, handler, &heard);
  // The match is in place on the bus once a call made after it has come back.
  sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr,
                     nullptr, "");
  during();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Ends at the first signal heard or after five seconds. A positive result from sd_bus_process
  // means there may be more to handle, so waiting, 100,000 microseconds at most, comes only once
  // nothing is pending.
  while (heard.empty() && std::chrono::steady_clock::now() < deadline) {
    if (sd_bus_process(bus, nullptr) > 0) continue;
    sd_bus_wait(bus, 100'000);
  }
  sd_bus_flush_close_unref(bus);
  return heard;
}

TEST(KdePointerStoreTest, AWriteSendsTheReloadSignalOnTheSessionBus) {
  PrivateBus bus;
  if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is missing or did not start";
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied, because the setenv below may invalidate the text getenv returned. Afterwards `old`
  // only tells whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  TempDir home;
  KdePointerStore store(home.Path(), quiet);
  // A failing ASSERT inside the lambda returns from the lambda alone, so the environment is still
  // restored below.
  const auto heard = ListenForReload(bus.Address(), [&] { ASSERT_TRUE(store.Write({.doubleClickMs = 300})); });
  if (old) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"3,0"}));  // settings changed: the mouse's
}

}  // namespace
