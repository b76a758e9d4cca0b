/*
 * Offers the simulated mouse and receiver as HID devices over one shared state. Each SimDevice
 * passes its reports to Exchange, which runs the model under mutex_ and marks changes for saving.
 * A background thread, started by the first change, writes snapshots to the state file, so
 * exchanges do not wait for the disk. ReloadFromFile brings in outside edits. Two mutexes are
 * used: fileMutex_ covers the file and the text last seen in it, mutex_ the state and counters,
 * and where both are needed fileMutex_ is taken first.
 */
#include "sim/TxRxBackend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sim {

// The report length a HID descriptor with an 8-byte report (id included) declares.
constexpr std::uint16_t kFeatureReportLength = wire::txrx::kReportSize;

// A lock file of its own for each device lets the two be locked independently. Locking the state
// file itself would not work, since each save renames a new file into its place and the lock would
// stay with the old one.
std::string DeviceLockFile(const std::string& statePath, bool tx) { return statePath + (tx ? ".tx.lock" : ".rx.lock"); }

// Holds a reference to the backend, so it must be destroyed before the backend is.
class TxRxBackend::SimDevice final : public hid::Device {
public:
  // `lockFile` empty: the devices live in this backend's memory, where no other program
  // reaches them.
  SimDevice(TxRxBackend& backend, bool tx, std::string lockFile)
      : backend_(backend), tx_(tx), lockFile_(std::move(lockFile)) {}
  ~SimDevice() override {
    if (lockFd_ >= 0) ::close(lockFd_);
  }
  // A copy would share the lock descriptor and close it a second time.
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  bool SetFeature(std::span<const std::uint8_t> report) override {
    // Exchange takes a writable span because it serves both directions, so the caller's const
    // report is copied first.
    std::vector<std::uint8_t> copy(report.begin(), report.end());
    return backend_.Exchange(tx_, true, copy, error_);
  }
  bool GetFeature(std::span<std::uint8_t> report) override { return backend_.Exchange(tx_, false, report, error_); }
  const std::string& LastError() const override { return error_; }

  bool TryLock() override {
    if (lockFile_.empty()) return true;
    // Opened on the first attempt and kept through Unlock for later ones. Each SimDevice opens the
    // file itself, and flock ties the lock to that open, so two handles in one process also
    // exclude each other.
    if (lockFd_ < 0) lockFd_ = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
      error_ = "open(" + lockFile_ + "): " + std::strerror(errno);
      return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    error_ = std::string("flock: ") + std::strerror(errno);
    return false;
  }
  void Unlock() override {
    if (lockFd_ >= 0) (void)::flock(lockFd_, LOCK_UN);  // closing the file unlocks it anyway
  }

private:
  TxRxBackend& backend_;
  bool tx_;
  std::string error_;
  std::string lockFile_;
  int lockFd_ = -1;
};

TxRxBackend::TxRxBackend(const TxRxFirmware& firmware, TxRxState state)
    : firmware_(firmware), state_(std::move(state)) {}

// The flag is set under the mutex so the writer cannot miss it between testing its condition and
// going to sleep. The join then waits until pending changes have been through a save.
TxRxBackend::~TxRxBackend() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void TxRxBackend::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || changes_ != savedChanges_; });
    if (changes_ == savedChanges_) return;  // stopping with nothing left to write
    // Must be released before fileMutex_ is taken. ReloadFromFile holds fileMutex_ while it waits
    // for mutex_, so keeping this one could leave both threads waiting for each other.
    lock.unlock();
    std::string error;
    bool ok;
    std::uint64_t upTo;
    {
      // The snapshot is taken under the file lock, so a reload cannot slip in between it and
      // the write and be overwritten by an older state.
      std::lock_guard file(fileMutex_);
      lock.lock();
      // Remembers which change the snapshot covers. If change 6 comes in while 5 is being written,
      // savedChanges_ becomes 5 and the loop runs once more; several changes before a snapshot
      // share one write.
      upTo = changes_;
      const TxRxState snapshot = state_;
      lock.unlock();
      ok = SaveTxRxState(statePath_, snapshot, &error);
      // Lets ReloadFromFile recognise the backend's own save and not treat it as an outside edit.
      if (ok) lastFileText_ = FormatTxRxState(snapshot);
    }
    lock.lock();
    if (!ok) saveError_ = error;
    // Advances after a failed save too, so Flush and the destructor do not wait forever. The
    // failure is kept for SaveError, and the next change brings the next attempt.
    savedChanges_ = upTo;
    written_.notify_all();
  }
}

void TxRxBackend::Flush() {
  std::unique_lock lock(mutex_);
  written_.wait(lock, [&] { return changes_ == savedChanges_; });
}

