#pragma once
// The settings block shared with the configuration tool: the named mapping that holds one
// SettingsBlock, and the named mutex that whoever reads or writes it holds meanwhile. Both are
// per-user objects (platform/sys/NamedObject.h), readable and writable by the user alone.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "brennic/settings/SettingsBlock.h"
#include "platform/sys/NamedObject.h"

namespace brennic {

class SharedSettings {
public:
  // How long a copy waits for the settings mutex. The tool holds it only for a copy of its
  // own; a peer that keeps it longer is stuck or hostile, and the monitor must go on serving
  // its window (and its end) rather than wait for it.
  static constexpr std::chrono::milliseconds kMutexWait{1000};

  // Makes the settings mutex. False, with the reason, when it cannot be made or when another
  // process already has it (`alreadyExisted`): the monitor then must not run.
  [[nodiscard]] bool OpenMutex(bool* alreadyExisted, std::string* error);
  // Makes the mapping. False, with the reason, when it cannot be had: the monitor then works
  // on its own copy alone and the copies below do nothing.
  [[nodiscard]] bool OpenMapping(std::string* error);
  void Close();
  bool Sharing() const { return mapping_ && mutex_; }

  // The block as the mapping holds it, read under the mutex. False when there is no mapping,
  // the mutex was not had within kMutexWait, the last holder of the mutex ended while holding
  // it (what it left may be half written), or the block's file was cut short. The bytes come
  // from another program: check them (SanitizeSharedBlock).
  [[nodiscard]] bool Read(SettingsBlock& out);
  // `block` into the mapping under the mutex, on the same terms. A mutex abandoned by its last
  // holder is taken over, and the write puts right whatever that holder left half written.
  [[nodiscard]] bool Write(const SettingsBlock& block);

private:
  // Takes the mutex: within kMutexWait, or at once while the previous wait timed out (a flood
  // of requests behind a stuck peer costs one wait, not one each). False (nothing held) when
  // it was not had; `abandoned` tells a take-over.
  bool Lock(const char* copy, bool* abandoned);

  std::unique_ptr<sys::NamedMutex> mutex_;
  std::unique_ptr<sys::SharedMapping> mapping_;
  std::atomic<bool> stalled_{false};  // the last wait timed out (window and job threads)
};

// Makes a block written by another program safe to use as the working block: a current profile
// outside 0..4 becomes `fallbackProfile`; every text field ends in a NUL within its field; an
// event count above 40 becomes 40 (as a profile file's is). Everything else passes unchanged:
// no other field is used as an index or a length.
void SanitizeSharedBlock(SettingsBlock& block, int fallbackProfile);

}  // namespace brennic
