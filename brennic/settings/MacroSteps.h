#pragma once
// A macro in words: its name and its steps, `down:KEY`, `up:KEY`, `tap:KEY` (down then up),
// `wait:MS` (the pause after the step before it) and `repeat:N` (how often it plays), as the
// settings lines write them. A macro is taken only as the mouse can hold it and the monitor can
// play it: at most 40 events, every key it presses released again, pauses in the mouse's 50 ms
// steps up to its longest, none before the first step or after the last (the mouse keeps
// neither), and a name of at most 21 bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "brennic/settings/Parsed.h"
#include "brennic/settings/SettingsBlock.h"

namespace brennic {

struct Macro {
  std::string name;
  int repeat = 1;  // passes, 1..255
  std::vector<MacroEvent> events;
  bool operator==(const Macro& other) const;
};

// `name` and the step words after it.
Parsed<Macro> ParseMacro(const std::string& name, std::span<const std::string> steps);
// The record as a macro button (type 16) with the macro; the rest of the record (the program
// path, byte 0) stays as it was.
void SetMacro(ButtonRecord& record, const Macro& macro);
// The step words of a record's macro (`repeat:N` first when it plays more than once), in the
// forms ParseMacro takes: `down:A` directly followed by `up:A` is `tap:A`.
std::vector<std::string> MacroStepWords(const ButtonRecord& record);

}  // namespace brennic
