#pragma once
// The simulated HID backend: the mouse and its receiver as TxRxModels behind the same
// interface as hidraw. With a state file, the file is read at start and written back after
// every change, so a second program (or a test) can plan faults and inspect the words.
// The writing is done by a thread of the backend: a busy disk must not slow the simulated
// devices down (their pacing is what the protocol timing runs measure). Changes that come
// faster than the disk are written together; the latest state is always written, and the
// destructor (or Flush) waits until it is on disk. The backend outlives the devices it opens.

#include "platform/hid/HidAccess.h"
#include "sim/StateFile.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sim {

struct TxRxFirmware {
  std::uint16_t vendorId = 0;
  std::uint16_t txProduct = 0;
  std::uint16_t rxProduct = 0;
  TxRxDefaults defaults;
};

inline constexpr const char* kSimTxPath = "sim:tx";
inline constexpr const char* kSimRxPath = "sim:rx";

// The lock file of a simulated device kept in `statePath`: STATE.tx.lock or STATE.rx.lock.
// Every program that drives the device holds an exclusive flock on it for a whole sequence of
// reports, as on the hidraw node of a real device (hid::Device::TryLock).
std::string DeviceLockFile(const std::string& statePath, bool tx);

class TxRxBackend final : public hid::Backend {
public:
  // A backend whose state lives only in memory.
  TxRxBackend(const TxRxFirmware& firmware, TxRxState state);
  ~TxRxBackend() override;
  TxRxBackend(const TxRxBackend&) = delete;
  TxRxBackend& operator=(const TxRxBackend&) = delete;
  // Loads `statePath` (a missing file is the default state); none with `error` set when the
  // file is not a state file.
  static std::unique_ptr<TxRxBackend> Open(const TxRxFirmware& firmware, const std::string& statePath,
                                           std::string* error);

  std::vector<hid::InterfaceInfo> Enumerate() override;
  hid::OpenResult Open(const std::string& path) override;

  TxRxState State() const;
  // Replaces the state (a test changing plans between steps); written to the file too.
  void SetState(const TxRxState& state);
  // Waits until the state file holds the latest state.
  void Flush();
  // The last failure to write the state file, if any (after a Flush, complete).
  std::string SaveError() const;

  // Takes the state file again when another program changed it since this backend last
  // wrote or read it (a file that is not a state file is left alone). True when it did.
  bool ReloadFromFile();
  // Called whenever a device is plugged or unplugged: by a reload, by SetState, or by an
  // unplug the state planned. Runs on the thread that made the change, outside the
  // backend's lock, so it may call back into the backend.
  void SetPresenceListener(std::function<void()> listener);

private:
  class SimDevice;
  bool Exchange(bool tx, bool set, std::span<std::uint8_t> report, std::string& error);
  void NotifyIfPresenceChanged(bool txWas, bool rxWas);
  void SaveLocked();
  void WriterLoop();

  TxRxFirmware firmware_;
  std::string statePath_;  // empty: memory only
  mutable std::mutex mutex_;
  TxRxState state_;
  TxRxModel txModel_{state_.tx};
  TxRxModel rxModel_{state_.rx};
  std::string saveError_;
  std::function<void()> presenceListener_;
  // Held while the file is written or compared, so a reload never mistakes a save of this
  // backend for another program's change. lastFileText_ is what the file holds as far as
  // this backend knows.
  std::mutex fileMutex_;
  std::string lastFileText_;
  // The writer: changes_ counts changes, savedChanges_ those on disk.
  std::condition_variable wake_;
  std::condition_variable written_;
  std::uint64_t changes_ = 0;
  std::uint64_t savedChanges_ = 0;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace sim
