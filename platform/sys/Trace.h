#pragma once
// The diagnostics and traces of one program or library. A diagnostic is one line on stderr,
// always, starting with the channel's name ("brennic: ..."). Traces (progress texts, every
// device report in hex) are off unless the channel's environment variable is set to a value
// other than "" and "0" (BRENNIC_TRACE=1); they go to stderr too, or to the stream a program
// chose (a tool's --trace).
//
// A channel is read by every thread of its program: its switch is an atomic, read from the
// environment at the first trace and again on ReadSwitch (a library that follows the
// environment it is opened in).

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/sys/Hex.h"

namespace sys {

class TraceChannel {
public:
  // `name` starts every line; `variable` switches the traces (null: only SetOutput does).
  TraceChannel(std::string name, const char* variable) : name_(std::move(name)), variable_(variable) {}
  TraceChannel(const TraceChannel&) = delete;
  TraceChannel& operator=(const TraceChannel&) = delete;

  void ReadSwitch() { Refresh(); }
  bool On() const;
  // Traces on, written to `out` instead of stderr (null: stderr, and the switch decides again).
  void SetOutput(std::ostream* out);

  // "NAME: TEXT", always.
  void Diagnostic(std::string_view text) const;
  // "NAME: TEXT" when on.
  void Line(std::string_view text) const;
  // "NAME: WHAT BYTES" when on, the bytes in hex as `letters` says, a blank between them.
  void Report(std::string_view what, std::span<const std::uint8_t> bytes, HexCase letters = HexCase::kLower) const;
  // A printf text as it is, no name in front (texts that carry their own), when on.
  void Printf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
  enum State : int { kUnread, kOff, kOn };
  void Refresh() const;
  void Write(std::string_view text) const;

  const std::string name_;
  const char* const variable_;
  mutable std::atomic<int> state_{kUnread};
  std::atomic<std::ostream*> out_{nullptr};
  // Threads trace at once (the device jobs, the macro player): one line at a time into `out_`.
  mutable std::mutex writing_;
};

}  // namespace sys
