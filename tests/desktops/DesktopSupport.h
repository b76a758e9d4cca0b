#pragma once
// The monitor on a real desktop, for the tests of the program in front: a compositor started
// once per test program in a folder of its own (its runtime folder, a private session bus), the
// monitor from a folder of its own on the simulated mouse whose profiles name the programs the
// cases bring to the front, and the programs themselves.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktoptest {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path);
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
bool Installed(const char* path);

// A program in a process group of its own, its output to a file; the group is ended (and the
// program waited for) when the object goes. `program` is the file run; argv[0] may differ (a
// Windows path, as Wine sets it).
class Child {
public:
  Child(const std::string& program, const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const fs::path& output);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t Pid() const { return pid_; }
  bool Running();
  // Waits for its end; its exit status, or nothing when it did not end within `limit`.
  std::optional<int> EndsWithin(std::chrono::milliseconds limit);

private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The folder of one desktop: a runtime folder (0700), a private session bus.
class DesktopFolder {
public:
  DesktopFolder();
  ~DesktopFolder();
  const fs::path& Dir() const { return dir_; }
  const fs::path& Runtime() const { return runtime_; }
  const std::string& BusAddress() const { return busAddress_; }
  // This process's environment without the desktop's variables and those `extra` sets, then
  // `extra`.
  static std::vector<std::string> Environment(const std::vector<std::string>& extra);

private:
  fs::path dir_, runtime_;
  std::string busAddress_;
  pid_t busPid_ = -1;
};

// The profiles' game files as the cases use them: profile 3 names the native Wayland program
// (by its program name, or by its application id where the desktop tells only that), profile 2
// the X program, profile 4 a Windows program as the configuration tool writes it.
inline constexpr const char* kNativeProgram = "weston-terminal";
inline constexpr const char* kNativeApplicationId = "org.freedesktop.weston.wayland-terminal";  // its Wayland app_id
inline constexpr const char* kXProgram = "xmessage";
inline constexpr const char* kWindowsGameFile = "C:\\Games\\Shooter\\game.exe";
inline constexpr const char* kWindowsCommandLine = "Z:\\games\\shooter\\game.exe";

// brennic from a folder of its own with its libraries, on the simulated mouse.
class MonitorFolder {
public:
  // `nativeGameFile` is the game file of profile 3 (the native program's).
  MonitorFolder(const fs::path& dir, const std::string& nativeGameFile);
  // Starts it with `env` (the desktop's variables); its output goes to brennic.out.
  void Start(const std::vector<std::string>& env);
  int MouseProfile() const;  // the current profile the simulated mouse was told (0..4)
  std::string Said() const { return ReadFile(dir_ / "brennic.out"); }
  Child& Process() { return *monitor_; }

private:
  fs::path dir_, app_, state_;
  std::unique_ptr<Child> monitor_;
};

}  // namespace desktoptest
