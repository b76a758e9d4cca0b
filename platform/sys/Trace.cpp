/*
 * Builds each trace as one finished text and writes it in one call, to the chosen stream or else
 * to stderr. The trace methods ask On() first, which reads the environment while the state is
 * unread and then answers from the stored state until Refresh runs again. Diagnostics skip both
 * the question and the chosen stream.
 */
#include "platform/sys/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace sys {

void TraceChannel::Refresh() const {
  const char* value = variable_ ? std::getenv(variable_) : nullptr;
  const bool on = value && *value && std::string_view(value) != "0";
  // A chosen stream turns the traces on whatever the variable says, even "0".
  state_ = on || out_.load() ? kOn : kOff;
}

bool TraceChannel::On() const {
  if (state_.load() == kUnread) Refresh();
  return state_.load() == kOn;
}

void TraceChannel::SetOutput(std::ostream* out) {
  // Stored before the switch is read, because Refresh looks at out_ to decide.
  out_ = out;
  ReadSwitch();
}

void TraceChannel::Write(std::string_view text) const {
  if (std::ostream* out = out_.load()) {
    std::lock_guard lock(writing_);
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
    out->flush();
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void TraceChannel::Diagnostic(std::string_view text) const {
  std::string line = name_ + ": ";
  line.append(text);
  line.push_back('\n');
  // A diagnostic goes where the user looks for it even when the traces go elsewhere.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void TraceChannel::Line(std::string_view text) const {
  if (!On()) return;
  std::string line = name_ + ": ";
  line.append(text);
  line.push_back('\n');
  Write(line);
}

void TraceChannel::Report(std::string_view what, std::span<const std::uint8_t> bytes, HexCase letters) const {
  if (!On()) return;
  std::string line = name_ + ": ";
  line.append(what);
  if (!bytes.empty()) line += ' ' + HexBytes(bytes, ' ', letters);
  line.push_back('\n');
  Write(line);
}

void TraceChannel::Printf(const char* format, ...) const {
  if (!On()) return;
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring call uses up its va_list, so the writing call needs a copy of its own.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    // One more than the length, for the terminating zero that vsnprintf writes and Write is not
    // given.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    Write({text.data(), static_cast<std::size_t>(length)});
  }
  va_end(again);
}

}  // namespace sys
