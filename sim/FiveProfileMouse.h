#pragma once
// Model of the five-profile mouse as its settings commands show it: feature reports whose
// byte 0 is the command code, answered the way the mouse's firmware answers them.
//
// Commands (R = read with GetFeature, W = write with SetFeature; exact lengths):
//   4 W 3     (4, profile, selector): what the next read of 6, 7 or 9 returns;
//             selector 16 = performance, 32 = buttons, 0..14 = that button's macro
//   4 R 3     status: byte 1 = 1 done, 3 busy, 2 failed (see "Status answers")
//   5 R 3 / W 3    current profile in byte 2 (write: 5, 3, profile)
//   6 R/W 40  performance report of a profile (write: byte 2 = profile)
//   7 R/W 50  button report: 7, 50, profile, then 15 (type, modifiers, key) triples
//   8 R/W 6   byte 2 = OTG speed of the current profile
//   9 R/W 130 macro report: 9, 0x82, profile, button, repeat, name[24], entry count, entries
//   10 R 8    identity: byte 2 firmware version, byte 4 mouse type
//   14 W 3    host state: (14, 3, flag)
//   0x2A W 1034  sensor firmware packet: byte 1 packet 1..3, bytes 8..1031 image bytes,
//             bytes 1032..1033 the little-endian sum of bytes 0..1031
// A read of 6, 7 or 9 answers the report stored for the current selection and fails when the
// selection names something else (a read out of sequence is a fault of the host).
// Reports are stored as the host wrote them and read back unchanged.
//
// Transport rules: an unknown command, a wrong length, or any exchange while the mouse is
// unplugged fails (SetFeature/GetFeature return false). A well-formed write with content the
// mouse rejects (a profile above 4, a button above 14, a bad firmware checksum, an unknown
// selector) is accepted by the transport, stores nothing and makes the next status answer
// "failed".
//
// Status answers: every accepted write arms the status: the next `busy_polls` status reads
// answer 3 (busy), then the status answers 1 (done), or 2 (failed) when the write was
// rejected or `status_fail` is set. Before any write the status is 1.
//
// State file (text, one item per line, written atomically: temporary file + rename, 0600):
//   five-profile-mouse 1                 header and format version, first line
//   plugged 0|1
//   current_profile 0..4
//   firmware_version N                   numbers are decimal or 0x-prefixed hex
//   mouse_type N
//   host_state N                         last flag of command 14
//   status_busy_polls N                  busy answers after each write (0..1000000)
//   status_fail 0|1                      status answers "failed" after every write
//   status_pending_busy N                busy answers still due for the last write
//   status_result N                      1 or 2: the answer after the busy ones
//   otg P N                              OTG speed of profile P
//   perf P HEX                           40-byte performance report of profile P
//   buttons P HEX                        50-byte button report of profile P
//   macro P B HEX                        130-byte macro report of button B of profile P
//   firmware_packets MASK                bit n-1 set once packet n arrived with a good sum
//   firmware_bad_sums N                  firmware packets refused for their checksum
//   firmware_image HEX                   the 3072 image bytes of the three packets
//   writes CMD N / reads CMD N           accepted writes / answered reads per command code
//   wrote CMD A1 A2                      every accepted write in order (WriteRecord below)
// Blank lines and lines starting with '#' are skipped; an unknown keyword or a malformed value
// makes the whole file invalid. Items not given keep their factory values.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/FiveProfileReports.h"

namespace sim {

// The mouse's commands, lengths and report layouts (wire/FiveProfileReports.h).
namespace five = ::wire::five;

// Everything the mouse keeps, as plain data so a test can prepare or inspect any of it.
struct FiveProfileState {
  using Performance = std::array<std::uint8_t, five::kPerformanceLength>;
  using Buttons = std::array<std::uint8_t, five::kButtonsLength>;
  using Macro = std::array<std::uint8_t, five::kMacroLength>;

  // One accepted write: select (profile, selector), macro (profile, button), firmware
  // (packet, 0), every other command (byte 2, 0): profile, OTG speed or host-state flag.
  struct WriteRecord {
    std::uint8_t command = 0;
    std::uint8_t arg1 = 0;
    std::uint8_t arg2 = 0;
    bool operator==(const WriteRecord&) const = default;
  };

  bool plugged = true;
  std::uint8_t currentProfile = 0;
  std::uint8_t firmwareVersion = 0x12;
  std::uint8_t mouseType = 1;
  std::uint8_t hostState = 0;

  std::uint32_t statusBusyPolls = 0;
  bool statusFail = false;
  std::uint32_t pendingBusy = 0;
  std::uint8_t statusResult = five::kStatusDone;

  std::array<std::uint8_t, five::kProfiles> otgSpeed{};
  std::array<Performance, five::kProfiles> performance{};
  std::array<Buttons, five::kProfiles> buttons{};
  std::array<std::array<Macro, five::kButtons>, five::kProfiles> macros{};

  std::uint8_t firmwarePackets = 0;
  std::uint32_t firmwareBadSums = 0;
  std::array<std::uint8_t, five::firmware::kPackets * five::firmware::kPayloadLength> firmwareImage{};

  std::map<std::uint8_t, std::uint32_t> writes;
  std::map<std::uint8_t, std::uint32_t> reads;
  std::vector<WriteRecord> writeLog;

  // The factory state: profile p's performance report has sensitivity 10/10, CPI levels
  // 16, 32, 48, 72, 80, 160 and profile byte 1, 3, 2, 5, 4; buttons 0..13 have types 1..14
  // (button 4 a key, type 5 with key 4) and button 14 is a macro (type 16) that presses and
  // releases key 4 with a 100 ms pause and has no name.
  static FiveProfileState Factory();
};

// The write log keeps this many entries; older ones are dropped (the counters keep counting).
inline constexpr std::size_t kWriteLogLimit = 4096;

class FiveProfileMouse {
public:
  FiveProfileMouse() : state_(FiveProfileState::Factory()) {}
  explicit FiveProfileMouse(FiveProfileState state) : state_(std::move(state)) {}

  // One feature exchange; `report` holds the whole report, byte 0 the command code.
  // GetFeature reads the command from byte 0 and fills the whole buffer with the answer.
  // Any length, any bytes are safe; see the transport rules above for the result.
  [[nodiscard]] bool SetFeature(std::span<const std::uint8_t> report);
  [[nodiscard]] bool GetFeature(std::span<std::uint8_t> report);

  FiveProfileState& State() { return state_; }
  const FiveProfileState& State() const { return state_; }

  // The state file text (format above) and its parser. Parse leaves the model unchanged when
  // the text is invalid.
  std::string Serialize() const;
  [[nodiscard]] bool Parse(std::string_view text);

  // Load: false when the file cannot be read or is invalid (model unchanged).
  // Save: writes `path` through a temporary file in the same folder and a rename.
  [[nodiscard]] bool Load(const std::string& path);
  [[nodiscard]] bool Save(const std::string& path) const;

private:
  void ArmStatus(bool accepted);
  bool AcceptWrite(std::span<const std::uint8_t> report);
  bool StoreFirmwarePacket(std::span<const std::uint8_t> report);

  FiveProfileState state_;
  // What the last select named; not part of the state file (a fresh connection starts over).
  std::optional<std::uint8_t> selectedProfile_;
  std::uint8_t selector_ = 0;
};

}  // namespace sim
