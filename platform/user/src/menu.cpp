// Menu objects, the system menu, pop-up menus, accelerators and CMenu.
#include <platform/cwnd.h>
#include <platform/mbstring.h>
#include <platform/menu.h>
#include <platform/errors.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include "internal.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One entry of a menu. `type` says what kind it is and `state` how it stands at the moment; `sub`
// is a handle that is looked up on use, not a pointer. MF_POPUP is not stored: ItemFlags derives
// it from `sub`.
struct Item {
  UINT type = 0;   // MFT_
  UINT state = 0;  // MFS_
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  HBITMAP checked = nullptr, unchecked = nullptr;
};

// `popup` also becomes true when the menu is made the sub-menu of an item.
struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

// Never freed: CMenu objects with static storage may outlive this file's statics.
std::mutex& g_lock = *new std::mutex;
// Owns the menus. An HMENU is just the key, so a bad handle fails the lookup instead of being
// dereferenced. Guarded by g_lock.
auto& g_menus = *new std::unordered_map<uintptr_t, std::unique_ptr<Menu>>;
// Values are never reused, so a stale handle never names a newer menu.
uintptr_t g_next = 0x00100000;
// The system menu of a window, entered when GetSystemMenu first builds it. Guarded by g_lock.
auto& g_systemMenus = *new std::map<HWND, HMENU>;
quilex::user::PopupMenuHook g_popupHook = nullptr;
quilex::user::MenuLoopRunner g_loopRunner = nullptr;
quilex::user::MenuLoopEnder g_loopEnder = nullptr;
// Counts changes to any menu (under g_lock), so cached layouts know when to measure again.
unsigned long g_version = 1;
quilex::user::AcceleratorReader g_accelReader = nullptr;

// Guards the two wrapper maps. It is not held together with g_lock: code that destroys menus
// collects their handles, releases g_lock and then calls ForgetWrappers.
std::mutex& g_wrapLock = *new std::mutex;
// The CMenu objects that own their menu: the destructor destroys the menu only for an object found
// here.
auto& g_attached = *new std::map<HMENU, CMenu*>;
// Temporary wrappers (FromHandle): they never destroy their menu.
auto& g_temporary = *new std::map<HMENU, std::unique_ptr<CMenu>>;

// The bits SetMenuItemInfo and InsertMenuItem accept in a type or a state; others are dropped.
constexpr UINT kTypeFlags = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP |
                            MFT_RADIOCHECK | MFT_RIGHTORDER;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// The caller holds g_lock, and the pointer is good only while it does. A miss sets the last error,
// so lookups that may fail quietly search g_menus directly.
Menu* Get(HMENU h) {
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

HMENU NewMenu(bool popup) {
  std::lock_guard<std::mutex> g(g_lock);
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  uintptr_t v = g_next++;
  g_menus[v] = std::move(m);
  return reinterpret_cast<HMENU>(v);
}

// Call without g_lock. Clears the handle in each wrapper of a destroyed menu, so that a CMenu
// which outlives its menu does not destroy it a second time.
void ForgetWrappers(const std::vector<HMENU>& gone) {
  std::vector<std::unique_ptr<CMenu>> drop;
  {
    std::lock_guard<std::mutex> g(g_wrapLock);
    for (HMENU h : gone) {
      auto a = g_attached.find(h);
      if (a != g_attached.end()) {
        a->second->m_hMenu = nullptr;
        g_attached.erase(a);
      }
      auto t = g_temporary.find(h);
      if (t != g_temporary.end()) {
        t->second->m_hMenu = nullptr;
        // Moved out so that the temporary is deleted after g_wrapLock is released. Its handle is
        // already null, so its destructor does nothing. Pointers from FromHandle to it end here.
        drop.push_back(std::move(t->second));
        g_temporary.erase(t);
      }
    }
  }
}

// Under g_lock: frees the menu and its sub-menus, collecting their handles.
void DestroyLocked(HMENU h, std::vector<HMENU>& gone) {
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_menus.end()) return;
  // Taken out of the map before its items are walked, so a handle met again further down is not
  // found and the recursion ends.
  std::unique_ptr<Menu> m = std::move(it->second);
  g_menus.erase(it);
  gone.push_back(h);
  for (Item& i : m->items)
    if (i.sub) DestroyLocked(i.sub, gone);
}

// Under g_lock: the menu and index of an item.  By command, the sub-menus are
// searched too (depth first, the item itself before its sub-menu).
bool FindItem(Menu* m, UINT item, UINT flags, Menu*& owner, size_t& index, int depth = 0) {
  // By position only `m` itself is looked at. The position is unsigned, so -1 is simply past the
  // end.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    owner = m;
    index = item;
    return true;
  }
  // Bounds the recursion on deeply nested menus.
  if (depth > 32) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    // Separators have id 0, and skipping them keeps a search for command 0 from stopping at one.
    if (it.id == item && !(it.type & MFT_SEPARATOR)) {
      owner = m;
      index = i;
      return true;
    }
    if (it.sub) {
      // A direct lookup, not Get: a sub-menu that is gone is passed over without setting the last
      // error.
      auto s = g_menus.find(reinterpret_cast<uintptr_t>(it.sub));
      if (s != g_menus.end() && FindItem(s->second.get(), item, flags, owner, index, depth + 1)) return true;
    }
  }
  return false;
}

