/*
 * Plays a mouse's side of the feature-report protocol, with all device data in one state struct.
 * SetFeature checks plug and length, passes the report to AcceptWrite to store or refuse, then
 * arms the status answer, counts the write and logs it. GetFeature answers from the same state.
 * Performance, button and macro reads also need a fitting select write before them, because the
 * request itself carries no profile. Serialize turns the state into text, and Parse builds a new
 * state on top of the factory one, swapping it in only when every line was valid.
 */
#include "sim/FiveProfileMouse.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/Hex.h"
#include "platform/sys/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

namespace sim {

using namespace five;

// Builds each profile's reports complete with command, length and profile index, because
// GetFeature copies them out as they are. A state file that leaves items out also ends up with
// these values, since Parse starts from this state.
FiveProfileState FiveProfileState::Factory() {
  FiveProfileState s;
  static constexpr std::uint8_t kFactoryLevels[kLevels] = {16, 32, 48, 72, 80, 160};
  static constexpr std::uint8_t kProfileByte[kProfiles] = {1, 3, 2, 5, 4};
  static constexpr std::uint8_t kIndicators[kLevels] = {1, 2, 3, 4, 4, 4};
  for (int p = 0; p < kProfiles; ++p) {
    auto& perf = s.performance[p];
    perf.fill(0);
    perf[kCommandByte] = kCmdPerformance;
    perf[kLengthByte] = kPerformanceLength;
    perf[perf::kProfile] = static_cast<std::uint8_t>(p);
    perf[perf::kSensitivityX] = 10;
    perf[perf::kSensitivityY] = 10;
    perf[perf::kLevelFlags] = 0x1F;
    for (int i = 0; i < kLevels; ++i) {
      // Both axes get the same level table, so level 5 is 160 in X and in Y.
      perf[perf::kLevelsX + i] = kFactoryLevels[i];
      perf[perf::kLevelsY + i] = kFactoryLevels[i];
      perf[perf::kIndicators + i] = kIndicators[i];
    }
    perf[perf::kCpiStep] = 1;
    perf[perf::kPollingRate] = 3;
    perf[perf::kBreathSpeedBit] = 1;
    perf[perf::kLightIntensityBit] = 1;
    perf[perf::kProfileIndicator] = kProfileByte[p];

    auto& report = s.buttons[p];
    report.fill(0);
    report[kCommandByte] = kCmdButtons;
    report[kLengthByte] = kButtonsLength;
    report[buttons::kProfile] = static_cast<std::uint8_t>(p);
    // Types run one ahead of the button index: button 0 gets type 1 and button 13 gets type 14.
    // The last button is left out here because its type is set by hand below.
    for (int b = 0; b < kButtons - 1; ++b) {
      report[buttons::Triple(b) + buttons::kType] = static_cast<std::uint8_t>(b + 1);
    }
    // The loop already gave this button its type, 4 + 1 = 5, so only the key is missing.
    report[buttons::Triple(4) + buttons::kKey] = 4;     // button 4: key type with key 4
    report[buttons::Triple(14) + buttons::kType] = 16;  // button 14: the macro below

    // Every button gets a well-formed macro report, not just the one whose type is a macro. A
    // select of any button followed by a macro read therefore returns a report with the right
    // profile and button in it.
    for (int b = 0; b < kButtons; ++b) {
      auto& m = s.macros[p][b];
      m.fill(0);
      m[kCommandByte] = kCmdMacro;
      m[kLengthByte] = kMacroLength;
      m[macro::kProfile] = static_cast<std::uint8_t>(p);
      m[macro::kButton] = static_cast<std::uint8_t>(b);
      m[macro::kRepeat] = 1;
    }
    auto& m = s.macros[p][14];
    // Counts entries, not bytes. Each entry takes two bytes, a key and then a byte that combines
    // the release bit with the delay, so two entries fill four bytes.
    m[macro::kEntryCount] = 2;
    m[macro::kEntries + 0] = 4;  // press key 4
    m[macro::kEntries + 1] = 0;
    m[macro::kEntries + 2] = 4;  // release key 4 after 2 × 50 ms
    m[macro::kEntries + 3] = macro::kReleaseBit | 2;
  }
  return s;
}

// Fixes the answer at the time of the write. The busy count is replaced, not added to, so a write
// that comes in during the busy phase starts it afresh. The result is kept apart and shows only
// after the busy reads are used up; changing statusFail later affects the next write, not this
// one.
void FiveProfileMouse::ArmStatus(bool accepted) {
  state_.pendingBusy = state_.statusBusyPolls;
  state_.statusResult = (accepted && !state_.statusFail) ? kStatusDone : kStatusFailed;
}

// Checks the packet number before the sum, because the number later picks the place in the image
// and the bit in the mask. A number out of range is refused without raising the bad-sum counter.
bool FiveProfileMouse::StoreFirmwarePacket(std::span<const std::uint8_t> report) {
  const std::uint8_t packet = report[firmware::kPacketNumber];
  if (packet < 1 || packet > firmware::kPackets) {
    return false;
  }
  // The sum is sent low byte first: bytes 0x34 0x12 carry 0x1234.
  const std::uint16_t carried = static_cast<std::uint16_t>(report[firmware::kSum] | (report[firmware::kSum + 1] << 8));
  if (carried != firmware::Checksum(report)) {
    ++state_.firmwareBadSums;
    return false;
  }
  // Packet numbers start at 1 but image offsets at 0. With 1024 payload bytes, packet 3 lands at
  // offset 2048 and sets bit 2 of the mask, and all three packets give 7. Packets can come in any
  // order, and a repeated one overwrites its own part.
  std::copy_n(report.begin() + firmware::kPayload, firmware::kPayloadLength,
              state_.firmwareImage.begin() + (packet - 1) * firmware::kPayloadLength);
  state_.firmwarePackets |= static_cast<std::uint8_t>(1u << (packet - 1));
  return true;
}

// Stores what a well-formed write says; false when the mouse refuses its content.
bool FiveProfileMouse::AcceptWrite(std::span<const std::uint8_t> r) {
  // Profiles index the state arrays directly, so each case that takes a profile from the report
  // must pass this test before it stores anything.
  const auto profileOk = [&](std::uint8_t p) { return p < kProfiles; };
  // Read before the command is known. This relies on SetFeature having matched the exact length
  // first, as even the shortest write has three bytes.
  const std::uint8_t value = r[kValueByte];
  switch (r[kCommandByte]) {
    case kCmdSelect: {
      const std::uint8_t selector = r[selection::kSelector];
      // Selectors with no meaning, such as 15, are refused along with bad profiles. A refused
      // select also drops the earlier selection, so the next performance, button or macro read
      // fails instead of answering for the old profile.
      if (!profileOk(r[selection::kProfile]) ||
          !(selector < kButtons || selector == kSelectPerformance || selector == kSelectButtons)) {
        selectedProfile_.reset();
        return false;
      }
      selectedProfile_ = r[selection::kProfile];
      selector_ = selector;
      return true;
    }
    case kCmdProfile:
      // The current profile is later used unchecked as the index into otgSpeed, so a value past
      // the last profile must not get in.
      if (!profileOk(value)) return false;
      state_.currentProfile = value;
      return true;
    case kCmdPerformance:
      if (!profileOk(r[perf::kProfile])) return false;
      // The whole report is kept, header bytes included, so that a read can return it unchanged.
      // The length check in SetFeature is what makes the copy fit the array.
      std::copy(r.begin(), r.end(), state_.performance[r[perf::kProfile]].begin());
      return true;
    case kCmdButtons:
      if (!profileOk(r[buttons::kProfile])) return false;
      std::copy(r.begin(), r.end(), state_.buttons[r[buttons::kProfile]].begin());
      return true;
    // This report names no profile; the speed goes to the profile that is current now. Switching
    // profile first and then writing the speed differs from the reverse order.
    case kCmdOtgSpeed: state_.otgSpeed[state_.currentProfile] = value; return true;
    case kCmdMacro:
      // Both indexes are tested before either is used, as together they pick one macro out of a
      // two-level array.
      if (!profileOk(r[macro::kProfile]) || r[macro::kButton] >= kButtons) return false;
      std::copy(r.begin(), r.end(), state_.macros[r[macro::kProfile]][r[macro::kButton]].begin());
      return true;
    case kCmdHostState: state_.hostState = value; return true;
    case kCmdFirmware: return StoreFirmwarePacket(r);
    default: return false;
  }
}

namespace {

// Picks the two bytes that best tell writes of one command apart. Firmware has its own case
// because its packet number is in byte 1, where the others carry a length. A host-state write of
// 14, 3, 1 is logged as {14, 1, 0}. The report must have passed the length check.
FiveProfileState::WriteRecord LogRecordOf(std::span<const std::uint8_t> r) {
  const std::uint8_t command = r[kCommandByte];
  switch (command) {
    case kCmdSelect: return {command, r[selection::kProfile], r[selection::kSelector]};
    case kCmdFirmware: return {command, r[firmware::kPacketNumber], 0};
    case kCmdMacro: return {command, r[macro::kProfile], r[macro::kButton]};
    default: return {command, r[kValueByte], 0};
  }
}

}  // namespace

// Returns whether the transport took the report, not whether the mouse liked its content. A caller
// learns about refused content only by reading the status afterwards.
bool FiveProfileMouse::SetFeature(std::span<const std::uint8_t> report) {
  if (!state_.plugged || report.empty()) {
    return false;
  }
  const auto length = WriteLength(report[kCommandByte]);
  // The length must match exactly before AcceptWrite and LogRecordOf run, since both index the
  // report without checks of their own.
  if (!length || *length != report.size()) {
    return false;
  }
  const bool accepted = AcceptWrite(report);
  ArmStatus(accepted);
  // Refused content is counted and logged too; only reports that fail the transport checks leave
  // no trace.
  ++state_.writes[report[kCommandByte]];
  // Makes room before adding, so the log does not grow past its limit here: with 4096 entries
  // stored, the next write pushes out the oldest.
  if (state_.writeLog.size() >= kWriteLogLimit) {
    state_.writeLog.erase(state_.writeLog.begin());
  }
  state_.writeLog.push_back(LogRecordOf(report));
  return true;
}

// The buffer is both request and answer: byte 0 and the size say what is asked, then the content
// is replaced. A read that fails after the length check leaves the buffer cleared apart from the
// command, and does not count in reads.
bool FiveProfileMouse::GetFeature(std::span<std::uint8_t> report) {
  if (!state_.plugged || report.empty()) {
    return false;
  }
  const std::uint8_t command = report[kCommandByte];
  const auto length = ReadLength(command);
  if (!length || *length != report.size()) {
    return false;
  }
  // The stored bytes overwrite the whole front of the buffer, so the command is put back
  // afterwards. A report loaded from a state file may hold a different byte 0, and the answer
  // still has to carry the command that was asked for.
  const auto answerWith = [&](std::span<const std::uint8_t> stored) {
    std::copy(stored.begin(), stored.end(), report.begin());
    report[kCommandByte] = command;
  };
  // Clears what the caller left in the buffer, so bytes that no case below sets read as zero. The
  // command was copied out first because this wipes it as well.
  std::fill(report.begin(), report.end(), std::uint8_t{0});
  report[kCommandByte] = command;
  switch (command) {
    case kCmdSelect:
      // Each status read uses up one busy answer. With statusBusyPolls at 2, a good write is
      // followed by busy, busy, done, and then done again until another write.
      if (state_.pendingBusy > 0) {
        --state_.pendingBusy;
        report[selection::kStatus] = kStatusBusy;
      } else {
        report[selection::kStatus] = state_.statusResult;
      }
      break;
    case kCmdProfile:
      report[kLengthByte] = kShortLength;
      report[kValueByte] = state_.currentProfile;
      break;
    case kCmdPerformance:
      // The selector must name this kind of report, not just any selection. The selection is not
      // used up by the read, so the same report can be read repeatedly.
      if (!selectedProfile_ || selector_ != kSelectPerformance) return false;
      answerWith(state_.performance[*selectedProfile_]);
      break;
    case kCmdButtons:
      if (!selectedProfile_ || selector_ != kSelectButtons) return false;
      answerWith(state_.buttons[*selectedProfile_]);
      break;
    case kCmdOtgSpeed:
      report[kLengthByte] = kOtgLength;
      report[kValueByte] = state_.otgSpeed[state_.currentProfile];
      break;
    case kCmdMacro:
      // Selectors below kButtons are button numbers, while the performance and button-report
      // selectors lie above that range, so one comparison tells them apart.
      if (!selectedProfile_ || selector_ >= kButtons) return false;
      answerWith(state_.macros[*selectedProfile_][selector_]);
      break;
    case kCmdIdentity:
      report[kLengthByte] = kIdentityLength;
      report[identity::kFirmwareVersion] = state_.firmwareVersion;
      report[identity::kMouseType] = state_.mouseType;
      break;
    default: return false;
  }
  ++state_.reads[command];
  return true;
}

// ---- state file ----

namespace {

constexpr std::string_view kHeader = "five-profile-mouse 1";

// Each report has to be a single word without blanks, because Words splits at blanks and ApplyLine
// checks the number of words.
std::string Hex(std::span<const std::uint8_t> bytes) { return sys::HexBytes(bytes, '\0'); }

bool Unhex(std::string_view text, std::span<std::uint8_t> out) { return sys::ParseHexBytes(text, out); }

std::optional<std::uint64_t> Number(std::string_view text, std::uint64_t max) {
  return sys::ParseNumber<std::uint64_t>(text, sys::NumberBase::kDecimalOrHex, 0, max);
}

// The returned views point into the caller's text, which must outlive them. Carriage returns count
// as blanks, so files with CRLF line ends parse the same.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Applies one line to `s`; false when it is not a valid item.
bool ApplyLine(FiveProfileState& s, const std::vector<std::string_view>& w) {
  // Gives nothing for a missing word as well as for a bad number, so the branches below can ask
  // for a word before they check the line's word count.
  const auto num = [&](std::size_t i, std::uint64_t max) { return i < w.size() ? Number(w[i], max) : std::nullopt; };
  // Needs at least one word; Parse skips empty lines before calling.
  const std::string_view key = w[0];
  const auto single = [&](std::uint64_t max) { return w.size() == 2 ? num(1, max) : std::nullopt; };

  if (key == "plugged") {
    auto v = single(1);
    if (!v) return false;
    s.plugged = *v != 0;
  } else if (key == "current_profile") {
    auto v = single(kProfiles - 1);
    if (!v) return false;
    s.currentProfile = static_cast<std::uint8_t>(*v);
  } else if (key == "firmware_version" || key == "mouse_type" || key == "host_state") {
    auto v = single(255);
    if (!v) return false;
    auto& field = key == "firmware_version" ? s.firmwareVersion : key == "mouse_type" ? s.mouseType : s.hostState;
    field = static_cast<std::uint8_t>(*v);
  } else if (key == "status_busy_polls" || key == "status_pending_busy") {
    auto v = single(1000000);
    if (!v) return false;
    (key == "status_busy_polls" ? s.statusBusyPolls : s.pendingBusy) = static_cast<std::uint32_t>(*v);
  } else if (key == "status_fail") {
    auto v = single(1);
    if (!v) return false;
    s.statusFail = *v != 0;
  } else if (key == "status_result") {
    auto v = single(255);
    if (!v || (*v != kStatusDone && *v != kStatusFailed)) return false;
    s.statusResult = static_cast<std::uint8_t>(*v);
  } else if (key == "otg") {
    auto p = num(1, kProfiles - 1);
    auto v = num(2, 255);
    if (w.size() != 3 || !p || !v) return false;
    s.otgSpeed[*p] = static_cast<std::uint8_t>(*v);
  } else if (key == "perf" || key == "buttons") {
    auto p = num(1, kProfiles - 1);
    if (w.size() != 3 || !p) return false;
    return key == "perf" ? Unhex(w[2], s.performance[*p]) : Unhex(w[2], s.buttons[*p]);
  } else if (key == "macro") {
    auto p = num(1, kProfiles - 1);
    auto b = num(2, kButtons - 1);
    if (w.size() != 4 || !p || !b) return false;
    return Unhex(w[3], s.macros[*p][*b]);
  } else if (key == "firmware_packets") {
    // At most 7, which is one bit for each of the three packets.
    auto v = single(7);
    if (!v) return false;
    s.firmwarePackets = static_cast<std::uint8_t>(*v);
  } else if (key == "firmware_bad_sums") {
    auto v = single(0xFFFFFFFF);
    if (!v) return false;
    s.firmwareBadSums = static_cast<std::uint32_t>(*v);
  } else if (key == "firmware_image") {
    return w.size() == 2 && Unhex(w[1], s.firmwareImage);
  } else if (key == "writes" || key == "reads") {
    auto c = num(1, 255);
    auto v = num(2, 0xFFFFFFFF);
    if (w.size() != 3 || !c || !v) return false;
    (key == "writes" ? s.writes : s.reads)[static_cast<std::uint8_t>(*c)] = static_cast<std::uint32_t>(*v);
  } else if (key == "wrote") {
    auto c = num(1, 255);
    auto b2 = num(2, 255);
    auto b3 = num(3, 255);
    if (w.size() != 4 || !c || !b2 || !b3) return false;
    // The same limit as in SetFeature, so a file with too many entries keeps the last ones.
    if (s.writeLog.size() >= kWriteLogLimit) s.writeLog.erase(s.writeLog.begin());
    s.writeLog.push_back(
        {static_cast<std::uint8_t>(*c), static_cast<std::uint8_t>(*b2), static_cast<std::uint8_t>(*b3)});
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Writes the header first, as Parse requires. Byte fields are cast to int because a stream would
// print a std::uint8_t as a character, not as a number.
std::string FiveProfileMouse::Serialize() const {
  const auto& s = state_;
  std::ostringstream out;
  out << kHeader << '\n'
      << "plugged " << int(s.plugged) << '\n'
      << "current_profile " << int(s.currentProfile) << '\n'
      << "firmware_version " << int(s.firmwareVersion) << '\n'
      << "mouse_type " << int(s.mouseType) << '\n'
      << "host_state " << int(s.hostState) << '\n'
      << "status_busy_polls " << s.statusBusyPolls << '\n'
      << "status_fail " << int(s.statusFail) << '\n'
      << "status_pending_busy " << s.pendingBusy << '\n'
      << "status_result " << int(s.statusResult) << '\n';
  for (int p = 0; p < kProfiles; ++p) {
    out << "otg " << p << ' ' << int(s.otgSpeed[p]) << '\n'
        << "perf " << p << ' ' << Hex(s.performance[p]) << '\n'
        << "buttons " << p << ' ' << Hex(s.buttons[p]) << '\n';
    for (int b = 0; b < kButtons; ++b) {
      out << "macro " << p << ' ' << b << ' ' << Hex(s.macros[p][b]) << '\n';
    }
  }
  out << "firmware_packets " << int(s.firmwarePackets) << '\n' << "firmware_bad_sums " << s.firmwareBadSums << '\n';
  // With no packet stored the image is left out, and Parse then keeps the zeros of the factory
  // state.
  if (s.firmwarePackets != 0) {
    out << "firmware_image " << Hex(s.firmwareImage) << '\n';
  }
  for (const auto& [command, count] : s.writes) out << "writes " << int(command) << ' ' << count << '\n';
  for (const auto& [command, count] : s.reads) out << "reads " << int(command) << ' ' << count << '\n';
  // Written oldest first, since Parse appends the entries in file order.
  for (const auto& w : s.writeLog) {
    out << "wrote " << int(w.command) << ' ' << int(w.arg1) << ' ' << int(w.arg2) << '\n';
  }
  return out.str();
}

// Works on a separate state, so a bad line halfway through has changed nothing in the model when
// false is returned.
bool FiveProfileMouse::Parse(std::string_view text) {
  FiveProfileState parsed = FiveProfileState::Factory();
  bool first = true;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    // On a last line without a newline, eol is npos and substr takes the rest of the text.
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    const auto words = Words(line);
    if (words.empty() || words[0].front() == '#') {
      continue;
    }
    // The header must be the first line that is neither blank nor a comment; comments may stand
    // above it.
    if (first) {
      if (words.size() != 2 || words[0] != "five-profile-mouse" || words[1] != "1") return false;
      first = false;
      continue;
    }
    if (!ApplyLine(parsed, words)) {
      return false;
    }
  }
  // Still set when the text held no header at all, so an empty file or one with only comments is
  // invalid.
  if (first) {
    return false;
  }
  state_ = std::move(parsed);
  // The old selection belonged to the replaced state. The host must select again before it reads a
  // performance, button or macro report.
  selectedProfile_.reset();
  return true;
}

bool FiveProfileMouse::Load(const std::string& path) {
  constexpr std::size_t kMaxFile = 4 << 20;  // far above any valid file
  const sys::FileContent content = sys::ReadFileLimited(path, kMaxFile);
  return content.status == sys::FileStatus::kRead && Parse(content.data);
}

bool FiveProfileMouse::Save(const std::string& path) const {
  return sys::WriteFileAtomically(path, Serialize(), sys::Durability::kUnsynced);
}

}  // namespace sim
