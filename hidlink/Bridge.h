#pragma once
// The object behind the library's C functions: the chosen backend, the window the messages go
// to and the program's poster. One per process, as the C interface has no handle.

#include "hidlink/Backend.h"
#include "hidlink/hidlink.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace hidlink {

class Bridge {
public:
  static Bridge& Instance();
  ~Bridge();

  void SetPoster(HidLinkPoster post) { poster_.store(post); }
  [[nodiscard]] bool OpenMonitor(std::uintptr_t window, std::uint32_t eventMessage, std::uint32_t presenceMessage);
  void CloseMonitor();
  [[nodiscard]] bool OpenDevice();
  void CloseDevice();
  [[nodiscard]] bool SetFeature(const std::uint8_t* buffer, int length);
  [[nodiscard]] bool GetFeature(std::uint8_t* buffer, int length);
  std::string DeniedNode();

  static constexpr int kMaxReportLength = 4096;

private:
  std::shared_ptr<Backend> BackendLocked();
  void DropBackendIfIdleLocked();
  std::shared_ptr<Backend> Current();
  void Deliver(const Notice& notice);

  std::mutex mutex_;  // guards backend_ and the open flags
  std::shared_ptr<Backend> backend_;
  bool monitorOpen_ = false;
  bool deviceOpen_ = false;
  std::string deniedNode_;  // of the last OpenDevice: it outlives a backend dropped when idle

  std::atomic<HidLinkPoster> poster_{nullptr};
  std::atomic<std::uintptr_t> window_{0};
  std::atomic<std::uint32_t> eventMessage_{0};
  std::atomic<std::uint32_t> presenceMessage_{0};
};

}  // namespace hidlink
