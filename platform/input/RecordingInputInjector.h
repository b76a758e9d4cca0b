#pragma once
// An input injector that only records what it was asked to inject, with the clock's time of
// each call, for tests and for timing runs.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/input/InputInjector.h"
#include "platform/input/KeyTable.h"
#include "platform/sys/Clock.h"

namespace input {

struct InjectedInput {
  enum class Kind : std::uint8_t { kKey, kButton, kWheel, kMove };
  Kind kind = Kind::kKey;
  // Keys: the virtual key a key message carries for the key (Shift, Ctrl and Alt without their
  // side), so that what was typed reads as key tables name it; buttons: the InjectedButton
  // value; wheels: 1 for the horizontal one.
  std::uint16_t code = 0;
  std::uint16_t key = 0;  // keys: the key number injected
  bool down = false;
  int x = 0;  // cursor moves; wheel notches
  int y = 0;
  sys::Duration at{0};
  // Equal when the same input was injected; the time is compared separately.
  bool SameInput(const InjectedInput& o) const {
    return kind == o.kind && code == o.code && key == o.key && down == o.down && x == o.x && y == o.y;
  }
};

class RecordingInputInjector final : public InputInjector {
public:
  explicit RecordingInputInjector(const sys::Clock& clock) : clock_(clock) {}

  void Key(std::uint16_t key, bool down) override {
    Add({InjectedInput::Kind::kKey, GenericModifier(VirtualKeyOfKey(key)), key, down});
  }
  void Button(InjectedButton button, bool down) override {
    Add({InjectedInput::Kind::kButton, static_cast<std::uint16_t>(button), 0, down});
  }
  void Wheel(int notches, bool horizontal) override {
    Add({InjectedInput::Kind::kWheel, static_cast<std::uint16_t>(horizontal ? 1 : 0), 0, false, notches});
  }
  void MoveCursor(int x, int y) override { Add({InjectedInput::Kind::kMove, 0, 0, false, x, y}); }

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
  void Add(InjectedInput input) {
    input.at = clock_.Now();
    std::lock_guard lock(mutex_);
    inputs_.push_back(input);
  }

  const sys::Clock& clock_;
  mutable std::mutex mutex_;
  std::vector<InjectedInput> inputs_;
};

}  // namespace input
