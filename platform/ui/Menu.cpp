/*
 * Keeps the menus of the process in one table from handle to record and builds CMenu on top of it.
 * A menu starts empty or from a template, is attached to a CMenu, and is then read and edited by
 * looking its handle up, so a call on a destroyed handle fails. Submenus are linked by handle
 * inside the parent's items, and destroying the parent destroys the tree below it. An attached
 * CMenu destroys its menu when it goes, unless Detach came first.
 */
#include "platform/ui/Menu.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/Desktop.h"

namespace ui {

namespace {

// Both wrappers can exist at once: permanent points to an attached CMenu that lives elsewhere,
// while temporary is made by FromHandle and dies with the record.
struct MenuRecord {
  std::vector<MenuItem> items;
  CMenu* permanent = nullptr;
  std::unique_ptr<CMenu> temporary;
  UINT defaultItem = static_cast<UINT>(-1);
};

// Menu handles are process-wide, as menus belong to no window or thread.
class MenuStore {
public:
  static MenuStore& Instance() {
    static MenuStore store;
    return store;
  }
  HMENU Create() {
    std::lock_guard lock(mutex_);
    HMENU h = reinterpret_cast<HMENU>(next_++);
    menus_[h] = std::make_unique<MenuRecord>();
    return h;
  }
  // The lock covers the table, not the record returned. Each record has its own heap allocation,
  // so the pointer stays good while other menus come and go, until Remove takes this one out.
  MenuRecord* Find(HMENU h) {
    std::lock_guard lock(mutex_);
    auto it = menus_.find(h);
    return it == menus_.end() ? nullptr : it->second.get();
  }
  std::unique_ptr<MenuRecord> Remove(HMENU h) {
    std::lock_guard lock(mutex_);
    auto it = menus_.find(h);
    if (it == menus_.end()) return nullptr;
    auto r = std::move(it->second);
    menus_.erase(it);
    return r;
  }
  // Returns a copy so that the lock is free again before the caller searches the trees: TreeHolds
  // and TreeHoldsMenu call Find, and one thread must not lock this mutex twice.
  std::vector<std::pair<HMENU, CMenu*>> Permanents() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<HMENU, CMenu*>> out;
    for (auto& [h, r] : menus_) {
      if (r->permanent) out.emplace_back(h, r->permanent);
    }
    return out;
  }

private:
  std::mutex mutex_;
  // Only counts up, so a stale handle is not reused and finds nothing; starting above zero keeps
  // null from being a handle. The first menu gets 0x1000, the second 0x1001.
  std::uintptr_t next_ = 0x1000;
  std::map<HMENU, std::unique_ptr<MenuRecord>> menus_;
};

MenuRecord* Rec(HMENU h) { return MenuStore::Instance().Find(h); }

// The record leaves the table before the descent, so a handle met again ends the recursion.
// Clearing the attached object's handle keeps its destructor from destroying the menu a second
// time.
void DestroyTree(HMENU h) {
  auto record = MenuStore::Instance().Remove(h);
  if (!record) return;
  for (auto& item : record->items) {
    if (item.submenu) DestroyTree(item.submenu);
  }
  if (record->permanent) record->permanent->m_hMenu = nullptr;
}

// The item addressed by position or by command id (searched through submenus).
MenuItem* Locate(HMENU h, UINT idOrPos, UINT flags, HMENU* holder = nullptr, size_t* index = nullptr) {
  // By position only this menu counts. By id the search goes depth first and passes over
  // separators and submenu items themselves. If a submenu holding only id 10 comes before command
  // 20, asking for 10 gives the submenu as holder and index 0. The result points into the item
  // vector, so an insert or erase there makes it stale.
  MenuRecord* r = Rec(h);
  if (!r) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (idOrPos >= r->items.size()) return nullptr;
    if (holder) *holder = h;
    if (index) *index = idOrPos;
    return &r->items[idOrPos];
  }
  for (size_t i = 0; i < r->items.size(); ++i) {
    MenuItem& item = r->items[i];
    if (!item.submenu && !item.IsSeparator() && item.id == idOrPos) {
      if (holder) *holder = h;
      if (index) *index = i;
      return &item;
    }
    if (item.submenu) {
      if (MenuItem* found = Locate(item.submenu, idOrPos, flags, holder, index)) return found;
    }
  }
  return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrSubmenu, std::string_view text) {
  MenuItem item;
  item.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
  } else {
    item.id = static_cast<UINT>(idOrSubmenu);
  }
  item.text = std::string(text);
  return item;
}

