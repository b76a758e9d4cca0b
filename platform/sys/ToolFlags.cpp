#include "platform/sys/ToolFlags.h"

#include <algorithm>
#include <cstdio>

#include "BuildVersion.h"

namespace sys {

std::optional<int> AnswerToolFlags(std::span<char* const> args, std::string_view program, std::string_view usage,
                                   std::span<const std::string_view> ownOptions) {
  for (const char* raw : args) {
    const std::string_view arg = raw;
    if (arg == "--help" || arg == "-h") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return kExitOk;
    }
    if (arg == "--version") {
      std::printf("%.*s %s\n", static_cast<int>(program.size()), program.data(), build_info::kVersion);
      return kExitOk;
    }
  }
  for (const char* raw : args) {
    const std::string_view arg = raw;
    if (!arg.starts_with('-') || std::find(ownOptions.begin(), ownOptions.end(), arg) != ownOptions.end()) continue;
    std::fprintf(stderr, "%.*s: unknown option '%s'\n", static_cast<int>(program.size()), program.data(), raw);
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace sys
