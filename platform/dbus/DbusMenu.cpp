#include "platform/dbus/DbusMenu.h"

#include <algorithm>
#include <string>
#include <utility>

namespace dbus {

namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";
constexpr std::uint32_t kProtocolVersion = 3;

// What one call may ask. A host asks for a few items of a menu of a few items, by id and a few
// property names; anything far beyond is refused before it costs time or memory, and a reply
// never names an item twice. A reply as large as a menu can make stays far below what the bus
// carries (it closes the connection of one that sends more, and the icon with it).
constexpr std::size_t kMaxIds = 1024;
constexpr std::size_t kMaxNames = 64;
constexpr std::size_t kMaxEvents = 1024;
constexpr std::size_t kMaxReplyBytes = 1 << 20;

int TooMany(sd_bus_error* error, const char* what, std::size_t limit) {
  return Sd().bus_error_setf(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "more than %zu %s in one call", limit, what);
}

int ReadStrings(sd_bus_message* m, std::vector<std::string>* out, sd_bus_error* error) {
  int r = Sd().bus_message_enter_container(m, 'a', "s");
  if (r < 0) return r;
  const char* s = nullptr;
  while ((r = Sd().bus_message_read(m, "s", &s)) > 0) {
    if (out->size() == kMaxNames) return TooMany(error, "property names", kMaxNames);
    out->emplace_back(s);
  }
  if (r < 0) return r;
  return Sd().bus_message_exit_container(m);
}

// The ids of an array argument, each once, in the order first given.
int ReadIds(sd_bus_message* m, std::vector<int>* out, sd_bus_error* error) {
  const void* data = nullptr;
  std::size_t bytes = 0;
  if (int r = Sd().bus_message_read_array(m, 'i', &data, &bytes); r < 0) return r;
  const std::size_t count = bytes / sizeof(std::int32_t);
  if (count > kMaxIds) return TooMany(error, "ids", kMaxIds);
  const auto* ids = static_cast<const std::int32_t*>(data);
  for (std::size_t i = 0; i < count; ++i) {
    if (std::find(out->begin(), out->end(), ids[i]) == out->end()) out->push_back(ids[i]);
  }
  return 0;
}

// Fills error and returns the matching negative errno, so a handler can return this result
// directly and the caller receives the error.
int NoSuchItem(sd_bus_error* error, int id) {
  return Sd().bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", id);
}

// Sends `reply` as the answer; sd-bus takes the negative result as the call's error.
int Send(MessagePtr& reply) { return Sd().bus_send(nullptr, reply.get(), nullptr); }

}  // namespace

// clang-format off
const sd_bus_vtable* DbusMenu::VTable() {
  // Made on first use, when the library is loaded: its first entry points into the library.
  static const sd_bus_vtable table[] = {
    Sd().VTableStart(),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", &DbusMenu::GetLayout, 0),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", &DbusMenu::GetGroupProperties, 0),
    SD_BUS_METHOD("GetProperty", "is", "v", &DbusMenu::GetProperty, 0),
    SD_BUS_METHOD("Event", "isvu", "", &DbusMenu::OnEvent, 0),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", &DbusMenu::OnEventGroup, 0),
    SD_BUS_METHOD("AboutToShow", "i", "b", &DbusMenu::AboutToShow, 0),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", &DbusMenu::AboutToShowGroup, 0),
    SD_BUS_PROPERTY("Version", "u", [](sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                       sd_bus_error*) { return Sd().bus_message_append(reply, "u", kProtocolVersion); },
                    0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", [](sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                                             void*, sd_bus_error*) { return Sd().bus_message_append(reply, "s", "ltr"); },
                    0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", [](sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                      sd_bus_error*) { return Sd().bus_message_append(reply, "s", "normal"); },
                    0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", [](sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                                              void*, sd_bus_error*) { return Sd().bus_message_append(reply, "as", 0); },
                    0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END};
  return table;
}
// clang-format on

int DbusMenu::Export(sd_bus* bus, const char* path) {
  sd_bus_slot* slot = nullptr;
  // sd-bus hands `this` back to the handlers as userdata, so the object must keep its address
  // while it is registered.
  int r = Sd().bus_add_object_vtable(bus, &slot, path, kInterface, VTable(), this);
  if (r < 0) return r;
  // Releasing the slot takes the object off the bus; holding it keeps the menu published.
  slot_.reset(slot);
  // Set only after the registration succeeded. Until then SetItems stores items but sends no
  // signal.
  bus_ = bus;
  path_ = path;
  return 0;
}

