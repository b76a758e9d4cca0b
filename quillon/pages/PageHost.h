#pragma once
// What the setting pages reach of the main window: the two images it owns, which devices are
// present, the collect and fill steps that move page values in and out of the images, the
// reconfigure flag and the worker request of the factory reset. The pages hold a pointer to
// it, set once by the main window right after it created them.

#include "quillon/device/ImageTransfer.h"
#include "quillon/device/ParameterImage.h"

namespace pages {

class PageHost {
public:
  virtual ~PageHost() = default;

  virtual bool TxPresent() const = 0;
  virtual bool RxPresent() const = 0;
  virtual device::Image& TxImage() = 0;
  virtual device::Image& RxImage() = 0;
  // The collect and fill steps of all four pages together.
  virtual device::ImageSteps& Steps() = 0;
  // The next mouse write ends with the full commit.
  virtual void SetReconfigure() = 0;
  // Hands the factory reset to the worker (after the user confirmed it).
  virtual void RequestFactoryReset() = 0;
};

}  // namespace pages