// Under g_lock. By command the item may lie in a sub-menu, so `owner` can differ from the menu of
// `h`. The pointer points into the owner's vector and is stale once items are inserted or erased
// there. Only the MF_BYPOSITION bit of `flags` counts, which lets callers pass their state word as
// it is.
Item* Locate(HMENU h, UINT item, UINT flags, Menu** owner = nullptr, size_t* index = nullptr) {
  Menu* m = Get(h);
  if (!m) return nullptr;
  Menu* o;
  size_t i;
  if (!FindItem(m, item, flags, o, i)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return nullptr;
  }
  if (owner) *owner = o;
  if (index) *index = i;
  return &o->items[i];
}

// Builds an item from the MF_ arguments of AppendMenu/InsertMenu/ModifyMenu.
bool MakeItem(UINT flags, UINT_PTR id, LPCTSTR content, Item& out) {
  out = Item{};
  out.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
  out.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // For a pop-up item `id` is the handle of the sub-menu; its low bits also serve as the item's
  // command id.
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(id);
    Menu* s = Get(sub);
    if (!s) return false;
    s->popup = true;
    out.sub = sub;
    out.id = static_cast<UINT>(id);
  } else if (!(out.type & MF_SEPARATOR)) {
    out.id = static_cast<UINT>(id);
  }
  if (out.type & MF_SEPARATOR) {
    out.id = 0;
  } else if (out.type & MF_BITMAP) {
    // What `content` points to depends on the type: here it is a bitmap handle and below an
    // owner-draw value. Neither may be read as text.
    out.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(content));
  } else if (out.type & MF_OWNERDRAW) {
    out.data = reinterpret_cast<ULONG_PTR>(content);
  } else if (content) {
    out.text = content;
  }
  return true;
}

// Would adding sub under m make a cycle (or give a menu two parents)?
bool Reachable(HMENU from, HMENU target, int depth = 0) {
  if (from == target) return true;
  // Nesting too deep to follow counts as reachable, so the caller refuses the menu instead of
  // risking a cycle.
  if (depth > 32) return true;
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(from));
  if (it == g_menus.end()) return false;
  for (Item& i : it->second->items)
    if (i.sub && Reachable(i.sub, target, depth + 1)) return true;
  return false;
}

// Keeps the menus a forest, where a menu hangs under one item at most; DestroyLocked can then free
// a sub-menu without taking it from another item. If A holds B, putting A under B is refused
// because B is reachable from A. Under g_lock.
bool SubMenuUsable(HMENU parent, HMENU sub) {
  if (Reachable(sub, parent)) return false;
  for (auto& [v, m] : g_menus)
    for (Item& i : m->items)
      if (i.sub == sub) return false;  // already a sub-menu elsewhere
  return true;
}

UINT ItemFlags(const Item& i) {
  UINT f = i.type | i.state;
  if (i.sub) {
    f |= MF_POPUP;
    auto it = g_menus.find(reinterpret_cast<uintptr_t>(i.sub));
    // The size of the sub-menu goes in bits 8-15: three items add 0x300. The cap of 255 keeps the
    // count from spilling into higher bits.
    if (it != g_menus.end()) f |= static_cast<UINT>(std::min<size_t>(it->second->items.size(), 255)) << 8;
  }
  return f;
}

// Without a buffer the result is the length in bytes, terminator not counted, so that the caller
// can size one. A buffer with no room is left untouched.
int CopyText(const std::string& s, LPTSTR buf, int max) {
  if (!buf) return static_cast<int>(s.size());
  if (max <= 0) return 0;
  return static_cast<int>(quilex::CopyWholeChars(buf, static_cast<size_t>(max), s));
}

}  // namespace

// ---- menu objects -------------------------------------------------------------------------------
HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

// Unlike Get, this leaves the last error alone when the handle is unknown.
BOOL IsMenu(HMENU h) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_menus.count(reinterpret_cast<uintptr_t>(h)) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU h) {
  std::vector<HMENU> gone;
  {
    std::lock_guard<std::mutex> g(g_lock);
    // Raised before the checks, so a failed call counts as a change too; that costs a cached
    // layout one more measuring and nothing else.
    ++g_version;
    if (!Get(h)) return FALSE;
    // a menu destroyed while it is some item's sub-menu leaves that item plain
    for (auto& [v, m] : g_menus)
      for (Item& i : m->items)
        if (i.sub == h) i.sub = nullptr;
    DestroyLocked(h, gone);
    // A system menu destroyed by its handle also loses its entry, and the next GetSystemMenu
    // builds a new one.
    for (auto it = g_systemMenus.begin(); it != g_systemMenus.end();)
      it = (it->second == h) ? g_systemMenus.erase(it) : std::next(it);
  }
  ForgetWrappers(gone);
  return TRUE;
}

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR id, LPCTSTR item) {
  // Position -1 lies past any end, which InsertMenu takes as appending.
  return InsertMenu(h, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, item);
}

