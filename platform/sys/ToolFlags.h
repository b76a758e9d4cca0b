#pragma once
// The flags the small programs of the build (demo, gallery, artwork generator) answer alike:
// --help prints the usage on standard output, --version the version, both with status 0; an
// option the program does not know is refused with the usage on standard error and
// kExitUsage (platform/sys/ExitStatus.h).

#include <optional>
#include <span>
#include <string_view>

#include "platform/sys/ExitStatus.h"

namespace sys {

// Looks at the arguments after the program name. None: the program goes on with them; else
// the status to end with, after the text above was printed. `ownOptions` are the options the
// program takes itself ("--check"); every other argument that starts with '-' is unknown.
std::optional<int> AnswerToolFlags(std::span<char* const> args, std::string_view program, std::string_view usage,
                                   std::span<const std::string_view> ownOptions = {});

}  // namespace sys
