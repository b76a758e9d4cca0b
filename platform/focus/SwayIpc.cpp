/*
 * Translates between sway's byte stream and FrontWindow values, holding no state of its own. Frame
 * builds a request; TakeMessage cuts one message off the front of the caller's buffer. The payload
 * then goes, by its type, to ChangeOfWindowEvent or ChangeOfTree, which both describe a container
 * through WindowOfContainer. JSON is read through small lookups that give an empty value for a
 * missing or mistyped key, so odd input does not throw.
 */
#include "platform/focus/SwayIpc.h"

#include <cstring>

#include <nlohmann/json.hpp>

namespace focus::sway {

namespace {

using Json = nlohmann::json;
constexpr std::string_view kMagic = "i3-ipc";

// A key that is there but null, as app_id can be for an X window, also gives the empty string.
std::string StringAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t NumberAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

bool BoolAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

FrontWindow WindowOfContainer(const Json& c) {
  FrontWindow window;
  const std::int64_t pid = NumberAt(c, "pid");
  // Checked before it is narrowed: 4294967297 cut to 32 bits would be process 1, but becomes 0,
  // unknown.
  window.pid = pid > 0 && pid <= INT32_MAX ? static_cast<int>(pid) : 0;
  window.appId = StringAt(c, "app_id");
  // The X class stands in only where there is no app_id; a native window keeps its own.
  if (const auto properties = c.find("window_properties"); window.appId.empty() && properties != c.end() &&
                                                           properties->is_object()) {
    window.appId = StringAt(*properties, "class");
  }
  window.title = StringAt(c, "name");
  const std::int64_t x = NumberAt(c, "window");
  window.xWindow = x > 0 && x <= UINT32_MAX ? static_cast<std::uint32_t>(x) : 0;
  return window;
}

// A container that is a window (a view), not a workspace or a split.
bool IsWindow(const Json& c) { return c.contains("pid") || c.contains("app_id") || c.contains("window"); }

// Depth first, tiled children before floating ones. The result points into `node`'s tree, so it
// must be used while that tree lives.
const Json* FocusedWindowIn(const Json& node, int depth) {
  if (depth > 64 || !node.is_object()) return nullptr;  // a tree is shallow; a deep one is no tree
  // A focused workspace without windows has the flag too, but is passed over.
  if (BoolAt(node, "focused") && IsWindow(node)) return &node;
  for (const char* list : {"nodes", "floating_nodes"}) {
    const auto it = node.find(list);
    if (it == node.end() || !it->is_array()) continue;
    for (const Json& child : *it) {
      if (const Json* found = FocusedWindowIn(child, depth + 1)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// The subscription's payload ["window"] is 10 bytes and makes a frame of 6 + 4 + 4 + 10 = 24; a
// request without payload is the 14-byte header alone.
std::string Frame(std::uint32_t type, std::string_view payload) {
  std::string bytes(kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
  bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
  bytes.append(payload);
  return bytes;
}

Take TakeMessage(std::string& buffer, Message* out) {
  if (buffer.size() < kMagic.size()) {
    // Too short to judge in full, but a wrong start shows at once: "i3-" waits for more, "i3x" is
    // broken.
    return buffer == kMagic.substr(0, buffer.size()) ? Take::kNeedMore : Take::kBroken;
  }
  if (!buffer.starts_with(kMagic)) return Take::kBroken;
  if (buffer.size() < kHeaderSize) return Take::kNeedMore;
  std::uint32_t length = 0, type = 0;
  // Copied out because the number starts at byte 6, which need not be aligned for a 32-bit read.
  std::memcpy(&length, buffer.data() + kMagic.size(), sizeof length);
  std::memcpy(&type, buffer.data() + kMagic.size() + sizeof length, sizeof type);
  // Judged before waiting for the payload; otherwise a nonsense length would let the buffer grow
  // towards it.
  if (length > kMaxPayload) return Take::kBroken;
  if (buffer.size() < kHeaderSize + length) return Take::kNeedMore;
  out->type = type;
  // Has to come before the erase, which moves the following bytes to the front. `out` is left
  // alone unless a whole message was there.
  out->payload = buffer.substr(kHeaderSize, length);
  buffer.erase(0, kHeaderSize + length);
  return Take::kMessage;
}

FrontChange ChangeOfWindowEvent(std::string_view text) {
  // With exceptions off, malformed text parses to a discarded value, which is no object and so
  // ends in "no change".
  const Json event = Json::parse(text, nullptr, false);
  if (!event.is_object()) return std::nullopt;
  const std::string change = StringAt(event, "change");
  const auto container = event.find("container");
  if (container == event.end() || !container->is_object()) return std::nullopt;
  // The type is spelled out to fill the outer optional: the outer one says there is news, the
  // inner one which window.
  if (change == "focus") return std::optional<FrontWindow>(WindowOfContainer(*container));
  // The focused window went: a window that takes its place has a focus event of its own.
  if (change == "close" && BoolAt(*container, "focused")) return std::optional<FrontWindow>();
  return std::nullopt;
}

FrontChange ChangeOfTree(std::string_view text) {
  const Json tree = Json::parse(text, nullptr, false);
  // An object without "nodes", such as an error reply, must not be taken for a desktop with
  // nothing in front.
  if (!tree.is_object() || !tree.contains("nodes")) return std::nullopt;
  if (const Json* focused = FocusedWindowIn(tree, 0)) return std::optional<FrontWindow>(WindowOfContainer(*focused));
  return std::optional<FrontWindow>();
}

}  // namespace focus::sway
