// Menus from the program's resources (MENU and MENUEX), CMenu::LoadMenu, and
// the accelerator reader that TranslateAccelerator uses.
#include <platform/menu.h>
#include <platform/resources.h>

#include <vector>

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

namespace {

// Appends the items to menu in order, filling each popup's submenu before attaching it. On false
// the items added so far stay in menu, and the caller destroys it.
bool AddItems(HMENU menu, const std::vector<quilex::MenuItemTemplate>& items, bool extended, int depth) {
  // Depth 0 is the top level, so popups may nest 32 levels below it; ReadMenuItems has the same
  // limit.
  if (depth > 32) return false;
  for (const quilex::MenuItemTemplate& t : items) {
    HMENU sub = nullptr;
    if (t.popup) {
      sub = CreatePopupMenu();
      if (!AddItems(sub, t.children, extended, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
    }
    BOOL ok;
    if (extended) {
      MENUITEMINFO mii{};
      mii.cbSize = sizeof mii;
      mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
      mii.fType = t.flags;
      mii.fState = t.state;
      mii.wID = t.id;
      mii.hSubMenu = sub;
      // With these flags dwTypeData does not mean text, so the string is passed for the other
      // items only.
      if (!(t.flags & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW))) {
        mii.fMask |= MIIM_STRING;
        mii.dwTypeData = const_cast<LPTSTR>(t.text.c_str());
      }
      ok = InsertMenuItem(menu, static_cast<UINT>(-1), TRUE, &mii);
    } else {
      // MF_END only marks the last item of a level in the template; MF_POPUP is put back below
      // when there is a submenu.
      UINT flags = t.flags & ~(MF_POPUP | MF_END);
      // The MENU layout has no separator flag of its own here: an item without flags, id and text
      // is one.
      bool separator = !t.popup && t.flags == 0 && t.id == 0 && t.text.empty();
      if (separator) ok = AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
      else if (sub) ok = AppendMenu(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
      else ok = AppendMenu(menu, flags & ~(MF_BITMAP | MF_OWNERDRAW), t.id, t.text.c_str());
    }
    if (!ok) {
      // sub is not attached to menu yet, so destroying menu later would not free it.
      if (sub) DestroyMenu(sub);
      return false;
    }
  }
  return true;
}

HMENU Build(const quilex::MenuTemplate& tmpl) {
  HMENU menu = CreateMenu();
  // Destroying menu also frees the submenus already attached to it.
  if (!AddItems(menu, tmpl.items, tmpl.extended, 0)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

int ReadAccelerators(HACCEL table, quilex::user::AccelEntry* dst, int n) {
  // Without a destination the result is the number of entries, so that a caller can size its
  // buffer.
  if (!dst) return CopyAcceleratorTable(table, nullptr, 0);
  std::vector<ACCEL> v(static_cast<size_t>(n > 0 ? n : 0));
  int k = CopyAcceleratorTable(table, v.data(), n);
  for (int i = 0; i < k; ++i)
    dst[i] = {v[static_cast<size_t>(i)].fVirt, v[static_cast<size_t>(i)].key, v[static_cast<size_t>(i)].cmd};
  return k;
}

struct RegisterReader {
  RegisterReader() { quilex::user::SetAcceleratorReader(ReadAccelerators); }
} g_register;

}  // namespace

// Pulled into every program that links platform_resources (see CMakeLists.txt),
// so that TranslateAccelerator can read tables.
extern "C" {
int quilex_resources_menu_anchor = 0;
}

HMENU LoadMenu(HINSTANCE, LPCTSTR name) {
  quilex::MenuTemplate tmpl;
  // False means either no such resource or one that does not parse; both end in the same error
  // code.
  if (!quilex::LoadMenuTemplate(name, tmpl)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return Build(tmpl);
}

HMENU quilex::LoadMenuIndirect(const void* data, size_t size) {
  MenuTemplate tmpl;
  if (!ParseMenuTemplate(data, size, tmpl)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return Build(tmpl);
}

BOOL CMenu::LoadMenu(LPCTSTR name) { return Attach(::LoadMenu(nullptr, name)); }
// The id travels inside the pointer value, and MakeKey takes it out again.
BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCE(id)); }
