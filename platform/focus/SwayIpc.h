#pragma once
// sway's IPC as far as the program in front needs it (the i3 IPC that sway speaks on
// $SWAYSOCK): every message is "i3-ipc", a 32-bit payload length and a 32-bit type in the
// machine's byte order, then the JSON payload. We send SUBSCRIBE ["window"] and GET_TREE;
// sway answers each with its own type and sends events with the high bit set. A window event
// carries the container it is about, whose "pid", "app_id" (native Wayland windows), "name"
// (the title), "window" and "window_properties.class" (X windows) describe the window.
//
// Pure functions over bytes and text, fed by SwayFrontSource; anything malformed is dropped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/focus/FrontProgram.h"

namespace focus::sway {

inline constexpr std::uint32_t kSubscribe = 2;
inline constexpr std::uint32_t kGetTree = 4;
inline constexpr std::uint32_t kWindowEvent = 0x80000003;
inline constexpr std::size_t kHeaderSize = 14;
// A whole tree of a busy desktop is tens of kilobytes; anything this long is no sway.
inline constexpr std::size_t kMaxPayload = 16u << 20;

std::string Frame(std::uint32_t type, std::string_view payload);

struct Message {
  std::uint32_t type = 0;
  std::string payload;
};
enum class Take { kMessage, kNeedMore, kBroken };
// Takes the first whole message off `buffer` into `out`; kBroken when the bytes are not a
// message (no magic, a payload over kMaxPayload): the stream cannot be resynchronised.
Take TakeMessage(std::string& buffer, Message* out);

// What a message tells of the window in front: a window that came to the front, or nothing in
// front (the focused window closed); no answer when the message changes nothing (another
// window's title, a new window not yet focused, a reply that is no tree, malformed JSON).
using FrontChange = std::optional<std::optional<FrontWindow>>;
FrontChange ChangeOfWindowEvent(std::string_view json);
// The focused window of a GET_TREE reply; nothing in front when no window has the focus.
FrontChange ChangeOfTree(std::string_view json);

}  // namespace focus::sway
