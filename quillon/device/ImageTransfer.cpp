/*
 * Moves whole parameter images word by word and runs the write paths around those transfers. A
 * path locks the present devices first, then sets the busy flag, brings the images up to date, and
 * writes the mouse before the receiver. Each image write is read back before its marker is set, so
 * a marker stands for a write that passed its comparison. ApplyPath and OkPath drop the locks
 * before showing the outcome and lock the mouse again for a closing commit; FactoryResetPath keeps
 * one lock throughout.
 */
#include "quillon/device/ImageTransfer.h"

#include "quillon/device/DeviceLock.h"

namespace device {
namespace {

constexpr int kTxReadBackFirst = 9;
constexpr int kTxReadBackLast = 63;
// Narrower than the range written: the receiver's words 31 and 63 are sent but not compared.
constexpr int kRxReadBackFirst = 32;
constexpr int kRxReadBackLast = 62;

// Steps 2 to 5 of Apply, shared with OK: collect and write each present device, then the
// system settings.
PathResult WriteDevices(TransferState& s, WindowParts& w) {
  PathResult result;
  if (s.txPresent) {
    w.steps.CollectTx(s.tx);
    // WriteTxImage puts the marker back only after its read-back, so a failed write leaves s.tx
    // without one.
    s.tx[kTxMarkerWord] = 0;
    result.tx = WriteTxImage(s.link, s.txHandle, s.tx, s.reconfigure, w.progress);
  }
  // A failed mouse write does not stop the receiver's; the two results stay separate.
  if (s.rxPresent) {
    w.steps.CollectRx(s.rx);
    result.rx = WriteRxImage(s.link, s.rxHandle, s.rx, w.progress);
  }
  // Runs even when a write failed, but not when no device is present.
  if (s.txPresent || s.rxPresent) w.system.SystemToWindows();
  return result;
}

// The devices the path writes, held against other programs.
std::optional<DeviceLock> HoldPresentDevices(const TransferState& s) {
  // Stands in for an absent device, since Acquire skips invalid handles. With no device present
  // the lock holds nothing but still counts as acquired: the path runs on, and success() is false
  // for want of a result.
  static const DeviceHandle kNone;
  return DeviceLock::Acquire({s.txPresent ? &s.txHandle : &kNone, s.rxPresent ? &s.rxHandle : &kNone}, s.link.Clock());
}

// The paths return through here before they set s.busy or change an image, so there is nothing to
// undo.
PathResult Busy(WindowParts& w) {
  w.outcome.ShowDeviceBusy();
  PathResult result;
  result.busy = true;
  return result;
}

}  // namespace

ReadResult ReadImageWords(DeviceLink& link, const DeviceHandle& handle, DeviceKind kind, Image& image) {
  const bool checkEcho = kind == DeviceKind::Mouse;
  ReadResult result;
  for (int address = 0; address <= kLastDeviceWord; ++address) {
    // TryReadWord, not ReadWord, so that a stored 0xFFFF is not counted as a failure.
    // firstFailedWord keeps the earliest failure, while lastError is overwritten by later ones.
    const auto word = link.TryReadWord(handle, checkEcho, static_cast<std::uint8_t>(address));
    image[address] = word.value_or(0xFFFF);
    if (word) continue;
    ++result.failedWords;
    if (result.firstFailedWord < 0) result.firstFailedWord = address;
    result.lastError = handle.IsValid() ? handle.Device()->LastError() : "device not present";
  }
  return result;
}

bool ReadImage(DeviceLink& link, const DeviceHandle& handle, DeviceKind kind, Image& image, ImageSteps& steps) {
  // The failure count is dropped here: failed words stand as 0xFFFF and the validity test decides.
  // The test must precede the fill, because it may replace the image the pages are to show.
  ReadImageWords(link, handle, kind, image);
  if (kind == DeviceKind::Mouse) {
    const bool defaults = ApplyTxValidityTest(image);
    steps.FillFromTx(image);
    return defaults;
  }
  const bool defaults = ApplyRxValidityTest(image);
  steps.FillFromRx(image);
  return defaults;
}

WriteResult WriteTxImage(DeviceLink& link, const DeviceHandle& handle, Image& image, bool& reconfigure,
                         ProgressView& progress) {
  using Failure = WriteResult::Failure;
  if (!handle.IsValid()) return {Failure::InvalidHandle, kTxFirstWrittenWord};
  // Words 9 to 63 are 55 writes; at 40 ms each, about 2.2 s pass before the read-back starts if no
  // attempt fails.
  for (int address = kTxFirstWrittenWord; address <= kLastDeviceWord; ++address) {
    if (!link.WriteWord(handle, static_cast<std::uint8_t>(address), image[address], kTxWordExtraWaitMs)) {
      return {Failure::WordWrite, address};
    }
  }
  progress.SetProgress(kProgressTxWritten);
  for (int address = kTxReadBackFirst; address <= kTxReadBackLast; ++address) {
    if (link.ReadWord(handle, true, static_cast<std::uint8_t>(address)) != image[address]) {
      return {Failure::ReadBack, address};
    }
  }
  progress.SetProgress(kProgressTxVerified);
  // The host's copy gets the marker even if the device write below fails.
  image[kTxMarkerWord] = kTxMarker;
  // A lost marker only makes the next read take the defaults; it is not reported.
  (void)link.WriteWord(handle, kTxMarkerWord, kTxMarker);
  if (reconfigure) {
    (void)link.SendFullCommit(handle);  // a lost commit is sent again by the next write
  } else {
    (void)link.SendPlainCommit(handle);  // as above
  }
  // Reached only after a good read-back; the early returns leave a full commit pending.
  reconfigure = false;
  return {};
}

WriteResult WriteRxImage(DeviceLink& link, const DeviceHandle& handle, Image& image, ProgressView& progress) {
  using Failure = WriteResult::Failure;
  // Cleared before the handle check, so the caller's image loses its marker even if nothing is
  // sent. Word 31 is also the first one written: a write that breaks off later leaves the device
  // without a marker, and the next read takes the defaults.
  image[kRxMarkerWord] = 0;
  if (!handle.IsValid()) return {Failure::InvalidHandle, kRxFirstWrittenWord};
  for (int address = kRxFirstWrittenWord; address <= kLastDeviceWord; ++address) {
    if (!link.WriteWord(handle, static_cast<std::uint8_t>(address), image[address])) {
      return {Failure::WordWrite, address};
    }
  }
  progress.SetProgress(kProgressRxWritten);
  for (int address = kRxReadBackFirst; address <= kRxReadBackLast; ++address) {
    if (link.ReadWord(handle, false, static_cast<std::uint8_t>(address)) != image[address]) {
      return {Failure::ReadBack, address};
    }
  }
  progress.SetProgress(kProgressRxVerified);
  image[kRxMarkerWord] = kRxMarker;
  (void)link.WriteWord(handle, kRxMarkerWord, kRxMarker);  // a lost marker is not reported
  return {};
}

PathResult ApplyPath(TransferState& s, WindowParts& w) {
  PathResult result;
  {
    std::optional<DeviceLock> held = HoldPresentDevices(s);
    if (!held) return Busy(w);
    s.busy = true;
    w.progress.SetProgress(kProgressApplyStart);
    w.progress.ShowProgress(true);
    result = WriteDevices(s, w);
    w.progress.SetProgress(kProgressDone);
    s.link.Clock().SleepMs(kApplyEndPauseMs);
    w.progress.ShowProgress(false);
  }
  w.outcome.ShowWriteOutcome(result.success());
  // Still set: the mouse write failed or did not run; the commit on an absent mouse sends
  // nothing. A mouse that another program took meanwhile goes without it.
  if (std::optional<DeviceLock> held = DeviceLock::Acquire({&s.txHandle}, s.link.Clock())) {
    // After a good mouse write the flag is already clear, so a plain commit follows the one
    // WriteTxImage sent.
    if (s.reconfigure) {
      (void)s.link.SendFullCommit(s.txHandle);  // as above
    } else if (s.txPresent) {
      (void)s.link.SendPlainCommit(s.txHandle);  // as above
    }
  }
  // Cleared even if the commit was skipped or failed. s.busy ends here and not with the first
  // lock, so the battery poll also rests while the outcome is shown.
  s.reconfigure = false;
  s.busy = false;
  return result;
}

PathResult OkPath(TransferState& s, WindowParts& w) {
  PathResult result;
  {
    std::optional<DeviceLock> held = HoldPresentDevices(s);
    if (!held) return Busy(w);
    s.busy = true;
    w.progress.SetProgress(kProgressOkStart);
    w.progress.ShowProgress(true);
    result = WriteDevices(s, w);
    w.progress.SetProgress(kProgressDone);
    w.progress.ShowProgress(false);
  }
  w.outcome.ShowWriteOutcome(result.success());
  // Unlike ApplyPath, this path leaves s.busy set on return and does not touch s.reconfigure
  // itself.
  if (s.txPresent) {
    if (std::optional<DeviceLock> held = DeviceLock::Acquire({&s.txHandle}, s.link.Clock())) {
      (void)s.link.SendPlainCommit(s.txHandle);  // as above
    }
  }
  return result;
}

PathResult FactoryResetPath(TransferState& s, WindowParts& w) {
  // Held until return, the end pause included, as no outcome message comes between.
  std::optional<DeviceLock> held = HoldPresentDevices(s);
  if (!held) return Busy(w);
  PathResult result;
  w.progress.SetProgress(kProgressResetStart);
  w.progress.ShowProgress(true);
  // Makes the mouse write end with the full commit. Success clears the flag; with no mouse or a
  // failed write it stays set for the next mouse write.
  s.reconfigure = true;
  s.busy = true;
  if (s.txPresent) {
    CopyDefaults(s.tx, DefaultTxImage());
    result.tx = WriteTxImage(s.link, s.txHandle, s.tx, s.reconfigure, w.progress);
    // The pages show the defaults whether or not the write succeeded.
    w.steps.FillFromTx(s.tx);
  }
  if (s.rxPresent) {
    CopyDefaults(s.rx, DefaultRxImage());
    result.rx = WriteRxImage(s.link, s.rxHandle, s.rx, w.progress);
    w.steps.FillFromResetRx(s.rx);
  }
  // Runs even with no device present, unlike SystemToWindows in WriteDevices.
  w.system.SystemDefaults();
  s.busy = false;
  w.progress.SetProgress(kProgressDone);
  s.link.Clock().SleepMs(kResetEndPauseMs);
  w.progress.ShowProgress(false);
  return result;
}

}  // namespace device
