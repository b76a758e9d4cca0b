#include "brennic/device/HidLinkLibrary.h"

#include <dlfcn.h>

#include <climits>
#include <system_error>

#include "brennic/common/MonitorTrace.h"

namespace brennic {

namespace {

// Keeps only the first missing name, for the diagnostic. Load ignores the result and goes on
// binding, then judges the whole by whether a name was recorded.
template <typename Fn>
bool Bind(void* handle, const char* name, Fn& out, std::string& missing) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!out && missing.empty()) missing = name;
  return out != nullptr;
}

}  // namespace

HidLinkLibrary::~HidLinkLibrary() { Unload(); }

std::filesystem::path HidLinkLibrary::ProgramDirectory() {
  // With an error code the failed read of the link does not throw; it ends in an empty path.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

bool HidLinkLibrary::Load(const std::filesystem::path& directory, HidLinkPoster poster) {
  Unload();
  const std::filesystem::path path = directory / kHidLinkFileName;
  // RTLD_LOCAL keeps the library's symbols to itself; only the looked-up functions are used.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + path.string();  // the loader's text names the file
    trace.Diagnostic(error_ + "; running without the mouse");
    return false;
  }
  std::string missing;
  Bind(handle, "HidLink_SetPoster", setPoster_, missing);
  Bind(handle, "Open_DevMonitor", openDevMonitor_, missing);
  Bind(handle, "Close_DevMonitor", closeDevMonitor_, missing);
  Bind(handle, "Open_FeatureDevice", openFeatureDevice_, missing);
  Bind(handle, "Close_FeatureDevice", closeFeatureDevice_, missing);
  Bind(handle, "SetFeature", setFeature_, missing);
  Bind(handle, "GetFeature", getFeature_, missing);
  if (!missing.empty()) {
    error_ = path.string() + " has no function " + missing;
    trace.Diagnostic(error_ + "; running without the mouse");
    dlclose(handle);
    ForgetFunctions();
    return false;
  }
  // Optional: a library from before it was added works all the same.
  deniedNode_ = reinterpret_cast<HidLink_DeniedNodeFn>(dlsym(handle, "HidLink_DeniedNode"));
  handle_ = handle;
  error_.clear();
  setPoster_(poster);
  return true;
}

void HidLinkLibrary::Unload() {
  if (!handle_) return;
  // No thread of the library may outlive its code: stop its monitor and release the mouse.
  closeDevMonitor_();
  closeFeatureDevice_();
  setPoster_(nullptr);
  dlclose(handle_);
  // A null handle makes a repeated Unload, such as the destructor's after an explicit one, return
  // at once.
  handle_ = nullptr;
  ForgetFunctions();
}

void HidLinkLibrary::ForgetFunctions() {
  setPoster_ = nullptr;
  openDevMonitor_ = nullptr;
  closeDevMonitor_ = nullptr;
  openFeatureDevice_ = nullptr;
  closeFeatureDevice_ = nullptr;
  setFeature_ = nullptr;
  getFeature_ = nullptr;
  deniedNode_ = nullptr;
}

void HidLinkLibrary::OpenDevMonitor(std::uintptr_t window, std::uint32_t eventMessage, std::uint32_t presenceMessage) {
  // A monitor that fails only means no events.
  if (openDevMonitor_) (void)openDevMonitor_(window, eventMessage, presenceMessage);
}

void HidLinkLibrary::CloseDevMonitor() {
  if (closeDevMonitor_) closeDevMonitor_();
}

bool HidLinkLibrary::OpenFeatureDevice() { return openFeatureDevice_ && openFeatureDevice_() != 0; }

void HidLinkLibrary::CloseFeatureDevice() {
  if (closeFeatureDevice_) closeFeatureDevice_();
}

std::string HidLinkLibrary::DeniedNode() {
  if (!deniedNode_) return {};
  // A node path is short; a longer answer is cut, never overrun.
  char node[256];
  const std::size_t length = deniedNode_(node, sizeof node);
  // The length only tells whether there is an answer; the text itself is taken up to its NUL.
  return length == 0 ? std::string() : std::string(node);
}

bool HidLinkLibrary::SetFeature(std::span<const std::uint8_t> report) {
  // The library takes the length as an int, so a size above INT_MAX is refused before the cast
  // could change it.
  if (!setFeature_ || report.empty() || report.size() > INT_MAX) return false;
  return setFeature_(report.data(), static_cast<int>(report.size())) != 0;
}

bool HidLinkLibrary::GetFeature(std::span<std::uint8_t> report) {
  if (!getFeature_ || report.empty() || report.size() > INT_MAX) return false;
  return getFeature_(report.data(), static_cast<int>(report.size())) != 0;
}

}  // namespace brennic