BOOL InsertMenu(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCTSTR content) {
  std::lock_guard<std::mutex> g(g_lock);
  ++g_version;
  Menu* m = Get(h);
  if (!m) return FALSE;
  // Comes before MakeItem, which already marks the sub-menu as a pop-up.
  if ((flags & MF_POPUP) && !SubMenuUsable(h, reinterpret_cast<HMENU>(id))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Item it;
  if (!MakeItem(flags, id, content, it)) return FALSE;
  Menu* owner = m;
  size_t index = m->items.size();
  // The new item goes before the one found. By command that may be inside a sub-menu, in which
  // case `owner` is that sub-menu.
  if (flags & MF_BYPOSITION) {
    if (pos < m->items.size()) index = pos;
  } else if (!FindItem(m, pos, flags, owner, index)) {
    // an unknown command appends, as by position
    owner = m;
    index = m->items.size();
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(it));
  return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCTSTR content) {
  std::vector<HMENU> gone;
  {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_version;
    Item* old = Locate(h, pos, flags);
    if (!old) return FALSE;
    HMENU newSub = (flags & MF_POPUP) ? reinterpret_cast<HMENU>(id) : nullptr;
    // Keeping the same sub-menu skips the check, since SubMenuUsable would find it in use by this
    // very item.
    if (newSub && newSub != old->sub && !SubMenuUsable(h, newSub)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    Item it;
    if (!MakeItem(flags, id, content, it)) return FALSE;
    // The item's data outlives the change unless the new item is owner-drawn and brings its own.
    // Check mark bitmaps are not carried over.
    it.data = (it.type & MF_OWNERDRAW) ? it.data : old->data;
    // the replaced sub-menu goes with the old item
    if (old->sub && old->sub != newSub) DestroyLocked(old->sub, gone);
    *old = std::move(it);
  }
  ForgetWrappers(gone);
  return TRUE;
}

// With `destroy` the sub-menu of the item is freed as well; without it the sub-menu stays alive,
// belongs to no item and is again the caller's to use or destroy.
static BOOL TakeOut(HMENU h, UINT pos, UINT flags, bool destroy) {
  std::vector<HMENU> gone;
  {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_version;
    Menu* owner;
    size_t index;
    if (!Locate(h, pos, flags, &owner, &index)) return FALSE;
    // Read before the erase, which invalidates the item.
    HMENU sub = owner->items[index].sub;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (destroy && sub) DestroyLocked(sub, gone);
  }
  ForgetWrappers(gone);
  return TRUE;
}
BOOL RemoveMenu(HMENU h, UINT pos, UINT flags) { return TakeOut(h, pos, flags, false); }
BOOL DeleteMenu(HMENU h, UINT pos, UINT flags) { return TakeOut(h, pos, flags, true); }

// `check` carries both the new state and the way `item` is to be read, so it also serves as the
// lookup flags. Returns the earlier MF_CHECKED bit, or -1 when there is no such item.
DWORD CheckMenuItem(HMENU h, UINT item, UINT check) {
  std::lock_guard<std::mutex> g(g_lock);
  ++g_version;
  Item* it = Locate(h, item, check);
  if (!it) return static_cast<DWORD>(-1);
  DWORD prev = it->state & MF_CHECKED;
  it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return prev;
}

BOOL SetMenuItemBitmaps(HMENU h, UINT pos, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  // Only the check mark bitmaps are in the mask, so text, state and id of the item stay as they
  // are.
  mii.fMask = MIIM_CHECKMARKS;
  mii.hbmpChecked = checked;
  mii.hbmpUnchecked = unchecked;
  return SetMenuItemInfo(h, pos, (flags & MF_BYPOSITION) != 0, &mii);
}

namespace {
std::atomic<HBITMAP (*)()> g_radioMaker{nullptr};
std::atomic<HBITMAP> g_radioDot{nullptr};
// Held while the dot is made or exchanged; a dot that exists is read without it.
std::mutex g_radioLock;
}  // namespace
void quilex::menus::SetRadioDotMaker(HBITMAP (*maker)()) { g_radioMaker = maker; }
HBITMAP quilex::menus::RadioDotBitmap() {
  if (HBITMAP d = g_radioDot.load()) return d;
  std::lock_guard<std::mutex> g(g_radioLock);
  // Looked at again under the lock, as another thread may have made the dot meanwhile. With no
  // maker, or one that returns null, the result is null and the next call tries again.
  if (!g_radioDot.load())
    if (auto maker = g_radioMaker.load()) g_radioDot = maker();
  return g_radioDot.load();
}
HBITMAP quilex::menus::SetRadioDotBitmap(HBITMAP hDot) {
  // Must precede the lock below, because it takes the same non-recursive mutex.
  RadioDotBitmap();  // the one before is made first, so it can be given back
  std::lock_guard<std::mutex> g(g_radioLock);
  return g_radioDot.exchange(hDot);
}

BOOL CheckMenuRadioItem(HMENU h, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard<std::mutex> g(g_lock);
  ++g_version;
  Menu* owner;
  size_t index;
  // By command the group's menu is found through `first`, so an item with that id has to exist.
  // The range is then applied to that one menu, not to its sub-menus.
  if (!Locate(h, (flags & MF_BYPOSITION) ? check : first, flags, &owner, &index)) return FALSE;
  bool found = false;
  for (size_t i = 0; i < owner->items.size(); ++i) {
    Item& it = owner->items[i];
    UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : it.id;
    // With ids 100 to 103 and `check` 102, item 102 gets the mark and 100, 101 and 103 lose it.
    // Separators and sub-menu items within the range are left alone.
    if (key < first || key > last || (it.type & MFT_SEPARATOR) || it.sub) continue;
    if (key == check) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      it.state &= ~MF_CHECKED;
    }
  }
  if (!found) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return found ? TRUE : FALSE;
}

BOOL EnableMenuItem(HMENU h, UINT item, UINT enable) {
  std::lock_guard<std::mutex> g(g_lock);
  ++g_version;
  Item* it = Locate(h, item, enable);
  if (!it) return -1;
  UINT prev = it->state & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED has no bits of its own, so passing it clears both. The earlier two bits are
  // returned.
  it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(prev);
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  std::lock_guard<std::mutex> g(g_lock);
  Item* it = Locate(h, item, flags);
  return it ? ItemFlags(*it) : static_cast<UINT>(-1);
}

int GetMenuItemCount(HMENU h) {
  std::lock_guard<std::mutex> g(g_lock);
  Menu* m = Get(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
  std::lock_guard<std::mutex> g(g_lock);
  Item* it = pos < 0 ? nullptr : Locate(h, static_cast<UINT>(pos), MF_BYPOSITION);
  // A sub-menu item answers -1 although it has an id stored; a separator answers 0.
  if (!it || it->sub) return static_cast<UINT>(-1);
  return it->id;
}

HMENU GetSubMenu(HMENU h, int pos) {
  std::lock_guard<std::mutex> g(g_lock);
  Item* it = pos < 0 ? nullptr : Locate(h, static_cast<UINT>(pos), MF_BYPOSITION);
  return it ? it->sub : nullptr;
}

int GetMenuString(HMENU h, UINT item, LPTSTR buf, int max, UINT flags) {
  std::lock_guard<std::mutex> g(g_lock);
  Item* it = Locate(h, item, flags);
  if (!it) {
    // A failed lookup leaves an empty string in the buffer, not its old contents.
    if (buf && max > 0) buf[0] = 0;
    return 0;
  }
  return CopyText(it->text, buf, max);
}

BOOL GetMenuItemInfo(HMENU h, UINT item, BOOL byPos, LPMENUITEMINFO mii) {
  if (!mii) return FALSE;
  std::lock_guard<std::mutex> g(g_lock);
  Item* it = Locate(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  UINT mask = mii->fMask;
  if (mask & (MIIM_FTYPE | MIIM_TYPE)) mii->fType = it->type;
  if (mask & MIIM_STATE) mii->fState = it->state;
  if (mask & MIIM_ID) mii->wID = it->id;
  if (mask & MIIM_SUBMENU) mii->hSubMenu = it->sub;
  if (mask & MIIM_CHECKMARKS) {
    mii->hbmpChecked = it->checked;
    mii->hbmpUnchecked = it->unchecked;
  }
  if (mask & MIIM_DATA) mii->dwItemData = it->data;
  if (mask & MIIM_BITMAP) mii->hbmpItem = it->bitmap;
  // MIIM_TYPE is the combined form, in which dwTypeData means text, a bitmap or owner-draw data
  // according to the item's type. MIIM_STRING asks for the text whatever the type.
  bool wantText =
      (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(it->type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)));
  if ((mask & MIIM_TYPE) && (it->type & MFT_BITMAP)) mii->dwTypeData = reinterpret_cast<LPTSTR>(it->bitmap);
  else if ((mask & MIIM_TYPE) && (it->type & MFT_OWNERDRAW)) mii->dwTypeData = reinterpret_cast<LPTSTR>(it->data);
  if (wantText) {
    // Without a buffer cch receives the length, and a second call can then pass one with cch set
    // to that length plus 1. With a buffer cch becomes the number copied.
    if (!mii->dwTypeData || mii->cch == 0) mii->cch = static_cast<UINT>(it->text.size());
    else mii->cch = static_cast<UINT>(CopyText(it->text, mii->dwTypeData, static_cast<int>(mii->cch)));
  }
  return TRUE;
}

// Applies the masked fields of mii to an item; false for a bad sub-menu.
static bool ApplyInfo(HMENU h, Item& it, LPCMENUITEMINFO mii, std::vector<HMENU>& gone) {
  UINT mask = mii->fMask;
  // The one step that can fail comes first, so on failure no field has changed and no menu has
  // been destroyed.
  if (mask & MIIM_SUBMENU) {
    HMENU sub = mii->hSubMenu;
    if (sub && sub != it.sub) {
      Menu* s = Get(sub);
      if (!s || !SubMenuUsable(h, sub)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      s->popup = true;
    }
    // The replaced sub-menu is destroyed, and its handles go to `gone` for the caller to hand to
    // ForgetWrappers after releasing g_lock.
    if (it.sub && it.sub != sub) DestroyLocked(it.sub, gone);
    it.sub = sub;
  }
  if (mask & (MIIM_FTYPE | MIIM_TYPE)) it.type = mii->fType & kTypeFlags;
  if (mask & MIIM_TYPE) {
    if (mii->fType & MFT_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(mii->dwTypeData);
    else if (!(mii->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) it.text = mii->dwTypeData ? mii->dwTypeData : "";
  }
  // A null pointer stands for an empty text, as a std::string cannot be assigned from null.
  if (mask & MIIM_STRING) it.text = mii->dwTypeData ? mii->dwTypeData : "";
  if (mask & MIIM_STATE) it.state = mii->fState & kStateFlags;
  if (mask & MIIM_ID) it.id = mii->wID;
  if (mask & MIIM_CHECKMARKS) {
    it.checked = mii->hbmpChecked;
    it.unchecked = mii->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it.data = mii->dwItemData;
  if (mask & MIIM_BITMAP) it.bitmap = mii->hbmpItem;
  // Last, because the type or id may have been set just above: a separator must keep id 0.
  if (it.type & MFT_SEPARATOR) it.id = 0;
  return true;
}

BOOL SetMenuItemInfo(HMENU h, UINT item, BOOL byPos, LPCMENUITEMINFO mii) {
  if (!mii) return FALSE;
  std::vector<HMENU> gone;
  bool ok;
  {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_version;
    Item* it = Locate(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it) return FALSE;
    // Changes are made to a copy and stored only when all of them were accepted.
    Item copy = *it;
    ok = ApplyInfo(h, copy, mii, gone);
    if (ok) *it = std::move(copy);
  }
  ForgetWrappers(gone);
  return ok ? TRUE : FALSE;
}

BOOL InsertMenuItem(HMENU h, UINT item, BOOL byPos, LPCMENUITEMINFO mii) {
  if (!mii) return FALSE;
  std::vector<HMENU> gone;
  std::lock_guard<std::mutex> g(g_lock);
  ++g_version;
  Menu* m = Get(h);
  if (!m) return FALSE;
  Item it;
  // The new item starts without a sub-menu, so none can be replaced and `gone` stays empty.
  if (!ApplyInfo(h, it, mii, gone)) return FALSE;
  Menu* owner = m;
  size_t index = m->items.size();
  if (byPos) {
    if (item < m->items.size()) index = item;
  } else if (!FindItem(m, item, MF_BYCOMMAND, owner, index)) {
    owner = m;
    index = m->items.size();
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(it));
  return TRUE;
}

// Finds the default item and, with GMDI_GOINTOPOPUPS, follows it down through sub-menus that have
// a default of their own. The answer, position or id, belongs to the innermost menu reached; -1
// means there is none.
UINT GetMenuDefaultItem(HMENU h, UINT byPos, UINT gmdi) {
  std::lock_guard<std::mutex> g(g_lock);
  Menu* m = Get(h);
  for (int depth = 0; m && depth < 32; ++depth) {
    size_t i = 0;
    for (; i < m->items.size(); ++i)
      if (m->items[i].state & MFS_DEFAULT) break;
    if (i == m->items.size()) return static_cast<UINT>(-1);
    Item& it = m->items[i];
    // A greyed default counts as none unless GMDI_USEDISABLED is given.
    if ((it.state & MFS_GRAYED) && !(gmdi & GMDI_USEDISABLED)) return static_cast<UINT>(-1);
    if (it.sub && (gmdi & GMDI_GOINTOPOPUPS)) {
      auto s = g_menus.find(reinterpret_cast<uintptr_t>(it.sub));
      Menu* sm = s == g_menus.end() ? nullptr : s->second.get();
      bool subHasDefault = false;
      if (sm)
        for (Item& x : sm->items) subHasDefault |= (x.state & MFS_DEFAULT) != 0;
      // When the sub-menu has no default, the item that opens it is itself the answer.
      if (subHasDefault) {
        m = sm;
        continue;
      }
    }
    return byPos ? static_cast<UINT>(i) : it.id;
  }
  return static_cast<UINT>(-1);
}

BOOL SetMenuDefaultItem(HMENU h, UINT item, UINT byPos) {
  std::lock_guard<std::mutex> g(g_lock);
  ++g_version;
  Menu* m = Get(h);
  if (!m) return FALSE;
  Item* target = nullptr;
  // -1 names no item: the loop at the end then only clears the present default.
  if (item != static_cast<UINT>(-1)) {
    if (byPos) {
      if (item >= m->items.size()) return FALSE;
      target = &m->items[item];
    } else {
      for (Item& it : m->items)
        if (it.id == item && !(it.type & MFT_SEPARATOR)) target = target ? target : &it;
      // Returns before anything is cleared, so an unknown id leaves the old default in place.
      // Sub-menus are not searched.
      if (!target) return FALSE;
    }
  }
  // Clearing all items first keeps at most one default in the menu.
  for (Item& it : m->items) it.state &= ~MFS_DEFAULT;
  if (target) target->state |= MFS_DEFAULT;
  return TRUE;
}

// Built on first use and remembered by window. With `revert` the remembered menu is destroyed and
// null returned; the next call without it makes a new one from the window's styles at that time.
HMENU GetSystemMenu(HWND hWnd, BOOL revert) {
  if (!IsWindow(hWnd)) return nullptr;
  HMENU old = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_systemMenus.find(hWnd);
    if (it != g_systemMenus.end()) {
      // The remembered handle is checked against g_menus before it is handed out.
      if (!revert && g_menus.count(reinterpret_cast<uintptr_t>(it->second))) return it->second;
      old = it->second;
      g_systemMenus.erase(it);
    }
  }
  // Outside the block above because DestroyMenu takes g_lock itself; the calls to AppendMenu below
  // need it free for the same reason.
  if (old) DestroyMenu(old);
  if (revert) return nullptr;
  HMENU m = CreatePopupMenu();
  // Windows that can neither be sized nor minimised nor maximised (dialog
  // frames) get the short menu: Move and Close.
  const DWORD style = static_cast<DWORD>(GetWindowLong(hWnd, GWL_STYLE));
  const bool full = (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  if (full) AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  if (full) {
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  }
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  // Greys the commands that do not fit the window's present state before the menu is handed out.
  quilex::user::UpdateSystemMenu(hWnd, m);
  std::lock_guard<std::mutex> g(g_lock);
  g_systemMenus[hWnd] = m;
  return m;
}

bool quilex::user::IsSystemMenu(HMENU menu) {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto& [w, m] : g_systemMenus)
    if (m == menu) return true;
  return false;
}

// Commands follow the state of the window: Restore needs a maximised or minimised one, Move one
// that is not maximised. Size, Minimize and Maximize also need the matching style bit. In the
// short menu the absent commands are simply not found; Close is not touched.
void quilex::user::UpdateSystemMenu(HWND hWnd, HMENU menu) {
  if (!IsWindow(hWnd) || !IsMenu(menu)) return;
  const DWORD style = static_cast<DWORD>(GetWindowLong(hWnd, GWL_STYLE));
  const bool zoomed = IsZoomed(hWnd), iconic = IsIconic(hWnd);
  auto set = [&](UINT cmd, bool on) { ::EnableMenuItem(menu, cmd, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  set(SC_RESTORE, zoomed || iconic);
  set(SC_MOVE, !zoomed);
  set(SC_SIZE, (style & WS_THICKFRAME) && !zoomed && !iconic);
  set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic);
  set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !zoomed);
}

unsigned long quilex::user::MenuVersion(HMENU menu) {
  std::lock_guard<std::mutex> g(g_lock);
  // One counter serves all menus, so a change to any of them makes a cached layout measure again.
  // It starts at 1, which leaves 0 to say that the handle names no menu.
  return g_menus.count(reinterpret_cast<uintptr_t>(menu)) ? g_version : 0;
}

void quilex::user::ForgetSystemMenu(HWND hWnd) {
  HMENU old = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_systemMenus.find(hWnd);
    if (it == g_systemMenus.end()) return;
    old = it->second;
    // Erased under the lock, then destroyed after it is released, since DestroyMenu locks again.
    g_systemMenus.erase(it);
  }
  DestroyMenu(old);
}

// ---- pop-up menus --------------------------------------------------------------------------------
quilex::user::PopupMenuHook quilex::user::SetPopupMenuHook(PopupMenuHook hook) {
  std::lock_guard<std::mutex> g(g_lock);
  // The earlier hook is returned so that the caller can put it back.
  PopupMenuHook prev = g_popupHook;
  g_popupHook = hook;
  return prev;
}

void quilex::user::SetMenuLoopRunner(MenuLoopRunner runner) {
  std::lock_guard<std::mutex> g(g_lock);
  g_loopRunner = runner;
}

void quilex::user::SetMenuLoopEnder(MenuLoopEnder ender) {
  std::lock_guard<std::mutex> g(g_lock);
  g_loopEnder = ender;
}

BOOL EndMenu() {
  // Copied under the lock and called without it: g_lock is not recursive, and the function may use
  // menu calls that take it.
  quilex::user::MenuLoopEnder ender;
  {
    std::lock_guard<std::mutex> g(g_lock);
    ender = g_loopEnder;
  }
  return ender ? ender() : FALSE;
}

// An installed hook answers in place of the drawn loop; with neither, nothing is chosen. Without
// TPM_RETURNCMD the command is posted, so it is handled after this call has returned, and TRUE
// does not tell whether anything was chosen.
BOOL TrackPopupMenu(HMENU hMenu, UINT flags, int x, int y, int, HWND hWnd, const RECT* exclude) {
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  quilex::user::PopupMenuHook hook;
  quilex::user::MenuLoopRunner runner;
  {
    std::lock_guard<std::mutex> g(g_lock);
    hook = g_popupHook;
    runner = g_loopRunner;
  }
  const bool drawn = !hook && runner;  // the drawn loop sends its own notifications
  if (!drawn && !(flags & TPM_NONOTIFY)) {
    SendMessage(hWnd, WM_ENTERMENULOOP, TRUE, 0);
    SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELONG(0, FALSE));
  }
  UINT chosen = hook    ? hook(hMenu, flags, POINT{x, y}, hWnd)
                : drawn ? runner(hMenu, flags, POINT{x, y}, hWnd, exclude)
                        : 0;
  if (chosen) {
    // only an enabled command item of this menu (or its sub-menus) counts
    std::lock_guard<std::mutex> g(g_lock);
    // Looked up again because the menu may have been destroyed while it was open.
    Menu* m = Get(hMenu);
    Menu* owner;
    size_t index;
    if (!m || !FindItem(m, chosen, MF_BYCOMMAND, owner, index) || owner->items[index].sub ||
        (owner->items[index].state & MFS_GRAYED))
      chosen = 0;
  }
  if (!drawn && !(flags & TPM_NONOTIFY)) SendMessage(hWnd, WM_EXITMENULOOP, TRUE, 0);
  // The id is returned instead of being posted; 0 means nothing valid was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenuEx(HMENU hMenu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS tpm) {
  return TrackPopupMenu(hMenu, flags, x, y, 0, hwnd, tpm ? &tpm->rcExclude : nullptr);
}

// ---- mnemonics ----------------------------------------------------------------------------------
UINT quilex::menus::MnemonicKey(UINT ch) {
  if (!ch) return 0;
  // the character's capital in the user's language, whole (in Turkish "i"
  // is the small "İ", and "ı" the small "I")
  const std::string text = quilex::CaseMappedText(WideToUtf8(std::wstring(1, (wchar_t)ch)), true);
  return _mbsnextc((const unsigned char*)text.c_str());
}

quilex::menus::MnemonicKeys quilex::menus::MnemonicKeysOf(UINT ch) {
  // Up to three keys can stand for one typed character: its own capital, the capital of the letter
  // on that key in the other layout group, and the plain Latin capital.
  MnemonicKeys keys{MnemonicKey(ch), MnemonicKey(quilex::user::OtherGroupLetterOf(ch))};
  // Repeats are set to 0 so that one key is not matched twice. For "a" with own key "A" the Latin
  // key is dropped; for a Turkish "i" the own key is "İ" and the Latin "I" stays.
  if (keys.other == keys.own) keys.other = 0;
  if (ch >= 'a' && ch <= 'z') keys.latin = ch - 'a' + 'A';
  if (ch >= 'A' && ch <= 'Z') keys.latin = ch;
  if (keys.latin == keys.own || keys.latin == keys.other) keys.latin = 0;
  return keys;
}

UINT quilex::menus::MnemonicOf(const char* label) {
  for (const char* p = label; p && *p; ++p) {
    if (*p != '&') continue;
    // A doubled ampersand is a literal one and is skipped whole: "Save && &Exit" gives E.
    if (p[1] == '&') {
      ++p;
      continue;
    }
    // The first single ampersand decides. At the end of the label it marks nothing and the result
    // is 0; a null label gives 0 too.
    return p[1] ? MnemonicKey(_mbsnextc((const unsigned char*)p + 1)) : 0;
  }
  return 0;
}

UINT quilex::menus::TypedChar::Add(WPARAM byte) {
  // Collects the UTF-8 bytes that arrive one message at a time and returns 0 until a character is
  // complete. A value above 0xFF is already a whole character and drops whatever was pending.
  if (byte > 0xFF) {
    pending_.clear();
    return (UINT)byte;
  }
  const auto b = (unsigned char)byte;
  // ASCII is complete by itself and ends an unfinished sequence.
  if (b < 0x80) {
    pending_.clear();
    return b;
  }
  if ((b & 0xC0) != 0x80) {  // a lead byte starts a character (one that starts none is dropped)
    if (_ismbblead(b)) pending_.assign(1, (char)b);
    else pending_.clear();
    return 0;
  }
  if (pending_.empty()) return 0;  // continues nothing
  pending_.push_back((char)b);
  const auto lead = (unsigned char)pending_[0];
  // The lead byte tells the length: below 0xE0 two bytes, below 0xF0 three, otherwise four. For
  // 0xC3 0xA9 the first byte returns 0 and the second completes the character.
  if (pending_.size() < (lead < 0xE0 ? 2u : lead < 0xF0 ? 3u : 4u)) return 0;
  const UINT ch = _mbsnextc((const unsigned char*)pending_.c_str());
  pending_.clear();
  return ch;
}

// ---- accelerators --------------------------------------------------------------------------------
void quilex::user::SetAcceleratorReader(AcceleratorReader reader) {
  std::lock_guard<std::mutex> g(g_lock);
  g_accelReader = reader;
}

// Returns 1 when an entry matched and its command was sent, which tells the caller that the
// message is used up; otherwise 0.
int TranslateAccelerator(HWND hWnd, HACCEL table, MSG* msg) {
  if (!msg || !table) return 0;
  UINT m = msg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  quilex::user::AcceleratorReader reader;
  {
    std::lock_guard<std::mutex> g(g_lock);
    reader = g_accelReader;
  }
  if (!reader) return 0;
  // Asked without a buffer, the reader gives the number of entries; the second call fills them in.
  int n = reader(table, nullptr, 0);
  if (n <= 0) return 0;
  std::vector<quilex::user::AccelEntry> entries(static_cast<size_t>(n));
  n = reader(table, entries.data(), n);
  // A held key sets the top bit of the SHORT, which makes the value negative.
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool alt = GetKeyState(VK_MENU) < 0 || m == WM_SYSCHAR;
  // The key of a character of another layout group (a Cyrillic letter),
  // pressed without Control and Alt, chooses the character entry of the
  // Latin letter on it in the desktop's other group, as the desktop's own
  // keys of commands do; its character is then not typed.
  WORD otherLetter = 0;
  std::string typed;
  // KeyTyping returns the text that KeyTypingBits stored for this key message. Only text starting
  // with a byte of 0x80 or more qualifies, as an ASCII letter can match through its own WM_CHAR.
  // Without Shift the letter is made small, "S" to "s", because character entries are compared by
  // exact code.
  if (m == WM_KEYDOWN && !ctrl && !alt && quilex::user::KeyTyping(msg->lParam, &typed) && !typed.empty() &&
      (unsigned char)typed[0] >= 0x80)
    if (const UINT letter = quilex::user::OtherGroupLetterOf(_mbsnextc((const unsigned char*)typed.c_str())))
      otherLetter = (WORD)(shift ? letter : letter - 'A' + 'a');
  // The first matching entry wins, so the order of the table matters.
  for (int i = 0; i < n; ++i) {
    const auto& e = entries[static_cast<size_t>(i)];
    bool match;
    // A virtual-key entry needs exactly its modifiers: one for Ctrl+S does not match Ctrl+Shift+S.
    // A character entry looks at Alt alone, since the character itself already reflects Shift.
    if (e.fVirt & FVIRTKEY)
      match = key && e.key == static_cast<WORD>(msg->wParam) && ctrl == ((e.fVirt & FCONTROL) != 0) &&
              shift == ((e.fVirt & FSHIFT) != 0) && alt == ((e.fVirt & FALT) != 0);
    else
      match = (chr && e.key == static_cast<WORD>(msg->wParam) && (m == WM_SYSCHAR) == ((e.fVirt & FALT) != 0)) ||
              (otherLetter && e.key == otherLetter && !(e.fVirt & FALT));
    if (!match) continue;
    // a window behind a modal window (disabled) runs no commands from keys
    if (!IsWindow(hWnd) || !quilex::user::TakesInput(hWnd)) return 0;
    // The 1 in the high word marks a command from an accelerator; TrackPopupMenu posts its
    // commands with 0.
    SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// ---- CMenu ----------------------------------------------------------------------------------------
CMenu::~CMenu() {
  // Only the object registered in g_attached destroys its menu. Temporaries from FromHandle are
  // not registered, so deleting one leaves the menu alone.
  if (!m_hMenu) return;
  bool attached;
  {
    std::lock_guard<std::mutex> g(g_wrapLock);
    auto it = g_attached.find(m_hMenu);
    attached = it != g_attached.end() && it->second == this;
  }
  // Called after the lock is released, because Detach and ForgetWrappers take it again.
  if (attached) DestroyMenu();
}

// Makes this object the owner of the menu. Fails when it already holds one or when the handle
// names no menu.
BOOL CMenu::Attach(HMENU h) {
  if (m_hMenu || !::IsMenu(h)) return FALSE;
  m_hMenu = h;
  std::lock_guard<std::mutex> g(g_wrapLock);
  g_attached[h] = this;
  return TRUE;
}

// Gives the menu back to the caller, who must destroy it from then on.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    std::lock_guard<std::mutex> g(g_wrapLock);
    auto it = g_attached.find(h);
    // Removes the entry only if it is this object's; another wrapper attached to the same menu
    // keeps its own.
    if (it != g_attached.end() && it->second == this) g_attached.erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach empties the object first; wrappers of the menu's sub-menus are cleared by the global
  // DestroyMenu.
  return ::DestroyMenu(Detach());
}

// Returns the attached object if there is one, otherwise a temporary that later calls for the same
// handle share. The caller must not delete it, and a temporary lasts no longer than its menu.
CMenu* PASCAL CMenu::FromHandle(HMENU h) {
  if (!h || !::IsMenu(h)) return nullptr;
  std::lock_guard<std::mutex> g(g_wrapLock);
  auto a = g_attached.find(h);
  if (a != g_attached.end()) return a->second;
  auto& t = g_temporary[h];
  if (!t) {
    t = std::make_unique<CMenu>();
    t->m_hMenu = h;  // not attached: a temporary never destroys the menu
  }
  return t.get();
}

// The leading :: matters in these forwarders: without it the name would find the member function
// instead of the global one.
BOOL CMenu::AppendMenu(UINT f, UINT_PTR id, LPCTSTR s) { return ::AppendMenu(m_hMenu, f, id, s); }
BOOL CMenu::InsertMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR s) { return ::InsertMenu(m_hMenu, p, f, id, s); }
BOOL CMenu::ModifyMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR s) { return ::ModifyMenu(m_hMenu, p, f, id, s); }
BOOL CMenu::RemoveMenu(UINT p, UINT f) { return ::RemoveMenu(m_hMenu, p, f); }
BOOL CMenu::DeleteMenu(UINT p, UINT f) { return ::DeleteMenu(m_hMenu, p, f); }
UINT CMenu::CheckMenuItem(UINT id, UINT c) { return ::CheckMenuItem(m_hMenu, id, c); }
BOOL CMenu::CheckMenuRadioItem(UINT a, UINT b, UINT c, UINT f) { return ::CheckMenuRadioItem(m_hMenu, a, b, c, f); }
UINT CMenu::EnableMenuItem(UINT id, UINT e) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, e)); }
UINT CMenu::GetMenuState(UINT id, UINT f) const { return ::GetMenuState(m_hMenu, id, f); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int p) const { return ::GetMenuItemID(m_hMenu, p); }
// Null when the position has no sub-menu, because FromHandle turns a null handle into a null
// pointer.
CMenu* CMenu::GetSubMenu(int p) const { return FromHandle(::GetSubMenu(m_hMenu, p)); }
int CMenu::GetMenuString(UINT id, LPTSTR s, int n, UINT f) const { return ::GetMenuString(m_hMenu, id, s, n, f); }
int CMenu::GetMenuString(UINT id, CString& s, UINT f) const {
  // The first call only measures and the second copies. "&Open" measures 5 and needs 6 bytes with
  // the terminator. A missing item measures 0 and leaves `s` empty.
  int n = ::GetMenuString(m_hMenu, id, nullptr, 0, f);
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  n = ::GetMenuString(m_hMenu, id, buf.data(), n + 1, f);
  s = buf.c_str();
  return n;
}
// The by-position flag comes last here but before the structure in the global functions, so the
// arguments change places; GetDefaultItem swaps its two in the same way.
BOOL CMenu::GetMenuItemInfo(UINT i, LPMENUITEMINFO mii, BOOL p) { return ::GetMenuItemInfo(m_hMenu, i, p, mii); }
BOOL CMenu::SetMenuItemInfo(UINT i, LPMENUITEMINFO mii, BOOL p) { return ::SetMenuItemInfo(m_hMenu, i, p, mii); }
BOOL CMenu::InsertMenuItem(UINT i, LPMENUITEMINFO mii, BOOL p) { return ::InsertMenuItem(m_hMenu, i, p, mii); }
UINT CMenu::GetDefaultItem(UINT f, BOOL p) { return ::GetMenuDefaultItem(m_hMenu, p, f); }
BOOL CMenu::SetDefaultItem(UINT i, BOOL p) { return ::SetMenuDefaultItem(m_hMenu, i, p); }
BOOL CMenu::TrackPopupMenu(UINT f, int x, int y, CWnd* w, LPCRECT r) {
  // A null window is passed on as a null handle, which the global function refuses with an invalid
  // window error.
  return ::TrackPopupMenu(m_hMenu, f, x, y, 0, w ? w->GetSafeHwnd() : nullptr, r);
}

// ---- CWnd's menus ----------------------------------------------------------------------------------
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
// With bRevert set the result is null, since the global function then just discards the menu.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
