/*
 * Converts the two-device state to and from its text file. ParseTxRxState starts from the
 * defaults, walks the text line by line and sends each line to ParseWordLine or ApplyKey for the
 * section last opened; a failure drops the whole state. FormatTxRxState writes both sections in a
 * form the parser accepts. The load and save functions add the file access and put the path in
 * front of parse errors.
 */
#include "sim/StateFile.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/Text.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>

namespace sim {
namespace {

constexpr std::size_t kMaxStateFileBytes = 1 << 16;

// A non-negative number, decimal or 0x-prefixed hex, at most `max`; blanks around it are fine.
std::optional<long> NumberIn(std::string_view text, long max) {
  // Trimming matters because callers pass the raw text after '=' or on either side of ':', so "5 :
  // 2" works for reject_write.
  return sys::ParseNumber<long>(sys::Trim(text), sys::NumberBase::kDecimalOrHex, 0, max);
}

// "0N:" followed by sixteen words of exactly four hex digits.
bool ParseWordLine(std::string_view line, std::array<std::uint16_t, 64>& words, int& lineIndex) {
  // Only the labels 00: to 03: pass, which keeps the index at 0..3 and the word positions below
  // 64.
  if (line.size() < 3 || line[0] != '0' || line[1] < '0' || line[1] > '3' || line[2] != ':') return false;
  lineIndex = line[1] - '0';
  std::string_view rest = line.substr(3);
  for (int i = 0; i < 16; ++i) {
    rest = sys::Trim(rest);
    // from_chars below is given a fixed window of four characters, so they must exist.
    if (rest.size() < 4) return false;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + 4, value, 16);
    // Comparing the end refuses words that are only partly hex: "12G4" stops after two characters.
    // A 0x prefix fails the same way, at the x.
    if (ec != std::errc() || end != rest.data() + 4) return false;
    words[lineIndex * 16 + i] = static_cast<std::uint16_t>(value);
    rest.remove_prefix(4);
    // A word must end here; "12345" is refused instead of being read as 1234 and a leftover 5.
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return false;
  }
  // Anything after the sixteenth word makes the line invalid.
  return sys::Trim(rest).empty();
}

// Changes one field, and only after its value passed the range check. A repeated key is not an
// error: the later line wins.
bool ApplyKey(WordStoreState& s, std::string_view key, std::string_view value) {
  if (key == "present") {
    auto n = NumberIn(value, 1);
    if (!n) return false;
    s.present = *n == 1;
  } else if (key == "release") {
    auto n = NumberIn(value, 0xFFFF);
    if (!n) return false;
    s.release = static_cast<std::uint16_t>(*n);
  } else if (key == "battery" || key == "profile") {
    auto n = NumberIn(value, 255);
    if (!n) return false;
    (key == "battery" ? s.battery : s.profile) = static_cast<int>(*n);
  } else if (key == "reject_write") {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos) return false;
    // The word is an index into the 64 words, hence at most 63.
    auto word = NumberIn(value.substr(0, colon), 63);
    auto count = NumberIn(value.substr(colon + 1), 1000000);
    if (!word || !count) return false;
    s.rejectWrite = WordStoreState::RejectWrite{static_cast<int>(*word), static_cast<int>(*count)};
  } else if (key == "echo_mismatch") {
    auto n = NumberIn(value, 1000000);
    if (!n) return false;
    s.echoMismatch = static_cast<int>(*n);
  } else if (key == "readback_mismatch") {
    auto n = NumberIn(value, 63);
    if (!n) return false;
    s.readbackMismatch = static_cast<int>(*n);
  } else if (key == "unplug_after_writes") {
    auto n = NumberIn(value, 1000000);
    if (!n) return false;
    s.unplugAfterWrites = static_cast<int>(*n);
  } else if (key == "full_commits" || key == "plain_commits") {
    auto n = NumberIn(value, 1000000000);
    if (!n) return false;
    (key == "full_commits" ? s.fullCommits : s.plainCommits) = static_cast<int>(*n);
  } else {
    return false;
  }
  return true;
}

