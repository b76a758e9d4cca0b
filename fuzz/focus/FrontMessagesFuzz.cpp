// What other programs tell of the program in front, taken as they may send it: the input is
// sway's IPC stream (every whole message taken off it, each payload read as a window event and
// as a tree), and also a process's first argument. A taken message never reaches past what came,
// a window's numbers are never negative, and a Windows program is a bare file name ending in
// ".exe".

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/focus/SwayIpc.h"
#include "platform/sys/Process.h"

namespace {

void Check(const focus::sway::FrontChange& change) {
  if (!change || !*change) return;
  const focus::FrontWindow& window = **change;
  if (window.pid < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string buffer = input;
  focus::sway::Message message;
  for (;;) {
    const std::size_t before = buffer.size();
    const focus::sway::Take take = focus::sway::TakeMessage(buffer, &message);
    if (take != focus::sway::Take::kMessage) break;
    if (buffer.size() + focus::sway::kHeaderSize + message.payload.size() != before) std::abort();
    Check(focus::sway::ChangeOfWindowEvent(message.payload));
    Check(focus::sway::ChangeOfTree(message.payload));
  }
  if (const auto program = sys::WindowsProgramOfCommandLine(input)) {
    const std::string_view name = *program;
    if (name.size() < 5 || name.find_first_of("\\/") != std::string_view::npos) std::abort();
    std::string extension(name.substr(name.size() - 4));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".exe") std::abort();
  }
  return 0;
}
