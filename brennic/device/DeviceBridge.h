#pragma once
// The mouse as the monitor's window sees it: the bridge's monitor, which posts device events and
// presence to a window, and the feature device the jobs exchange reports with. libhidlink.so
// is the real one (HidLinkLibrary); tests put a simulated mouse behind it.

#include <cstdint>
#include <string>

#include "brennic/device/FeatureChannel.h"

namespace brennic {

class DeviceBridge : public FeatureChannel {
public:
  // From now on device events and presence changes are posted to `window` as the two messages.
  virtual void OpenDevMonitor(std::uintptr_t window, std::uint32_t eventMessage, std::uint32_t presenceMessage) = 0;
  // Once it returns, nothing more is posted.
  virtual void CloseDevMonitor() = 0;
  // True when the mouse is there and open.
  [[nodiscard]] virtual bool OpenFeatureDevice() = 0;
  virtual void CloseFeatureDevice() = 0;
  // The mouse's node that the last OpenFeatureDevice found but was not allowed to open (the
  // user lacks the udev rule); "" otherwise, and always from a bridge that cannot tell.
  virtual std::string DeniedNode() { return {}; }
};

}  // namespace brennic
