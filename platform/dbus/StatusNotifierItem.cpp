#include "platform/dbus/StatusNotifierItem.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

namespace dbus {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// The mouse is hardware, and the item says so for areas that sort by category.
constexpr const char* kCategory = "Hardware";
// RequestName's flag that refuses a place in the queue behind another owner, and its answer
// when the name is now ours (the bus daemon's DBUS_NAME_FLAG_* and DBUS_REQUEST_NAME_REPLY_*).
constexpr std::uint32_t kDoNotQueue = 4;
constexpr std::uint32_t kNameIsOurs = 1;

std::string ProgramName() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "tray";
  path[n] = 0;
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

std::string Failed(const char* call, int r) { return std::string(call) + ": " + std::strerror(-r); }

}  // namespace

// clang-format off
const sd_bus_vtable* StatusNotifierItem::VTable() {
  // Made on first use, when the library is loaded: its first entry points into the library.
  static const sd_bus_vtable table[] = {
    Sd().VTableStart(),
    SD_BUS_PROPERTY("Category", "s", &StatusNotifierItem::OnGet, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", &StatusNotifierItem::OnGet, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("Status", "s", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("WindowId", "i", &StatusNotifierItem::OnGet, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "s", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("IconName", "s", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("OverlayIconName", "s", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("AttentionIconName", "s", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("AttentionMovieName", "s", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", &StatusNotifierItem::OnGet, 0, 0),
    SD_BUS_PROPERTY("ItemIsMenu", "b", &StatusNotifierItem::OnGet, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", &StatusNotifierItem::OnGet, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("ContextMenu", "ii", "", &StatusNotifierItem::OnClick, 0),
    SD_BUS_METHOD("Activate", "ii", "", &StatusNotifierItem::OnClick, 0),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", &StatusNotifierItem::OnClick, 0),
    SD_BUS_METHOD("Scroll", "is", "", &StatusNotifierItem::OnScroll, 0),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END};
  return table;
}
// clang-format on

StatusNotifierItem::StatusNotifierItem(BusPtr bus, sd_event* loop, const ui::TrayIconDesc& desc,
                                       ItemRequests requests)
    : bus_(std::move(bus)), loop_(loop), desc_(desc), requests_(std::move(requests)), menu_([this](UINT command) {
        if (requests_.command) requests_.command(command);
      }) {
  // Each item made in this process gets a name of its own, never one an earlier item had:
  // a watcher may still be dropping the old one.
  static std::atomic<unsigned> made{0};
  name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
  id_ = ProgramName();
  menu_.SetItems(desc.menu);
}

StatusNotifierItem::~StatusNotifierItem() {
  retry_.reset();
  nameRequest_.reset();
  registration_.reset();
  dropWatch_.reset();
  disconnectWatch_.reset();
  itemSlot_.reset();
  // Closing the connection gives the name back; the watcher drops the item when it sees that.
  (void)Sd().bus_detach_event(bus_.get());
}

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Open(sd_event* loop, const ui::TrayIconDesc& desc,
                                                             ItemRequests requests, std::string* error) {
  sd_bus* raw = nullptr;
  if (int r = Sd().bus_open_user(&raw); r < 0) {
    if (error) *error = Failed("sd_bus_open_user", r);
    return nullptr;
  }
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(BusPtr(raw), loop, desc, std::move(requests)));
  if (int r = item->Start(); r < 0) {
    if (error) *error = Failed("serving the tray item", r);
    return nullptr;
  }
  return item;
}