HMENU BuildTree(const std::vector<MenuItemTemplate>& items) {
  HMENU h = MenuStore::Instance().Create();
  MenuRecord* r = Rec(h);
  for (const auto& t : items) {
    MenuItem item;
    item.text = t.text;
    item.flags = t.flags;
    // Children win over an id, and an entry without children, id or text becomes a separator. The
    // pointer r survives the recursive call, which only adds other records.
    if (!t.children.empty()) {
      item.submenu = BuildTree(t.children);
      item.flags |= MF_POPUP;
    } else if (t.id == 0 && t.text.empty()) {
      item.flags |= MF_SEPARATOR;
    } else {
      item.id = t.id;
    }
    r->items.push_back(std::move(item));
  }
  return h;
}

bool TreeHolds(HMENU h, UINT id, ULONG_PTR data) {
  MenuRecord* r = Rec(h);
  if (!r) return false;
  for (auto& item : r->items) {
    if (item.id == id && item.itemData == data) return true;
    if (item.submenu && TreeHolds(item.submenu, id, data)) return true;
  }
  return false;
}

bool TreeHoldsMenu(HMENU h, HMENU wanted) {
  if (h == wanted) return true;
  MenuRecord* r = Rec(h);
  if (!r) return false;
  for (auto& item : r->items) {
    if (item.submenu && TreeHoldsMenu(item.submenu, wanted)) return true;
  }
  return false;
}

}  // namespace

std::vector<MenuItem>* MenuItems(HMENU menu) {
  MenuRecord* r = Rec(menu);
  return r ? &r->items : nullptr;
}

UINT DefaultMenuItem(HMENU menu) {
  MenuRecord* r = Rec(menu);
  return r ? r->defaultItem : static_cast<UINT>(-1);
}

}  // namespace ui

using ui::MenuItem;

CMenu::CMenu() = default;

CMenu::~CMenu() {
  if (permanent_ && m_hMenu) DestroyMenu();
}

BOOL CMenu::CreateMenu() { return CreatePopupMenu(); }

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu) return FALSE;
  return Attach(ui::MenuStore::Instance().Create());
}

BOOL CMenu::LoadMenu(UINT id) {
  ui::Desktop* d = ui::Desktop::Current();
  const ui::MenuTemplate* tpl = d ? d->Resources().Menu(static_cast<int>(id)) : nullptr;
  return tpl ? LoadMenuIndirect(*tpl) : FALSE;
}

BOOL CMenu::LoadMenuIndirect(const ui::MenuTemplate& tpl) {
  if (m_hMenu) return FALSE;
  return Attach(ui::BuildTree(tpl.items));
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // The members are cleared first because DestroyTree deletes this very object when it is the
  // record's temporary wrapper; nothing of it may be touched afterwards.
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  permanent_ = false;
  ui::DestroyTree(h);
  return TRUE;
}

BOOL CMenu::Attach(HMENU menu) {
  ui::MenuRecord* r = ui::Rec(menu);
  if (!r || m_hMenu) return FALSE;
  m_hMenu = menu;
  permanent_ = true;
  r->permanent = this;
  return TRUE;
}

