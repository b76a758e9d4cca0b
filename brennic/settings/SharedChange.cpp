/*
 * Reads or changes the shared settings block within one hold of the settings mutex. Both entry
 * points fill a Hold through Take and copy the block out with ReadHeld; a change is then made on
 * that private copy and written back before the Hold goes out of scope. Every early return
 * releases the mutex through the Hold's destructor.
 */
#include "brennic/settings/SharedChange.h"

#include <cstring>
#include <memory>

#include "brennic/common/MonitorMessages.h"
#include "brennic/settings/SettingLines.h"
#include "brennic/settings/SharedSettings.h"
#include "platform/sys/NamedObject.h"

namespace brennic {

namespace {

// A view, not a copy: reading into it fills the block itself.
std::span<std::uint8_t> BytesOf(SettingsBlock& block) {
  return {reinterpret_cast<std::uint8_t*>(&block), sizeof block};
}

// The mutex and the mapping while the mutex is held; the result that says why not otherwise.
struct Hold {
  // Set only once the wait has succeeded, so a non-null pointer means held and the destructor
  // never releases a mutex it did not get.
  std::unique_ptr<sys::NamedMutex> mutex;
  std::unique_ptr<sys::SharedMapping> mapping;
  ~Hold() {
    if (mutex) (void)mutex->Release();  // held: it cannot fail
  }
};

SharedResult Take(Hold& hold, std::chrono::milliseconds wait) {
  std::string error;
  bool existed = false;
  auto mutex = sys::NamedMutex::Create(kSettingsMutexName, &existed, &error);
  if (!mutex) return {SharedOutcome::kFailed, "settings mutex: " + error};
  // An abandoned mutex is taken over: the write below puts right what its holder left.
  switch (mutex->Wait(wait)) {
    case sys::NamedMutex::WaitResult::kTimeout:
      return {SharedOutcome::kBusy, "busy: another program holds the settings"};
    case sys::NamedMutex::WaitResult::kFailed: return {SharedOutcome::kFailed, "the settings mutex cannot be held"};
    default: break;
  }
  hold.mutex = std::move(mutex);
  // If this fails the mutex is already in `hold`, which releases it when the caller returns.
  hold.mapping = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), &existed, &error);
  if (!hold.mapping) return {SharedOutcome::kFailed, "shared settings: " + error};
  return {SharedOutcome::kDone, {}};
}

SharedResult ReadHeld(Hold& hold, SettingsBlock& out) {
  std::string problem;
  if (!hold.mapping->Read(BytesOf(out), &problem)) {
    return {SharedOutcome::kFailed, "the shared settings cannot be read" + (problem.empty() ? "" : ": " + problem)};
  }
  SanitizeSharedBlock(out, 0);
  return {SharedOutcome::kDone, {}};
}

}  // namespace

SharedResult ReadSharedBlock(SettingsBlock& out, std::chrono::milliseconds wait) {
  Hold hold;
  if (SharedResult taken = Take(hold, wait); taken.outcome != SharedOutcome::kDone) return taken;
  return ReadHeld(hold, out);
}

SharedResult ChangeSharedBlock(const BlockChange& change, std::chrono::milliseconds wait) {
  Hold hold;
  if (SharedResult taken = Take(hold, wait); taken.outcome != SharedOutcome::kDone) return taken;
  auto block = std::make_unique<SettingsBlock>();
  if (SharedResult read = ReadHeld(hold, *block); read.outcome != SharedOutcome::kDone) return read;
  // Copied after the sanitising, so repairs made there do not count as a change by themselves, but
  // they are written along with a real one.
  const auto before = std::make_unique<SettingsBlock>(*block);
  // Runs with the mutex held, so other programs wait as long as it takes. A refusal just drops the
  // private copy.
  if (auto problem = change(*block)) return {SharedOutcome::kRefused, *problem};
  MarkChanges(*before, *block);
  if (std::memcmp(before.get(), block.get(), sizeof *block) == 0) return {SharedOutcome::kUnchanged, {}};
  std::string problem;
  if (!hold.mapping->Write(BytesOf(*block), &problem)) {
    return {SharedOutcome::kFailed, "the shared settings cannot be written" + (problem.empty() ? "" : ": " + problem)};
  }
  return {SharedOutcome::kDone, {}};
}

}  // namespace brennic
