// Window classes of the rich edit.
#include <platform/richedit.h>

namespace quilex::controls {
void RegisterRichEditClasses() {
  WNDCLASS existing{};
  if (GetClassInfo(nullptr, RICHEDIT_CLASS, &existing)) return;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RichEditProc;
  wc.lpszClassName = RICHEDIT_CLASS;
  RegisterClass(&wc);
}
}  // namespace quilex::controls