// The menu lives on without an owner, so the caller has to destroy it or attach it again.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (ui::MenuRecord* r = ui::Rec(h); r && r->permanent == this) r->permanent = nullptr;
  m_hMenu = nullptr;
  permanent_ = false;
  return h;
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  ui::MenuRecord* r = ui::Rec(menu);
  return r ? r->permanent : nullptr;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  ui::MenuRecord* r = ui::Rec(menu);
  if (!r) return nullptr;
  if (r->permanent) return r->permanent;
  if (!r->temporary) {
    r->temporary = std::make_unique<CMenu>();
    // Set directly instead of through Attach, which would make the wrapper the owner and let its
    // destructor destroy the menu.
    r->temporary->m_hMenu = menu;
  }
  return r->temporary.get();
}

// Attached menus are tried in handle order, and the first tree holding both the id and the data
// answers.
CMenu* CMenu::FindOwnerOfItem(UINT id, ULONG_PTR itemData) {
  for (auto& [h, menu] : ui::MenuStore::Instance().Permanents()) {
    if (ui::TreeHolds(h, id, itemData)) return menu;
  }
  return nullptr;
}

CMenu* CMenu::FindOwnerOfMenu(HMENU menu) {
  if (CMenu* own = FromHandlePermanent(menu)) return own;
  for (auto& [h, wrapper] : ui::MenuStore::Instance().Permanents()) {
    if (ui::TreeHoldsMenu(h, menu)) return wrapper;
  }
  return nullptr;
}

UINT CMenu::GetMenuItemCount() const {
  auto* items = ui::MenuItems(m_hMenu);
  return items ? static_cast<UINT>(items->size()) : static_cast<UINT>(-1);
}

UINT CMenu::GetMenuItemID(int pos) const {
  auto* items = ui::MenuItems(m_hMenu);
  if (!items || pos < 0 || pos >= static_cast<int>(items->size())) return static_cast<UINT>(-1);
  const MenuItem& item = (*items)[pos];
  if (item.submenu) return static_cast<UINT>(-1);
  if (item.IsSeparator()) return 0;
  return item.id;
}

CMenu* CMenu::GetSubMenu(int pos) const {
  auto* items = ui::MenuItems(m_hMenu);
  if (!items || pos < 0 || pos >= static_cast<int>(items->size())) return nullptr;
  HMENU sub = (*items)[pos].submenu;
  return sub ? FromHandle(sub) : nullptr;
}

int CMenu::GetMenuString(UINT idOrPos, std::string& text, UINT flags) const {
  MenuItem* item = ui::Locate(m_hMenu, idOrPos, flags);
  text = item ? item->text : std::string();
  return static_cast<int>(text.size());
}

UINT CMenu::GetMenuState(UINT idOrPos, UINT flags) const {
  MenuItem* item = ui::Locate(m_hMenu, idOrPos, flags);
  return item ? item->flags : static_cast<UINT>(-1);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSubmenu, std::string_view text) {
  auto* items = ui::MenuItems(m_hMenu);
  if (!items) return FALSE;
  items->push_back(ui::MakeItem(flags, idOrSubmenu, text));
  return TRUE;
}

BOOL CMenu::InsertMenu(UINT pos, UINT flags, UINT_PTR idOrSubmenu, std::string_view text) {
  auto* items = ui::MenuItems(m_hMenu);
  if (!items) return FALSE;
  // A position past the end appends: 9 in a menu of three items becomes 3. An id is looked for in
  // this menu alone, without its submenus, and the item is appended when it is absent.
  size_t at = items->size();
  if (flags & MF_BYPOSITION) {
    at = std::min<size_t>(pos, items->size());
  } else {
    for (size_t i = 0; i < items->size(); ++i) {
      if ((*items)[i].id == pos) {
        at = i;
        break;
      }
    }
  }
  items->insert(items->begin() + static_cast<std::ptrdiff_t>(at), ui::MakeItem(flags, idOrSubmenu, text));
  return TRUE;
}

