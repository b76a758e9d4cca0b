#pragma once
// The control channel of a running simulated five-profile mouse: a FIFO beside its state file
// (state path + ".ctl", mode 0600, owned by the user) that the process running the mouse reads
// and `hidlink-sim` writes. One command per line, at most kMaxControlLine bytes:
//   plug | unplug                the mouse is connected / removed
//   event CLASS VALUE            the mouse reports a device event (numbers 0..0xFFFF,
//                                decimal or 0x-prefixed hex)
//   press N | release N          button N (1..15): event 0x4000 with value N / 0x100 | N
//   profile N                    the mouse switches itself to profile N (1..5): it changes
//                                its current profile and reports event 0x3000 N
//   report HEX                   the mouse sends these bytes as one input report, whatever
//                                they are (1..kMaxRawReport bytes, two hex digits each)
//   status done | busy N | fail  how status polls answer after the following writes
// A line that does not parse is ignored by the reader.
// The mouse reports events as the real one does: as input reports (wire/FiveProfileEvents.h),
// which the reading side decodes like those of the real mouse. An event of a class the mouse
// does not have is sent all the same, for the reader to refuse.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/FiveProfileEvents.h"

namespace sim {

class FiveProfileMouse;

inline constexpr std::size_t kMaxControlLine = 64;
// What fits on a control line after "report ".
inline constexpr std::size_t kMaxRawReport = 28;

struct ControlCommand {
  enum class Kind { Plug, Unplug, Event, Profile, Report, StatusDone, StatusBusy, StatusFail };
  Kind kind = Kind::Plug;
  std::uint32_t a = 0;                // event class, profile 1..5 or busy polls
  std::uint32_t b = 0;                // event value
  std::vector<std::uint8_t> bytes{};  // the input report of Report
  bool operator==(const ControlCommand&) const = default;
};

// The command that makes the mouse report `event`.
ControlCommand EventCommand(const wire::five::DeviceEvent& event);

// Parses one command from its words (the arguments of `hidlink-sim`, or a line split at
// blanks); press and release become events.
std::optional<ControlCommand> ParseControlWords(const std::vector<std::string_view>& words);
std::optional<ControlCommand> ParseControlLine(std::string_view line);
// The line that ParseControlLine reads back as `command`, newline included.
std::string FormatControlLine(const ControlCommand& command);

// What a command does to the mouse and what the mouse reports.
struct ControlOutcome {
  enum class Report { None, Connected, Removed, Input };
  Report report = Report::None;
  std::vector<std::uint8_t> input;  // the input report the mouse sends (Report::Input)
  bool changedState = false;        // the state file needs saving
};
// Applies `command` to `mouse`. Presence is reported only when it changes; input reports only
// while the mouse is plugged (an unplugged mouse reports nothing).
ControlOutcome ApplyControl(FiveProfileMouse& mouse, const ControlCommand& command);

std::string ControlPathFor(const std::string& statePath);

// The reading end, owned by the process that runs the mouse. Creates the FIFO (replacing a
// stale FIFO of the same user; refusing anything else at the path) and removes it on
// destruction.
class ControlReader {
public:
  static std::optional<ControlReader> Create(const std::string& fifoPath, std::string* error);
  ControlReader(ControlReader&& other) noexcept;
  ControlReader& operator=(ControlReader&& other) noexcept;
  ~ControlReader();

  // Non-blocking; poll it for POLLIN.
  int Fd() const { return fd_; }
  // Reads what is there and returns the commands of the complete lines; an over-long or
  // unparsable line is skipped.
  std::vector<ControlCommand> ReadAvailable();

private:
  ControlReader(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
  std::string pending_;
  bool discarding_ = false;
};

enum class SendResult { Sent, NoReader, Failed };
// Writes one command line to the FIFO at `fifoPath` without blocking. NoReader: no process
// runs the mouse (no FIFO, or nobody has it open).
SendResult SendControl(const std::string& fifoPath, const ControlCommand& command, std::string* error);

}  // namespace sim
