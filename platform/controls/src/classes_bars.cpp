// Window classes of the status bar, toolbar, tool tips.
#include <platform/barctrls.h>

namespace quilex::controls {
WNDPROC StatusBarWindowProc();  // statusbar.cpp
WNDPROC ToolBarWindowProc();    // toolbar.cpp
WNDPROC ToolTipWindowProc();    // tooltip.cpp

void RegisterBarClasses() {
  struct Def {
    const char* name;
    WNDPROC proc;
    UINT style;
  };
  const Def defs[] = {
      {STATUSCLASSNAME, StatusBarWindowProc(), CS_DBLCLKS},
      {TOOLBARCLASSNAME, ToolBarWindowProc(), CS_DBLCLKS},
      {TOOLTIPS_CLASS, ToolTipWindowProc(), CS_SAVEBITS},
  };
  for (const Def& d : defs) {
    WNDCLASS existing{};
    // A class that already exists is skipped, so this function can run repeatedly, and a class
    // registered earlier under the same name keeps its own window procedure.
    if (GetClassInfo(nullptr, d.name, &existing)) continue;
    WNDCLASS wc{};
    wc.style = d.style;
    wc.lpfnWndProc = d.proc;
    // A fresh, zeroed WNDCLASS per entry leaves instance, cursor and background brush empty.
    wc.lpszClassName = d.name;
    RegisterClass(&wc);
  }
}
}  // namespace quilex::controls