// Converts '&' access key marks to the '_' marks of dbusmenu. A real underscore is doubled, "&&"
// becomes one '&', and a single '&' at the very end is kept: "&Open a_b && c" gives "_Open a__b &
// c".
std::string DbusMenu::Label(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < text.size()) {
      out += text[i + 1] == '&' ? '&' : '_';
      // Skips the second '&' too, or it would be taken for a mark of its own: "&&&x" gives "&_x".
      if (text[i + 1] == '&') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// The id must be known, since items_ is indexed without a check; id 1 is items_[0].
std::vector<DbusMenu::Property> DbusMenu::PropertiesOf(int id) const {
  if (id == 0) return {{"children-display", 's', "submenu"}};
  const ui::TrayMenuItem& item = items_[static_cast<std::size_t>(id - 1)];
  if (item.separator) return {{"type", 's', "separator"}};
  // A property of type 's' carries its value in the third field, one of type 'b' in the fourth,
  // with the text left empty.
  std::vector<Property> out{{"type", 's', "standard"}, {"label", 's', Label(item.text)}, {"enabled", 'b', {}, item.enabled}};
  // dbusmenu has no default item; this flag says which one the owner's menu shows as default
  // (and what a double click does). Hosts that do not know it pass it by.
  if (item.isDefault) out.push_back({"x-default", 'b', {}, true});
  return out;
}

std::size_t DbusMenu::ReplyBytes(const std::vector<int>& ids) const {
  // Each property's name, type and value with their padding, rounded up.
  constexpr std::size_t kPerProperty = 32;
  std::size_t bytes = 0;
  for (int id : ids) {
    if (!Known(id)) continue;
    for (const Property& p : PropertiesOf(id)) bytes += kPerProperty + std::char_traits<char>::length(p.name) + p.text.size();
  }
  return bytes;
}

// Writes one a{sv} dictionary. An empty `names` selects every property; a name the item does not
// have is passed over without an error.
int DbusMenu::AppendProperties(sd_bus_message* m, int id, const std::vector<std::string>& names) const {
  int r = Sd().bus_message_open_container(m, 'a', "{sv}");
  for (const Property& p : PropertiesOf(id)) {
    // Catches a failed open or a failed append of the round before, which the next append would
    // otherwise overwrite.
    if (r < 0) return r;
    if (!names.empty() && std::find(names.begin(), names.end(), p.name) == names.end()) continue;
    r = p.type == 's' ? Sd().bus_message_append(m, "{sv}", p.name, "s", p.text.c_str())
                      : Sd().bus_message_append(m, "{sv}", p.name, "b", static_cast<int>(p.flag));
  }
  if (r < 0) return r;
  return Sd().bus_message_close_container(m);
}

// Writes one node as id, properties and children. After the first failure the remaining steps are
// skipped and the error is returned with containers still open, so the caller must drop the
// message.
int DbusMenu::AppendNode(sd_bus_message* m, int id, int depth, const std::vector<std::string>& names) const {
  int r = Sd().bus_message_open_container(m, 'r', "ia{sv}av");
  if (r >= 0) r = Sd().bus_message_append(m, "i", id);
  if (r >= 0) r = AppendProperties(m, id, names);
  if (r >= 0) r = Sd().bus_message_open_container(m, 'a', "v");
  // Only the root has children; depth -1 means all levels, 0 none below this one.
  if (id == 0 && depth != 0) {
    for (int child = 1; r >= 0 && child <= static_cast<int>(items_.size()); ++child) {
      // The children array holds variants, so each child node is wrapped in one of its own.
      r = Sd().bus_message_open_container(m, 'v', "(ia{sv}av)");
      // A depth of -1 reaches the children as -2, which changes nothing, because depth is tested
      // for the root only.
      if (r >= 0) r = AppendNode(m, child, depth - 1, names);
      if (r >= 0) r = Sd().bus_message_close_container(m);
    }
  }
  // Closes the children array, then the struct of the node.
  if (r >= 0) r = Sd().bus_message_close_container(m);
  if (r >= 0) r = Sd().bus_message_close_container(m);
  return r;
}

// False means an unknown id and nothing else: OnEvent turns it into an error, OnEventGroup
// collects the id. Events that are ignored still count as handled.
bool DbusMenu::Event(int id, const std::string& eventId) {
  if (!Known(id)) return false;
  if (eventId != "clicked" || id == 0) return true;  // opened, closed, hovered: nothing to do
  // The parameter is the position on the bus; chosen_ receives item.id, the value that came with
  // the list given to SetItems.
  const ui::TrayMenuItem& item = items_[static_cast<std::size_t>(id - 1)];
  // A click on what a menu would not let one click (a separator, a greyed item) does nothing.
  if (!item.separator && item.enabled && chosen_) chosen_(item.id);
  return true;
}

void DbusMenu::SetItems(std::vector<ui::TrayMenuItem> items) {
  // An equal list leaves the revision alone and wakes no reader.
  if (items == items_) return;
  // With the same count and the separators in the same places, new property values are enough;
  // otherwise the layout is announced. Renaming one of five items sends ItemsPropertiesUpdated,
  // adding a sixth sends LayoutUpdated.
  const bool sameShape = items.size() == items_.size() &&
                         std::equal(items.begin(), items.end(), items_.begin(),
                                    [](const auto& a, const auto& b) { return a.separator == b.separator; });
  // Must follow the comparison above, which needs the old list.
  items_ = std::move(items);
  ++revision_;
  if (!bus_) return;
  // The 0 in LayoutUpdated names the root as the parent, so the whole menu counts as changed.
  if (!sameShape) {
    (void)Sd().bus_emit_signal(bus_, path_.c_str(), kInterface, "LayoutUpdated", "ui", revision_, 0);  // a lost
    return;  // signal leaves a reader with the old menu until it asks again; nothing to undo
  }
  sd_bus_message* raw = nullptr;
  if (Sd().bus_message_new_signal(bus_, &raw, path_.c_str(), kInterface, "ItemsPropertiesUpdated") < 0) return;
  MessagePtr m(raw);
  int r = Sd().bus_message_open_container(m.get(), 'a', "(ia{sv})");
  // Starts at 1 because the root's only property is fixed.
  for (int id = 1; r >= 0 && id <= static_cast<int>(items_.size()); ++id) {
    r = Sd().bus_message_open_container(m.get(), 'r', "ia{sv}");
    if (r >= 0) r = Sd().bus_message_append(m.get(), "i", id);
    // The empty name list sends every property of the item, not only the changed ones.
    if (r >= 0) r = AppendProperties(m.get(), id, {});
    if (r >= 0) r = Sd().bus_message_close_container(m.get());
  }
  if (r >= 0) r = Sd().bus_message_close_container(m.get());
  if (r >= 0) r = Sd().bus_message_append(m.get(), "a(ias)", 0);
  if (r >= 0) (void)Sd().bus_send(bus_, m.get(), nullptr);  // as above: readers ask again when they open it
}

int DbusMenu::GetLayout(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<DbusMenu*>(userdata);
  std::int32_t parent = 0, depth = 0;
  std::vector<std::string> names;
  int r = Sd().bus_message_read(m, "ii", &parent, &depth);
  if (r >= 0) r = ReadStrings(m, &names, error);
  if (r < 0) return r;
  if (!self->Known(parent)) return NoSuchItem(error, parent);
  sd_bus_message* raw = nullptr;
  if ((r = Sd().bus_message_new_method_return(m, &raw)) < 0) return r;
  MessagePtr reply(raw);
  r = Sd().bus_message_append(reply.get(), "u", self->revision_);
  if (r >= 0) r = self->AppendNode(reply.get(), parent, depth, names);
  return r < 0 ? r : Send(reply);
}

int DbusMenu::GetGroupProperties(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<DbusMenu*>(userdata);
  std::vector<int> ids;
  std::vector<std::string> names;
  int r = ReadIds(m, &ids, error);
  if (r >= 0) r = ReadStrings(m, &names, error);
  if (r < 0) return r;
  // No ids asks for every item; ids that name none are left out.
  if (ids.empty()) {
    for (int id = 0; id <= static_cast<int>(self->items_.size()); ++id) ids.push_back(id);
  }
  if (self->ReplyBytes(ids) > kMaxReplyBytes) {
    return Sd().bus_error_setf(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "the reply would pass %zu bytes", kMaxReplyBytes);
  }
  sd_bus_message* raw = nullptr;
  if ((r = Sd().bus_message_new_method_return(m, &raw)) < 0) return r;
  MessagePtr reply(raw);
  r = Sd().bus_message_open_container(reply.get(), 'a', "(ia{sv})");
  for (int id : ids) {
    if (r < 0) break;
    if (!self->Known(id)) continue;
    r = Sd().bus_message_open_container(reply.get(), 'r', "ia{sv}");
    if (r >= 0) r = Sd().bus_message_append(reply.get(), "i", id);
    if (r >= 0) r = self->AppendProperties(reply.get(), id, names);
    if (r >= 0) r = Sd().bus_message_close_container(reply.get());
  }
  if (r >= 0) r = Sd().bus_message_close_container(reply.get());
  return r < 0 ? r : Send(reply);
}

// Asking for a property the item does not carry is an error: a standard item has "label", while a
// separator has only "type".
int DbusMenu::GetProperty(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<DbusMenu*>(userdata);
  std::int32_t id = 0;
  const char* name = nullptr;
  int r = Sd().bus_message_read(m, "is", &id, &name);
  if (r < 0) return r;
  if (!self->Known(id)) return NoSuchItem(error, id);
  for (const Property& p : self->PropertiesOf(id)) {
    // The string_view makes this compare the characters; two plain char pointers would be compared
    // by address.
    if (p.name != std::string_view(name)) continue;
    return p.type == 's' ? Sd().bus_reply_method_return(m, "v", "s", p.text.c_str())
                         : Sd().bus_reply_method_return(m, "v", "b", static_cast<int>(p.flag));
  }
  return Sd().bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "menu item %d has no property %s", id, name);
}

