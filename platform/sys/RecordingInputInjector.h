#pragma once
// An input injector that only records what it was asked to inject, with the clock's time of
// each call, for tests and for timing runs.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/sys/InputInjector.h"

namespace sys {

struct InjectedInput {
  enum class Kind : std::uint8_t { kKey, kButton };
  Kind kind = Kind::kKey;
  std::uint8_t code = 0;  // key usage, or the InjectedButton value
  bool down = false;
  Duration at{0};
  // Equal when the same input was injected; the time is compared separately.
  bool SameInput(const InjectedInput& o) const { return kind == o.kind && code == o.code && down == o.down; }
};

class RecordingInputInjector final : public InputInjector {
public:
  explicit RecordingInputInjector(const Clock& clock) : clock_(clock) {}

  void Key(std::uint8_t usage, bool down) override { Add(InjectedInput::Kind::kKey, usage, down); }
  void Button(InjectedButton button, bool down) override {
    Add(InjectedInput::Kind::kButton, static_cast<std::uint8_t>(button), down);
  }

  std::vector<InjectedInput> Inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    inputs_.clear();
  }
  void Reserve(std::size_t n) {
    std::lock_guard lock(mutex_);
    inputs_.reserve(n);
  }

private:
  void Add(InjectedInput::Kind kind, std::uint8_t code, bool down) {
    const Duration at = clock_.Now();
    std::lock_guard lock(mutex_);
    inputs_.push_back({kind, code, down, at});
  }

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::vector<InjectedInput> inputs_;
};

}  // namespace sys