// Optional settings are written only when set, so their absence in the file means the same as
// their absence in the state.
void FormatSection(std::string& out, const char* name, const WordStoreState& s) {
  char line[128];
  out += name;
  out += '\n';
  std::snprintf(line, sizeof line, "present = %d\nrelease = 0x%04X\nbattery = %d\nprofile = %d\n", s.present ? 1 : 0,
                s.release, s.battery, s.profile);
  out += line;
  if (s.rejectWrite) {
    std::snprintf(line, sizeof line, "reject_write = %d:%d\n", s.rejectWrite->word, s.rejectWrite->count);
    out += line;
  }
  if (s.echoMismatch > 0) out += "echo_mismatch = " + std::to_string(s.echoMismatch) + "\n";
  // Tests whether a value is there, not whether it is nonzero, because word 0 is a valid index.
  if (s.readbackMismatch) out += "readback_mismatch = " + std::to_string(*s.readbackMismatch) + "\n";
  if (s.unplugAfterWrites) out += "unplug_after_writes = " + std::to_string(*s.unplugAfterWrites) + "\n";
  std::snprintf(line, sizeof line, "full_commits = %d\nplain_commits = %d\n", s.fullCommits, s.plainCommits);
  out += line;
  for (int l = 0; l < 4; ++l) {
    std::snprintf(line, sizeof line, "%2.2X:", l);
    out += line;
    for (int i = 0; i < 16; ++i) {
      // Width 6 with precision 4 puts two blanks before four digits: 0x1A2B becomes "  1A2B" and 7
      // becomes "  0007".
      std::snprintf(line, sizeof line, "%6.4X", s.words[l * 16 + i]);
      out += line;
    }
    out += '\n';
  }
}

}  // namespace

// Only the release numbers and words come from the caller; the other fields keep the initial
// values of WordStoreState.
TxRxState DefaultTxRxState(const TxRxDefaults& d) {
  TxRxState state;
  state.tx.release = d.txRelease;
  state.tx.words = d.txWords;
  state.rx.release = d.rxRelease;
  state.rx.words = d.rxWords;
  return state;
}

std::optional<TxRxState> ParseTxRxState(std::string_view text, const TxRxDefaults& defaults, std::string* error) {
  TxRxState state = DefaultTxRxState(defaults);
  WordStoreState* section = nullptr;
  int wordLines[2] = {0, 0};  // bit per word line seen, per section
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view line = sys::Trim(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    if (line == "[tx]") {
      section = &state.tx;
      continue;
    }
    if (line == "[rx]") {
      section = &state.rx;
      continue;
    }
    if (!section) return fail("outside a [tx] or [rx] section");
    int& seen = wordLines[section == &state.tx ? 0 : 1];
    int index = 0;
    // A colon in third place marks a word line. This is tested before the search for '=', so a
    // wrong label such as "04:" is reported as a bad word line.
    if (line.size() >= 3 && line[2] == ':') {
      if (!ParseWordLine(line, section->words, index)) return fail("not a line of sixteen words");
      seen |= 1 << index;
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return fail("expected key = value");
    const std::string_view key = sys::Trim(line.substr(0, equals));
    if (!ApplyKey(*section, key, line.substr(equals + 1))) {
      return fail("bad key or value '" + std::string(key) + "'");
    }
  }
  for (int s = 0; s < 2; ++s) {
    if (wordLines[s] != 0 && wordLines[s] != 0xF) {
      lineNumber = 0;
      if (error) *error = std::string(s == 0 ? "[tx]" : "[rx]") + ": words need all four lines 00: to 03:";
      return std::nullopt;
    }
  }
  return state;
}

std::string FormatTxRxState(const TxRxState& state) {
  std::string out;
  FormatSection(out, "[tx]", state.tx);
  out += '\n';
  FormatSection(out, "[rx]", state.rx);
  return out;
}

std::optional<TxRxState> LoadTxRxState(const std::string& path, const TxRxDefaults& defaults, std::string* error) {
  const sys::FileContent content = sys::ReadFileLimited(path, kMaxStateFileBytes);
  // Only a missing file counts as the default state; other read failures are reported, so an
  // unreadable file is not mistaken for a new one.
  if (content.status == sys::FileStatus::kMissing) return DefaultTxRxState(defaults);
  if (content.status != sys::FileStatus::kRead) {
    if (error) *error = path + ": " + content.problem;
    return std::nullopt;
  }
  const std::string& text = content.data;
  // Kept apart from the caller's error, which may be null and is to get the path in front.
  std::string why;
  auto state = ParseTxRxState(text, defaults, &why);
  if (!state && error) *error = path + ": " + why;
  return state;
}

bool SaveTxRxState(const std::string& path, const TxRxState& state, std::string* error) {
  return sys::WriteFileAtomically(path, FormatTxRxState(state), sys::Durability::kUnsynced, error);
}

}  // namespace sim
