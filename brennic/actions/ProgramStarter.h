#pragma once
// How the monitor opens programs and files (the display program, the configuration tool, a
// button's program, a media player): one call, so tests can see what would start. The real one
// starts executables by argument vector and hands anything else to xdg-open; no shell is ever
// involved.

#include <filesystem>

namespace brennic {

class ProgramStarter {
public:
  virtual ~ProgramStarter() = default;
  // True when something was started.
  virtual bool Open(const std::filesystem::path& path) = 0;
};

class ShellProgramStarter final : public ProgramStarter {
public:
  bool Open(const std::filesystem::path& path) override;
};

}  // namespace brennic
