// The wheel and auto-scroll plug-ins.
#include <grid/gxcore.h>
#include <grid/gxplugin.h>

#include <algorithm>
#include <cstdlib>

BOOL CGXPluginComponent::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const BOOL outerExit = m_bExitMesssage, outerSkip = m_bSkipOtherPlugins;
  const BOOL nested = m_nDepth++ > 0;
  m_bExitMesssage = FALSE;
  m_bSkipOtherPlugins = FALSE;
  BOOL r = FALSE;
  try {
    r = OnMessage(message, wParam, lParam, pResult);
  } catch (...) {
    --m_nDepth;
    throw;
  }
  --m_nDepth;
  m_bLastExit = m_bExitMesssage;
  m_bLastSkip = m_bSkipOtherPlugins;
  if (nested) {
    m_bExitMesssage = outerExit;
    m_bSkipOtherPlugins = outerSkip;
  }
  return r;
}

// The lines of one notch: a running wheel driver's window answers its
// registered message; else the system's setting (3 when it has none).
int GetMouseWheelScrollLines(BOOL bRefresh) {
  static int lines = -2;
  static UINT mshMessage = 0;
  static int mshState = 0;  // 0 not tried, 1 registered, -1 failed
  if (lines == -2 || bRefresh) {
    if (mshState == 0) {
      mshMessage = ::RegisterWindowMessage("MSH_SCROLL_LINES_MSG");
      mshState = mshMessage ? 1 : -1;
    }
    UINT n = 3;
    HWND driver = mshState == 1 ? ::FindWindow("MouseZ", "Magellan MSWHEEL") : nullptr;
    if (driver) n = (UINT)::SendMessage(driver, mshMessage, 0, 0);
    else if (!::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &n, 0)) n = 3;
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
  // every notch is the plug-in's: 1 when it scrolled or zoomed, else 0
  *pResult = OnMouseWheel(LOWORD(wParam), (short)HIWORD(wParam));
  m_bExitMesssage = TRUE;
  return TRUE;
}

