#include "quillon/device/ImageTransfer.h"

#include "quillon/device/DeviceLock.h"

namespace device {
namespace {

constexpr int kTxReadBackFirst = 9;
constexpr int kTxReadBackLast = 63;
// Narrower than the range written: the receiver's words 31 and 63 are sent but not compared.
constexpr int kRxReadBackFirst = 32;
constexpr int kRxReadBackLast = 62;

// Steps 2 to 5 of Apply, shared with OK: write the collected image of each present device,
// then the system settings.
PathResult WriteDevices(const PathDevices& d, WriteSnapshot& s, PathView& view) {
  PathResult result;
  if (d.txPresent) {
    s.tx = s.collectedTx;
    s.tx[kTxMarkerWord] = 0;
    result.tx = WriteTxImage(d.link, d.txHandle, s.tx, s.reconfigure, view);
  }
  if (d.rxPresent) {
    s.rx = s.collectedRx;
    result.rx = WriteRxImage(d.link, d.rxHandle, s.rx, view);
  }
  if (d.txPresent || d.rxPresent) view.SystemToWindows();
  return result;
}

// The devices the path writes, held against other programs.
std::optional<DeviceLock> HoldPresentDevices(const PathDevices& d) {
  static const DeviceHandle kNone;
  return DeviceLock::Acquire({d.txPresent ? &d.txHandle : &kNone, d.rxPresent ? &d.rxHandle : &kNone}, d.link.Clock());
}

// What the caller keeps of the snapshot the path worked on.
PathResult Kept(PathResult result, const WriteSnapshot& s) {
  result.txImage = s.tx;
  result.rxImage = s.rx;
  result.reconfigure = s.reconfigure;
  return result;
}

PathResult Busy(const WriteSnapshot& s, PathView& view) {
  view.ShowDeviceBusy();
  PathResult result;
  result.busy = true;
  return Kept(result, s);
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
                         PathView& progress) {
  using Failure = WriteResult::Failure;
  if (!handle.IsValid()) return {Failure::InvalidHandle, kTxFirstWrittenWord};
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
  image[kTxMarkerWord] = kTxMarker;
  // A lost marker only makes the next read take the defaults; it is not reported.
  (void)link.WriteWord(handle, kTxMarkerWord, kTxMarker);
  // A lost commit is sent again by the next write.
  if (reconfigure) {
    (void)link.SendFullCommit(handle);
  } else {
    (void)link.SendPlainCommit(handle);
  }
  reconfigure = false;
  return {};
}

WriteResult WriteRxImage(DeviceLink& link, const DeviceHandle& handle, Image& image, PathView& progress) {
  using Failure = WriteResult::Failure;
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

PathResult ApplyPath(const PathDevices& d, WriteSnapshot s, PathView& view) {
  PathResult result;
  {
    std::optional<DeviceLock> held = HoldPresentDevices(d);
    if (!held) return Busy(s, view);
    view.SetBusy(true);
    view.SetProgress(kProgressApplyStart);
    view.ShowProgress(true);
    result = WriteDevices(d, s, view);
    view.SetProgress(kProgressDone);
    d.link.Clock().SleepMs(kApplyEndPauseMs);
    view.ShowProgress(false);
  }
  view.ShowWriteOutcome(result.success());
  // Still set: the mouse write failed or did not run; the commit on an absent mouse sends
  // nothing. A mouse that another program took meanwhile goes without it.
  if (std::optional<DeviceLock> held = DeviceLock::Acquire({&d.txHandle}, d.link.Clock())) {
    // A lost commit is sent again by the next write, here and below.
    if (s.reconfigure) {
      (void)d.link.SendFullCommit(d.txHandle);
    } else if (d.txPresent) {
      (void)d.link.SendPlainCommit(d.txHandle);
    }
  }
  s.reconfigure = false;
  view.SetBusy(false);
  return Kept(result, s);
}

PathResult OkPath(const PathDevices& d, WriteSnapshot s, PathView& view) {
  PathResult result;
  {
    std::optional<DeviceLock> held = HoldPresentDevices(d);
    if (!held) return Busy(s, view);
    view.SetBusy(true);
    view.SetProgress(kProgressOkStart);
    view.ShowProgress(true);
    result = WriteDevices(d, s, view);
    view.SetProgress(kProgressDone);
    view.ShowProgress(false);
  }
  view.ShowWriteOutcome(result.success());
  if (d.txPresent) {
    if (std::optional<DeviceLock> held = DeviceLock::Acquire({&d.txHandle}, d.link.Clock())) {
      (void)d.link.SendPlainCommit(d.txHandle);  // a lost commit is sent again by the next write
    }
  }
  // The busy flag stays set: the window closes.
  return Kept(result, s);
}

PathResult FactoryResetPath(const PathDevices& d, WriteSnapshot s, PathView& view) {
  std::optional<DeviceLock> held = HoldPresentDevices(d);
  if (!held) return Busy(s, view);
  PathResult result;
  view.SetProgress(kProgressResetStart);
  view.ShowProgress(true);
  s.reconfigure = true;
  view.SetBusy(true);
  if (d.txPresent) {
    CopyDefaults(s.tx, DefaultTxImage());
    result.tx = WriteTxImage(d.link, d.txHandle, s.tx, s.reconfigure, view);
    view.ShowResetImage(DeviceKind::Mouse, s.tx);
  }
  if (d.rxPresent) {
    CopyDefaults(s.rx, DefaultRxImage());
    result.rx = WriteRxImage(d.link, d.rxHandle, s.rx, view);
    view.ShowResetImage(DeviceKind::Receiver, s.rx);
  }
  view.SystemDefaults();
  view.SetBusy(false);
  view.SetProgress(kProgressDone);
  d.link.Clock().SleepMs(kResetEndPauseMs);
  view.ShowProgress(false);
  return Kept(result, s);
}

}  // namespace device
