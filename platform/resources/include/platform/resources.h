// Resources linked into the program: the compiled resource scripts (see
// quil-rc and quilex_add_resources), found by type and name or id, and the
// loaders built on them (strings, bitmaps, icons, cursors, accelerators, and
// the parsed forms of dialog, menu and toolbar templates).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <platform/cstring.h>
#include <platform/types.h>

// ---- names and types ------------------------------------------------------------------
#define MAKEINTRESOURCE(i) ((LPTSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCEA MAKEINTRESOURCE
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_DLGINIT MAKEINTRESOURCE(240)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

// LoadImage
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_DEFAULTSIZE 0x0040
#define LR_VGACOLOR 0x0080
#define LR_LOADMAP3DCOLORS 0x1000
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000

// stock cursors and icons (LoadCursor/LoadIcon with a NULL instance)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// accelerators
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
typedef ACCEL* LPACCEL;

// icons
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

// ---- finding resources ---------------------------------------------------------------------
// Names compare without ASCII case; "#123" names the id 123.  A null module is
// the program.  Resources are read-only program data: LoadResource gives a
// handle whose LockResource is the bytes; FreeResource does nothing.
HRSRC FindResource(HMODULE hModule, LPCTSTR lpName, LPCTSTR lpType);
HRSRC FindResourceEx(HMODULE hModule, LPCTSTR lpType, LPCTSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);

// The string (UTF-8) cut to nBufferMax - 1 bytes at a character boundary;
// returns its length, 0 when the id is missing.  nBufferMax 0 sets *lpBuffer
// to the read-only text and returns its length.
int LoadString(HINSTANCE hInstance, UINT uID, LPTSTR lpBuffer, int nBufferMax);

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCTSTR lpBitmapName);
HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName);
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
HANDLE LoadImage(HINSTANCE hInst, LPCTSTR name, UINT type, int cx, int cy, UINT fuLoad);
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName);

HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel);
// With a null lpAccelDst: the number of entries; else copies up to cAccelEntries.
int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
BOOL DestroyAcceleratorTable(HACCEL hAccel);

HICON CreateIconIndirect(PICONINFO piconinfo);
HICON CopyIcon(HICON hIcon);
BOOL DestroyIcon(HICON hIcon);
BOOL DestroyCursor(HCURSOR hCursor);
// Copies of the icon's bitmaps (the caller deletes them).
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);

// The program's module handle (resources and instance are the same module).
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

namespace quilex {

// ---- registration (the generated sources call this) --------------------------------
struct ResourceRecord {
  WORD typeId;           // when typeName is null
  const char* typeName;  // upper case
  WORD nameId;           // when name is null
  const char* name;      // upper case
  WORD language;
  const unsigned char* data;
  size_t size;
};
struct StringRecord {
  UINT id;
  const char* text;
  size_t length;
};
// Adds a compiled script's resources to the program's table; the first of two
// resources with one type and name wins (a debug line names the other).
// Installs the string and bitmap loaders of CString and CBitmap.
bool RegisterResources(const ResourceRecord* resources, size_t count, const StringRecord* strings, size_t stringCount,
                       const char* tag);
// The module handle of the program's resources.
HINSTANCE ProgramModule();

// ---- parsed templates ----------------------------------------------------------------------
// A name-or-ordinal field of a template: text (UTF-8) or an id.
struct SzOrOrd {
  bool present = false;
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::string text;
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;         // 16 bits in a DIALOG, 32 in a DIALOGEX
  SzOrOrd windowClass;  // ordinal: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
                        // 0x84 scroll bar, 0x85 combo box
  SzOrOrd title;
  std::vector<BYTE> creationData;
};
// The class name of a template item ("Button", "Edit", ... or its text).
std::string DialogItemClassName(const DialogItemTemplate& item);

struct DialogTemplate {
  bool extended = false;  // DIALOGEX (DLGTEMPLATEEX layout)
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  SzOrOrd menu;
  SzOrOrd windowClass;
  std::string title;
  bool hasFont = false;  // DS_SETFONT
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::string faceName;
  std::vector<DialogItemTemplate> items;
};
// Parses the bytes of an RT_DIALOG resource (either layout); false when they
// are cut short or inconsistent.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);

struct MenuItemTemplate {
  // MENU: MF_ flags (MF_POPUP, MF_GRAYED, MF_CHECKED, ... without MF_END);
  // MENUEX: dwType (MFT_) and dwState (MFS_); a separator has MFT_SEPARATOR
  // (MENUEX) or flags 0, id 0 and no text (MENU).
  DWORD flags = 0;
  DWORD state = 0;
  DWORD id = 0;
  DWORD helpId = 0;
  bool popup = false;
  std::string text;
  std::vector<MenuItemTemplate> children;
};
struct MenuTemplate {
  bool extended = false;
  std::vector<MenuItemTemplate> items;
};
bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate& out);

struct ToolbarTemplate {
  WORD width = 0, height = 0;
  std::vector<WORD> ids;  // 0 is a separator
};
// Checks the version (1) and the count against the block size.
bool ParseToolbarTemplate(const void* data, size_t size, ToolbarTemplate& out);

// Finds and parses a resource of the program: false when it is missing or bad.
bool LoadDialogTemplate(LPCTSTR name, DialogTemplate& out);
bool LoadMenuTemplate(LPCTSTR name, MenuTemplate& out);
bool LoadToolbarTemplate(LPCTSTR name, ToolbarTemplate& out);

// The stock id (32512 ...) of a cursor or icon from LoadCursor/LoadIcon with a
// null instance, 0 for others.
UINT GetStockCursorId(HCURSOR cursor);
// The size and hot spot of an icon or cursor; false for an unknown handle.
bool GetIconSize(HICON icon, SIZE* size);

}  // namespace quilex