BOOL CGXMouseWheelPlugin::OnMouseWheel(UINT nFlags, short zDelta) {
  if ((nFlags == 0 || nFlags == MK_SHIFT) && zDelta != 0) {
    // a bar counts by the window's style or as an enabled bar control (a
    // sheet's bars are its tab window's)
    const DWORD style = m_pWnd ? m_pWnd->GetStyle() : 0;
    auto hasBar = [&](int nBar, DWORD dwStyle) {
      if (style & dwStyle) return true;
      CScrollBar* bar = m_pWnd ? m_pWnd->GetScrollBarCtrl(nBar) : nullptr;
      return bar && bar->m_hWnd && bar->IsWindowEnabled();
    };
    const bool vert = hasBar(SB_VERT, WS_VSCROLL), horz = hasBar(SB_HORZ, WS_HSCROLL);
    int lines = GetMouseWheelScrollLines(FALSE);
    UINT code = zDelta > 0 ? 0 : 1;
    // rounded, so that the small steps of a touchpad scroll a line
    long long n = std::llabs((long long)::MulDiv(-zDelta, lines, 120));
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

namespace {

// A page of rows (bRows) or columns through the grid: up (left) by the rows
// above the top row that fit the room below the header and frozen rows with
// the top row, down (right) to the last row shown, even in part.
void ScrollPage(CGXGridCore* g, BOOL bRows, BOOL bBack) {
  const DWORD top = bRows ? g->GetTopRow() : g->GetLeftCol();
  const DWORD frozen = bRows ? g->GetFrozenRows() : g->GetFrozenCols();
  auto size = [&](DWORD i) { return bRows ? g->GetRowHeight(i) : g->GetColWidth(i); };
  if (bBack) {
    const DWORD first = frozen + 1;
    if (top <= first) return;
    const CRect grid = g->GetGridRect();
    const LONGLONG room =
        (bRows ? grid.Height() : grid.Width()) - g->CalcFrozenSize(bRows, bRows ? grid.Height() : grid.Width());
    LONGLONG sum = size(top);
    DWORD n = 0;
    for (DWORD i = top; i > first && sum + size(i - 1) < room; --i, ++n) sum += size(i - 1);
    g->DoScroll(bRows ? GX_SCROLLUP : GX_SCROLLLEFT, std::max<DWORD>(n, 1));
    return;
  }
  if (top >= (bRows ? g->GetRowCount() : g->GetColCount())) return;
  const DWORD last = bRows ? g->GetLastVisibleRow() : g->GetLastVisibleCol();
  if (last < top) return;
  // a row taller than the grid (or the next one cut) still moves by one
  g->DoScroll(bRows ? GX_SCROLLDOWN : GX_SCROLLRIGHT, std::max<DWORD>(last - top, 1));
}

}  // namespace

void CGXGridIntelliMousePlugin::ScrollVert(UINT nCode, UINT nCount) {
  BOOL lock = m_pGrid->IsLockUpdate();
  switch (nCode) {
    case 0: m_pGrid->DoScroll(GX_SCROLLUP, nCount); break;
    case 1: m_pGrid->DoScroll(GX_SCROLLDOWN, nCount); break;
    case 2: ScrollPage(m_pGrid, TRUE, TRUE); break;
    case 3: ScrollPage(m_pGrid, TRUE, FALSE); break;
    default: break;
  }
  m_pGrid->LockUpdate(lock);
}

void CGXGridIntelliMousePlugin::ScrollHorz(UINT nCode, UINT nCount) {
  BOOL lock = m_pGrid->IsLockUpdate();
  switch (nCode) {
    case 0: m_pGrid->DoScroll(GX_SCROLLLEFT, nCount); break;
    case 1: m_pGrid->DoScroll(GX_SCROLLRIGHT, nCount); break;
    case 2: ScrollPage(m_pGrid, FALSE, TRUE); break;
    case 3: ScrollPage(m_pGrid, FALSE, FALSE); break;
    default: break;
  }
  m_pGrid->LockUpdate(lock);
}

// ---- auto scroll ----

void CGXAutoScrollPlugin::SendMouseMove(CPoint pt) {
  if (m_pWnd && m_pWnd->m_hWnd) m_pWnd->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((WORD)(SHORT)pt.x, (WORD)(SHORT)pt.y));
  m_dwLastMove = ::GetTickCount();
  m_ptStart = pt;
}

void CGXAutoScrollPlugin::Step() {
  if (!m_pGrid->IsAutoScrolling() || !m_pWnd || !m_pWnd->m_hWnd) {
    m_pGrid->StopAutoScroll();
    return;
  }
  CPoint pt;
  ::GetCursorPos(&pt);
  m_pWnd->ScreenToClient(&pt);
  const DWORD now = ::GetTickCount();
  if (m_nRequest != m_pGrid->GetAutoScrollRequest()) {
    // a new request: its allowances, the area, the first pace
    m_nRequest = m_pGrid->GetAutoScrollRequest();
    m_bVert = m_pGrid->IsAutoScrollAllowed(TRUE);
    m_bHorz = m_pGrid->IsAutoScrollAllowed(FALSE);
    m_rcArea = m_pGrid->GetAutoScrollArea();
    m_nStepInterval = m_nMoveInterval = 80;
    m_nAcceleration = 1;
    m_nLastDistance = 0;
    m_ptStart = pt;
    m_dwLastMove = now;
    m_bStepped = FALSE;
  }
  if (m_bStepped && (LONG)(now - m_dwLastStep) < m_nStepInterval) {
    // between steps the selection still follows the pointer
    if (std::abs(pt.x - m_ptStart.x) + std::abs(pt.y - m_ptStart.y) > 5) {
      SendMouseMove(pt);
      m_nMoveInterval = 100;
    } else if ((LONG)(now - m_dwLastMove) >= m_nMoveInterval) {
      SendMouseMove(pt);
      m_nMoveInterval = std::max(0, m_nMoveInterval - 3);
    }
    return;
  }
  m_dwLastStep = now;
  m_bStepped = TRUE;
  const DWORD count = (DWORD)std::max(m_nAcceleration / 10, 1);
  BOOL scrolled = FALSE;
  LONG distance = 0;
  int divisor = 1;
  if (m_bVert && pt.y < m_rcArea.top) {
    distance = m_rcArea.top - pt.y, divisor = 5;
    scrolled = m_pGrid->DoScroll(GX_SCROLLUP, count);
  } else if (m_bVert && pt.y >= m_rcArea.bottom) {
    distance = pt.y - m_rcArea.bottom + 1, divisor = 5;
    scrolled = m_pGrid->DoScroll(GX_SCROLLDOWN, count);
  }
  if (!scrolled && m_bHorz) {
    if (pt.x < m_rcArea.left) {
      distance = m_rcArea.left - pt.x, divisor = 10;
      scrolled = m_pGrid->DoScroll(GX_SCROLLLEFT, count);
    } else if (pt.x >= m_rcArea.right) {
      distance = pt.x - m_rcArea.right + 1, divisor = 10;
      scrolled = m_pGrid->DoScroll(GX_SCROLLRIGHT, count);
    }
  }
  if (!scrolled || distance < m_nLastDistance) {
    // back to the first pace: no scroll, or the pointer came closer
    m_nStepInterval = 80;
    m_nAcceleration = 1;
  } else if (distance > 1) {
    m_nStepInterval -= distance / divisor / 2;
    if (m_nStepInterval < 0) {
      m_nStepInterval = 0;
      m_nAcceleration = std::min(m_nAcceleration + 2, 80);
    }
  }
  m_nLastDistance = distance;
  if (m_pGrid->IsAutoScrolling()) SendMouseMove(pt);
}

BOOL CGXAutoScrollPlugin::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  switch (message) {
    case WM_TIMER:
      if (wParam != GX_TIMER_AUTOSCROLL) return FALSE;
      Step();
      m_bExitMesssage = TRUE;
      return TRUE;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_KEYUP:
    case WM_KEYDOWN:
    case WM_CANCELMODE: m_pGrid->StopAutoScroll(); return FALSE;
    case WM_KILLFOCUS:
      // the grid moving the focus itself (to a cell's editor) goes on
      if (!m_pGrid->m_bIgnoreFocus) m_pGrid->StopAutoScroll();
      return FALSE;
    default: return FALSE;
  }
}
