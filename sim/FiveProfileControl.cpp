/*
 * Carries commands for a simulated mouse over a FIFO, from text to their effect. A sender turns a
 * ControlCommand into one line and writes it; the reader collects bytes until a newline, parses
 * each complete line back into a command, and ApplyControl changes the mouse's state and says what
 * the mouse reports. Parsing and formatting must stay in step, since both ends meet only in that
 * text. Both ends also check the opened FIFO's type, owner and mode before using it.
 */
#include "sim/FiveProfileControl.h"

#include "platform/sys/Hex.h"
#include "platform/sys/Text.h"
#include "sim/FiveProfileMouse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

namespace sim {

namespace {

// Callers rely on the range given here when they later narrow the result to int or to 16 bits.
std::optional<std::uint32_t> Number(std::string_view text, std::uint32_t min, std::uint32_t max) {
  return sys::ParseNumber<std::uint32_t>(text, sys::NumberBase::kDecimalOrHex, min, max);
}

// Two hex digits per byte, 1..kMaxRawReport bytes.
std::optional<std::vector<std::uint8_t>> RawReport(std::string_view text) {
  // The length is checked before the buffer is allocated. The largest report, 28 bytes, is 56
  // digits; with "report " in front the line has 63 characters, within the limit of 64.
  if (text.empty() || text.size() % 2 != 0 || text.size() / 2 > kMaxRawReport) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size() / 2);
  if (!sys::ParseHexBytes(text, bytes)) return std::nullopt;
  return bytes;
}

// Reads errno, so call it before any cleanup such as close or unlink, which could overwrite the
// value.
std::string SystemError(const char* call, const std::string& path) {
  return std::string(call) + "(" + path + "): " + std::strerror(errno);
}

// The FIFO must be ours and private: a FIFO, owned by this user, no access for others.
bool IsPrivateFifo(const struct stat& st) {
  // The mask 077 covers all group and other bits: mode 0600 leaves 0 and passes, 0640 leaves 040
  // and is refused.
  return S_ISFIFO(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Leaves changedState false; a caller that also altered the mouse must set it afterwards.
ControlOutcome InputOutcome(std::span<const std::uint8_t> report) {
  ControlOutcome out;
  out.report = ControlOutcome::Report::Input;
  out.input.assign(report.begin(), report.end());
  return out;
}

}  // namespace

ControlCommand EventCommand(const wire::five::DeviceEvent& event) {
  return {ControlCommand::Kind::Event, static_cast<std::uint32_t>(event.eventClass), event.value};
}

// Chooses by word count first, then by verb, so a missing or surplus word fails just as an unknown
// verb does. Verbs are case-sensitive.
std::optional<ControlCommand> ParseControlWords(const std::vector<std::string_view>& w) {
  using Kind = ControlCommand::Kind;
  if (w.empty()) return std::nullopt;
  const std::string_view verb = w[0];
  if (w.size() == 1) {
    if (verb == "plug") return ControlCommand{Kind::Plug};
    if (verb == "unplug") return ControlCommand{Kind::Unplug};
    return std::nullopt;
  }
  if (w.size() == 2) {
    if (verb == "press" || verb == "release") {
      auto n = Number(w[1], 1, five::kButtons);
      if (!n) return std::nullopt;
      const int button = static_cast<int>(*n);
      // No Kind exists for press and release, so such a command is formatted later as an "event"
      // line.
      return EventCommand(verb == "press" ? wire::five::ButtonPress(button) : wire::five::ButtonRelease(button));
    }
    if (verb == "profile") {
      auto n = Number(w[1], 1, five::kProfiles);
      if (!n) return std::nullopt;
      // The number stays 1-based in the command; ApplyControl converts it.
      return ControlCommand{Kind::Profile, *n};
    }
    if (verb == "report") {
      auto bytes = RawReport(w[1]);
      if (!bytes) return std::nullopt;
      return ControlCommand{Kind::Report, 0, 0, std::move(*bytes)};
    }
    if (verb == "status" && w[1] == "done") return ControlCommand{Kind::StatusDone};
    if (verb == "status" && w[1] == "fail") return ControlCommand{Kind::StatusFail};
    return std::nullopt;
  }
  if (w.size() == 3) {
    if (verb == "event") {
      // The limit 0xFFFF keeps the casts to 16 bits in ApplyControl free of loss.
      auto c = Number(w[1], 0, 0xFFFF);
      auto v = Number(w[2], 0, 0xFFFF);
      if (!c || !v) return std::nullopt;
      return ControlCommand{Kind::Event, *c, *v};
    }
    if (verb == "status" && w[1] == "busy") {
      auto n = Number(w[2], 0, 1000000);
      if (!n) return std::nullopt;
      return ControlCommand{Kind::StatusBusy, *n};
    }
  }
  return std::nullopt;
}

// The words are views into the line, which must therefore outlive the parse; the resulting command
// holds its own data. A blank line gives no words and so no command.
std::optional<ControlCommand> ParseControlLine(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Trailing blanks end the scan with i equal to start, which must not count as an empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
    // No command has more than three words, so a fourth settles the matter at once.
    if (words.size() > 3) return std::nullopt;
  }
  return ParseControlWords(words);
}

// Numbers go out in decimal, which the parser also accepts: event 0x4000 with value 3 becomes
// "event 16384 3". The newline is needed, as the reader acts on a line only when it sees one.
std::string FormatControlLine(const ControlCommand& c) {
  using Kind = ControlCommand::Kind;
  switch (c.kind) {
    case Kind::Plug: return "plug\n";
    case Kind::Unplug: return "unplug\n";
    case Kind::Event: return "event " + std::to_string(c.a) + " " + std::to_string(c.b) + "\n";
    case Kind::Profile: return "profile " + std::to_string(c.a) + "\n";
    case Kind::Report: return "report " + sys::HexBytes(c.bytes, '\0') + "\n";
    case Kind::StatusDone: return "status done\n";
    case Kind::StatusBusy: return "status busy " + std::to_string(c.a) + "\n";
    case Kind::StatusFail: return "status fail\n";
  }
  return {};
}

ControlOutcome ApplyControl(FiveProfileMouse& mouse, const ControlCommand& c) {
  using Kind = ControlCommand::Kind;
  using Report = ControlOutcome::Report;
  auto& s = mouse.State();
  ControlOutcome out;
  switch (c.kind) {
    case Kind::Plug:
    case Kind::Unplug: {
      const bool plug = c.kind == Kind::Plug;
      // Plugging a mouse that is already plugged yields an empty outcome: no report and nothing to
      // save.
      if (s.plugged != plug) {
        s.plugged = plug;
        out.changedState = true;
        out.report = plug ? Report::Connected : Report::Removed;
      }
      break;
    }
    case Kind::Event:
      if (s.plugged) {
        const wire::five::DeviceEvent event{static_cast<wire::five::EventClass>(c.a), static_cast<std::uint16_t>(c.b)};
        out = InputOutcome(wire::five::EncodeEventReport(event));
      }
      break;
    case Kind::Profile:
      // The range is tested again because a command can be built directly, without the parser.
      if (s.plugged && c.a >= 1 && c.a <= five::kProfiles) {
        // The state counts from 0 and the event from 1: profile 3 is stored as 2 and reported as
        // 3.
        s.currentProfile = static_cast<std::uint8_t>(c.a - 1);
        out = InputOutcome(wire::five::EncodeEventReport(wire::five::ProfileSwitched(static_cast<int>(c.a))));
        // Must follow the assignment above, which replaces the whole outcome.
        out.changedState = true;
      }
      break;
    case Kind::Report:
      if (s.plugged) out = InputOutcome(c.bytes);
      break;
    // The status commands work on an unplugged mouse too, and send no report.
    case Kind::StatusDone:
      s.statusBusyPolls = 0;
      s.statusFail = false;
      out.changedState = true;
      break;
    case Kind::StatusBusy:
      s.statusBusyPolls = c.a;
      s.statusFail = false;
      out.changedState = true;
      break;
    case Kind::StatusFail:
      // The busy count is left as it was; "status done" clears both settings.
      s.statusFail = true;
      out.changedState = true;
      break;
  }
  return out;
}

std::string ControlPathFor(const std::string& statePath) { return statePath + ".ctl"; }

std::optional<ControlReader> ControlReader::Create(const std::string& path, std::string* error) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at the path is refused even if it leads to a
  // FIFO.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISFIFO(st.st_mode) || st.st_uid != ::getuid()) {
      if (error) *error = path + ": exists and is not this user's control FIFO";
      return std::nullopt;
    }
    ::unlink(path.c_str());  // stale, from a run that did not end cleanly
  }
  if (::mkfifo(path.c_str(), 0600) != 0) {
    if (error) *error = SystemError("mkfifo", path);
    return std::nullopt;
  }
  // Read-write so the FIFO never reports end-of-file when a writer goes away.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (error) *error = SystemError("open", path);
    ::unlink(path.c_str());
    return std::nullopt;
  }
  // Checks the open descriptor, not the path, because the name could have come to mean another
  // file between mkfifo and open.
  if (::fstat(fd, &st) != 0 || !IsPrivateFifo(st)) {
    if (error) *error = path + ": not a private FIFO after creation";
    ::close(fd);
    return std::nullopt;
  }
  return ControlReader(path, fd);
}

