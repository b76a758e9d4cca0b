// What the mouse and its receiver answer is outside input: any sequence of replies (each
// feature report of 8 bytes, or a failed exchange) goes through the device link's queries and
// the image read, and what is read decodes within its image.
//
// Input: per exchange one byte (odd: the exchange fails) and then 8 bytes of reply; the
// device answers "failed" once the input is used up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/sys/Clock.h"
#include "quillon/device/DeviceLink.h"
#include "quillon/device/ImageTransfer.h"
#include "quillon/device/ParameterImage.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class ReplyingDevice final : public hid::Device {
public:
  ReplyingDevice(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool SetFeature(std::span<const std::uint8_t>) override { return Next(nullptr); }
  bool GetFeature(std::span<std::uint8_t> report) override { return Next(&report); }
  const std::string& LastError() const override { return error_; }

private:
  bool Next(std::span<std::uint8_t>* reply) {
    if (size_ == 0) return false;
    const bool ok = (data_[0] & 1) == 0;
    ++data_;
    --size_;
    if (reply) {
      const std::size_t n = std::min(reply->size(), size_);
      std::fill(reply->begin(), reply->end(), 0);
      std::memcpy(reply->data(), data_, n);
      data_ += n;
      size_ -= n;
    }
    return ok;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::string error_ = "no reply";
};

class NoDevices final : public hid::Backend {
public:
  std::vector<hid::InterfaceInfo> Enumerate() override { return {}; }
  hid::OpenResult Open(const std::string&) override { return {}; }
};

// The pages' side of a read: what the windows would show of it.
class ShownSteps final : public device::ImageSteps {
public:
  void CollectTx(device::Image&) override {}
  void FillFromTx(const device::Image& tx) override {
    for (const char* name : {"KeySetting1", "KeySetting2"}) (void)device::ReadTxPageValues(tx, name);
  }
  void CollectRx(device::Image&) override {}
  void FillFromRx(const device::Image& rx) override {
    if (auto text = device::ReadProductString(rx)) Check(text->size() < 2 * device::kImageWords);
    if (auto text = device::ReadWebAddress(rx)) Check(text->size() < 2 * device::kImageWords);
  }
  void FillFromResetRx(const device::Image& rx) override { FillFromRx(rx); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sys::ManualClock clock;
  NoDevices backend;
  device::DeviceLink link(backend, clock);
  const device::DeviceHandle handle(std::make_unique<ReplyingDevice>(data, size), hid::InterfaceInfo{});
  const int battery = link.QueryBattery(handle, true);
  Check(battery >= -1 && battery <= 255);
  const int profile = link.QueryProfile(handle);
  Check(profile >= -1 && profile <= 255);
  ShownSteps steps;
  device::Image tx{}, rx{};
  (void)device::ReadImage(link, handle, device::DeviceKind::Mouse, tx, steps);
  (void)device::ReadImage(link, handle, device::DeviceKind::Receiver, rx, steps);
  return 0;
}
