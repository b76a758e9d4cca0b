// Script files come from the user's disk. Whatever they hold, the parser either names a bad
// line or gives actions whose values are inside the bounds the player relies on.
#include "quillon/app/Script.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto script = app::ParseScript(text, &error);
  if (!script) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  for (const app::ScriptAction& a : *script) {
    if (a.line < 1) __builtin_trap();
    using Kind = app::ScriptAction::Kind;
    if ((a.kind == Kind::Move || a.kind == Kind::Click) && (a.point.x < 0 || a.point.y < 0)) __builtin_trap();
    if (a.kind == Kind::Key && a.keys.empty()) __builtin_trap();
    if (a.kind == Kind::Wait && a.ms < 0) __builtin_trap();
    if ((a.kind == Kind::Type || a.kind == Kind::Screenshot) && a.text.empty()) __builtin_trap();
  }
  return 0;
}
