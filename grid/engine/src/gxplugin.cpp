// The wheel and auto-scroll plug-ins.
#include <grid/gxcore.h>
#include <grid/gxplugin.h>

#include <algorithm>
#include <cstdlib>

BOOL CGXPluginComponent::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  m_bExitMesssage = FALSE;
  m_bSkipOtherPlugins = FALSE;
  return OnMessage(message, wParam, lParam, pResult);
}

int GetMouseWheelScrollLines(BOOL bRefresh) {
  static int lines = -2;
  if (lines == -2 || bRefresh) {
    UINT n = 3;
    if (!::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &n, 0)) n = 3;
    lines = n == 0xFFFFFFFFu ? -1 : (int)std::min<UINT>(n, 100);  // huge settings stay bounded
  }
  return lines;
}

// ---- wheel ----

int CGXMouseWheelPlugin::GetZoom() { return m_pWnd ? (int)m_pWnd->SendMessage(GXM_GETZOOM) : 0; }
void CGXMouseWheelPlugin::SetZoom(int nZoom) {
  if (m_pWnd) m_pWnd->SendMessage(GXM_SETZOOM, (WPARAM)nZoom);
}

void CGXMouseWheelPlugin::ScrollVert(UINT nCode, UINT nCount) {
  if (!m_pWnd) return;
  for (UINT i = 0; i < nCount; ++i) m_pWnd->SendMessage(WM_VSCROLL, MAKEWPARAM(nCode, 0));
  m_pWnd->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0));
}

void CGXMouseWheelPlugin::ScrollHorz(UINT nCode, UINT nCount) {
  if (!m_pWnd) return;
  for (UINT i = 0; i < nCount; ++i) m_pWnd->SendMessage(WM_HSCROLL, MAKEWPARAM(nCode, 0));
  m_pWnd->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0));
}

BOOL CGXMouseWheelPlugin::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* pResult) {
  if (message == WM_WININICHANGE) {
    GetMouseWheelScrollLines(TRUE);
    return FALSE;
  }
  if (message != WM_MOUSEWHEEL) return FALSE;
  m_bExitMesssage = TRUE;
  *pResult = OnMouseWheel(LOWORD(wParam), (short)HIWORD(wParam));
  return TRUE;
}

BOOL CGXMouseWheelPlugin::OnMouseWheel(UINT nFlags, short zDelta) {
  if ((nFlags == 0 || nFlags == MK_SHIFT) && zDelta != 0) {
    DWORD style = m_pWnd ? m_pWnd->GetStyle() : 0;
    BOOL vert = (style & WS_VSCROLL) != 0, horz = (style & WS_HSCROLL) != 0;
    int lines = GetMouseWheelScrollLines(FALSE);
    UINT code = zDelta > 0 ? 0 : 1;
    long long n = std::llabs((long long)-zDelta * lines / 120);
    if (lines == -1) {
      n = 1;
      code += 2;
    }
    if (n == 0) return FALSE;
    if ((!vert && horz) || (nFlags == MK_SHIFT && horz)) ScrollHorz(code, (UINT)n);
    else ScrollVert(code, (UINT)n);
    return TRUE;
  }
  if (nFlags == MK_CONTROL) {
    int z = GetZoom();
    if (z == 0) return FALSE;
    if (zDelta > 0 && z >= 51) z -= 10;
    else if (zDelta < 0 && z < 200) z += 10;
    else return FALSE;
    SetZoom(z);
    return TRUE;
  }
  return FALSE;
}

int CGXGridIntelliMousePlugin::GetZoom() { return m_pGrid->GetZoom(); }
void CGXGridIntelliMousePlugin::SetZoom(int nZoom) { m_pGrid->SetZoom(nZoom, GX_UPDATENOW); }

void CGXGridIntelliMousePlugin::ScrollVert(UINT nCode, UINT nCount) {
  BOOL lock = m_pGrid->IsLockUpdate();
  switch (nCode) {
    case 0: m_pGrid->DoScroll(GX_SCROLLUP, nCount); break;
    case 1: m_pGrid->DoScroll(GX_SCROLLDOWN, nCount); break;
    case 2: m_pGrid->OnGridVScroll(SB_PAGEUP, 0, nullptr); break;
    case 3: m_pGrid->OnGridVScroll(SB_PAGEDOWN, 0, nullptr); break;
    default: break;
  }
  m_pGrid->LockUpdate(lock);
}

void CGXGridIntelliMousePlugin::ScrollHorz(UINT nCode, UINT nCount) {
  BOOL lock = m_pGrid->IsLockUpdate();
  switch (nCode) {
    case 0: m_pGrid->DoScroll(GX_SCROLLLEFT, nCount); break;
    case 1: m_pGrid->DoScroll(GX_SCROLLRIGHT, nCount); break;
    case 2: m_pGrid->OnGridHScroll(SB_PAGEUP, 0, nullptr); break;
    case 3: m_pGrid->OnGridHScroll(SB_PAGEDOWN, 0, nullptr); break;
    default: break;
  }
  m_pGrid->LockUpdate(lock);
}

// ---- auto scroll ----

BOOL CGXAutoScrollPlugin::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  switch (message) {
    case WM_TIMER:
      if (wParam != GX_TIMER_AUTOSCROLL) return FALSE;
      m_pGrid->OnGridTimer(wParam);
      m_bExitMesssage = TRUE;
      return TRUE;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_KEYUP:
    case WM_KEYDOWN:
    case WM_CANCELMODE: m_pGrid->StopAutoScroll(); return FALSE;
    default: return FALSE;
  }
}
