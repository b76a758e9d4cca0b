/*
 * Loads the mouse library at run time and forwards calls to it through looked-up function
 * pointers. Load either finds all the functions or leaves every pointer null, and Unload nulls
 * them again, so the forwarding methods need just a null test and do nothing, or return false,
 * without a library. Load also hands the library a poster, by default one that posts to a window
 * of this program.
 */
#include "brennic/HidLinkLibrary.h"

#include <dlfcn.h>

#include <climits>
#include <system_error>

#include "brennic/DebugTrace.h"
#include "platform/ui/Wnd.h"

namespace brennic {

namespace {

void PostToWindow(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  (void)::PostMessage(reinterpret_cast<HWND>(window), message, wParam, lParam);  // a closed window drops it
}

// Keeps only the first missing name, so the lookups can run to the end and the error names one
// function.
template <typename Fn>
bool Bind(void* handle, const char* name, Fn& out, std::string& missing) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!out && missing.empty()) missing = name;
  return out != nullptr;
}

}  // namespace

HidLinkLibrary::~HidLinkLibrary() { Unload(); }

std::filesystem::path HidLinkLibrary::ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Empty when the link cannot be read.
  return ec ? std::filesystem::path() : exe.parent_path();
}

bool HidLinkLibrary::Load(const std::filesystem::path& directory, HidLinkPoster poster) {
  // An earlier library goes first, so a failed Load leaves none loaded.
  Unload();
  const std::filesystem::path path = directory / kHidLinkFileName;
  // RTLD_LOCAL keeps the library's symbols to itself; only the looked-up functions are used.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its text once read, so it is called a single time and the result kept.
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + path.string();  // the loader's text names the file
    Diagnostic(error_ + "; running without the mouse");
    return false;
  }
  std::string missing;
  Bind(handle, "HidLink_SetPoster", set_poster_, missing);
  Bind(handle, "Open_DevMonitor", open_dev_monitor_, missing);
  Bind(handle, "Close_DevMonitor", close_dev_monitor_, missing);
  Bind(handle, "Open_FeatureDevice", open_feature_device_, missing);
  Bind(handle, "Close_FeatureDevice", close_feature_device_, missing);
  Bind(handle, "SetFeature", set_feature_, missing);
  Bind(handle, "GetFeature", get_feature_, missing);
  if (!missing.empty()) {
    error_ = path.string() + " has no function " + missing;
    Diagnostic(error_ + "; running without the mouse");
    dlclose(handle);
    // The pointers that were found lead into the library just closed and must not stay callable.
    ForgetFunctions();
    return false;
  }
  handle_ = handle;
  error_.clear();
  // Set before Load returns, thus before a caller can open the monitor through this object.
  set_poster_(poster ? poster : &PostToWindow);
  return true;
}

void HidLinkLibrary::Unload() {
  if (!handle_) return;
  // No thread of the library may outlive its code: stop its monitor and release the mouse.
  close_dev_monitor_();
  close_feature_device_();
  // Comes after the monitor is closed and before dlclose, since the function itself lies in the
  // library.
  set_poster_(nullptr);
  dlclose(handle_);
  handle_ = nullptr;
  ForgetFunctions();
}

void HidLinkLibrary::ForgetFunctions() {
  set_poster_ = nullptr;
  open_dev_monitor_ = nullptr;
  close_dev_monitor_ = nullptr;
  open_feature_device_ = nullptr;
  close_feature_device_ = nullptr;
  set_feature_ = nullptr;
  get_feature_ = nullptr;
}

void HidLinkLibrary::OpenDevMonitor(std::uintptr_t window, std::uint32_t event_message,
                                    std::uint32_t presence_message) {
  if (open_dev_monitor_) (void)open_dev_monitor_(window, event_message, presence_message);
}

void HidLinkLibrary::CloseDevMonitor() {
  if (close_dev_monitor_) close_dev_monitor_();
}

bool HidLinkLibrary::OpenFeatureDevice() { return open_feature_device_ && open_feature_device_() != 0; }

void HidLinkLibrary::CloseFeatureDevice() {
  if (close_feature_device_) close_feature_device_();
}

bool HidLinkLibrary::SetFeature(std::span<const std::uint8_t> report) {
  // The library takes the length as an int, so a longer span is refused rather than changed by the
  // cast.
  if (!set_feature_ || report.empty() || report.size() > INT_MAX) return false;
  return set_feature_(report.data(), static_cast<int>(report.size())) != 0;
}

bool HidLinkLibrary::GetFeature(std::span<std::uint8_t> report) {
  if (!get_feature_ || report.empty() || report.size() > INT_MAX) return false;
  return get_feature_(report.data(), static_cast<int>(report.size())) != 0;
}

}  // namespace brennic
