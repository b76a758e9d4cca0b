/*
 * Maps the C functions at the end onto one process-wide object, which makes a backend at the first
 * open and drops it once neither the monitor nor the device is open. Opens and closes run under
 * the mutex; a feature exchange takes only its reference to the backend there and then runs
 * outside it. Notices travel the other way, from the backend's monitor thread through Deliver to
 * the program's poster, and touch only atomics on the way.
 */
#include "hidlink/Bridge.h"

#include "BuildVersion.h"

#include "hidlink/BackendChoice.h"
#include "hidlink/BridgeTrace.h"
#include "hidlink/HidrawBackend.h"
#include "hidlink/SimBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace hidlink {

namespace {

std::unique_ptr<Backend> MakeBackend() {
  trace.ReadSwitch();
  switch (ChosenBackend()) {
    case BackendChoice::kSim: {
      const char* state = std::getenv("HIDLINK_SIM_STATE");
      return std::make_unique<SimBackend>(state ? state : "");
    }
    case BackendChoice::kUnknown:
      // The variable is set here: an absent or empty one counts as "hidraw" and does not reach
      // this case, so the string is built from a real pointer.
      trace.Diagnostic("unknown HIDLINK_BACKEND \"" + std::string(std::getenv("HIDLINK_BACKEND")) + "\"; using hidraw");
      break;
    case BackendChoice::kHidraw: break;
  }
  return std::make_unique<HidrawBackend>();
}

}  // namespace

Bridge& Bridge::Instance() {
  static Bridge bridge;
  return bridge;
}

Bridge::~Bridge() {
  // A program that unloads the library without closing it still gets its thread stopped.
  std::lock_guard lock(mutex_);
  if (backend_) backend_->StopMonitor();
}

std::shared_ptr<Backend> Bridge::BackendLocked() {
  if (!backend_) backend_ = MakeBackend();
  return backend_;
}

// The caller holds mutex_. After a drop the next open makes a new backend and so reads the
// environment again; an exchange still running keeps the old one alive through its own reference.
void Bridge::DropBackendIfIdleLocked() {
  if (!monitorOpen_ && !deviceOpen_) backend_.reset();
}

std::shared_ptr<Backend> Bridge::Current() {
  std::lock_guard lock(mutex_);
  return backend_;
}

// Runs on the backend's monitor thread and must not take mutex_: CloseMonitor holds it while
// StopMonitor joins this thread, so waiting for it here would deadlock.
void Bridge::Deliver(const Notice& notice) {
  const std::uintptr_t window = window_.load();
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam = 0;
  switch (notice.kind) {
    case Notice::Kind::Connected:
      message = presenceMessage_.load();
      wParam = 1;
      break;
    case Notice::Kind::Removed:
      message = presenceMessage_.load();
      wParam = 0;
      break;
    default:
      message = eventMessage_.load();
      wParam = static_cast<std::uint16_t>(notice.event.eventClass);
      lParam = notice.event.value;
      break;
  }
  const HidLinkPoster post = poster_.load();
  if (!post) {
    trace.Diagnostic("no poster registered; message " + std::to_string(message) + " (" + std::to_string(wParam) + ", " +
                     std::to_string(lParam) + ") dropped");
    return;
  }
  post(window, message, wParam, lParam);
}

bool Bridge::OpenMonitor(std::uintptr_t window, std::uint32_t eventMessage, std::uint32_t presenceMessage) {
  // Stored before the monitor starts, because its first notice may be delivered before
  // StartMonitor returns.
  window_.store(window);
  eventMessage_.store(eventMessage);
  presenceMessage_.store(presenceMessage);
  std::lock_guard lock(mutex_);
  auto backend = BackendLocked();
  if (!backend->StartMonitor([this](const Notice& n) { Deliver(n); })) {
    DropBackendIfIdleLocked();
    return false;
  }
  monitorOpen_ = true;
  return true;
}

void Bridge::CloseMonitor() {
  std::lock_guard lock(mutex_);
  if (backend_) backend_->StopMonitor();
  monitorOpen_ = false;
  DropBackendIfIdleLocked();
}

bool Bridge::OpenDevice() {
  std::lock_guard lock(mutex_);
  auto backend = BackendLocked();
  const bool ok = backend->OpenDevice();
  // Copied before the drop below, which may destroy the backend that knows the node.
  deniedNode_ = ok ? std::string() : backend->DeniedNode();
  deviceOpen_ = ok;
  DropBackendIfIdleLocked();
  return ok;
}

void Bridge::CloseDevice() {
  std::lock_guard lock(mutex_);
  if (backend_) backend_->CloseDevice();
  deviceOpen_ = false;
  DropBackendIfIdleLocked();
}

bool Bridge::SetFeature(const std::uint8_t* buffer, int length) {
  // The range is checked before the cast to size_t, where a length of -1 would turn into a huge
  // one; 1 to 4096 pass.
  if (!buffer || length < 1 || length > kMaxReportLength) return false;
  // The shared reference keeps the backend alive until the exchange ends, even if a close drops it
  // meanwhile.
  auto backend = Current();
  return backend && backend->SetFeature({buffer, static_cast<std::size_t>(length)});
}

bool Bridge::GetFeature(std::uint8_t* buffer, int length) {
  if (!buffer || length < 1 || length > kMaxReportLength) return false;
  auto backend = Current();
  return backend && backend->GetFeature({buffer, static_cast<std::size_t>(length)});
}

std::string Bridge::DeniedNode() {
  std::lock_guard lock(mutex_);
  return deniedNode_;
}

}  // namespace hidlink

extern "C" {

void HidLink_SetPoster(HidLinkPoster post) { hidlink::Bridge::Instance().SetPoster(post); }

int Open_DevMonitor(uintptr_t window, uint32_t eventMessage, uint32_t presenceMessage) {
  return hidlink::Bridge::Instance().OpenMonitor(window, eventMessage, presenceMessage) ? 1 : 0;
}

void Close_DevMonitor(void) { hidlink::Bridge::Instance().CloseMonitor(); }

int Open_FeatureDevice(void) { return hidlink::Bridge::Instance().OpenDevice() ? 1 : 0; }

void Close_FeatureDevice(void) { hidlink::Bridge::Instance().CloseDevice(); }

int SetFeature(const unsigned char* buffer, int length) {
  return hidlink::Bridge::Instance().SetFeature(buffer, length) ? 1 : 0;
}

int GetFeature(unsigned char* buffer, int length) {
  return hidlink::Bridge::Instance().GetFeature(buffer, length) ? 1 : 0;
}

const char* HidLink_Version(void) { return build_info::kVersion; }

// Returns the full length of the node, without the terminator, even when the text is cut to fit.
// With "/dev/hidraw3" and a size of 8, the buffer gets "/dev/hi" and a terminator, and the result
// is 12; a result of size or more therefore means a cut text. A null buffer or size 0 just asks
// for the length.
size_t HidLink_DeniedNode(char* buffer, size_t size) {
  const std::string node = hidlink::Bridge::Instance().DeniedNode();
  if (buffer && size > 0) {
    const std::size_t n = std::min(node.size(), size - 1);
    std::memcpy(buffer, node.data(), n);
    buffer[n] = '\0';
  }
  return node.size();
}

}  // extern "C"