std::unique_ptr<TxRxBackend> TxRxBackend::Open(const TxRxFirmware& firmware, const std::string& statePath,
                                               std::string* error) {
  auto state = LoadTxRxState(statePath, firmware.defaults, error);
  if (!state) return nullptr;
  auto backend = std::make_unique<TxRxBackend>(firmware, std::move(*state));
  backend->statePath_ = statePath;
  // The state is formatted again instead of keeping the raw file text, so edits to comments or
  // spacing alone do not count as a change on reload.
  backend->lastFileText_ = FormatTxRxState(backend->state_);
  return backend;
}

std::vector<hid::InterfaceInfo> TxRxBackend::Enumerate() {
  std::lock_guard lock(mutex_);
  std::vector<hid::InterfaceInfo> list;
  if (state_.tx.present) {
    list.push_back({kSimTxPath, firmware_.vendorId, firmware_.txProduct, state_.tx.release, kFeatureReportLength});
  }
  if (state_.rx.present) {
    list.push_back({kSimRxPath, firmware_.vendorId, firmware_.rxProduct, state_.rx.release, kFeatureReportLength});
  }
  return list;
}

hid::OpenResult TxRxBackend::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  const bool tx = path == kSimTxPath;
  if ((!tx && path != kSimRxPath) || !(tx ? state_.tx.present : state_.rx.present)) {
    return {nullptr, hid::OpenError::NotFound, "open: no simulated device at " + path};
  }
  std::string lockFile = statePath_.empty() ? std::string() : DeviceLockFile(statePath_, tx);
  return {std::make_unique<SimDevice>(*this, tx, std::move(lockFile)), hid::OpenError::None, {}};
}

bool TxRxBackend::Exchange(bool tx, bool set, std::span<std::uint8_t> report, std::string& error) {
  std::unique_lock lock(mutex_);
  TxRxModel& model = tx ? txModel_ : rxModel_;
  // Taken before the model runs, because the exchange itself can unplug a device. The error text
  // and the presence notice both need the earlier values.
  const bool txWas = state_.tx.present;
  const bool rxWas = state_.rx.present;
  const bool wasPresent = tx ? txWas : rxWas;
  bool changed = false;
  const bool ok = set ? model.SetFeature(report, changed) : model.GetFeature(report, changed);
  // Saved even when the exchange fails, since a refused report can still have changed the state.
  if (changed) SaveLocked();
  if (!ok) {
    const char* call = set ? "set-feature" : "get-feature";
    error = std::string(call) + (wasPresent ? ": refused by the simulated device" : ": device unplugged");
  }
  // NotifyIfPresenceChanged locks the same mutex, which cannot be locked twice by one thread.
  lock.unlock();
  NotifyIfPresenceChanged(txWas, rxWas);
  return ok;
}

void TxRxBackend::NotifyIfPresenceChanged(bool txWas, bool rxWas) {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    if (state_.tx.present == txWas && state_.rx.present == rxWas) return;
    // Copied under the lock but called after it is released, so the listener may call back into
    // the backend, for example to enumerate.
    listener = presenceListener_;
  }
  if (listener) listener();
}

void TxRxBackend::SetPresenceListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  presenceListener_ = std::move(listener);
}

// Returns true only when a different state was taken over. A file that cannot be loaded leaves the
// current state in place.
bool TxRxBackend::ReloadFromFile() {
  if (statePath_.empty()) return false;
  bool txWas = false;
  bool rxWas = false;
  {
    std::lock_guard file(fileMutex_);
    std::string error;
    auto loaded = LoadTxRxState(statePath_, firmware_.defaults, &error);
    if (!loaded) return false;
    const std::string text = FormatTxRxState(*loaded);
    if (text == lastFileText_) return false;
    std::lock_guard lock(mutex_);
    txWas = state_.tx.present;
    rxWas = state_.rx.present;
    state_ = std::move(*loaded);
    lastFileText_ = text;
  }
  NotifyIfPresenceChanged(txWas, rxWas);
  return true;
}

// The caller must hold mutex_, which guards the counter and the start of the thread. A backend
// without a state path saves nothing.
void TxRxBackend::SaveLocked() {
  if (statePath_.empty()) return;
  ++changes_;
  if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  wake_.notify_one();
}

TxRxState TxRxBackend::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void TxRxBackend::SetState(const TxRxState& state) {
  bool txWas;
  bool rxWas;
  {
    std::lock_guard lock(mutex_);
    txWas = state_.tx.present;
    rxWas = state_.rx.present;
    state_ = state;
    SaveLocked();
  }
  NotifyIfPresenceChanged(txWas, rxWas);
}

std::string TxRxBackend::SaveError() const {
  std::lock_guard lock(mutex_);
  return saveError_;
}

}  // namespace sim