BOOL CMenu::ModifyMenu(UINT idOrPos, UINT flags, UINT_PTR idOrSubmenu, std::string_view text) {
  MenuItem* item = ui::Locate(m_hMenu, idOrPos, flags);
  if (!item) return FALSE;
  // MakeItem builds a fresh item, so whatever may have to survive the assignment is saved first.
  HMENU keepSub = item->submenu;
  std::string keepText = item->text;
  ULONG_PTR keepData = item->itemData;
  *item = ui::MakeItem(flags, idOrSubmenu, text);
  item->itemData = keepData;
  // A submenu stays attached unless a new one is given.
  if (!item->submenu && keepSub && (flags & MF_POPUP) == 0 && idOrSubmenu == static_cast<UINT_PTR>(-1)) {
    item->submenu = keepSub;
    item->id = 0;
  }
  if (flags & MF_OWNERDRAW) item->text = keepText;
  return TRUE;
}

BOOL CMenu::ModifyMenu(UINT idOrPos, UINT flags, UINT_PTR idOrSubmenu, const void* itemData) {
  MenuItem* item = ui::Locate(m_hMenu, idOrPos, flags);
  if (!item) return FALSE;
  HMENU keepSub = item->submenu;
  std::string keepText = item->text;
  *item = ui::MakeItem(flags, idOrSubmenu, {});
  item->text = keepText;
  item->itemData = reinterpret_cast<ULONG_PTR>(itemData);
  if (keepSub && !(flags & MF_POPUP)) {
    // An item that opens a submenu keeps it when it becomes owner-drawn.
    item->submenu = keepSub;
    // MakeItem saw a plain command here: modifying a submenu item with id 5 left id 5 and no
    // MF_POPUP. Both are put back to what a submenu item carries, the flag set and id 0.
    item->flags |= MF_POPUP;
    item->id = 0;
  }
  return TRUE;
}

// Only unlinks the item: a submenu stays in the table and is now the caller's to destroy, whereas
// DeleteMenu destroys it.
BOOL CMenu::RemoveMenu(UINT idOrPos, UINT flags) {
  HMENU holder = nullptr;
  size_t index = 0;
  if (!ui::Locate(m_hMenu, idOrPos, flags, &holder, &index)) return FALSE;
  auto* items = ui::MenuItems(holder);
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL CMenu::DeleteMenu(UINT idOrPos, UINT flags) {
  HMENU holder = nullptr;
  size_t index = 0;
  MenuItem* item = ui::Locate(m_hMenu, idOrPos, flags, &holder, &index);
  if (!item) return FALSE;
  // Done before the erase, which would take the submenu handle away with the item. Locate returns
  // no submenu item by id, so this applies to deletion by position.
  if (item->submenu) ui::DestroyTree(item->submenu);
  auto* items = ui::MenuItems(holder);
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

// The enable argument carries both the addressing flag and the new state, and other bits survive.
// A checked and grayed item called with 0 stays checked, becomes enabled, and MF_GRAYED is
// returned.
UINT CMenu::EnableMenuItem(UINT idOrPos, UINT enable) {
  MenuItem* item = ui::Locate(m_hMenu, idOrPos, enable);
  if (!item) return static_cast<UINT>(-1);
  UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT CMenu::CheckMenuItem(UINT idOrPos, UINT check) {
  MenuItem* item = ui::Locate(m_hMenu, idOrPos, check);
  if (!item) return static_cast<UINT>(-1);
  UINT old = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CMenu::SetDefaultItem(UINT idOrPos, BOOL byPos) {
  ui::MenuRecord* r = ui::Rec(m_hMenu);
  if (!r) return FALSE;
  if (byPos) {
    // The position is turned into an id at once, so later inserts do not shift the default. A
    // position past the end leaves the menu without one.
    r->defaultItem = idOrPos < r->items.size() ? r->items[idOrPos].id : static_cast<UINT>(-1);
  } else {
    r->defaultItem = idOrPos;
  }
  return TRUE;
}
