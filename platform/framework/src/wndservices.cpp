// Members of CWnd that reach up to the dialogs and the framework: its
// message box and whether it takes dropped files.
#include <platform/msgbox.h>
#include <platform/views.h>

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  const std::string title = lpszCaption ? std::string(lpszCaption) : quilex::dialogs::AppTitle();
  return ::MessageBox(m_hWnd, lpszText, title.c_str(), nType);
}

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }
