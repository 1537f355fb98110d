// Start-up of the common controls: a program calls InitCommonControls or
// InitCommonControlsEx once before it makes its first common control.  Both
// register every control class the layer draws (the standard ones too); the
// class flags are checked but no class is left out.
#pragma once

#include <platform/types.h>

typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX)
  DWORD dwICC;   // ICC_ flags: the classes asked for
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_INTERNET_CLASSES 0x00000800
#define ICC_PAGESCROLLER_CLASS 0x00001000
#define ICC_NATIVEFNTCTL_CLASS 0x00002000
#define ICC_STANDARD_CLASSES 0x00004000
#define ICC_LINK_CLASS 0x00008000

// Registers the control classes (as InitCommonControlsEx with ICC_WIN95_CLASSES).
void InitCommonControls();
// Registers the control classes and returns TRUE.  FALSE, with
// ERROR_INVALID_PARAMETER and nothing registered, for a NULL block, a dwSize
// other than sizeof(INITCOMMONCONTROLSEX), or flags outside the ICC_ set.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