ControlReader::ControlReader(ControlReader&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(other.fd_),
      pending_(std::move(other.pending_)),
      discarding_(other.discarding_) {
  // With fd_ at -1 the moved-from object's destructor neither closes the descriptor nor removes
  // the FIFO.
  other.fd_ = -1;
  other.path_.clear();
}

// Swapping hands this object's former FIFO to other, whose destructor then closes and removes it.
ControlReader& ControlReader::operator=(ControlReader&& other) noexcept {
  if (this != &other) {
    std::swap(path_, other.path_);
    std::swap(fd_, other.fd_);
    std::swap(pending_, other.pending_);
    std::swap(discarding_, other.discarding_);
  }
  return *this;
}

ControlReader::~ControlReader() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

// pending_ and discarding_ outlive the call, so a line that arrives in two pieces is completed by
// a later call.
std::vector<ControlCommand> ControlReader::ReadAvailable() {
  std::vector<ControlCommand> commands;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // An empty FIFO makes the non-blocking read fail with EAGAIN, which is the usual way out of
    // the loop.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char ch = buffer[i];
      if (ch == '\n') {
        if (!discarding_) {
          if (auto c = ParseControlLine(pending_)) commands.push_back(*c);
        }
        pending_.clear();
        discarding_ = false;
      } else if (!discarding_) {
        // 64 characters before the newline are accepted; a 65th drops the line, and the rest is
        // skipped up to its newline so that its tail is not taken for a command.
        if (pending_.size() >= kMaxControlLine) {
          pending_.clear();
          discarding_ = true;
        } else {
          pending_.push_back(ch);
        }
      }
    }
  }
  return commands;
}

SendResult SendControl(const std::string& path, const ControlCommand& command, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // Opening a FIFO write-only without blocking fails with ENXIO when nobody has it open for
    // reading. The error text is not set for this result.
    if (errno == ENXIO || errno == ENOENT) return SendResult::NoReader;
    if (error) *error = SystemError("open", path);
    return SendResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !IsPrivateFifo(st)) {
    if (error) *error = path + ": not this user's private control FIFO";
    ::close(fd);
    return SendResult::Failed;
  }
  // The line goes out in one write: POSIX keeps pipe writes of up to PIPE_BUF bytes (at least 512)
  // whole, so lines from several senders do not mix.
  const std::string line = FormatControlLine(command);
  ssize_t n;
  do {
    n = ::write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  const bool ok = n == static_cast<ssize_t>(line.size());
  if (!ok && error) *error = SystemError("write", path);
  ::close(fd);
  return ok ? SendResult::Sent : SendResult::Failed;
}

}  // namespace sim
