#pragma once
// What `brennicctl show` prints: the settings in words (every button's function by name,
// macros as their steps, the game file, the pointer settings), or one JSON document described
// by settings.schema.json beside this file.

#include <optional>
#include <string>

#include "brennic/settings/SettingsBlock.h"

namespace brennic {

// Version of the JSON document `show --json` prints (its "version" member); raised with every
// member added, removed, renamed or given another meaning, with the schema's $id.
constexpr int kBrennicJsonVersion = 2;

// All five profiles, or profile `only` (0..4) alone.
std::string ShowText(const SettingsBlock& block, std::optional<int> only);
std::string ShowJson(const SettingsBlock& block, std::optional<int> only);

}  // namespace brennic