int StatusNotifierItem::Start() {
  sd_bus* bus = bus_.get();
  int r = Sd().bus_attach_event(bus, loop_, SD_EVENT_PRIORITY_NORMAL);
  if (r < 0) return r;
  sd_bus_slot* slot = nullptr;
  if ((r = Sd().bus_add_object_vtable(bus, &slot, kItemPath, kItemInterface, VTable(), this)) < 0) return r;
  itemSlot_.reset(slot);
  if ((r = menu_.Export(bus, kMenuPath)) < 0) return r;
  slot = nullptr;
  if ((r = Sd().bus_match_signal(bus, &slot, nullptr, "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                                 "Disconnected", &StatusNotifierItem::OnDisconnected, this)) < 0)
    return r;
  disconnectWatch_.reset(slot);
  slot = nullptr;
  // Without it a dropped item is seen again only with the next watcher.
  if (Sd().bus_match_signal(bus, &slot, kWatcherName, kWatcherPath, kWatcherName, "StatusNotifierItemUnregistered",
                            &StatusNotifierItem::OnItemUnregistered, this) >= 0)
    dropWatch_.reset(slot);
  slot = nullptr;
  // The name is taken only when it is free: queued behind another owner it would come, if
  // ever, when that one leaves. Its answer comes after the bus's answer to the connection's
  // greeting, so the unique name is known then without waiting.
  r = Sd().bus_call_method_async(bus, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "RequestName", &StatusNotifierItem::OnNameReply, this, "su", name_.c_str(),
                                 kDoNotQueue);
  nameRequest_.reset(slot);
  return r;
}

int StatusNotifierItem::OnNameReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierItem*>(userdata);
  std::uint32_t result = 0;
  self->nameIsOurs_ = !Sd().bus_message_is_method_error(m, nullptr) && Sd().bus_message_read(m, "u", &result) >= 0 &&
                      result == kNameIsOurs;
  const char* unique = nullptr;
  if (Sd().bus_get_unique_name(self->bus_.get(), &unique) < 0 || !unique) return 0;  // a connection gone
  self->unique_ = unique;
  self->Register();
  return 0;
}

void StatusNotifierItem::Register() {
  // Under the unique name, whoever holds the other: a watcher that takes a well-known name
  // follows its owner (GNOME Shell's, from the first moment, and may then drop an item whose
  // properties it read before it started to follow), one that takes the unique name reads
  // the item at the connection it came from, as every watcher does for the items that
  // register an object path.
  if (unique_.empty() || lost_) return;  // registered as soon as the bus has answered
  registered_ = false;
  retry_.reset();
  sd_bus_slot* slot = nullptr;
  (void)Sd().bus_call_method_async(bus_.get(), &slot, kWatcherName, kWatcherPath, kWatcherName,
                                   "RegisterStatusNotifierItem", &StatusNotifierItem::OnRegistered, this, "s",
                                   unique_.c_str());  // a call that cannot be sent leaves it unregistered
  registration_.reset(slot);
}

int StatusNotifierItem::OnRegistered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierItem*>(userdata);
  self->registration_.reset();
  if (Sd().bus_message_is_method_error(m, nullptr)) {
    self->RetryLater();
    return 0;
  }
  self->registered_ = true;
  self->registeredAt_ = std::chrono::steady_clock::now();
  return 0;
}

bool StatusNotifierItem::NamesThis(std::string_view watcherId) const {
  for (const std::string& name : {unique_, name_}) {
    if (name.empty() || !watcherId.starts_with(name)) continue;
    if (watcherId.size() == name.size() || watcherId[name.size()] == '/' || watcherId[name.size()] == '@') return true;
  }
  return false;
}

int StatusNotifierItem::OnItemUnregistered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierItem*>(userdata);
  const char* id = nullptr;
  if (Sd().bus_message_read(m, "s", &id) < 0 || !id || !self->NamesThis(id)) return 0;
  if (!self->registered_) return 0;  // a registration under way, or one already asked for again
  self->registered_ = false;
  self->RetryLater();
  return 0;
}

void StatusNotifierItem::RetryLater() {
  // A registration that held a while counts as a success: the next drop starts the waits over.
  constexpr auto kHeld = std::chrono::seconds(10);
  if (registeredAt_ && std::chrono::steady_clock::now() - *registeredAt_ >= kHeld) dropsInARow_ = 0;
  registeredAt_.reset();
  const auto wait = std::min<std::chrono::milliseconds>(kFirstRetry * (1LL << std::min(dropsInARow_, 16)), kLongestRetry);
  ++dropsInARow_;
  sd_event_source* source = nullptr;
  // No timer, no retry: the next watcher that comes registers the item.
  if (Sd().event_add_time_relative(loop_, &source, CLOCK_MONOTONIC,
                                   static_cast<std::uint64_t>(std::chrono::microseconds(wait).count()), 0,
                                   &StatusNotifierItem::OnRetry, this) >= 0)
    retry_.reset(source);
}

int StatusNotifierItem::OnRetry(sd_event_source*, std::uint64_t, void* userdata) {
  auto* self = static_cast<StatusNotifierItem*>(userdata);
  // The source is done after this one call; released with the next one or with the item.
  self->Register();
  return 0;
}

int StatusNotifierItem::OnDisconnected(sd_bus_message*, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierItem*>(userdata);
  self->lost_ = true;
  self->registered_ = false;
  if (self->requests_.lost) self->requests_.lost();
  return 0;
}

void StatusNotifierItem::Update(const ui::TrayIconDesc& desc) {
  const bool icon = desc.icon != desc_.icon || desc.sizes != desc_.sizes || desc.themeIcon != desc_.themeIcon ||
                    desc.themePath != desc_.themePath;
  const bool tip = desc.tip != desc_.tip;
  desc_ = desc;
  menu_.SetItems(desc.menu);
  if (icon) Emit("NewIcon");
  if (tip) {
    Emit("NewTitle");
    Emit("NewToolTip");
  }
  (void)Sd().bus_flush(bus_.get());  // what cannot be written now goes with the next event
}

