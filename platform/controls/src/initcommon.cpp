// InitCommonControls and InitCommonControlsEx.
#include <platform/controls.h>
#include <platform/initcommon.h>

namespace {
// Both entry points register the same window classes; the Ex form first refuses a null pointer, a
// wrong dwSize or a class bit outside kKnownClasses.
constexpr DWORD kKnownClasses = 0x0000FFFF;  // ICC_LISTVIEW_CLASSES .. ICC_LINK_CLASS
}

void InitCommonControls() { quilex::controls::RegisterClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX) || (picce->dwICC & ~kKnownClasses)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  quilex::controls::RegisterClasses();
  return TRUE;
}
