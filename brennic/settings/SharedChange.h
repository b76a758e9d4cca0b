#pragma once
// The configuration tool's side of the shared settings block, for every program that changes
// the mouse through the running monitor (brennicctl, a settings window): the block is read,
// changed and written back in one hold of the settings mutex, so a change another program makes
// at the same moment lands before or after this one and neither is lost; the change flags of
// what the change altered are set (MarkChanges). The caller then posts UM_APPLY_ALL_SETTING
// (1224) to the monitor's window, which writes what is flagged.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "brennic/settings/SettingsBlock.h"

namespace brennic {

enum class SharedOutcome {
  kDone,       // read; or changed and written
  kUnchanged,  // the change altered nothing: nothing was written
  kRefused,    // the change said why not: nothing was written
  kBusy,       // another program held the mutex for the whole wait
  kFailed,     // the mutex or the mapping could not be had
};

struct SharedResult {
  SharedOutcome outcome = SharedOutcome::kFailed;
  std::string problem;  // why, for every outcome but kDone and kUnchanged
};

// What the block holds, checked (SanitizeSharedBlock, a current profile out of range read as 0).
SharedResult ReadSharedBlock(SettingsBlock& out, std::chrono::milliseconds wait);

// A change to what the block holds: none when made, or why it cannot be.
using BlockChange = std::function<std::optional<std::string>(SettingsBlock&)>;
SharedResult ChangeSharedBlock(const BlockChange& change, std::chrono::milliseconds wait);

}  // namespace brennic
