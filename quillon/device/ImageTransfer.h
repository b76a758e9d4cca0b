#pragma once
// Moving the parameter images between the host and the devices: reading a whole image,
// writing a range with read-back and the validity marker, and the three write paths the
// user starts (OK, Apply, factory reset). A path takes its snapshot by value, shows its
// progress through one PathView and returns what the caller keeps, so it runs the same in the
// window, in quillonctl and in tests.

#include "platform/sys/MessageCatalog.h"
#include "quillon/device/DeviceLink.h"
#include "quillon/device/ParameterImage.h"

#include <optional>
#include <string>

namespace device {

// The pages' steps: a collect step brings an image up to date from the pages' values, a fill
// step shows an image on them. The window's pages take them for a read, an image file and the
// snapshot a write path starts from.
class ImageSteps {
public:
  virtual ~ImageSteps() = default;
  virtual void CollectTx(Image& tx) = 0;
  virtual void FillFromTx(const Image& tx) = 0;
  virtual void CollectRx(Image& rx) = 0;
  virtual void FillFromRx(const Image& rx) = 0;
  // The fill after a factory reset: a string the image no longer holds (header 0) empties its
  // box, where FillFromRx would keep the old text there for the next Apply to write back.
  virtual void FillFromResetRx(const Image& rx) = 0;
};

// What a write path shows and asks while it runs: the progress bar (range 0..100), the busy
// flag, the outcome and device-busy messages, the system page's pointer settings, and the
// images the factory reset wrote. The window's view posts each call to its thread in the
// order given; the two messages wait for the user's answer.
class PathView {
public:
  virtual ~PathView() = default;
  virtual void ShowProgress(bool visible) = 0;
  // Sets the position and repaints the window.
  virtual void SetProgress(int percent) = 0;
  // Set while a path writes; the battery poll stands still meanwhile.
  virtual void SetBusy(bool busy) = 0;
  // The outcome of OK and Apply.
  virtual void ShowWriteOutcome(bool success) = 0;
  // Another program holds a device the path wanted (OK, Apply and the factory reset).
  virtual void ShowDeviceBusy() = 0;
  virtual void SystemToWindows() = 0;
  virtual void SystemDefaults() = 0;
  // The factory reset, as soon as a device has its defaults: the pages show them (for the
  // receiver a text the image no longer holds empties its box, see FillFromResetRx).
  virtual void ShowResetImage(DeviceKind kind, const Image& image) = 0;
};

// Texts of the outcome message (caption kOutcomeCaption).
inline constexpr const char* kOutcomeCaption = N_("标题");
inline constexpr const char* kWriteSucceededText = N_("成功写入设备!");
inline constexpr const char* kWriteFailedText = N_("写入设备失败!");
// Another program holds a device (caption kBusyCaption, warning icon).
inline constexpr const char* kBusyCaption = N_("警告");
inline constexpr const char* kDeviceBusyText = N_("设备忙,请稍后再试!");

constexpr int kProgressOkStart = 5;
constexpr int kProgressApplyStart = 0;
constexpr int kProgressResetStart = 10;
constexpr int kProgressTxWritten = 25;
constexpr int kProgressTxVerified = 50;
constexpr int kProgressRxWritten = 75;
constexpr int kProgressRxVerified = 100;
constexpr int kProgressDone = 100;
constexpr int kApplyEndPauseMs = 500;
constexpr int kResetEndPauseMs = 200;

struct WriteResult {
  enum class Failure { None, InvalidHandle, WordWrite, ReadBack };
  Failure failure = Failure::None;
  int word = -1;  // the word that failed
  bool ok() const { return failure == Failure::None; }
};

// The devices a write path reaches: the link, both handles and which of them are present.
struct PathDevices {
  DeviceLink& link;
  const DeviceHandle& txHandle;
  const DeviceHandle& rxHandle;
  bool txPresent;
  bool rxPresent;
};

// What a write path starts from, taken by its caller before the path runs (the window takes
// it on its own thread): the images as they are held, the same with the pages' values
// collected into them, and the reconfigure flag (the next mouse write ends with the full
// commit).
struct WriteSnapshot {
  Image tx{};
  Image rx{};
  Image collectedTx{};
  Image collectedRx{};
  bool reconfigure = false;
};

// What a whole-image read met: the window takes a failed word as 0xFFFF (and so, usually, the
// defaults), a command-line tool says how many words failed and why.
struct ReadResult {
  int failedWords = 0;
  int firstFailedWord = -1;
  std::string lastError;  // the failing system call of the last failed word, when one failed
  bool ok() const { return failedWords == 0; }
};

// Words 0..63 as the device holds them; a failed read leaves 0xFFFF in its word.
ReadResult ReadImageWords(DeviceLink& link, const DeviceHandle& handle, DeviceKind kind, Image& image);
// The read sequence: the words, the validity test (defaults when the marker is missing),
// then the fill step. True when the defaults were taken.
bool ReadImage(DeviceLink& link, const DeviceHandle& handle, DeviceKind kind, Image& image, ImageSteps& steps);

// Writes words 9..63 at 40 ms, reads them back, sets the marker, then the full commit when
// `reconfigure` is set (which it clears) and the plain commit otherwise. Stops at the first
// failure: no marker and no commit follow, and `reconfigure` stays as it was. Only the
// progress of `view` is used.
[[nodiscard]] WriteResult WriteTxImage(DeviceLink& link, const DeviceHandle& handle, Image& image, bool& reconfigure,
                                       PathView& view);
// Writes words 31..63 at 30 ms with word 31 = 0, reads back 32..62, then sets the marker.
[[nodiscard]] WriteResult WriteRxImage(DeviceLink& link, const DeviceHandle& handle, Image& image, PathView& view);

struct PathResult {
  std::optional<WriteResult> tx;  // none: the device was not present
  std::optional<WriteResult> rx;
  bool busy = false;  // another program held a device: nothing was sent, nothing changed
  // What the caller holds afterwards: each image as the path left it (a present device's as
  // written, with its marker; an absent one's as it was) and the reconfigure flag. When busy,
  // the snapshot's.
  Image txImage{};
  Image rxImage{};
  bool reconfigure = false;
  bool success() const { return !busy && (tx || rx) && (!tx || tx->ok()) && (!rx || rx->ok()); }
};

// Each path holds the present devices (DeviceLock) for its writes and lets go before it
// waits for the user's answer to its message. When another program keeps a device busy, the
// path shows ShowDeviceBusy and changes nothing. Apply and OK write the collected image of
// each device present; the factory reset gives the held images the defaults.
[[nodiscard]] PathResult ApplyPath(const PathDevices& devices, WriteSnapshot snapshot, PathView& view);
// The caller closes the main window afterwards, as Cancel does, unless the devices were busy.
[[nodiscard]] PathResult OkPath(const PathDevices& devices, WriteSnapshot snapshot, PathView& view);
[[nodiscard]] PathResult FactoryResetPath(const PathDevices& devices, WriteSnapshot snapshot, PathView& view);

}  // namespace device
