// Window classes of the combo box and list-box relatives, and of the small
// common controls (progress bar, up-down, trackbar, hot key).
#include <platform/combobox.h>
#include <platform/smallctrls.h>

namespace quilex::controls {
WNDPROC ComboBoxWindowProc();   // combobox.cpp
WNDPROC ComboLBoxWindowProc();  // combobox.cpp
WNDPROC ProgressWindowProc();   // progress.cpp
WNDPROC UpDownWindowProc();     // updown.cpp
WNDPROC TrackbarWindowProc();   // trackbar.cpp
WNDPROC HotKeyWindowProc();     // hotkey.cpp

void RegisterListClasses() {
  struct Def {
    const char* name;
    WNDPROC proc;
    UINT style;
  };
  const Def defs[] = {
      {"ComboBox", ComboBoxWindowProc(), CS_DBLCLKS | CS_PARENTDC},
      {"ComboLBox", ComboLBoxWindowProc(), CS_DBLCLKS},
      {PROGRESS_CLASS, ProgressWindowProc(), 0},
      {UPDOWN_CLASS, UpDownWindowProc(), 0},
      {TRACKBAR_CLASS, TrackbarWindowProc(), CS_DBLCLKS},
      {HOTKEY_CLASS, HotKeyWindowProc(), 0},
  };
  for (const Def& d : defs) {
    WNDCLASS existing{};
    if (GetClassInfo(nullptr, d.name, &existing)) continue;
    WNDCLASS wc{};
    wc.style = d.style;
    wc.lpfnWndProc = d.proc;
    wc.lpszClassName = d.name;
    RegisterClass(&wc);
  }
}
}  // namespace quilex::controls
