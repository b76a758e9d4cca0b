/*
 * Plays the device's side of the report exchange on a state struct that the model only refers to,
 * so the owner of that state sees stores, counters and fault countdowns directly. A set report
 * runs one command and, for a query, leaves a reply that the next get report copies out. Each set
 * report first drops the earlier reply, so a get after a refused or non-query command fails.
 */
#include "sim/TxRxModel.h"

#include "wire/TxRxReports.h"

#include <algorithm>

namespace sim {
namespace {

using namespace wire::txrx;
// What a word planned to read back wrong has flipped.
constexpr std::uint16_t kReadbackFlip = 0x8000;

}  // namespace

bool TxRxModel::SetFeature(std::span<const std::uint8_t> r, bool& changed) {
  changed = false;
  reply_.reset();
  if (!state_.present || r.size() != kReportSize || r[kRequestReportId] != kReportId) return false;
  const std::uint8_t command = r[kRequestCommand];
  const std::uint8_t argument = r[kRequestArgument];
  auto answer = [&](std::uint16_t value) {
    Report reply{};
    reply[kReplyHigh] = static_cast<std::uint8_t>(value >> 8);
    reply[kReplyLow] = static_cast<std::uint8_t>(value & 0xFF);
    reply[kReplyEcho] = command;
    reply_ = reply;
  };
  switch (command) {
    case kCmdReadWord: {
      if (argument >= state_.words.size()) return false;
      std::uint16_t value = state_.words[argument];
      // Only the reply is altered: a stored 0x0012 reads as 0x8012 while the word itself stays
      // intact.
      if (state_.readbackMismatch == argument) value ^= kReadbackFlip;
      answer(value);
      return true;
    }
    case kCmdWriteWord: {
      if (argument >= state_.words.size()) return false;
      if (state_.rejectWrite && state_.rejectWrite->word == argument && state_.rejectWrite->count > 0) {
        // A count of 2 refuses two writes to this word and stores neither; the spent plan is then
        // removed. The state has changed although the report fails.
        if (--state_.rejectWrite->count == 0) state_.rejectWrite.reset();
        changed = true;
        return false;
      }
      state_.words[argument] = static_cast<std::uint16_t>(r[kRequestDataHigh] << 8 | r[kRequestDataLow]);
      changed = true;
      if (state_.unplugAfterWrites) {
        // With 1 planned, this write is still stored and succeeds; the next report finds the
        // device gone.
        if (--*state_.unplugAfterWrites <= 0) {
          state_.unplugAfterWrites.reset();
          state_.present = false;
        }
      }
      return true;
    }
    case kCmdBattery: answer(static_cast<std::uint16_t>(state_.battery & 0xFF)); return true;
    case kCmdProfile:
      if (argument != kProfileSelector) return false;
      answer(static_cast<std::uint16_t>(state_.profile & 0xFF));
      return true;
    case kCmdFullCommit:
      if (argument != kCommitGuard[0] || r[kRequestDataHigh] != kCommitGuard[1] ||
          r[kRequestDataLow] != kCommitGuard[2]) {
        return false;
      }
      ++state_.fullCommits;
      changed = true;
      return true;
    case kCmdPlainCommit:
      ++state_.plainCommits;
      changed = true;
      return true;
    default: return false;
  }
}

bool TxRxModel::GetFeature(std::span<std::uint8_t> r, bool& changed) {
  changed = false;
  if (!state_.present || r.size() != kReportSize || !reply_) return false;
  // Works on a copy and keeps the reply, so a repeated get returns it again, with the right echo
  // once the planned mismatches are used up.
  auto reply = *reply_;
  if (state_.echoMismatch > 0) {
    --state_.echoMismatch;
    reply[kReplyEcho] = static_cast<std::uint8_t>(~reply[kReplyEcho]);
    changed = true;
  }
  std::copy(reply.begin(), reply.end(), r.begin());
  return true;
}

}  // namespace sim