int DbusMenu::OnEvent(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<DbusMenu*>(userdata);
  std::int32_t id = 0;
  const char* eventId = nullptr;
  std::uint32_t timestamp = 0;
  int r = Sd().bus_message_read(m, "is", &id, &eventId);
  // The event's data is not needed for a click, but it must be skipped to reach the timestamp
  // behind it.
  if (r >= 0) r = Sd().bus_message_skip(m, "v");
  if (r >= 0) r = Sd().bus_message_read(m, "u", &timestamp);
  if (r < 0) return r;
  // chosen_ runs inside this call, so the reply goes out only after the owner has acted on the
  // click.
  if (!self->Event(id, eventId)) return NoSuchItem(error, id);
  return Sd().bus_reply_method_return(m, "");
}

int DbusMenu::OnEventGroup(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<DbusMenu*>(userdata);
  // Read whole before any is carried out: a group past the limit does nothing at all.
  std::vector<std::pair<std::int32_t, std::string>> events;
  int r = Sd().bus_message_enter_container(m, 'a', "(isvu)");
  while (r >= 0 && (r = Sd().bus_message_enter_container(m, 'r', "isvu")) > 0) {
    if (events.size() == kMaxEvents) return TooMany(error, "events", kMaxEvents);
    std::int32_t id = 0;
    const char* eventId = nullptr;
    std::uint32_t timestamp = 0;
    r = Sd().bus_message_read(m, "is", &id, &eventId);
    if (r >= 0) r = Sd().bus_message_skip(m, "v");
    if (r >= 0) r = Sd().bus_message_read(m, "u", &timestamp);
    if (r >= 0) r = Sd().bus_message_exit_container(m);
    if (r >= 0) events.emplace_back(id, eventId);
  }
  if (r >= 0) r = Sd().bus_message_exit_container(m);
  if (r < 0) return r;
  std::vector<std::int32_t> unknown;
  for (const auto& [id, eventId] : events) {
    if (!self->Event(id, eventId)) unknown.push_back(id);
  }
  sd_bus_message* raw = nullptr;
  if ((r = Sd().bus_message_new_method_return(m, &raw)) < 0) return r;
  MessagePtr reply(raw);
  r = Sd().bus_message_append_array(reply.get(), 'i', unknown.data(), unknown.size() * sizeof(std::int32_t));
  return r < 0 ? r : Send(reply);
}

int DbusMenu::AboutToShow(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<DbusMenu*>(userdata);
  std::int32_t id = 0;
  int r = Sd().bus_message_read(m, "i", &id);
  if (r < 0) return r;
  // The id is looked at only to refuse an unknown one; the root and every item get the same
  // answer.
  if (!self->Known(id)) return NoSuchItem(error, id);
  return Sd().bus_reply_method_return(m, "b", 0);  // the layout is always current
}

int DbusMenu::AboutToShowGroup(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<DbusMenu*>(userdata);
  std::vector<int> ids;
  int r = ReadIds(m, &ids, error);
  if (r < 0) return r;
  std::vector<std::int32_t> unknown;
  for (int id : ids) {
    if (!self->Known(id)) unknown.push_back(id);
  }
  sd_bus_message* raw = nullptr;
  if ((r = Sd().bus_message_new_method_return(m, &raw)) < 0) return r;
  MessagePtr reply(raw);
  r = Sd().bus_message_append(reply.get(), "ai", 0);  // no item needs an update
  if (r >= 0) r = Sd().bus_message_append_array(reply.get(), 'i', unknown.data(), unknown.size() * sizeof(std::int32_t));
  return r < 0 ? r : Send(reply);
}

}  // namespace dbus
