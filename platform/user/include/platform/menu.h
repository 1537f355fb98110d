// Menus: menu objects behind checked HMENU values, the window menu bar and
// system menu, pop-up menus, keyboard accelerators, and the CMenu wrapper.
#pragma once

#include <platform/cstring.h>
#include <platform/messages.h>
#include <platform/types.h>
#include <platform/winuser.h>

#include <string>

class CWnd;

// ---- item flags -------------------------------------------------------------------------------
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
// An item's bitmap (MIIM_BITMAP) that draws the small icon of the window
// whose handle is the item's data (a maximised MDI child's system menu).
#define HBMMENU_SYSTEM ((HBITMAP)(ULONG_PTR)1)
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// WM_MENUCHAR answers (high word; the low word is an item position)
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif

// accelerator entry flags (the same values as the resources layer's)
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct MENUITEMINFO {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPTSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
typedef MENUITEMINFO* LPMENUITEMINFO;
typedef const MENUITEMINFO* LPCMENUITEMINFO;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

// ---- menu objects -------------------------------------------------------------------------------
// A menu handle is checked on every call: a destroyed menu's value is never
// given out again, so a stale handle fails (ERROR_INVALID_MENU_HANDLE).
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// MF_STRING: lpNewItem is the text; MF_BITMAP: an HBITMAP; MF_OWNERDRAW: the
// item data.  MF_POPUP: uIDNewItem is the sub-menu, which the menu then owns.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
// Before the item uPosition names (MF_BYCOMMAND / MF_BYPOSITION); -1 by
// position appends.
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
// RemoveMenu keeps an item's sub-menu alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// The previous state (MF_CHECKED / MF_UNCHECKED), (DWORD)-1 for a missing item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// Checks idCheck with a radio mark and unchecks the others of first..last
// (commands or positions of one menu).
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// The previous state (MF_ENABLED / MF_GRAYED / MF_DISABLED), -1 for a missing item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The item's MF_ flags; for a sub-menu the number of its items in the high
// byte and MF_POPUP.  (UINT)-1 for a missing item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuItemCount(HMENU hMenu);
// (UINT)-1 for a sub-menu or a missing item; 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// The text cut to cchMax - 1 bytes at a character boundary; with a null
// buffer, the length of the text.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags);
BOOL GetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii);
BOOL SetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFO lpmii);
// The bitmaps an item shows in its check column when unchecked and checked
// (null: the standard marks); the menu does not own them.
BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked);
namespace quilex::menus {
// The radio dot CCmdUI::SetRadio gives a checked menu item (one bitmap for
// the process, never freed); drawn as the classic bullet in the item's
// colours.  Null until the painting layer is installed.
HBITMAP RadioDotBitmap();
void SetRadioDotMaker(HBITMAP (*maker)());
// Puts another bitmap in the shared dot's place (null: a new one is made when
// next needed) and returns the one before; the caller keeps both alive while
// menu items may hold them.
HBITMAP SetRadioDotBitmap(HBITMAP hDot);

// Mnemonics (the character after a single "&" of a menu item's, a dialog
// control's or a menu bar button's label) are whole characters, matched
// without regard to case in the user's language (quilex::MapTextCase): both
// sides become a key, the character upper-cased, as a code point.
// The key of a label's mnemonic: the character after its first "&" that is
// not doubled ("&&" is a plain ampersand); 0 when there is none.
UINT MnemonicOf(const char* label);
// The key of a character (a code point).
UINT MnemonicKey(UINT ch);
// The keys a typed character chooses a mnemonic by, in order: its own, then
// the key of the Latin letter the desktop's layout has on the same key in
// another group (quilex::user::OtherGroupLetterOf), 0 where there is none.
// A mnemonic of the character itself comes first: in a Cyrillic layout the
// key of "F" chooses a Cyrillic mnemonic of its own letter where there is
// one, else "&File".  A Latin letter whose capital in the user's language
// is another character (Turkish "i", whose capital is "İ") also stands for
// its capital A-Z after that (`latin`): the key of "i" chooses "&İptal"
// where there is one, else an English label's "&Index".
struct MnemonicKeys {
  UINT own = 0, other = 0, latin = 0;
};
MnemonicKeys MnemonicKeysOf(UINT ch);
// WM_CHAR and WM_SYSCHAR bring a character of several bytes one byte a
// message; the bytes of one character, collected.
class TypedChar {
 public:
  // A message's wParam: the code point once the character is whole (an
  // ASCII byte at once, a value above 0xFF as it is), else 0 (a lead byte
  // waits for the rest; a byte that continues nothing is dropped).
  UINT Add(WPARAM byte);

