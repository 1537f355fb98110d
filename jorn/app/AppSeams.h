// Calls into the window layer that some platform builds do not offer yet.
// Each helper uses the layer's own call when it exists and otherwise does
// what the program needs without it.
#pragma once

#include <platform/framework.h>
#include <platform/resources.h>
#include <platform/winuser.h>
#if __has_include(<platform/views.h>)
#include <platform/views.h>
#endif

namespace quilex::jorn::seam {

template <class App>
void EnableShellOpen(App& app) {
  if constexpr (requires { app.EnableShellOpen(); }) app.EnableShellOpen();
}
template <class App>
void RegisterShellFileTypes(App& app) {
  if constexpr (requires { app.RegisterShellFileTypes(TRUE); }) app.RegisterShellFileTypes(TRUE);
}
template <class Wnd>
void DragAcceptFiles(Wnd* w) {
  if constexpr (requires { w->DragAcceptFiles(); }) {
    w->DragAcceptFiles();
  } else {
#if __has_include(<platform/views.h>)
    ::DragAcceptFiles(w->m_hWnd, TRUE);
#endif
  }
}
// The frame's layout of its bars and view; without it the view fills the
// client area.
template <class Frame>
void RecalcLayout(Frame* f, CWnd* view) {
  if constexpr (requires { f->RecalcLayout(); }) {
    f->RecalcLayout();
  } else {
    if (!view || !view->m_hWnd) return;
    RECT rc;
    f->GetClientRect(&rc);
    view->MoveWindow(&rc);
  }
}

// The wait cursor while a long command runs.
class WaitCursor {
 public:
  WaitCursor() : m_old(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(m_old); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_old;
};

}  // namespace quilex::jorn::seam

// Start-up calls of the application object that have nothing to do here;
// the layer's own functions win over these when they exist.
namespace quilex::jorn::seam {
template <class T = void>
void InitCommonControls() {}
template <class T = void>
BOOL AfxOleInit() {
  return TRUE;
}
template <class T = void>
void AfxEnableControlContainer() {}
}  // namespace quilex::jorn::seam

// Combo-box messages and the exchange of a combo box's selection.
#if __has_include(<platform/combobox.h>)
#include <platform/combobox.h>
#endif
#ifndef CB_ADDSTRING
#define CB_ADDSTRING 0x0143
#endif
#ifndef CB_GETCOUNT
#define CB_GETCOUNT 0x0146
#endif
#ifndef CB_GETCURSEL
#define CB_GETCURSEL 0x0147
#endif
#ifndef CB_RESETCONTENT
#define CB_RESETCONTENT 0x014B
#endif
#ifndef CB_SETCURSEL
#define CB_SETCURSEL 0x014E
#endif
#ifndef CBN_CLOSEUP
#define CBN_CLOSEUP 8
#endif

namespace quilex::jorn::seam {
template <class DX>
void DDX_CBIndex(DX* pDX, int nIDC, int& index) {
  HWND h = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    index = int(::SendMessage(h, CB_GETCURSEL, 0, 0));
  else
    ::SendMessage(h, CB_SETCURSEL, WPARAM(index), 0);
}
}  // namespace quilex::jorn::seam
