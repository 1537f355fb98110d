/*
 * A thin child window serves as the line shown over a grid while something is dragged. It is
 * created hidden or already visible, then moved and repainted at once, and its look is chosen at
 * each paint from the grid pointer and marker flags.
 */
#include <grid/gxcore.h>
#include <grid/gxdragline.h>
#include <platform/gdi.h>

CGXDragLineWnd::~CGXDragLineWnd() {
  // Destroyed here, while WindowProc of this class still receives the closing messages.
  if (m_hWnd) DestroyWindow();
}

BOOL CGXDragLineWnd::CreateLineWindow(CWnd* pParent) {
  return CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 1, 1, pParent ? pParent->m_hWnd : nullptr, nullptr);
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
    // Claims the erase as done; WM_PAINT draws the line without a background flash first.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      CDC* pDC = BeginPaint(&ps);
      CRect r;
      GetClientRect(&r);
      if (m_pGrid && m_nMarkerFlags) {
        m_pGrid->DrawInvertLine(pDC, r.left, r.top, r.Width(), r.Height(), m_nMarkerType, (DWORD)m_nRowCol,
                                (UINT)m_nMarkerFlags);
      } else if (m_pGrid) {
        LOGPEN lp{};
        m_pen.GetLogPen(lp);
        CPen pen;
        pen.CreatePenIndirect(&lp);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(r.left, r.top);
        // The minus one keeps a thin line straight: a 1 by 50 client gives (0,0) to (0,49).
        pDC->LineTo(r.right - 1, r.bottom - 1);
        // The pen must leave the DC before its destructor deletes it.
        pDC->SelectObject(old);
      } else {
        // a line window of no grid (CreateLine): filled in the text colour
        pDC->FillSolidRect(&r, ::GetSysColor(COLOR_WINDOWTEXT));
      }
      EndPaint(&ps);
      return 0;
    }
    // Mouse hits fall through to the grid below.
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
