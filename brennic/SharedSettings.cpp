/*
 * Keeps one SettingsBlock in named shared memory, with a named mutex held around each copy in or
 * out. OpenMutex and OpenMapping create the two halves separately, and Read and Write return false
 * at once while Sharing() does not hold. SanitizeSharedBlock takes no lock and works on a caller's
 * own block, bringing indexes, strings and counts into range before they are used.
 */
#include "brennic/SharedSettings.h"

#include <cstring>

#include "brennic/MonitorMessages.h"

namespace brennic {

bool SharedSettings::OpenMutex(bool* alreadyExisted, std::string* error) {
  bool existed = false;
  mutex_ = sys::NamedMutex::Create(kSettingsMutexName, &existed, error);
  if (alreadyExisted) *alreadyExisted = existed;
  // A mutex that already existed is dropped again and the call fails; alreadyExisted still tells
  // the caller this apart from a failed creation.
  if (mutex_ && existed) {
    if (error) *error = std::string("the settings mutex ") + kSettingsMutexName + " is already in use";
    mutex_.reset();
  }
  return mutex_ != nullptr;
}

bool SharedSettings::OpenMapping(std::string* error) {
  mapping_ = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), nullptr, error);
  return mapping_ != nullptr;
}

void SharedSettings::Close() {
  mapping_.reset();
  mutex_.reset();
}

bool SharedSettings::Read(SettingsBlock& out) {
  if (!Sharing()) return false;
  const auto waited = mutex_->Wait();
  if (waited == sys::NamedMutex::WaitResult::kFailed || waited == sys::NamedMutex::WaitResult::kTimeout) return false;
  // Any other result that gets this far still releases the mutex, but leaves `out` untouched and
  // returns false.
  const bool whole = waited == sys::NamedMutex::WaitResult::kAcquired;
  if (whole) std::memcpy(&out, mapping_->View().data(), sizeof out);
  (void)mutex_->Release();
  return whole;
}

bool SharedSettings::Write(const SettingsBlock& block) {
  if (!Sharing()) return false;
  const auto waited = mutex_->Wait();
  if (waited == sys::NamedMutex::WaitResult::kFailed || waited == sys::NamedMutex::WaitResult::kTimeout) return false;
  // The whole block is replaced, so the previous content does not matter here as it does in Read.
  std::memcpy(mapping_->View().data(), &block, sizeof block);
  (void)mutex_->Release();
  return true;
}

namespace {

template <std::size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

}  // namespace

void SanitizeSharedBlock(SettingsBlock& block, int fallbackProfile) {
  if (!IsProfileIndex(block.currentProfile)) {
    block.currentProfile = IsProfileIndex(fallbackProfile) ? fallbackProfile : 0;
  }
  for (ProfileRecord& profile : block.profiles) {
    Terminate(profile.ProFileName);
    Terminate(profile.GameFile);
    for (ButtonRecord& button : profile.buttons) {
      Terminate(button.name);
      Terminate(button.program);
      // Clamped so that a loop over the events stays inside the array.
      if (button.eventCount > kMacroEventCount) button.eventCount = kMacroEventCount;
    }
  }
}

}  // namespace brennic
