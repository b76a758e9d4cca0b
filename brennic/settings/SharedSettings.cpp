/*
 * Copies whole settings blocks to and from a named mapping, holding a named mutex around each
 * copy, and repairs blocks that came from outside. OpenMutex and OpenMapping must both succeed
 * before Read or Write does anything; otherwise they return false. Lock remembers a timeout across
 * both directions, so a stall met by Read also shortens the next Write's wait.
 */
#include "brennic/settings/SharedSettings.h"

#include <cstring>

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"

namespace brennic {

bool SharedSettings::OpenMutex(bool* alreadyExisted, std::string* error) {
  bool existed = false;
  mutex_ = sys::NamedMutex::Create(kSettingsMutexName, &existed, error);
  if (alreadyExisted) *alreadyExisted = existed;
  // Finding an existing mutex counts as failure; dropping the handle keeps Sharing() false.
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

bool SharedSettings::Lock(const char* copy, bool* abandoned) {
  using Wait = sys::NamedMutex::WaitResult;
  // After one wait of 1000 ms times out, later calls only poll with 0 ms until a wait ends in
  // another way.
  const Wait waited = mutex_->Wait(stalled_ ? std::chrono::milliseconds(0) : kMutexWait);
  stalled_ = waited == Wait::kTimeout;
  if (waited == Wait::kTimeout || waited == Wait::kFailed) {
    trace.Printf("SharedSettings %s skipped: the settings mutex is %s\n", copy,
                 waited == Wait::kTimeout ? "held by another program" : "unusable");
    return false;
  }
  *abandoned = waited == Wait::kAbandoned;
  return true;
}

bool SharedSettings::Read(SettingsBlock& out) {
  bool abandoned = false;
  if (!Sharing() || !Lock("copy-in", &abandoned)) return false;
  std::string problem;
  // A local copy keeps out unchanged when the read fails partway.
  SettingsBlock read;
  // An abandoned mutex is still owned by this thread, so the data is skipped but the release below
  // must run.
  const bool whole = !abandoned && mapping_->Read({reinterpret_cast<std::uint8_t*>(&read), sizeof read}, &problem);
  (void)mutex_->Release();
  if (!problem.empty()) trace.Diagnostic(problem);
  if (whole) std::memcpy(&out, &read, sizeof out);
  return whole;
}

bool SharedSettings::Write(const SettingsBlock& block) {
  bool abandoned = false;
  if (!Sharing() || !Lock("copy-out", &abandoned)) return false;
  std::string problem;
  const bool written = mapping_->Write({reinterpret_cast<const std::uint8_t*>(&block), sizeof block}, &problem);
  (void)mutex_->Release();
  if (!problem.empty()) trace.Diagnostic(problem);
  return written;
}

namespace {

// N comes from the array itself; text filling the whole field loses its last byte, shorter text is
// unchanged.
template <std::size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

}  // namespace

void SanitizeSharedBlock(SettingsBlock& block, int fallbackProfile) {
  if (!IsProfileIndex(block.currentProfile)) {
    // The fallback may itself be -1 after a reset, in which case profile 0 is chosen.
    block.currentProfile = IsProfileIndex(fallbackProfile) ? fallbackProfile : 0;
  }
  for (ProfileRecord& profile : block.profiles) {
    Terminate(profile.ProFileName);
    Terminate(profile.GameFile);
    for (ButtonRecord& button : profile.buttons) {
      Terminate(button.name);
      Terminate(button.program);
      // Keeps the count within events: 65535 becomes 40, while 12 stays 12.
      if (button.eventCount > kMacroEventCount) button.eventCount = kMacroEventCount;
    }
  }
}

}  // namespace brennic
