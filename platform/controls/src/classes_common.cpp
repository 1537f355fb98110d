// Window classes of the trees, lists, tabs, headers, image lists.
#include <platform/commctrl.h>

namespace quilex::controls {
WNDPROC TabControlWindowProc();  // tabctrl.cpp
WNDPROC TreeViewWindowProc();    // treeview.cpp
WNDPROC HeaderWindowProc();      // header.cpp
WNDPROC ListViewWindowProc();    // listview.cpp

void RegisterCommonClasses() {
  struct Def {
    const char* name;
    WNDPROC proc;
  };
  const Def defs[] = {
      {WC_TABCONTROL, TabControlWindowProc()},
      {WC_TREEVIEW, TreeViewWindowProc()},
      {WC_HEADER, HeaderWindowProc()},
      {WC_LISTVIEW, ListViewWindowProc()},
  };
  for (const Def& d : defs) {
    WNDCLASS existing{};
    if (GetClassInfo(nullptr, d.name, &existing)) continue;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = d.proc;
    wc.lpszClassName = d.name;
    RegisterClass(&wc);
  }
}
}  // namespace quilex::controls
