#pragma once
// The device simulators of sim/ behind the bed's nodes: the wireless mouse and its receiver
// (one sim::TxRxBackend holding both) and the five-profile mouse. A test reads and plans their
// state between runs; the bed's worker thread drives them while a program runs.

#include "sim/FiveProfileMouse.h"
#include "sim/TxRxBackend.h"
#include "tests/devicebed/DeviceBed.h"

#include <memory>
#include <mutex>

namespace devicebed {

// The wireless set's identities as the configuration tools look for them.
UsbHid WirelessMouseUsb();
UsbHid WirelessReceiverUsb();
// The five-profile mouse: the maker's vendor id, a product of its own.
UsbHid FiveProfileUsb();

// One of the two devices of a sim::TxRxBackend.
class TxRxNode final : public FeatureDevice {
public:
  TxRxNode(sim::TxRxBackend& backend, bool tx);
  Reply SetFeature(std::span<const std::uint8_t> report) override;
  Reply GetFeature(std::span<std::uint8_t> report) override;

private:
  std::unique_ptr<hid::Device> device_;
};

class FiveProfileNode final : public FeatureDevice {
public:
  explicit FiveProfileNode(sim::FiveProfileState state = sim::FiveProfileState::Factory()) : mouse_(std::move(state)) {}
  Reply SetFeature(std::span<const std::uint8_t> report) override;
  Reply GetFeature(std::span<std::uint8_t> report) override;
  sim::FiveProfileState State() const;

private:
  mutable std::mutex mutex_;
  sim::FiveProfileMouse mouse_;
};

}  // namespace devicebed