 private:
  std::string pending_;
};
}  // namespace quilex::menus
BOOL InsertMenuItem(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmi);
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
// uItem (UINT)-1 clears the default item.
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
// The window's system menu (Restore, Move, Size, Minimize, Maximize, Close),
// made on first use; bRevert puts the default back and returns null.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);

// Shows the pop-up menu for hWnd: WM_INITMENUPOPUP to hWnd first (not with
// TPM_NONOTIFY), then the choice.  TPM_RETURNCMD returns the chosen command
// (0 when none); otherwise WM_COMMAND of the choice is posted to hWnd and the
// result is TRUE.  Disabled items and sub-menu items cannot be chosen.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
// Ends the menu loop of the calling thread (a drawn pop-up or menu bar) as a
// cancel; FALSE when no menu loop runs.  WM_CANCELMODE's default does it too.
BOOL EndMenu();
// The screen rectangle of a menu-bar item of hWnd, or of an item of a pop-up
// menu that is shown now (defined with the drawn menus, platform_paint).
BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);

// Keyboard accelerators (tables from LoadAccelerators/CreateAcceleratorTable).
// A WM_KEYDOWN/WM_SYSKEYDOWN that matches a FVIRTKEY entry with exactly its
// CONTROL/SHIFT/ALT keys down, or a WM_CHAR (WM_SYSCHAR for FALT) equal to an
// ASCII entry, sends WM_COMMAND MAKEWPARAM(cmd, 1) to hWnd and returns TRUE.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, MSG* lpMsg);

// From the program's resources (defined in platform_resources): MENU and
// MENUEX templates; the top level is a menu bar, each POPUP a pop-up menu.
HMENU LoadMenu(HINSTANCE hInstance, LPCTSTR lpMenuName);
namespace quilex {
// A menu from template bytes of either form; null when they are bad.
HMENU LoadMenuIndirect(const void* data, size_t size);
}  // namespace quilex

namespace quilex::user {
// The chooser of pop-up menus: gets the menu, TrackPopupMenu's flags, the
// position and the owner; returns the chosen command, 0 for none.  Tests set
// one; without one no item is chosen (drawn menus will plug in here).
using PopupMenuHook = UINT (*)(HMENU menu, UINT flags, POINT pt, HWND owner);
PopupMenuHook SetPopupMenuHook(PopupMenuHook hook);

// The drawn menu loop behind TrackPopupMenu when no chooser is set (the
// painting layer installs it): shows the menu for `owner` at `pt` (keeping
// clear of `exclude` when given), sends the loop's notifications itself and
// returns the chosen command, 0 for none.
using MenuLoopRunner = UINT (*)(HMENU menu, UINT flags, POINT pt, HWND owner, const RECT* exclude);
void SetMenuLoopRunner(MenuLoopRunner runner);
// Ends the running menu loop of the calling thread (EndMenu); installed with the runner.
using MenuLoopEnder = BOOL (*)();
void SetMenuLoopEnder(MenuLoopEnder ender);

// A number that changes whenever the menu or one of its items changes (for
// layouts cached by the drawing layer); 0 for a handle that is not a menu.
unsigned long MenuVersion(HMENU menu);
// Whether the menu is some window's system menu.
bool IsSystemMenu(HMENU menu);
// Sets the enabled states of a system menu's standard items from the
// window's style and show state.
void UpdateSystemMenu(HWND hWnd, HMENU menu);

// How TranslateAccelerator reads a table: the resources layer sets it.
struct AccelEntry {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
// Copies up to n entries (all with a null dst); returns the count copied, 0
// for an unknown table.
using AcceleratorReader = int (*)(HACCEL table, AccelEntry* dst, int n);
void SetAcceleratorReader(AcceleratorReader reader);
}  // namespace quilex::user

// ---- CMenu --------------------------------------------------------------------------------------
class CBitmap;

class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();  // destroys an attached menu
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // From the program's resources (platform_resources).
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  BOOL LoadMenu(UINT nIDResource);
  BOOL DestroyMenu();
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  // The CMenu attached to hMenu, else a temporary one kept until the menu is
  // destroyed.  Null for null.
  static CMenu* PASCAL FromHandle(HMENU hMenu);

  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int nPos) const;
  CMenu* GetSubMenu(int nPos) const;
  int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
  BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
  // Defined with the painting layer (it knows CBitmap).
  BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked);
  BOOL InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
  UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE);
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};
