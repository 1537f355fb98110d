#include <grid/gxdragline.h>
#include <platform/gdi.h>

CGXDragLineWnd::~CGXDragLineWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CGXDragLineWnd::CreateLine(CWnd* pGridWnd, BOOL bHorz, const CRect& rect) {
  m_bHorz = bHorz;
  if (!pGridWnd || !pGridWnd->m_hWnd) return FALSE;
  if (!CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                rect.Width(), rect.Height(), pGridWnd->m_hWnd, nullptr))
    return FALSE;
  UpdateWindow();
  return TRUE;
}

void CGXDragLineWnd::MoveLine(const CRect& rect) {
  if (!m_hWnd) return;
  MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
  UpdateWindow();
}

LRESULT CGXDragLineWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      CDC* pDC = BeginPaint(&ps);
      CRect r;
      GetClientRect(&r);
      pDC->FillSolidRect(&r, ::GetSysColor(COLOR_WINDOWTEXT));
      EndPaint(&ps);
      return 0;
    }
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