void StatusNotifierItem::Emit(const char* signal) {
  // A lost signal leaves the area showing the old icon or tip until it reads them again.
  (void)Sd().bus_emit_signal(bus_.get(), kItemPath, kItemInterface, signal, "");
}

std::vector<std::uint8_t> StatusNotifierItem::PixmapBytes(const gdi::Surface& icon) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(icon.Width()) * static_cast<std::size_t>(icon.Height()) * 4);
  for (int y = 0; y < icon.Height(); ++y) {
    for (int x = 0; x < icon.Width(); ++x) {
      const gdi::Pixel p = icon.At(x, y);
      const unsigned a = p >> 24;
      // Our surfaces are premultiplied; the protocol's pixels are not.
      auto straight = [a](unsigned c) { return static_cast<std::uint8_t>(a ? std::min(255u, (c * 255u + a / 2) / a) : 0); };
      out.push_back(static_cast<std::uint8_t>(a));
      out.push_back(straight((p >> 16) & 0xFF));
      out.push_back(straight((p >> 8) & 0xFF));
      out.push_back(straight(p & 0xFF));
    }
  }
  return out;
}

int StatusNotifierItem::AppendPixmaps(sd_bus_message* reply, const ui::TrayIconDesc* desc) const {
  int r = Sd().bus_message_open_container(reply, 'a', "(iiay)");
  // Every size drawn: a host picks the one for its panel's size and scale.
  for (const auto& icon : desc ? ui::IconPictures(*desc) : std::vector<std::shared_ptr<const gdi::Surface>>{}) {
    if (r < 0) break;
    const std::vector<std::uint8_t> bytes = PixmapBytes(*icon);
    r = Sd().bus_message_open_container(reply, 'r', "iiay");
    if (r >= 0) r = Sd().bus_message_append(reply, "ii", icon->Width(), icon->Height());
    if (r >= 0) r = Sd().bus_message_append_array(reply, 'y', bytes.data(), bytes.size());
    if (r >= 0) r = Sd().bus_message_close_container(reply);
  }
  if (r >= 0) r = Sd().bus_message_close_container(reply);
  return r;
}

int StatusNotifierItem::AppendProperty(const char* property, sd_bus_message* reply) const {
  const std::string_view p = property;
  if (p == "Category") return Sd().bus_message_append(reply, "s", kCategory);
  if (p == "Id") return Sd().bus_message_append(reply, "s", id_.c_str());
  if (p == "Title") return Sd().bus_message_append(reply, "s", desc_.tip.c_str());
  if (p == "Status") return Sd().bus_message_append(reply, "s", "Active");  // shown only while it is there
  if (p == "WindowId") return Sd().bus_message_append(reply, "i", 0);
  if (p == "IconPixmap") return AppendPixmaps(reply, &desc_);
  // A host that finds the name in the icon theme (or in the path) draws it at any size.
  if (p == "IconName") return Sd().bus_message_append(reply, "s", desc_.themeIcon.c_str());
  if (p == "IconThemePath") return Sd().bus_message_append(reply, "s", desc_.themePath.c_str());
  if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return AppendPixmaps(reply, nullptr);
  if (p == "ItemIsMenu") return Sd().bus_message_append(reply, "b", 0);  // a left click is the item's own
  if (p == "Menu") return Sd().bus_message_append(reply, "o", kMenuPath);
  if (p == "ToolTip") {
    int r = Sd().bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r >= 0) r = Sd().bus_message_append(reply, "s", "");
    if (r >= 0) r = AppendPixmaps(reply, nullptr);
    if (r >= 0) r = Sd().bus_message_append(reply, "ss", desc_.tip.c_str(), "");
    if (r >= 0) r = Sd().bus_message_close_container(reply);
    return r;
  }
  // OverlayIconName, AttentionIconName, AttentionMovieName: none.
  return Sd().bus_message_append(reply, "s", "");
}

int StatusNotifierItem::OnGet(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                              void* userdata, sd_bus_error*) {
  return static_cast<const StatusNotifierItem*>(userdata)->AppendProperty(property, reply);
}

int StatusNotifierItem::OnClick(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierItem*>(userdata);
  std::int32_t x = 0, y = 0;  // where the area was clicked; the owner asks the pointer itself
  if (int r = Sd().bus_message_read(m, "ii", &x, &y); r < 0) return r;
  const std::string_view member = Sd().bus_message_get_member(m);
  using Click = ItemRequests::Click;
  const Click click = member == "Activate" ? Click::Primary : member == "SecondaryActivate" ? Click::Secondary : Click::Context;
  if (self->requests_.click) self->requests_.click(click);
  return Sd().bus_reply_method_return(m, "");
}

int StatusNotifierItem::OnScroll(sd_bus_message* m, void*, sd_bus_error*) {
  return Sd().bus_reply_method_return(m, "");  // the wheel over the icon means nothing to it
}

}  // namespace dbus
